// The main window's event handlers: keyboard, scroll bar, wheel and mouse.

#include "ui/MainWindow.h"

#include "core/AppState.h"
#include "core/Hook.h"
#include "core/Log.h"
#include "midi/ModeManager.h"
#include "platform/Platform.h"
#include "render/ScopeManager.h"
#include "render/Transport.h"
#include "render/ViewManager.h"
#include "ui/CommandManager.h"
#include "ui/KeyCommands.h"
#include "ui/MenuManager.h"
#include "ui/WindowHooks.h"

#include <algorithm>
#include <optional>

namespace {

// Alt alone: VK_MENU with the scan code of the left Alt key.
bool isAltKey(const KeyEvent& key) {
    return key.virtualKey == VK_MENU && key.scanCode == 0x38;
}

// Tab let go while Alt is still held, as the window switcher leaves it.
bool isAltTabRelease(const KeyEvent& key) {
    return key.virtualKey == VK_TAB && key.repeat == 1 && key.scanCode == 0x0F && !key.extended &&
           key.alt && !key.wasDown && key.released;
}

// Routine messages that onOtherEvent passes on without logging. The list affects the log alone:
// listed or not, the message goes to the platform's default handling.
bool isSilentMessage(uint32_t message) {
    switch (message) {
    case WM_CREATE:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_ERASEBKGND:
    case WM_SHOWWINDOW:
    case WM_ACTIVATEAPP:
    case WM_CANCELMODE:
    case WM_SETCURSOR:
    case WM_MOUSEACTIVATE:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_CONTEXTMENU:
    case WM_GETICON:
    case WM_NCCREATE:
    case WM_NCDESTROY:
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_SYNCPAINT:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_KEYUP:
    case WM_SYSCOMMAND:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_ENTERIDLE:
    case WM_UNINITMENUPOPUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_SIZING:
    case WM_CAPTURECHANGED:
    case WM_MOVING:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        return true;
    default:
        return false;
    }
}

// Compares every field exactly, without a tolerance, so the slightest change in position or
// distance counts as a new hit and leads to a repaint.
bool sameHit(const NoteHit& a, const NoteHit& b) {
    return a.note == b.note && a.sounding == b.sounding && a.x == b.x && a.y == b.y &&
           a.distance == b.distance;
}

} // namespace

LResult MainWindow::handle(WindowHandle window, const WindowEvent& event) {
    // The base class dispatches the event to the handlers below first, so the placement is taken
    // after the event has had its effect.
    LResult result = Window::handle(window, event);
    updatePlacement();
    return result;
}

LResult MainWindow::onPaint(WindowHandle window, const PaintEvent& event) {
    return paint() ? 0 : platform_.defWindowProc(window, event);
}

LResult MainWindow::onClose(WindowHandle, const CloseEvent&) {
    // The event is not passed to the default handling, which would destroy the window at once and
    // leave the user no chance to cancel.
    closeRequest();
    return 0;
}

LResult MainWindow::onDestroy(WindowHandle window, const DestroyEvent& event) {
    appState_.setRequestExit();
    return platform_.defWindowProc(window, event);
}

LResult MainWindow::onCommand(WindowHandle window, const CommandEvent& event) {
    // A menu command also gets the pointer's last tracked place as fractions of the client area,
    // for commands that act on a spot in the display.
    return menuManager_.onCommand(window, event, pointerFractionX, pointerFractionY);
}

LResult MainWindow::onMenuOpen(WindowHandle, const MenuOpenEvent& event) {
    // Each text replaces the one before in the status bar, so the last one stays visible.
    for (const std::string& text : menuManager_.menuOpening(event.menu))
        showStatus(text);
    return 0;
}

LResult MainWindow::onKey(WindowHandle window, const KeyEvent& event) {
    // Any key pressed (Escape, or Alt on the way to the menu bar) says no to a menu note
    // that waits for its second press, so no later note can confirm it.
    if (event.down) commandManager_.cancelConfirmation();
    // Plain releases run no command and go on as other events. A plain press is tried as a
    // keyboard command and falls back to the platform when onKeyCommand returns false.
    if (!event.system) {
        if (!event.down) return onOtherEvent(window, event);
        return onKeyCommand(event) ? 0 : platform_.defWindowProc(window, event);
    }
    // System keys, those pressed with Alt, are at most logged here and then go to the platform,
    // which opens menus and closes the window on Alt+F4. Alt itself and F4 are left out of the
    // log.
    if (event.down) {
        if (!isAltKey(event) && event.virtualKey != VK_F4)
            dprintf("WM_SYSKEYDOWN(%x, %x)", event.virtualKey, event.flagWord());
    } else if (!isAltKey(event) && !isAltTabRelease(event)) {
        dprintf("WM_SYSKEYUP  (%x, %x)", event.virtualKey, event.flagWord());
    }
    return platform_.defWindowProc(window, event);
}

