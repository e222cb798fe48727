/*
 * Gives the window code a Windows-style vocabulary without the system's own headers: opaque
 * handles, small geometry types, numeric codes and the functions that pack two values into one
 * message parameter. A sender builds wParam or lParam with the make functions, and the window
 * procedure takes it apart with loWord(), hiWord() or the signed readers. Many codes share a
 * number across groups, so a value means something only together with the message or field that
 * carries it.
 */
#pragma once

// The vocabulary of the window procedures: message numbers, packed-parameter helpers,
// virtual-key, scroll, hit-test, show, menu and dialog codes. The values are the ones
// the window code decodes, so they are fixed; the definitions are our own.

#include <cstdint>
#include <functional>

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using InstanceHandle = void*; // kept for the callers' signatures; there is one module

// Each implementation of Platform derives its window record from WindowObject; callers
// only compare and pass handles.
struct WindowObject {
    // Lets a derived window record be destroyed correctly through a WindowHandle.
    virtual ~WindowObject() = default;
};
using WindowHandle = WindowObject*;

// A declaration is enough for a pointer, and Menu.h includes this header, so including it back
// would make a circle.
class Menu;
using MenuHandle = Menu*;

// The handle points to a const Font, so its holders cannot change the font through it.
struct Font;
using FontHandle = const Font*;

// Half-open: right and bottom lie one past the last pixel. The rectangle 10, 10, 30, 20 is 20 wide
// and 10 high, and its last column is 29. Nothing orders the edges, so swapped ones give a
// negative width or height.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(int32_t x, int32_t y) const {
        // Two rectangles that share an edge never both claim a point on it, and one without a
        // positive width and height contains nothing.
        return left <= x && x < right && top <= y && y < bottom;
    }
    // Compares the four edges, so two empty rectangles at different places are not equal.
    bool operator==(const Rect&) const = default;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const Size&) const = default;
};

// Packed parameters.
constexpr uint16_t loWord(uint64_t v) {
    // The result is unsigned; a coordinate that may be negative needs xFromLParam() instead.
    return static_cast<uint16_t>(v & 0xFFFF);
}
constexpr uint16_t hiWord(uint64_t v) {
    // Bits above 31 are dropped, so a sign-extended 64-bit parameter does no harm: 0x12345678
    // gives 0x1234.
    return static_cast<uint16_t>((v >> 16) & 0xFFFF);
}
constexpr WParam makeWParam(uint16_t lo, uint16_t hi) {
    // hi is widened before the shift, so its top bit does not land in the sign bit of an int.
    return static_cast<WParam>(lo) | (static_cast<WParam>(hi) << 16);
}
constexpr LParam makeLParam(int32_t lo, int32_t hi) {
    // Each half is cut to 16 bits first, or the sign bits of a negative lo would overwrite hi. For
    // -5 and 10 the result is 0x000AFFFB, from which xFromLParam() reads -5 again. Values outside
    // -32768 to 32767 do not survive the trip.
    return static_cast<LParam>(static_cast<uint32_t>(static_cast<uint16_t>(lo)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16));
}
// Signed coordinates of mouse messages (screen points may be negative).
constexpr int32_t xFromLParam(LParam l) {
    // The cast to a signed 16-bit type restores the sign: 0xFFFB becomes -5, where loWord() alone
    // gives 65531.
    return static_cast<int16_t>(loWord(l));
}
constexpr int32_t yFromLParam(LParam l) {
    return static_cast<int16_t>(hiWord(l));
}
constexpr int32_t wheelDelta(WParam w) {
    // Signed like the coordinates: a high word of 0xFF88 is -120, one notch towards the user. The
    // low word holds the MK_ flags.
    return static_cast<int16_t>(hiWord(w));
}

// Key-message lParam: repeat count in bits 0-15, scan code 16-23, extended key 24,
// Alt held 29, key was down before 30, key is being released 31.
constexpr LParam makeKeyLParam(uint16_t repeat, uint8_t scanCode, bool extended, bool alt,
                               bool wasDown, bool released) {
    // Built in unsigned arithmetic because bit 31 is in use. Releasing a key with scan code 0x1E,
    // repeat 1, gives 0xC01E0001: bits 30 and 31 both set, since a released key was down before.
    uint32_t v = repeat | (static_cast<uint32_t>(scanCode) << 16) | (extended ? 1u << 24 : 0) |
                 (alt ? 1u << 29 : 0) | (wasDown ? 1u << 30 : 0) | (released ? 1u << 31 : 0);
    // Widened from unsigned, so with a 64-bit LParam a release stays a positive number; test bit
    // 31, not the sign.
    return static_cast<LParam>(v);
}

// Messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_ENABLE = 0x000A;
constexpr uint32_t WM_SETTEXT = 0x000C;
constexpr uint32_t WM_GETTEXT = 0x000D;
constexpr uint32_t WM_PAINT = 0x000F;
// A request that the window may decline, whereas WM_DESTROY says the window is going away and
// WM_QUIT ends the message loop.
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_CANCELMODE = 0x001F;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
constexpr uint32_t WM_WINDOWPOSCHANGED = 0x0047;
constexpr uint32_t WM_CONTEXTMENU = 0x007B;
constexpr uint32_t WM_GETICON = 0x007F;
constexpr uint32_t WM_NCCREATE = 0x0081;
constexpr uint32_t WM_NCDESTROY = 0x0082;
constexpr uint32_t WM_NCCALCSIZE = 0x0083;
// The answer is one of the hit-test results below, and the point in lParam is in screen
// coordinates.
constexpr uint32_t WM_NCHITTEST = 0x0084;
constexpr uint32_t WM_NCPAINT = 0x0085;
constexpr uint32_t WM_NCACTIVATE = 0x0086;
constexpr uint32_t WM_SYNCPAINT = 0x0088;
constexpr uint32_t WM_NCMOUSEMOVE = 0x00A0;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_NCLBUTTONUP = 0x00A2;
constexpr uint32_t WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
// Carries a character in wParam, where WM_KEYDOWN and WM_KEYUP carry a virtual key.
constexpr uint32_t WM_CHAR = 0x0102;
// Keys pressed while Alt is held arrive under the SYS numbers, so a handler of WM_KEYDOWN alone
// does not see them.
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;
constexpr uint32_t WM_INITMENU = 0x0116;
constexpr uint32_t WM_INITMENUPOPUP = 0x0117;
constexpr uint32_t WM_MENUSELECT = 0x011F;
constexpr uint32_t WM_ENTERIDLE = 0x0121;
constexpr uint32_t WM_UNINITMENUPOPUP = 0x0125;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
// Its lParam is a screen point, unlike that of the button and move messages, which count from the
// client area.
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_ENTERMENULOOP = 0x0211;
constexpr uint32_t WM_EXITMENULOOP = 0x0212;
constexpr uint32_t WM_SIZING = 0x0214;
constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
constexpr uint32_t WM_MOVING = 0x0216;
constexpr uint32_t WM_ENTERSIZEMOVE = 0x0231;
constexpr uint32_t WM_EXITSIZEMOVE = 0x0232;
// Numbers from here up to 0x7FFF are free for a window class's private messages.
constexpr uint32_t WM_USER = 0x0400;

// Virtual keys.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12; // Alt
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
// VK_PRIOR is Page Up and VK_NEXT is Page Down.
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A.
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
// The keypad digits follow one another, so the 5 is VK_NUMPAD0 + 5 = 0x65.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
// The function keys are consecutive: F11 is 0x70 + 10 = 0x7A and F24 is 0x70 + 23 = 0x87.
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_OEM_1 = 0xBA;      // ;:
constexpr int VK_OEM_PLUS = 0xBB;   // =+
constexpr int VK_OEM_COMMA = 0xBC;  // ,<
constexpr int VK_OEM_MINUS = 0xBD;  // -_
constexpr int VK_OEM_PERIOD = 0xBE; // .>
constexpr int VK_OEM_2 = 0xBF;      // /?
constexpr int VK_OEM_3 = 0xC0;      // `~
constexpr int VK_OEM_4 = 0xDB;      // [{
constexpr int VK_OEM_5 = 0xDC;      // \|
constexpr int VK_OEM_6 = 0xDD;      // ]}
constexpr int VK_OEM_7 = 0xDE;      // '"

// Mouse-message key flags (wParam).
constexpr WParam MK_LBUTTON = 0x0001;
constexpr WParam MK_RBUTTON = 0x0002;
constexpr WParam MK_SHIFT = 0x0004;
constexpr WParam MK_CONTROL = 0x0008;
constexpr WParam MK_MBUTTON = 0x0010;

// One notch of a plain wheel. Finer wheels send smaller steps, so a handler that divides by this
// must carry the remainder over.
constexpr int WHEEL_DELTA = 120;

