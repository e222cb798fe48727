/*
 * Builds a fixed-size dialog from a template and passes what happens in it to the platform under
 * one window record. The constructor places the controls once, in template order. Clicks, Escape
 * and the close box all end in sendNative as WM_COMMAND, and nothing here hides the dialog itself.
 */
#include "platform/qt/QtDialog.h"

#include "platform/qt/QtPlatform.h"
#include "resources/Resources.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Dialog units of an 8-point dialog font at 96 dpi.
int unitsX(int x) {
    return x * 3 / 2;
}
// Integer division drops the fraction: 14 units give 182 / 8 = 22 pixels.
int unitsY(int y) {
    return y * 13 / 8;
}

} // namespace

QtDialog::QtDialog(QtPlatform* platform, WindowRecord* record, const DialogTemplate& t,
                   QWidget* parent)
    : QDialog(parent), platform_(platform), record_(record) {
    setWindowTitle(QString::fromLatin1(t.caption));
    setModal(true);
    int width = unitsX(t.width);
    int height = unitsY(t.height);
    for (int i = 0; i < t.controlCount; ++i) {
        const DialogControl& c = t.controls[i];
        QRect area(unitsX(c.x), unitsY(c.y), unitsX(c.width), unitsY(c.height));
        if (c.kind == DialogControl::Static) {
            auto* label = new QLabel(QString::fromLatin1(c.text), this);
            label->setGeometry(area.adjusted(0, -2, 0, 2));
            continue;
        }
        auto* button = new QPushButton(QString::fromLatin1(c.text), this);
        button->setGeometry(area);
        // Qt makes push buttons in a dialog auto-default, so a focused one would take Enter away
        // from the template's DefaultButton.
        button->setAutoDefault(false);
        if (c.kind == DialogControl::DefaultButton) button->setDefault(true);
        int id = c.id;
        connect(button, &QPushButton::clicked, this,
                [this, id] { platform_->sendNative(record_, WM_COMMAND, makeWParam(id, 0), 0); });
    }
    // The bar goes below the template's height, so it takes no room from the controls.
    int barHeight = 0;
    if (t.style & WS_HSCROLL) {
        scrollBar_ = new QScrollBar(Qt::Horizontal, this);
        barHeight = scrollBar_->sizeHint().height();
        scrollBar_->setGeometry(0, height, width, barHeight);
        scrollBar_->setFocusPolicy(Qt::NoFocus);
        platform_->connectScrollBar(record_, scrollBar_);
    }
    setFixedSize(width, height + barHeight);
    setMouseTracking(true);
}

QRect QtDialog::clientArea() const {
    int bar = scrollBar_ ? scrollBar_->height() : 0;
    return QRect(0, 0, width(), height() - bar);
}

// QDialog::reject is not called, because it would hide the dialog whatever the procedure decides
// about IDCANCEL.
void QtDialog::reject() {
    platform_->sendNative(record_, WM_COMMAND, makeWParam(IDCANCEL, 0), 0);
}

void QtDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}

void QtDialog::paintEvent(QPaintEvent*) {
    platform_->paintWindow(record_, this);
}
