#include "platform/qt/QtGlSurface.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>

#include <cmath>

bool QtGlSurface::makeCurrent() {
    if (!widget_ || !widget_->isValid()) return false;
    widget_->makeCurrent();
    return QOpenGLContext::currentContext() == widget_->context();
}

int QtGlSurface::pixelWidth() const {
    return widget_ ? static_cast<int>(std::lround(widget_->width() * widget_->devicePixelRatioF()))
                   : 0;
}

int QtGlSurface::pixelHeight() const {
    return widget_ ? static_cast<int>(std::lround(widget_->height() * widget_->devicePixelRatioF()))
                   : 0;
}
