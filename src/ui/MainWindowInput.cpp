// The main window's procedure and its keyboard, scroll-bar, wheel and mouse handlers.

#include "ui/MainWindow.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "core/Upcalls.h"
#include "midi/ModeManager.h"
#include "platform/Platform.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "ui/CommandManager.h"
#include "ui/MenuManager.h"

namespace {

// Alt alone: VK_MENU with the scan code of the left Alt key.
bool isAltKey(WParam wParam, LParam lParam) {
    return wParam == static_cast<WParam>(VK_MENU) && ((lParam >> 16) & 0xFF) == 0x38;
}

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

bool sameHit(const NoteHit& a, const NoteHit& b) {
    return a.note == b.note && a.sounding == b.sounding && a.x == b.x && a.y == b.y &&
           a.distance == b.distance;
}

} // namespace

LResult MainWindow::proc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    Platform& p = platform();
    LResult result = 0;
    switch (message) {
    case WM_PAINT:
        result = paint() ? 0 : p.defWindowProc(window, message, wParam, lParam);
        break;
    case WM_CLOSE:
        closeRequest();
        break;
    case WM_DESTROY:
        appState_.setRequestExit();
        result = p.defWindowProc(window, message, wParam, lParam);
        break;
    case WM_COMMAND:
        result =
            menuManager_.procWM_COMMAND(window, wParam, lParam, pointerFractionX, pointerFractionY);
        break;
    case WM_INITMENUPOPUP:
        menuManager_.menuOpening(reinterpret_cast<MenuHandle>(wParam));
        break;
    case WM_KEYDOWN:
        result =
            procKeyFirst(wParam, lParam) ? 0 : p.defWindowProc(window, message, wParam, lParam);
        break;
    case WM_CHAR: {
        ModeManager::Mode mode = modeManager_.get();
        if (mode == ModeManager::COMMAND || mode == ModeManager::LIVEPLAY ||
            mode == ModeManager::LIVEPLAYPAUSE)
            commandManager_.command(CommandManager::commandTypeAsciiKeyboard,
                                    static_cast<int>(wParam));
        else
            modeManager_.set(ModeManager::COMMAND);
        result = p.defWindowProc(window, message, wParam, lParam);
        break;
    }
    case WM_SYSKEYDOWN:
        if (!isAltKey(wParam, lParam) && wParam != static_cast<WParam>(VK_F4))
            dprintf("WM_SYSKEYDOWN(%x, %x)", static_cast<unsigned>(wParam),
                    static_cast<unsigned>(lParam));
        result = p.defWindowProc(window, message, wParam, lParam);
        break;
    case WM_SYSKEYUP:
        if (!isAltKey(wParam, lParam) && !(wParam == static_cast<WParam>(VK_TAB) &&
                                           static_cast<uint32_t>(lParam) == 0xA00F0001u))
            dprintf("WM_SYSKEYUP  (%x, %x)", static_cast<unsigned>(wParam),
                    static_cast<unsigned>(lParam));
        result = p.defWindowProc(window, message, wParam, lParam);
        break;
    case WM_HSCROLL:
        onScroll(wParam);
        break;
    case WM_MOUSEWHEEL:
        onWheel(wParam);
        break;
    case WM_NCHITTEST:
        result = p.defWindowProc(window, message, wParam, lParam);
        if (result == HTCLIENT && !contextMenuOpen) onHitTest(lParam);
        break;
    case WM_LBUTTONDOWN:
        onLeftButton(lParam);
        result = p.defWindowProc(window, message, wParam, lParam);
        break;
    case WM_RBUTTONDOWN:
        onRightButton();
        break;
    default:
        if (!isSilentMessage(message)) dprintf("MainWindow::proc(message:0x%04x)", message);
        result = p.defWindowProc(window, message, wParam, lParam);
        break;
    }
    Window::proc(window, message, wParam, lParam);
    return result;
}