LResult MainWindow::onChar(WindowHandle window, const CharEvent& event) {
    if (event.system) return onOtherEvent(window, event);
    // While a song plays, any character stops it and is not itself a command.
    if (transport_.isPlaying())
        transport_.stop();
    else
        commandManager_.command(CommandManager::commandTypeAsciiKeyboard,
                                static_cast<int>(event.character));
    return platform_.defWindowProc(window, event);
}

LResult MainWindow::onHitTest(WindowHandle window, const HitTestEvent& event) {
    // The default handling has to run first, because its answer tells whether the point lies in
    // the client area or on the frame, title, menu or scroll bar. The result is returned
    // unchanged; tracking is only a side effect.
    LResult result = platform_.defWindowProc(window, event);
    if (result == HTCLIENT && !contextMenuOpen) trackPointer(event.screen);
    return result;
}

LResult MainWindow::onPointer(WindowHandle window, const PointerEvent& event) {
    // A left press is acted on and still passed to the platform, while a right press ends here
    // once the context menu has closed. Other pointer actions take the path of unhandled events.
    switch (event.action) {
    case PointerAction::LeftDown:
        onLeftButton(event.position);
        return platform_.defWindowProc(window, event);
    case PointerAction::RightDown:
        onRightButton();
        return 0;
    default:
        return onOtherEvent(window, event);
    }
}

LResult MainWindow::onOtherEvent(WindowHandle window, const WindowEvent& event) {
    const uint32_t message = messageNumber(event);
    if (!isSilentMessage(message)) dprintf("MainWindow::proc(message:0x%04x)", message);
    return platform_.defWindowProc(window, event);
}

bool MainWindow::onKeyCommand(const KeyEvent& event) {
    // Keys beyond 16 bits and repeats are left to the platform.
    if (event.virtualKey > 0xFFFF || event.repeat != 1) return false;
    // F11 as in other programs; Escape also leaves full screen, whose window has no menu.
    if (event.virtualKey == VK_F11 || (event.virtualKey == VK_ESCAPE && isFullScreen())) {
        // F11 toggles, while Escape can only switch full screen off, since the first half of the
        // condition is false for it. Outside full screen, Escape does not get here and goes to the
        // key table below.
        setFullScreen(event.virtualKey == VK_F11 && !isFullScreen());
        menuManager_.updateChecks();
        return true;
    }
    // Default and Unknown both return false, so the platform gets the key either way; they differ
    // only in that an unknown key is logged.
    switch (KeyCommands::run({event.virtualKey, event.modifiers}, {transport_, scopeManager_})) {
    case KeyCommands::Outcome::Done:
        return true;
    case KeyCommands::Outcome::Unknown:
        dprintf("MainWindow::procKeyFirst(wmId:%x, wmEvent:%x parlo:%x parhi:%x)",
                event.virtualKey & 0xFFFF, event.virtualKey >> 16, event.repeat,
                event.flagWord() >> 16);
        return false;
    case KeyCommands::Outcome::Default:
        break;
    }
    return false;
}

LResult MainWindow::onScroll(WindowHandle, const ScrollEvent& event) {
    const int code = event.code;
    const int position = event.position;
    switch (code) {
    case SB_LINELEFT:
        transport_.seek(Transport::Seek::PreviousNote);
        break;
    case SB_LINERIGHT:
        transport_.seek(Transport::Seek::NextNote);
        break;
    case SB_PAGELEFT:
        transport_.seek(Transport::Seek::PageBack);
        break;
    case SB_PAGERIGHT:
        transport_.seek(Transport::Seek::PageForward);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The cast makes this a floating-point division; with integers every position below
        // scrollMax would give 0. Position 13107 gives 0.2 of the song.
        transport_.seekFraction(static_cast<double>(position) / scrollMax);
        break;
    case SB_MARKRANGE: {
        // A drag with Shift over the bar: the stretch dragged over is the loop.
        const double start = scopeManager_.songStartTime();
        // Maps bar positions back to song time, the inverse of showLoopOnScrollBar. In a song from
        // 0 to 120 s, a drag from 39321 back to 13107 gives a = 24 s and b = 72 s; the minimum and
        // maximum make the direction of the drag irrelevant.
        const double span = scopeManager_.songEndTime() - start;
        const double a = start + span * std::min(event.anchor, position) / scrollMax;
        const double b = start + span * std::max(event.anchor, position) / scrollMax;
        // A drag that ends where it began, or a song without length, gives no stretch and leaves
        // the present loop alone.
        if (b > a) transport_.setLoop(a, b, 0);
        invalidateAll();
        break;
    }
    // These codes carry no movement of their own to act on and are listed only to keep them out of
    // the log.
    case SB_TOP:
    case SB_BOTTOM:
    case SB_ENDSCROLL:
        break;
    default:
        dprintf("WM_HSCROLL(hPos:%d nScrollCode:%x)", position, code);
        break;
    }
    return 0;
}

