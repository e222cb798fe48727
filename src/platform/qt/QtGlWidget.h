#pragma once

#include "platform/qt/QtGlSurface.h"

#include <QOpenGLWidget>

class QtPlatform;
struct WindowRecord;

// The OpenGL client area of a window: a compatibility-profile context (legacy immediate
// mode) whose WM_PAINT is delivered inside paintGL, so the window's painting draws into
// it. The framebuffer keeps its contents when a paint draws nothing.
class QtGlWidget : public QOpenGLWidget {
public:
    QtGlWidget(QtPlatform* platform, WindowRecord* record, QWidget* parent);

    QtGlSurface& surface() { return surface_; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    QtPlatform* platform_;
    WindowRecord* record_;
    QtGlSurface surface_;
};
