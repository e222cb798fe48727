/*
 * Asks for an OpenGL 2.1 compatibility context and sends each paint to the platform.
 */
#include "platform/qt/QtGlWidget.h"

#include "platform/qt/QtPlatform.h"

#include <QSurfaceFormat>

QtGlWidget::QtGlWidget(QtPlatform* platform, WindowRecord* record, QWidget* parent)
    : QOpenGLWidget(parent), platform_(platform), record_(record), surface_(this) {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setSwapInterval(0); // the pacing thread sets the frame rate
    // The format must be set before the widget creates its context.
    setFormat(format);
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

// Qt calls this again for a new context, which then gets a new id.
void QtGlWidget::initializeGL() {
    surface_.contextCreated();
}

void QtGlWidget::paintGL() {
    platform_->paintWindow(record_, nullptr);
}
