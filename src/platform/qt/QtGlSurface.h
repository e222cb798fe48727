#pragma once

#include "platform/gl/GlSurface.h"

class QtGlWindow;

// The main window's OpenGL client as GraphicsContext draws into it: the client window's
// own context and back buffer, shown by swapBuffers.
class QtGlSurface : public GlSurface {
public:
    explicit QtGlSurface(QtGlWindow* window) : window_(window) {}

    bool makeCurrent() override;
    void swapBuffers() override;
    uint64_t contextId() const override { return contextId_; }
    int pixelWidth() const override;
    int pixelHeight() const override;

    // A new context came (first show).
    void contextCreated() { contextId_ = GlSurface::nextContextId(); }

private:
    QtGlWindow* window_;
    uint64_t contextId_ = 0;
};