LResult MainWindow::onWheel(WindowHandle, const WheelEvent& event) {
    bool up = event.delta > 0;
    // The wheel scrolls through the song as the scroll bar's arrows do; with Ctrl it zooms.
    if (!(event.buttons & MK_CONTROL)) {
        transport_.seek(up ? Transport::Seek::PreviousNote : Transport::Seek::NextNote);
        return 0;
    }
    const std::optional<DisplayType> type = viewManager_.displayType();
    if (!type) return 0;
    switch (*type) {
    case DisplayType::PIANO_ROLL:
        // On a note of the piano roll, Ctrl and the wheel change the height of the notes; beside
        // one, the case falls through and zooms the scope as in the interval and pitch display.
        if (hover.note && hover.distance == 0.0) {
            // The two factors are reciprocal, so one step up and one step down bring back the
            // former height, apart from rounding.
            viewManager_.scaleNoteHeight(up ? 1.05 : 1.0 / 1.05);
            break;
        }
        [[fallthrough]];
    case DisplayType::INTERVAL_AND_PITCH:
        if (up)
            scopeManager_.zoomIn();
        else
            scopeManager_.zoomOut();
        break;
    default:
        // The other displays have no zoom, yet the event still counts as handled.
        break;
    }
    return 0;
}

void MainWindow::trackPointer(const Point& screen) {
    ModeManager::Mode mode = modeManager_.get();
    // Notes are picked only in command mode and while live play is paused. In other modes the old
    // hit is dropped, so that nothing keeps acting on a note the pointer was on earlier.
    if (mode != ModeManager::COMMAND && mode != ModeManager::LIVEPLAYPAUSE) {
        hover.note = nullptr;
        return;
    }
    Platform& p = platform_;
    pointerScreen = screen;
    // The conversion works in place, so the client point starts as a copy and the screen point
    // survives for placing the context menu.
    pointerClient = pointerScreen;
    p.screenToClient(hwnd, pointerClient);
    Rect client;
    // A client area without width or height, as when the window is minimized, would make the
    // fractions below divide by zero.
    if (!p.getClientRect(hwnd, client) || client.width() <= 0 || client.height() <= 0) return;
    // At x = 200 in a client area 800 pixels wide the fraction is 0.25. The search then uses the
    // pitch range and vertical extents recorded in displayExtents to relate the height to a pitch.
    pointerFractionX = static_cast<double>(pointerClient.x) / client.width();
    pointerFractionY = static_cast<double>(pointerClient.y) / client.height();
    NoteHit hit = scopeManager_.nearestNote(pointerFractionX, pointerFractionY,
                                            displayExtents.pitchTop, displayExtents.yTop,
                                            displayExtents.pitchBottom, displayExtents.yBottom);
    // Repaints only when the hit has changed, since hit tests arrive with every small movement of
    // the mouse.
    if (!sameHit(hit, hover)) {
        hover = hit;
        invalidateAll();
    }
}

void MainWindow::onLeftButton(const Point& position) {
    const int x = position.x;
    const int y = position.y;
    // The on-screen keyboard is drawn in command mode only.
    const int pitchClass = transport_.mode() == ModeManager::COMMAND ? keyboardKeyAt(x, y) : -1;
    // A click on a key is used up here; without the return it would also move the song position to
    // that place in the scope.
    if (pitchClass >= 0) {
        // The same command as that key pressed on a MIDI keyboard.
        upcall(hooks_.modes.keyboardCommand, pitchClass);
        return;
    }
    Rect client;
    // The width is the divisor for the click's place across the scope, so a click is ignored when
    // there is no width.
    if (!platform_.getClientRect(hwnd, client) || client.width() <= 0) return;
    transport_.seekScopeFraction(x, client.width());
}
