#pragma once

#include <QDialog>

class QScrollBar;
class QtPlatform;
struct DialogTemplate;
struct WindowRecord;

// A modal dialog made from a template: static texts and buttons at their places, and
// the dialog's own horizontal scroll bar along the bottom when the template asks for
// one. Buttons, the scroll bar, painting and the mouse reach the dialog procedure; the
// Escape key and the close box are IDCANCEL, and only endDialog closes the dialog.
class QtDialog : public QDialog {
public:
    QtDialog(QtPlatform* platform, WindowRecord* record, const DialogTemplate& t, QWidget* parent);

    QScrollBar* scrollBar() const { return scrollBar_; }
    // The dialog's client area without its scroll bar.
    QRect clientArea() const;

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QtPlatform* platform_;
    WindowRecord* record_;
    QScrollBar* scrollBar_ = nullptr;
};
