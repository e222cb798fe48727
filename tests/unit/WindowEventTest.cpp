// Decoding the platform's queued messages into the events the windows receive.
#include "platform/WindowEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// std::get throws when the variant holds another kind, so each test checks the chosen event type
// as well as its fields.
TEST(WindowEvent, KeysKeepTheirCodeFlagsAndModifiers) {
    const LParam flags = makeKeyLParam(3, 0x38, true, true, true, false);
    WindowEvent e = decodeEvent(WM_SYSKEYDOWN, VK_MENU, flags, KEYS_ALT | KEYS_SHIFT);
    // This reference points into e, so e has to stay a named local while the fields are read.
    const auto& key = std::get<KeyEvent>(e);
    EXPECT_TRUE(key.down);
    EXPECT_TRUE(key.system);
    EXPECT_EQ(key.virtualKey, static_cast<uint32_t>(VK_MENU));
    EXPECT_EQ(key.repeat, 3);
    EXPECT_EQ(key.scanCode, 0x38);
    EXPECT_TRUE(key.extended);
    EXPECT_TRUE(key.alt);
    EXPECT_TRUE(key.wasDown);
    EXPECT_FALSE(key.released);
    EXPECT_EQ(key.modifiers, KEYS_ALT | KEYS_SHIFT);
    // The log shows the flags as they came.
    EXPECT_EQ(key.flagWord(), static_cast<uint32_t>(flags));

    // The event is copied out here because the decoded variant is a temporary. In 0xC0000001 the
    // low word is a repeat count of 1, bit 30 says the key was down before, and bit 31 marks the
    // release.
    const KeyEvent up = std::get<KeyEvent>(decodeEvent(WM_KEYUP, 'X', 0xC0000001, 0));
    EXPECT_FALSE(up.down);
    EXPECT_FALSE(up.system);
    EXPECT_TRUE(up.released);
    EXPECT_EQ(up.flagWord(), 0xC0000001u);
}

TEST(WindowEvent, PointsAreSignedAndWordsUnpacked) {
    // Screen points left of or above the primary screen are negative.
    const HitTestEvent hit =
        std::get<HitTestEvent>(decodeEvent(WM_NCHITTEST, 0, makeLParam(-5, -300), 0));
    // The words arrive as 0xFFFB and 0xFED4, and without sign extension they would read as 65531
    // and 65236.
    EXPECT_EQ(hit.screen, (Point{-5, -300}));

    const PointerEvent button = std::get<PointerEvent>(
        decodeEvent(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, makeLParam(12, 34), 0));
    EXPECT_EQ(button.action, PointerAction::LeftDown);
    EXPECT_EQ(button.position, (Point{12, 34}));
    EXPECT_EQ(button.buttons, MK_LBUTTON | MK_SHIFT);

    // The high word carries the rotation and the low word the held keys. With WHEEL_DELTA at 120,
    // the cast stores -120 as 65416, which decoding must turn back into a negative number.
    const WheelEvent wheel = std::get<WheelEvent>(
        decodeEvent(WM_MOUSEWHEEL, makeWParam(MK_CONTROL, static_cast<uint16_t>(-WHEEL_DELTA)),
                    makeLParam(100, 200), 0));
    EXPECT_EQ(wheel.delta, -WHEEL_DELTA);
    EXPECT_EQ(wheel.buttons, MK_CONTROL);
    EXPECT_EQ(wheel.screen, (Point{100, 200}));

    // The thumb's position is a full 16-bit word, not a signed one.
    const ScrollEvent scroll =
        std::get<ScrollEvent>(decodeEvent(WM_HSCROLL, makeWParam(SB_THUMBTRACK, 65535), 0, 0));
    EXPECT_EQ(scroll.code, SB_THUMBTRACK);
    // Read as signed, this position would come out as -1.
    EXPECT_EQ(scroll.position, 65535);

    const SizeEvent size = std::get<SizeEvent>(decodeEvent(WM_SIZE, 2, makeLParam(40000, 600), 0));
    EXPECT_EQ(size.kind, 2);
    // A width of 40000 is above 32767, so a signed read would give -25536.
    EXPECT_EQ(size.client, (Size{40000, 600}));

    const CommandEvent command =
        std::get<CommandEvent>(decodeEvent(WM_COMMAND, makeWParam(40001, 1), 0, 0));
    EXPECT_EQ(command.id, 40001u);
    EXPECT_EQ(command.notification, 1);
    // The control handle comes from the second parameter, which is 0 here.
    EXPECT_EQ(command.control, nullptr);
}

// Several messages share one event type, as WM_SYSKEYDOWN and WM_KEYUP share KeyEvent, so the
// event must keep enough to tell them apart. The list is written by hand, and a newly decoded
// message is covered only once added.
TEST(WindowEvent, EveryMessageComesBackUnderItsNumber) {
    const std::vector<uint32_t> messages = {
        WM_KEYDOWN,     WM_KEYUP,         WM_SYSKEYDOWN,  WM_SYSKEYUP,   WM_CHAR,
        WM_SYSCHAR,     WM_MOUSEMOVE,     WM_LBUTTONDOWN, WM_LBUTTONUP,  WM_LBUTTONDBLCLK,
        WM_RBUTTONDOWN, WM_RBUTTONUP,     WM_NCHITTEST,   WM_MOUSEWHEEL, WM_HSCROLL,
        WM_COMMAND,     WM_INITMENUPOPUP, WM_PAINT,       WM_CLOSE,      WM_DESTROY,
        WM_SIZE,        WM_MOVE,          WM_ACTIVATE,    WM_TIMER,      WM_INITDIALOG,
        WM_NCCREATE,    WM_ERASEBKGND,    WM_USER + 1,
    };
    for (uint32_t message : messages)
        EXPECT_EQ(messageNumber(decodeEvent(message, 0, 0, 0)), message) << message;
    // What no window handles by kind stays recognisable.
    EXPECT_TRUE(std::holds_alternative<OtherEvent>(decodeEvent(WM_USER + 1, 0, 0, 0)));
}

} // namespace
