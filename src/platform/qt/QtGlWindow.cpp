#include "platform/qt/QtGlWindow.h"

#include "platform/qt/QtPlatform.h"

#include <QExposeEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>

QtGlWindow::QtGlWindow(QtPlatform* platform, WindowRecord* record)
    : platform_(platform), record_(record), surface_(this) {
    setSurfaceType(QSurface::OpenGLSurface);
    // The keyboard focus stays with the widget window (the container passes the keys
    // on), so that menus, dialogs and the window manager hand it back as to any widget.
    setFlag(Qt::WindowDoesNotAcceptFocus);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setSwapInterval(0); // the pacing thread sets the frame rate
    setFormat(format);
}

QtGlWindow::~QtGlWindow() = default;

bool QtGlWindow::ensureContext() {
    if (context_) return true;
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(requestedFormat());
    if (!context->create()) return false;
    context_ = std::move(context);
    surface_.contextCreated();
    return true;
}

bool QtGlWindow::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        paint();
        return true;
    }
    return QWindow::event(event);
}

void QtGlWindow::exposeEvent(QExposeEvent*) {
    if (isExposed()) paint();
}

void QtGlWindow::paint() {
    if (!isExposed() || !ensureContext()) return;
    platform_->paintWindow(record_, nullptr);
}
