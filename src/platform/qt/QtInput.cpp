/*
 * Translates single Qt events into Message values without keeping any state. Key events go through
 * virtualKey for the code and keys for the modifiers, and keyMessage adds the packed lParam and
 * the typed character. Mouse events are translated in pieces that the caller puts together, while
 * wheelMessage builds its whole message.
 */
#include "platform/qt/QtInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

struct KeyPair {
    int qt;
    int vk;
};

// Qt names a key by the character it produces, but a virtual key stands for the key itself, so the
// plain and shifted characters share one code, as on a US keyboard. There is no row for a shifted
// 8, because the asterisk gives VK_MULTIPLY.
const KeyPair KEYS[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Asterisk, VK_MULTIPLY},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    // Shifted digits are their digit keys.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

} // namespace

// Letters, digits and function keys are consecutive in both numberings, so an offset is enough: F5
// is VK_F1 + 4. Other keys are looked up in the table, and an unknown key gives 0.
int QtInput::virtualKey(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair& k : KEYS)
        if (k.qt == qtKey) return k.vk;
    return 0;
}

uint8_t QtInput::keys(const QInputEvent& event) {
    Qt::KeyboardModifiers m = event.modifiers();
    uint8_t k = 0;
    if (m & Qt::ShiftModifier) k |= KEYS_SHIFT;
    if (m & Qt::ControlModifier) k |= KEYS_CONTROL;
    if (m & Qt::AltModifier) k |= KEYS_ALT;
    return k;
}

// A key without a virtual code still makes a message, with wParam 0. Only a key-down can carry a
// character.
Message QtInput::keyMessage(WindowHandle window, const QKeyEvent& event, bool down) {
    Message m;
    m.window = window;
    m.keys = keys(event);
    int vk = virtualKey(event.key());
    // The modifiers may not include Alt when the event is for the Alt key itself, so the key code
    // is checked too.
    bool alt = (m.keys & KEYS_ALT) != 0 || vk == VK_MENU;
    m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = static_cast<WParam>(vk);
    // X key codes are the Linux input codes plus 8, and those are the PC scan codes.
    uint32_t native = event.nativeScanCode();
    // The A key has X code 38, which gives scan code 30. Codes below 8 would wrap around, so they
    // become 0.
    uint8_t scan = native >= 8 ? static_cast<uint8_t>((native - 8) & 0xFF) : 0;
    // This range covers Page Up, Page Down, End, Home and the four arrows.
    bool extended = vk >= VK_PRIOR && vk <= VK_DOWN;
    uint16_t repeat = static_cast<uint16_t>(event.count() > 0 ? event.count() : 1);
    // A release reports a count of 1 and the key as previously down; a press counts as previously
    // down only when it is an auto-repeat.
    m.lParam = makeKeyLParam(down ? repeat : 1, scan, extended, (m.keys & KEYS_ALT) != 0,
                             down ? event.isAutoRepeat() : true, !down);
    if (down) {
        bool control = (m.keys & KEYS_CONTROL) != 0;
        // With Ctrl held only letters type a character, and only without Alt.
        if (control && !(m.keys & KEYS_ALT) && vk >= 'A' && vk <= 'Z') {
            m.character = vk - 'A' + 1; // Ctrl+O types 15
        } else if (!control) {
            QString text = event.text();
            // Only a single character within Latin-1 is passed on; longer text or a higher code
            // leaves the character unset.
            if (text.size() == 1 && text[0].unicode() < 256 && text[0].unicode() != 0)
                m.character = text[0].unicode();
        }
    }
    return m;
}

// Qt's buttons() is the state after the event, so a release no longer flags the button that was
// let go.
WParam QtInput::mouseFlags(const QMouseEvent& event) {
    WParam flags = 0;
    Qt::MouseButtons b = event.buttons();
    if (b & Qt::LeftButton) flags |= MK_LBUTTON;
    if (b & Qt::RightButton) flags |= MK_RBUTTON;
    if (b & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (event.modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// Rounding down matters left of and above the client area: -0.5 becomes -1, where a plain cast
// would give 0, a point inside.
LParam QtInput::clientPoint(const QPointF& position) {
    return makeLParam(static_cast<int32_t>(std::floor(position.x())),
                      static_cast<int32_t>(std::floor(position.y())));
}

LParam QtInput::screenPoint(const QPointF& globalPosition) {
    return makeLParam(static_cast<int32_t>(std::floor(globalPosition.x())),
                      static_cast<int32_t>(std::floor(globalPosition.y())));
}

Message QtInput::wheelMessage(WindowHandle window, const QWheelEvent& event) {
    Message m;
    m.window = window;
    m.message = WM_MOUSEWHEEL;
    int delta = event.angleDelta().y();
    // Sideways movement is used only when there is no vertical movement.
    if (delta == 0) delta = event.angleDelta().x();
    // The delta must fit the signed 16-bit high word: -120 is stored there as 65416.
    delta = std::clamp(delta, -32768, 32767);
    WParam flags = 0;
    if (event.buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
    if (event.buttons() & Qt::RightButton) flags |= MK_RBUTTON;
    // The comma joins both assignments under the one condition.
    if (event.modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT, m.keys |= KEYS_SHIFT;
    if (event.modifiers() & Qt::ControlModifier) flags |= MK_CONTROL, m.keys |= KEYS_CONTROL;
    m.wParam = makeWParam(static_cast<uint16_t>(flags),
                          static_cast<uint16_t>(static_cast<int16_t>(delta)));
    m.lParam = screenPoint(event.globalPosition());
    return m;
}
