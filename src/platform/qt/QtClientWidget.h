#pragma once

#include <QWidget>

class QtPlatform;
struct WindowRecord;

// The client area of a window painted with QPainter (the log window): each paint event
// is the window's WM_PAINT.
class QtClientWidget : public QWidget {
public:
    QtClientWidget(QtPlatform* platform, WindowRecord* record, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QtPlatform* platform_;
    WindowRecord* record_;
};
