/*
 * Filters Qt events on attached objects and turns them into window messages. A property on each
 * object leads back to its record, so one router can serve many objects. Dialogs get their mouse
 * messages at once through sendNative, while other windows get theirs through postInput. The
 * return value decides whether Qt still handles the event: keys of ordinary windows and the wheel
 * stop here, the rest goes on to the object.
 */
#include "platform/qt/QtEventRouter.h"

#include "platform/qt/QtInput.h"
#include "platform/qt/QtPlatform.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariant>
#include <QWheelEvent>

namespace {
const char* const RECORD_PROPERTY = "orvanelWindowRecord";
}

// The property holds the bare address of the record, and the filter reads it at each event. The
// record must therefore stay allocated as long as the object can receive events, even after it is
// marked destroyed.
void QtEventRouter::attach(QObject* object, WindowRecord* record, QtEventRouter* router) {
    object->setProperty(RECORD_PROPERTY, QVariant::fromValue(reinterpret_cast<quintptr>(record)));
    object->installEventFilter(router);
}

bool QtEventRouter::eventFilter(QObject* watched, QEvent* event) {
    auto* record =
        reinterpret_cast<WindowRecord*>(watched->property(RECORD_PROPERTY).value<quintptr>());
    if (!record || record->destroyed) return false;
    bool dialog = record->dialogProcedure != nullptr;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A dialog's keys are its buttons' (Enter, Escape).
        if (dialog) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        platform_->postInput(QtInput::keyMessage(record, *key, event->type() == QEvent::KeyPress));
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt reports the second press of a double click as MouseButtonDblClick, so it counts as
        // another button-down.
        bool press = event->type() != QEvent::MouseButtonRelease;
        uint32_t message;
        if (mouse->button() == Qt::LeftButton)
            message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (mouse->button() == Qt::RightButton)
            message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        else
            return false;
        Message m;
        m.window = record;
        m.message = message;
        m.wParam = QtInput::mouseFlags(*mouse);
        m.lParam = QtInput::clientPoint(mouse->position());
        m.keys = QtInput::keys(*mouse);
        if (dialog)
            platform_->sendNative(record, m.message, m.wParam, m.lParam, m.keys);
        else
            platform_->postInput(m);
        // Passing the event on lets Qt's own handling of the mouse run as well.
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        Message hit;
        hit.window = record;
        hit.message = WM_NCHITTEST;
        hit.lParam = QtInput::screenPoint(mouse->globalPosition());
        hit.keys = QtInput::keys(*mouse);
        // The hit test goes first with the screen point, then the move with the client point. The
        // copy keeps the same window and modifier keys.
        Message move = hit;
        move.message = WM_MOUSEMOVE;
        move.wParam = QtInput::mouseFlags(*mouse);
        move.lParam = QtInput::clientPoint(mouse->position());
        if (dialog) {
            platform_->sendNative(record, hit.message, 0, hit.lParam, hit.keys);
            platform_->sendNative(record, move.message, move.wParam, move.lParam, move.keys);
        } else {
            platform_->postInput(hit);
            platform_->postInput(move);
        }
        return false;
    }
    case QEvent::Wheel:
        platform_->postInput(QtInput::wheelMessage(record, *static_cast<QWheelEvent*>(event)));
        return true;
    case QEvent::Resize:
        if (!dialog) platform_->clientResized(record);
        return false;
    default:
        return false;
    }
}
