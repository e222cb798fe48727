#pragma once

#include <QScrollBar>

#include <functional>

// The horizontal scroll bar of a top-level window: Qt's own, drawn by the style in use,
// with a marked stretch of values (the A-B loop) laid over it as a translucent band, and
// a drag with Shift held that marks a stretch instead of moving the thumb.
//
// A value's place on the bar is where the thumb's centre stands when the bar holds that
// value, so the band lies under the thumb whenever the picture shows a moment of it.
class QtScrollBar : public QScrollBar {
public:
    explicit QtScrollBar(QWidget* parent);

    // The stretch marked; none when to <= from.
    void setMark(int from, int to);
    int markFrom() const { return markFrom_; }
    int markTo() const { return markTo_; }
    // Told at the end of a Shift drag: the values where it began and where it ended.
    std::function<void(int anchor, int value)> markDragged;

    // The x (in the bar's pixels) of a value, and the value at an x (clamped to the range).
    int xOfValue(int value) const;
    int valueAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The groove's left end and the length over which the thumb's centre travels.
    void travel(int& left, int& length) const;

    int markFrom_ = 0;
    int markTo_ = 0;
    bool dragging_ = false;
    int dragAnchor_ = 0;
    int dragValue_ = 0;
};
