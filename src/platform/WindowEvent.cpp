/*
 * Turns a raw message, its number and two packed parameters, into one typed alternative of
 * WindowEvent, and gets the number back from such an event. decodeEvent picks the alternative by
 * message number and unpacks the fields, leaving key and pointer messages to small helpers that
 * several cases share. messageNumber goes the other way by visiting the variant, so a decoded
 * event yields the number it came from. Nothing here keeps state between calls, so the functions
 * can be called in any order.
 */
#include "platform/WindowEvent.h"

namespace {

// Inherits the call operator of every lambda it is built from and merges them into one overload
// set, so std::visit picks the lambda by the type of the alternative held.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Lets Overloaded{...} deduce its bases from the lambdas, whose types cannot be written out; C++17
// needs this guide for an aggregate.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

Point pointOf(LParam lParam) {
    return Point{xFromLParam(lParam), yFromLParam(lParam)};
}

// Splits the packed key word into fields. For example, lParam 0x20380001 gives repeat 1, scan code
// 0x38 and alt true, with extended, wasDown and released false.
KeyEvent keyEvent(bool down, bool system, WParam wParam, LParam lParam, uint8_t keys) {
    // All the fields sit in the low 32 bits; going unsigned first keeps the shifts and the test of
    // bit 31 free of sign effects.
    const auto flags = static_cast<uint32_t>(lParam);
    KeyEvent e;
    e.down = down;
    e.system = system;
    e.virtualKey = static_cast<uint32_t>(wParam);
    e.repeat = loWord(flags);
    e.scanCode = static_cast<uint8_t>((flags >> 16) & 0xFF);
    e.extended = (flags & (1u << 24)) != 0;
    e.alt = (flags & (1u << 29)) != 0;
    e.wasDown = (flags & (1u << 30)) != 0;
    e.released = (flags & (1u << 31)) != 0;
    // The key word has a bit for Alt only, so the full modifier state has to come in separately.
    e.modifiers = keys;
    return e;
}

PointerEvent pointerEvent(PointerAction action, WParam wParam, LParam lParam) {
    return PointerEvent{action, pointOf(lParam), static_cast<uint32_t>(wParam)};
}

} // namespace

uint32_t KeyEvent::flagWord() const {
    // Packs only what the key word holds: virtualKey, modifiers, down and system are not part of
    // it, and bits 25 to 28 of a decoded lParam were not kept.
    return static_cast<uint32_t>(makeKeyLParam(repeat, scanCode, extended, alt, wasDown, released));
}

