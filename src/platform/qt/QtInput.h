#pragma once

#include "platform/Platform.h"

class QInputEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QWidget;
class QPointF;

// Turns Qt's input events into the messages the window procedures decode: virtual-key
// codes with repeat counts and scan codes, typed characters, client and screen points,
// button and modifier flags.
class QtInput {
public:
    static int virtualKey(int qtKey);
    // WM_KEYDOWN/WM_SYSKEYDOWN or WM_KEYUP/WM_SYSKEYUP (Alt held, or the Alt key itself).
    static Message keyMessage(WindowHandle window, const QKeyEvent& event, bool down);
    // Shift, Ctrl and Alt held at a key or mouse event.
    static uint8_t keys(const QInputEvent& event);
    static WParam mouseFlags(const QMouseEvent& event);
    // Client point (x, y) packed for button messages.
    static LParam clientPoint(const QPointF& position);
    static LParam screenPoint(const QPointF& globalPosition);
    static Message wheelMessage(WindowHandle window, const QWheelEvent& event);
};
