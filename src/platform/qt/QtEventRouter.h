#pragma once

#include <QObject>

class QtPlatform;

// Watches the client widgets and dialogs and turns their input events into messages:
// keys, buttons, pointer movement (WM_NCHITTEST), the wheel and client resizes.
class QtEventRouter : public QObject {
public:
    explicit QtEventRouter(QtPlatform* platform) : platform_(platform) {}

    // The record a watched object stands for.
    static void attach(QObject* object, struct WindowRecord* record, QtEventRouter* router);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QtPlatform* platform_;
};
