/*
 * Turns Qt's close, move and state-change events into calls on the platform, each naming this
 * window's record, with the close going through the input route and the move sent directly.
 */
#include "platform/qt/QtTopWindow.h"

#include "platform/qt/QtPlatform.h"

#include <QCloseEvent>
#include <QMoveEvent>

QtTopWindow::QtTopWindow(QtPlatform* platform, WindowRecord* record)
    : QMainWindow(nullptr), platform_(platform), record_(record) {}

void QtTopWindow::closeEvent(QCloseEvent* event) {
    event->ignore(); // the window procedure decides (DestroyWindow, or hiding)
    Message m;
    m.window = record_;
    m.message = WM_CLOSE;
    platform_->postInput(m);
}

void QtTopWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Positions set while the window is still hidden are not reported.
    if (isVisible())
        platform_->sendNative(record_, WM_MOVE, 0, makeLParam(event->pos().x(), event->pos().y()));
}

void QtTopWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) platform_->clientResized(record_);
}