// Scroll bars and their codes (low word of WM_HSCROLL's wParam).
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
// Comes repeatedly while the thumb is dragged; SB_THUMBPOSITION comes once, when it is let go.
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_LEFT = 6;
// Same number as SB_LEFT: whether WM_HSCROLL or WM_VSCROLL brought the code tells which end is
// meant.
constexpr int SB_TOP = 6;
constexpr int SB_RIGHT = 7;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;
// Ours: a drag with Shift held across the bar marked the stretch from the value in
// lParam (where it began) to the value in the high word (where it ended).
constexpr int SB_MARKRANGE = 0x100;

// Hit-test results.
constexpr LResult HTNOWHERE = 0;
constexpr LResult HTCLIENT = 1;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Window styles and class styles.
constexpr uint32_t WS_POPUP = 0x80000000u;
// Two bits wide, so compare the masked value with the whole constant; a border style alone sets
// one of them.
constexpr uint32_t WS_CAPTION = 0x00C00000u;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_THICKFRAME = 0x00040000u;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000u;
constexpr uint32_t WS_HSCROLL = 0x00100000u;
constexpr uint32_t WS_VSCROLL = 0x00200000u;
// The sum of caption, system menu, thick frame and both boxes: 0xC0 + 0x08 + 0x04 + 0x02 + 0x01 =
// 0xCF in the third byte.
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000u;
constexpr uint32_t DS_FIXEDSYS = 0x0008u;
constexpr uint32_t DS_SETFONT = 0x0040u;
constexpr uint32_t DS_MODALFRAME = 0x0080u;
constexpr uint32_t CS_VREDRAW = 0x0001u;
constexpr uint32_t CS_HREDRAW = 0x0002u;
// The lowest 32-bit integer, a marker and not a position: compare with it before doing arithmetic
// on a coordinate.
constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000u);
constexpr int COLOR_WINDOW = 5;

// Menu flags.
constexpr uint32_t MF_BYCOMMAND = 0x0000u;
// The only bit that tells the two ways of addressing apart, as MF_BYCOMMAND is 0 and cannot be
// tested for.
constexpr uint32_t MF_BYPOSITION = 0x0400u;
constexpr uint32_t MF_STRING = 0x0000u;
constexpr uint32_t MF_ENABLED = 0x0000u;
// Menu::Item::enabled() treats this and MF_DISABLED alike; either one makes an item unavailable.
constexpr uint32_t MF_GRAYED = 0x0001u;
constexpr uint32_t MF_DISABLED = 0x0002u;
constexpr uint32_t MF_UNCHECKED = 0x0000u;
constexpr uint32_t MF_CHECKED = 0x0008u;
constexpr uint32_t MF_POPUP = 0x0010u;
constexpr uint32_t MF_SEPARATOR = 0x0800u;
constexpr uint32_t TPM_LEFTBUTTON = 0x0000u;
constexpr uint32_t TPM_RIGHTBUTTON = 0x0002u;
// All bits set, which no combination of the state flags above produces, so compare for equality
// before testing single bits.
constexpr uint32_t MENU_ITEM_NOT_FOUND = 0xFFFFFFFFu; // result of a failed check or enable

// Accelerator flags.
constexpr uint8_t FVIRTKEY = 0x01;
// The modifiers are separate bits that add up: a virtual key with Ctrl and Shift is 0x01 + 0x08 +
// 0x04 = 0x0D.
constexpr uint8_t FSHIFT = 0x04;
constexpr uint8_t FCONTROL = 0x08;
constexpr uint8_t FALT = 0x10;

// Message box types.
constexpr uint32_t MB_OK = 0x0000u;
constexpr uint32_t MB_ICONERROR = 0x0010u;
constexpr uint32_t MB_OKCANCEL = 0x0001u;
constexpr uint32_t MB_YESNO = 0x0004u;
constexpr uint32_t MB_ICONQUESTION = 0x0020u;
// The icon is a number in bits 4 to 7, not a set of flags: 0x30 contains the bits of both
// MB_ICONERROR and MB_ICONQUESTION, so mask with 0xF0 and compare. The buttons sit in the low four
// bits in the same way, and a yes-no question is 0x04 + 0x20 = 0x24.
constexpr uint32_t MB_ICONWARNING = 0x0030u;

// Dialog results and standard button ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
// A box with MB_YESNO answers with this or IDNO, never IDOK, so a caller must test for the buttons
// it asked for.
constexpr int IDYES = 6;
constexpr int IDNO = 7;
