#pragma once

#include "platform/gl/GlSurface.h"

class QOpenGLWidget;

// The main window's OpenGL client as GraphicsContext draws into it: the widget's own
// context and framebuffer, presented by Qt after the paint.
class QtGlSurface : public GlSurface {
public:
    explicit QtGlSurface(QOpenGLWidget* widget) : widget_(widget) {}

    bool makeCurrent() override;
    void swapBuffers() override {}
    uint64_t contextId() const override { return contextId_; }
    int pixelWidth() const override;
    int pixelHeight() const override;

    // A new context came (first show, or the widget was moved to another window).
    void contextCreated() { contextId_ = GlSurface::nextContextId(); }

private:
    QOpenGLWidget* widget_;
    uint64_t contextId_ = 0;
};