bool MainWindow::procKeyFirst(WParam wParam, LParam lParam) {
    if (hiWord(wParam) != 0 || loWord(static_cast<uint64_t>(lParam)) != 1) return false;
    Platform& p = platform();
    bool shiftOrCtrl = p.keyHeld(VK_SHIFT) || p.keyHeld(VK_CONTROL);
    int key = loWord(wParam);
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_SPACE:
        return true;
    case VK_END:
        scopeManager_.gotoEnd();
        return true;
    case VK_HOME:
        scopeManager_.gotoStart();
        return true;
    case VK_LEFT:
        if (shiftOrCtrl)
            scopeManager_.pageBack();
        else
            scopeManager_.gotoPreviousNote();
        return true;
    case VK_RIGHT:
        if (shiftOrCtrl)
            scopeManager_.pageForward();
        else
            scopeManager_.gotoNextNote();
        return true;
    case VK_UP:
        scopeManager_.zoomOut();
        return true;
    case VK_DOWN:
        scopeManager_.zoomIn();
        return true;
    case VK_PRIOR:
    case VK_NEXT:
    case 'O':
    case 'P':
    case 'S':
    case 'T':
    case 'W':
        return false;
    default:
        if (key >= VK_F1 && key <= VK_F11) return false;
        dprintf("MainWindow::procKeyFirst(wmId:%x, wmEvent:%x parlo:%x parhi:%x)", loWord(wParam),
                hiWord(wParam), loWord(static_cast<uint64_t>(lParam)),
                hiWord(static_cast<uint64_t>(lParam)));
        return false;
    }
}

void MainWindow::onScroll(WParam wParam) {
    ModeManager::Mode mode = modeManager_.get();
    if (mode != ModeManager::COMMAND && mode != ModeManager::LIVEPLAYPAUSE) {
        modeManager_.set(ModeManager::COMMAND);
        return;
    }
    int code = loWord(wParam);
    int position = hiWord(wParam);
    switch (code) {
    case SB_LINELEFT:
        scopeManager_.gotoPreviousNote();
        break;
    case SB_LINERIGHT:
        scopeManager_.gotoNextNote();
        break;
    case SB_PAGELEFT:
        scopeManager_.pageBack();
        break;
    case SB_PAGERIGHT:
        scopeManager_.pageForward();
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        scopeManager_.gotoFraction(static_cast<double>(position) / scrollMax);
        break;
    case SB_TOP:
    case SB_BOTTOM:
    case SB_ENDSCROLL:
        break;
    default:
        dprintf("WM_HSCROLL(hPos:%d nScrollCode:%x)", position, code);
        break;
    }
}

void MainWindow::onWheel(WParam wParam) {
    bool up = wheelDelta(wParam) > 0;
    switch (viewManager_.displayType()) {
    case 0:
        if (hover.note && hover.distance == 0.0) {
            viewManager_.scaleNoteHeight(up ? 1.05 : 1.0 / 1.05);
            break;
        }
        [[fallthrough]];
    case 3:
        if (up)
            scopeManager_.zoomIn();
        else
            scopeManager_.zoomOut();
        break;
    default:
        break;
    }
}

void MainWindow::onHitTest(LParam lParam) {
    ModeManager::Mode mode = modeManager_.get();
    if (mode != ModeManager::COMMAND && mode != ModeManager::LIVEPLAYPAUSE) {
        hover.note = nullptr;
        return;
    }
    Platform& p = platform();
    pointerScreen = Point{xFromLParam(lParam), yFromLParam(lParam)};
    pointerClient = pointerScreen;
    p.screenToClient(hwnd, pointerClient);
    Rect client;
    if (!p.getClientRect(hwnd, client) || client.width() <= 0 || client.height() <= 0) return;
    pointerFractionX = static_cast<double>(pointerClient.x) / client.width();
    pointerFractionY = static_cast<double>(pointerClient.y) / client.height();
    NoteHit hit = scopeManager_.nearestNote(pointerFractionX, pointerFractionY,
                                            displayExtents.pitchTop, displayExtents.yTop,
                                            displayExtents.pitchBottom, displayExtents.yBottom);
    if (!sameHit(hit, hover)) {
        hover = hit;
        invalidateAll();
    }
}

void MainWindow::onLeftButton(LParam lParam) {
    int x = xFromLParam(lParam);
    int y = yFromLParam(lParam);
    ModeManager::Mode mode = modeManager_.get();
    if (mode == ModeManager::LIVEPLAYPAUSE) return;
    if (mode != ModeManager::COMMAND) {
        modeManager_.set(ModeManager::COMMAND);
        return;
    }
    int pitchClass = keyboardKeyAt(x, y);
    if (pitchClass >= 0) {
        // The same command as that key pressed on a MIDI keyboard.
        upcall(upcalls_.midiKeyboardCommand, pitchClass);
        return;
    }
    Rect client;
    if (!platform().getClientRect(hwnd, client) || client.width() <= 0) return;
    scopeManager_.gotoScopeFraction(x, client.width());
}
