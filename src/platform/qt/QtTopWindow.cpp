/*
 * Turns Qt's window events into calls on the platform for one window record. A close request is
 * posted and handled later by the program's loop, while moves, state changes and file drops are
 * passed on from within the Qt handler.
 */
#include "platform/qt/QtTopWindow.h"

#include "platform/qt/QtPlatform.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMoveEvent>
#include <QUrl>

namespace {

// The first local file among the dragged items, as a path in the system's encoding.
QString droppedFile(const QMimeData* data) {
    if (!data) return {};
    // Later files are ignored: a web link followed by two local files yields the first of those
    // files.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

} // namespace

QtTopWindow::QtTopWindow(QtPlatform* platform, WindowRecord* record)
    : QMainWindow(nullptr), platform_(platform), record_(record) {
    setAcceptDrops(true);
}

void QtTopWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Without acceptance here Qt delivers no drop, so the cursor already shows the refusal.
    if (record_->fileDrop && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void QtTopWindow::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty() || !record_->fileDrop) return;
    event->acceptProposedAction();
    platform_->dropFile(record_, QFile::encodeName(path).toStdString());
}

void QtTopWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the widget open until the posted message is handled.
    event->ignore(); // the window procedure decides (DestroyWindow, or hiding)
    Message m;
    m.window = record_;
    m.message = WM_CLOSE;
    platform_->postInput(m);
}

void QtTopWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Moves made while the window is hidden aren't reported.
    if (isVisible())
        platform_->sendNative(record_, WM_MOVE, 0, makeLParam(event->pos().x(), event->pos().y()));
}

void QtTopWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) platform_->clientResized(record_);
}
