/*
 * Draws a marked stretch of values over a style-drawn scroll bar and lets a Shift drag choose a
 * new one. Painting and mouse handling share one mapping between pixels and values, taken from the
 * style's current geometry. During a drag the band follows the drag's two ends; otherwise it shows
 * the stored mark, which only setMark changes.
 */
#include "platform/qt/QtScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

QtScrollBar::QtScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

void QtScrollBar::setMark(int from, int to) {
    if (to <= from) from = to = 0;
    if (from == markFrom_ && to == markTo_) return;
    markFrom_ = from;
    markTo_ = to;
    update();
}

void QtScrollBar::travel(int& left, int& length) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    const QRect slider =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // The thumb's centre can't reach the groove's ends, so half its width is cut off each side. A
    // groove 200 wide from x 0 with a 40-pixel thumb gives left 20 and length 160; in a range 0 to
    // 100, value 50 then lies at 20 + 80 = 100.
    left = groove.left() + slider.width() / 2;
    length = std::max(0, groove.width() - slider.width());
}

int QtScrollBar::xOfValue(int value) const {
    int left = 0, length = 0;
    travel(left, length);
    return left + QStyle::sliderPositionFromValue(minimum(), maximum(),
                                                  std::clamp(value, minimum(), maximum()), length);
}

int QtScrollBar::valueAt(int x) const {
    int left = 0, length = 0;
    travel(left, length);
    return QStyle::sliderValueFromPosition(minimum(), maximum(), std::clamp(x - left, 0, length),
                                           length);
}

void QtScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    const int from = dragging_ ? std::min(dragAnchor_, dragValue_) : markFrom_;
    const int to = dragging_ ? std::max(dragAnchor_, dragValue_) : markTo_;
    if (to <= from) return;
    // Over whatever the style drew: the highlight colour, half seen through, at least
    // two pixels wide so that a short loop still shows.
    QPainter painter(this);
    QColor band = palette().color(QPalette::Highlight);
    band.setAlpha(140);
    const int x0 = xOfValue(from);
    // A stretch that falls on one pixel, say x0 = 50, gets x1 = 52 and fills pixels 50 and 51,
    // since QRect's corner points are inclusive.
    const int x1 = std::max(xOfValue(to), x0 + 2);
    painter.fillRect(QRect(QPoint(x0, 1), QPoint(x1 - 1, height() - 2)), band);
}

void QtScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !(event->modifiers() & Qt::ShiftModifier)) {
        QScrollBar::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    dragAnchor_ = dragValue_ = valueAt(event->position().toPoint().x());
    update();
    event->accept();
}

void QtScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QScrollBar::mouseMoveEvent(event);
        return;
    }
    dragValue_ = valueAt(event->position().toPoint().x());
    update();
    event->accept();
}

void QtScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button leaves the Shift drag running.
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QScrollBar::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    dragValue_ = valueAt(event->position().toPoint().x());
    update();
    event->accept();
    // The ends come unsorted: after a leftward drag the anchor is the larger. Unless the callback
    // calls setMark, the next paint shows the old mark again.
    if (markDragged) markDragged(dragAnchor_, dragValue_);
}
