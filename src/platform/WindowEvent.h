#pragma once

// What a window or dialog procedure receives: one struct per kind of event, decoded once
// here from the message the platform queued. Key, scroll and button codes keep the
// values of platform/Messages.h.

#include "platform/Messages.h"

#include <cstdint>
#include <functional>
#include <variant>

// Shift, Ctrl and Alt as they were when an event was made.
constexpr uint8_t KEYS_SHIFT = 0x01;
constexpr uint8_t KEYS_CONTROL = 0x02;
constexpr uint8_t KEYS_ALT = 0x04;

// A key pressed (down) or released; system keys are those pressed with Alt, or Alt itself.
struct KeyEvent {
    bool down = true;
    bool system = false;
    uint32_t virtualKey = 0;
    uint16_t repeat = 1;
    uint8_t scanCode = 0;
    bool extended = false;
    bool alt = false;     // Alt held
    bool wasDown = false; // the key was already down (auto-repeat)
    bool released = false;
    uint8_t modifiers = 0; // KEYS_*
    // The repeat count and flags in one word, bit for bit as the log shows them:
    // repeat in bits 0-15, scan code 16-23, extended 24, Alt 29, was down 30, released 31.
    uint32_t flagWord() const;
};

// The character a key typed (after translation); system characters were typed with Alt.
struct CharEvent {
    uint32_t character = 0;
    bool system = false;
};

enum class PointerAction { Move, LeftDown, LeftUp, LeftDoubleClick, RightDown, RightUp };

// A button or a move of the pointer over the client area.
struct PointerEvent {
    PointerAction action = PointerAction::Move;
    Point position;       // client pixels
    uint32_t buttons = 0; // MK_* flags held
};

// Where the pointer is, asked whenever it moves over the window (or, during a drag, over
// the screen); the answer says whether it is over the client area.
struct HitTestEvent {
    Point screen;
};

struct WheelEvent {
    int32_t delta = 0; // WHEEL_DELTA a notch, positive away from the user
    Point screen;
    uint32_t buttons = 0; // MK_* flags held
};

// An action of the window's horizontal scroll bar.
struct ScrollEvent {
    int code = 0;     // SB_*
    int position = 0; // the thumb's, for SB_THUMBPOSITION and SB_THUMBTRACK; SB_MARKRANGE's end
    int anchor = 0;   // where SB_MARKRANGE's drag began
};

// A menu item, an accelerator or a dialog button.
struct CommandEvent {
    uint32_t id = 0;
    uint16_t notification = 0;      // 0 from a menu, 1 from an accelerator
    WindowHandle control = nullptr; // the control that sent it, if any
};

// A pop-up menu of the menu bar is about to open.
struct MenuOpenEvent {
    MenuHandle menu = nullptr;
};

struct PaintEvent {};
struct CloseEvent {};
struct DestroyEvent {};

struct SizeEvent {
    int kind = 0; // 0 restored, 1 minimised, 2 maximised
    Size client;
};

struct MoveEvent {
    Point clientOrigin; // screen pixels
};

struct ActivateEvent {
    bool active = false;
};

struct TimerEvent {
    uint32_t id = 0;
};

// The first event of a dialog, with the value given to dialogBox.
struct InitDialogEvent {
    std::intptr_t param = 0;
};

// Anything else the platform sends (creation, focus, non-client messages, user messages).
struct OtherEvent {
    uint32_t message = WM_NULL;
};

using WindowEvent =
    std::variant<KeyEvent, CharEvent, PointerEvent, HitTestEvent, WheelEvent, ScrollEvent,
                 CommandEvent, MenuOpenEvent, PaintEvent, CloseEvent, DestroyEvent, SizeEvent,
                 MoveEvent, ActivateEvent, TimerEvent, InitDialogEvent, OtherEvent>;

// Procedures may carry their object (a bound lambda) or be plain functions.
using WindowProcedure = std::function<LResult(WindowHandle window, const WindowEvent& event)>;
// Returns nonzero when it handled the event.
using DialogProcedure = std::function<std::intptr_t(WindowHandle dialog, const WindowEvent& event)>;

// The event of a queued message, with the modifier keys held at its time.
WindowEvent decodeEvent(uint32_t message, WParam wParam, LParam lParam, uint8_t keys);
// The number of the message an event came from, for log lines about unexpected ones.
uint32_t messageNumber(const WindowEvent& event);
