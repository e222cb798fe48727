#pragma once

#include "platform/qt/QtGlSurface.h"

#include <QWindow>

#include <memory>

class QOpenGLContext;
class QtPlatform;
struct WindowRecord;

// The OpenGL client area of a window: a native window of its own inside the widget window
// (through a window container), with a compatibility-profile context (legacy immediate
// mode). Each WM_PAINT is delivered with the context current and is shown by its own
// buffer swap, straight to the screen: no framebuffer object, no copy through an image.
// A paint that draws nothing swaps nothing, so the picture stays as it was.
class QtGlWindow : public QWindow {
public:
    QtGlWindow(QtPlatform* platform, WindowRecord* record);
    ~QtGlWindow() override;

    QtGlSurface& surface() { return surface_; }
    QOpenGLContext* context() const { return context_.get(); }

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    void paint();
    bool ensureContext();

    QtPlatform* platform_;
    WindowRecord* record_;
    std::unique_ptr<QOpenGLContext> context_;
    QtGlSurface surface_;
};
