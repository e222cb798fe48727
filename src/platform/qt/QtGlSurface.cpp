/*
 * Reaches the window's context at each call, so a missing window or context gives false, no swap
 * or a size of 0.
 */
#include "platform/qt/QtGlSurface.h"

#include "platform/qt/QtGlWindow.h"

#include <QOpenGLContext>

#include <cmath>

bool QtGlSurface::makeCurrent() {
    QOpenGLContext* context = window_ ? window_->context() : nullptr;
    return context && context->makeCurrent(window_);
}

void QtGlSurface::swapBuffers() {
    if (QOpenGLContext* context = window_ ? window_->context() : nullptr)
        context->swapBuffers(window_);
}

int QtGlSurface::pixelWidth() const {
    // Qt sizes are logical: 533 at a ratio of 1.5 is 799.5, rounded to 800 pixels.
    return window_ ? static_cast<int>(std::lround(window_->width() * window_->devicePixelRatio()))
                   : 0;
}

int QtGlSurface::pixelHeight() const {
    return window_ ? static_cast<int>(std::lround(window_->height() * window_->devicePixelRatio()))
                   : 0;
}
