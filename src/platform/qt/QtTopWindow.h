#pragma once

#include <QMainWindow>

class QtPlatform;
struct WindowRecord;

// A top-level window: its menu bar, client area and scroll bar. Closing it asks the
// window procedure (WM_CLOSE) instead of closing; moves and state changes are reported.
class QtTopWindow : public QMainWindow {
public:
    QtTopWindow(QtPlatform* platform, WindowRecord* record);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A local file dragged over the window is offered to the window's drop handler.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QtPlatform* platform_;
    WindowRecord* record_;
};
