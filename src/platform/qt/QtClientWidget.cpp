#include "platform/qt/QtClientWidget.h"

#include "platform/qt/QtPlatform.h"

QtClientWidget::QtClientWidget(QtPlatform* platform, WindowRecord* record, QWidget* parent)
    : QWidget(parent), platform_(platform), record_(record) {
    // The window paints every pixel itself or has the platform clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QtClientWidget::paintEvent(QPaintEvent*) {
    platform_->paintWindow(record_, this);
}