// The keys argument reaches key events only; the other kinds ignore it.
WindowEvent decodeEvent(uint32_t message, WParam wParam, LParam lParam, uint8_t keys) {
    switch (message) {
    case WM_KEYDOWN:
        return keyEvent(true, false, wParam, lParam, keys);
    case WM_KEYUP:
        return keyEvent(false, false, wParam, lParam, keys);
    case WM_SYSKEYDOWN:
        return keyEvent(true, true, wParam, lParam, keys);
    case WM_SYSKEYUP:
        return keyEvent(false, true, wParam, lParam, keys);
    case WM_CHAR:
        return CharEvent{static_cast<uint32_t>(wParam), false};
    case WM_SYSCHAR:
        return CharEvent{static_cast<uint32_t>(wParam), true};
    case WM_MOUSEMOVE:
        return pointerEvent(PointerAction::Move, wParam, lParam);
    case WM_LBUTTONDOWN:
        return pointerEvent(PointerAction::LeftDown, wParam, lParam);
    case WM_LBUTTONUP:
        return pointerEvent(PointerAction::LeftUp, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        return pointerEvent(PointerAction::LeftDoubleClick, wParam, lParam);
    case WM_RBUTTONDOWN:
        return pointerEvent(PointerAction::RightDown, wParam, lParam);
    case WM_RBUTTONUP:
        return pointerEvent(PointerAction::RightUp, wParam, lParam);
    case WM_NCHITTEST:
        return HitTestEvent{pointOf(lParam)};
    case WM_MOUSEWHEEL:
        return WheelEvent{wheelDelta(wParam), pointOf(lParam), loWord(wParam)};
    case WM_HSCROLL:
        // For SB_MARKRANGE lParam is the drag's start; for other codes it is ignored and the
        // anchor stays 0. The position is a 16-bit word, so it is never negative.
        return ScrollEvent{loWord(wParam), hiWord(wParam),
                           loWord(wParam) == SB_MARKRANGE ? static_cast<int>(lParam) : 0};
    case WM_COMMAND:
        return CommandEvent{loWord(wParam), hiWord(wParam), reinterpret_cast<WindowHandle>(lParam)};
    case WM_INITMENUPOPUP:
        return MenuOpenEvent{reinterpret_cast<MenuHandle>(wParam)};
    case WM_PAINT:
        return PaintEvent{};
    case WM_CLOSE:
        return CloseEvent{};
    case WM_DESTROY:
        return DestroyEvent{};
    case WM_SIZE:
        // Width is in the low word and height in the high word: 0x02580320 is 800 by 600.
        return SizeEvent{static_cast<int>(wParam), Size{loWord(lParam), hiWord(lParam)}};
    case WM_MOVE:
        return MoveEvent{pointOf(lParam)};
    case WM_ACTIVATE:
        return ActivateEvent{loWord(wParam) != 0};
    case WM_TIMER:
        return TimerEvent{static_cast<uint32_t>(wParam)};
    case WM_INITDIALOG:
        return InitDialogEvent{lParam};
    default:
        // Only the number survives; a procedure that needs the parameters of such a message needs
        // a case of its own above.
        return OtherEvent{message};
    }
}

// Each alternative needs a matching lambda, and all must return the same type, or std::visit does
// not compile; a new event kind therefore has to be added here too.
uint32_t messageNumber(const WindowEvent& event) {
    return std::visit(Overloaded{
                          [](const KeyEvent& e) {
                              if (e.system) return e.down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
                              return e.down ? WM_KEYDOWN : WM_KEYUP;
                          },
                          [](const CharEvent& e) { return e.system ? WM_SYSCHAR : WM_CHAR; },
                          [](const PointerEvent& e) {
                              switch (e.action) {
                              case PointerAction::Move:
                                  return WM_MOUSEMOVE;
                              case PointerAction::LeftDown:
                                  return WM_LBUTTONDOWN;
                              case PointerAction::LeftUp:
                                  return WM_LBUTTONUP;
                              case PointerAction::LeftDoubleClick:
                                  return WM_LBUTTONDBLCLK;
                              case PointerAction::RightDown:
                                  return WM_RBUTTONDOWN;
                              case PointerAction::RightUp:
                                  return WM_RBUTTONUP;
                              }
                              // Reached only by a value outside the enumerators; without it the
                              // lambda would end without returning a value.
                              return WM_MOUSEMOVE;
                          },
                          [](const HitTestEvent&) { return WM_NCHITTEST; },
                          [](const WheelEvent&) { return WM_MOUSEWHEEL; },
                          [](const ScrollEvent&) { return WM_HSCROLL; },
                          [](const CommandEvent&) { return WM_COMMAND; },
                          [](const MenuOpenEvent&) { return WM_INITMENUPOPUP; },
                          [](const PaintEvent&) { return WM_PAINT; },
                          [](const CloseEvent&) { return WM_CLOSE; },
                          [](const DestroyEvent&) { return WM_DESTROY; },
                          [](const SizeEvent&) { return WM_SIZE; },
                          [](const MoveEvent&) { return WM_MOVE; },
                          [](const ActivateEvent&) { return WM_ACTIVATE; },
                          [](const TimerEvent&) { return WM_TIMER; },
                          [](const InitDialogEvent&) { return WM_INITDIALOG; },
                          [](const OtherEvent& e) { return e.message; },
                      },
                      event);
}
