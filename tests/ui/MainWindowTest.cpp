#include "support/PlayerFixture.h"

#include "core/AppState.h"
#include "core/Configuration.h"
#include "midi/ModeManager.h"
#include "platform/ResourceIds.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/PartManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"
#include "ui/WindowHooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class MainWindowTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        createMainWindow();
        loadSong();
    }

    // Lays the piano roll's mapping over the client area as its painter would publish
    // it, and moves the pointer to (time, pitch) of the current scope.
    void pointAt(double time, int pitch) {
        mainWindow.displayExtents = DisplayExtents{72, 0.1, 59, 0.9};
        Rect client;
        ASSERT_TRUE(platform.getClientRect(window(), client));
        double fx = (time - scopeManager.scopeStartTime()) / scopeManager.scopeSpan();
        double fy = 0.9 + (0.1 - 0.9) * (pitch - 59) / (72.0 - 59.0);
        Point p{static_cast<int32_t>(std::lround(fx * client.width())),
                static_cast<int32_t>(std::lround(fy * client.height()))};
        ASSERT_TRUE(platform.clientToScreen(window(), p));
        send(WM_NCHITTEST, 0, makeLParam(p.x, p.y));
    }

    // 0.19 s after the middle falls between two notes, so the hover distance is not zero there.
    void pointAtBackground() { pointAt(scopeManager.scopeMidTime() + 0.19, 70); }
};

TEST_F(MainWindowTest, TitleNamesTheSong) {
    EXPECT_EQ(platform.windowText(window()), "Orvanel Player -- " + songPath());
    EXPECT_EQ(mainWindow.getTitleText(), "Orvanel Player -- " + songPath());
    kivData.clear();
    mainWindow.updateTitle();
    EXPECT_EQ(platform.windowText(window()), "Orvanel Player");
}

// A scroll message carries the thumb position in 16 bits, so 65535 is the highest position it can
// report.
TEST_F(MainWindowTest, ScrollBarRangeIsSixteenBits) {
    EXPECT_EQ(scripted().scrollMinimum(window()), 0);
    EXPECT_EQ(scripted().scrollMaximum(window()), 65535);
}

// The song's notes start every 0.25 s from 0; the scope spans 10 s around its middle,
// which a load puts on the first note.
struct KeyCase {
    const char* name;
    std::vector<std::pair<int, uint8_t>> keys; // virtual key and modifiers, in order
    double mid;
    double span;
};

TEST_F(MainWindowTest, NavigationKeysMoveAndZoomTheScope) {
    const KeyCase cases[] = {
        {"End", {{VK_END, 0}}, 9.875, 10.0},
        {"End then Home", {{VK_END, 0}, {VK_HOME, 0}}, 0.0, 10.0},
        {"Right", {{VK_RIGHT, 0}}, 0.25, 10.0},
        {"Right twice then Left", {{VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_LEFT, 0}}, 0.25, 10.0},
        {"Shift+Right pages forward", {{VK_RIGHT, KEYS_SHIFT}}, 5.0, 10.0},
        {"Ctrl+Right pages forward", {{VK_RIGHT, KEYS_CONTROL}}, 5.0, 10.0},
        {"Shift+Left pages back half a scope", {{VK_END, 0}, {VK_LEFT, KEYS_SHIFT}}, 4.875, 10.0},
        {"Page Down pages forward", {{VK_NEXT, 0}}, 5.0, 10.0},
        {"Page Up pages back", {{VK_END, 0}, {VK_PRIOR, 0}}, 4.875, 10.0},
        {"Up zooms out", {{VK_UP, 0}}, 0.0, 12.0},
        {"Down zooms in", {{VK_DOWN, 0}}, 0.0, 10.0 / 1.2},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kivData.load(songPath()));
        for (auto [key, modifiers] : c.keys)
            pressKey(key, modifiers);
        EXPECT_NEAR(scopeManager.scopeMidTime(), c.mid, 1e-9);
        EXPECT_NEAR(scopeManager.scopeSpan(), c.span, 1e-9);
    }
}

TEST_F(MainWindowTest, RepeatedOrUnknownKeysAreLeftToTheDefault) {
    send(WM_KEYDOWN, VK_RIGHT, makeKeyLParam(2, 0, false, false, true, false));
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);

    pressKey('A');
    EXPECT_EQ(logged("MainWindow::procKeyFirst(wmId:41, wmEvent:0 parlo:1 parhi:0)"), 1);
    // Letters of the keyboard commands and F-keys pass silently.
    pressKey('P');
    pressKey(VK_F1 + 4);
    EXPECT_EQ(logged("MainWindow::procKeyFirst"), 1);
}

TEST_F(MainWindowTest, ScrollBarMovesThroughTheSong) {
    send(WM_HSCROLL, makeWParam(SB_THUMBTRACK, 32768));
    EXPECT_NEAR(scopeManager.scopeMidTime(), 9.875 * 32768 / 65535, 1e-9);
    // The thumb follows the scope.
    EXPECT_NEAR(platform.getScrollPos(window(), SB_HORZ), 32768, 1);

    send(WM_HSCROLL, makeWParam(SB_THUMBPOSITION, 0));
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);
    send(WM_HSCROLL, makeWParam(SB_LINERIGHT, 0));
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.25);
    send(WM_HSCROLL, makeWParam(SB_PAGERIGHT, 0));
    EXPECT_EQ(scopeManager.scopeMidTime(), 5.25);
    send(WM_HSCROLL, makeWParam(SB_PAGELEFT, 0));
    send(WM_HSCROLL, makeWParam(SB_LINELEFT, 0));
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);

    send(WM_HSCROLL, makeWParam(SB_ENDSCROLL, 0));
    EXPECT_EQ(logged("WM_HSCROLL"), 0);
    send(WM_HSCROLL, makeWParam(9, 17));
    EXPECT_EQ(logged("WM_HSCROLL(hPos:17 nScrollCode:9)"), 1);
}

// A drag with Shift over the scroll bar sets the loop to the stretch dragged over, either
// way round; the bar marks the loop while it is on, however it was set.
TEST_F(MainWindowTest, ShiftDragOnTheScrollBarSetsTheLoopThatTheBarMarks) {
    const auto mark = [&] {
        send(WM_PAINT);
        return scripted().scrollMark(window());
    };
    const double songEnd = 9.875; // a value of the bar is a fraction of the song
    const double mid = scopeManager.scopeMidTime();
    send(WM_HSCROLL, makeWParam(SB_MARKRANGE, 16384), 49152);
    EXPECT_TRUE(transport.loop().active());
    EXPECT_NEAR(transport.loop().start, songEnd * 16384 / 65535, 1e-9);
    EXPECT_NEAR(transport.loop().end, songEnd * 49152 / 65535, 1e-9);
    EXPECT_EQ(mark(), (std::pair{16384, 49152}));
    EXPECT_EQ(scopeManager.scopeMidTime(), mid); // the picture stays where it was

    // A click with Shift, dragged nowhere, leaves the loop as it was.
    send(WM_HSCROLL, makeWParam(SB_MARKRANGE, 1000), 1000);
    EXPECT_NEAR(transport.loop().end, songEnd * 49152 / 65535, 1e-9);

    command(IDM_LOOP);
    EXPECT_EQ(mark(), (std::pair{0, 0}));
    command(IDM_LOOP);
    EXPECT_EQ(mark(), (std::pair{16384, 49152}));
    transport.seekTo(2.0);
    command(IDM_LOOP_START);
    transport.seekTo(4.0);
    command(IDM_LOOP_END);
    EXPECT_EQ(mark(), (std::pair{static_cast<int>(std::lround(2.0 / songEnd * 65535)),
                                 static_cast<int>(std::lround(4.0 / songEnd * 65535))}));
    command(IDM_CLEAR_LOOP);
    EXPECT_EQ(mark(), (std::pair{0, 0}));
}

// The wheel scrolls through the song note by note; with Ctrl it zooms, or scales the
// note under the pointer.
TEST_F(MainWindowTest, WheelScrollsAndWithCtrlZoomsOrScalesTheNoteUnderThePointer) {
    auto wheel = [&](int delta) {
        send(WM_MOUSEWHEEL, makeWParam(MK_CONTROL, static_cast<uint16_t>(delta)));
    };
    const double start = scopeManager.scopeMidTime();
    send(WM_MOUSEWHEEL, makeWParam(0, static_cast<uint16_t>(-120)));
    EXPECT_GT(scopeManager.scopeMidTime(), start);
    send(WM_MOUSEWHEEL, makeWParam(0, static_cast<uint16_t>(120)));
    EXPECT_DOUBLE_EQ(scopeManager.scopeMidTime(), start);
    EXPECT_NEAR(scopeManager.scopeSpan(), 10.0, 1e-9);

    pointAtBackground();
    EXPECT_NE(mainWindow.hover.distance, 0.0);
    wheel(120);
    EXPECT_NEAR(scopeManager.scopeSpan(), 10.0 / 1.2, 1e-9);
    wheel(-120);
    EXPECT_NEAR(scopeManager.scopeSpan(), 10.0, 1e-9);

    pointAt(0.0625, 60);
    ASSERT_NE(mainWindow.hover.note, nullptr);
    EXPECT_EQ(mainWindow.hover.distance, 0.0);
    EXPECT_EQ(mainWindow.hover.note->pitch, 60);
    wheel(120);
    EXPECT_DOUBLE_EQ(viewManager.noteHeight(), 1.05);
    EXPECT_NEAR(scopeManager.scopeSpan(), 10.0, 1e-9);

    viewManager.setDisplayType(DisplayType::INTERVAL_AND_PITCH);
    wheel(-120);
    EXPECT_NEAR(scopeManager.scopeSpan(), 12.0, 1e-9);
    viewManager.setDisplayType(DisplayType::PITCH_CLASS_WHEEL);
    wheel(-120);
    EXPECT_NEAR(scopeManager.scopeSpan(), 12.0, 1e-9);
    // A stored number that names no display is not taken for the piano roll.
    configuration.setInt("viewManager.displayType", 12);
    viewManager.load();
    pointAt(0.0625, 60);
    wheel(120);
    EXPECT_NEAR(scopeManager.scopeSpan(), 12.0, 1e-9);
    EXPECT_DOUBLE_EQ(viewManager.noteHeight(), 1.05);
}

TEST_F(MainWindowTest, ContextMenuNamesThePartUnderThePointer) {
    pointAt(0.0625, 60);
    ASSERT_NE(mainWindow.hover.note, nullptr);
    int part = mainWindow.hover.note->part;
    uint32_t track = partManager.getPart(static_cast<size_t>(part)).track;
    send(WM_RBUTTONDOWN);
    pointAtBackground();
    send(WM_RBUTTONDOWN);
    viewManager.setDisplayType(DisplayType::INTERVALS);
    send(WM_RBUTTONDOWN);

    const auto& popups = scripted().popups();
    ASSERT_EQ(popups.size(), 2u); // nothing in other display types
    std::string onNote =
        "Part " + std::to_string(part) + ", track " + std::to_string(track) + ", Melody";
    EXPECT_EQ(popups[0].texts,
              (std::vector<std::string>{onNote, "-", "&Adjust color", "Set as &tonic"}));
    // The information line is greyed; "Set as tonic" only when the pointer is on a note.
    ASSERT_EQ(popups[0].enabled.size(), 4u);
    EXPECT_FALSE(popups[0].enabled[0]);
    EXPECT_TRUE(popups[0].enabled[3]);
    EXPECT_EQ(popups[1].texts,
              (std::vector<std::string>{"Background", "-", "&Adjust color", "Set as &tonic"}));
    ASSERT_EQ(popups[1].enabled.size(), 4u);
    EXPECT_FALSE(popups[1].enabled[0]);
    EXPECT_FALSE(popups[1].enabled[3]);
    EXPECT_FALSE(mainWindow.contextMenuOpen);
}

TEST_F(MainWindowTest, ContextInfoLeavesOutAnEmptyTrackName) {
    pointAt(0.0625, 60);
    ASSERT_NE(mainWindow.hover.note, nullptr);
    int part = mainWindow.hover.note->part;
    // Taken as a copy, because the parts are reset before the record is used again.
    PartRecord record = partManager.getPart(static_cast<size_t>(part));
    // The same parts without any track texts: the name is left out.
    partManager.reset();
    // The loop includes the hovered part's own index, so the index held by the hovered note still
    // names an existing part after the reset.
    for (int i = 0; i <= part; ++i)
        partManager.addPart(record.track, record.channel, 0);
    EXPECT_EQ(mainWindow.contextInfoText(),
              "Part " + std::to_string(part) + ", track " + std::to_string(record.track));
}

// Client 800 x 600: the strip is 530 pixels wide from x 135, its top at y 520.
TEST_F(MainWindowTest, KeyboardStripHitRectangles) {
    // The strip is centred, (800 - 530) / 2 = 135, and takes the lowest 80 pixels. The height
    // fraction is twice that, 160 of 600.
    mainWindow.layoutKeyboard(Rect{0, 0, 800, 600});
    EXPECT_EQ(mainWindow.keyboardRect, (Rect{135, 520, 665, 600}));
    EXPECT_DOUBLE_EQ(mainWindow.keyboardHeightFraction, 160.0 / 600.0);
    struct Hit {
        int x, y, pitchClass;
    };
    // -1 means no key. The strip's bottom edge is outside it: y 600 hits nothing although the
    // rectangle ends at 600.
    const Hit hits[] = {
        {145, 590, 0},  {215, 590, 2},  {365, 590, 5},  {600, 590, 11}, // white keys
        {195, 540, 1},  {263, 540, 3},  {413, 525, 6},  {488, 554, 8},
        {563, 540, 10}, {237, 554, 1}, // the black key wins where it lies over a white one
        {212, 590, -1},                // the gap between two white keys
        {338, 540, 4},                 // no black key between E and F: the click is E's
        {200, 524, -1},                // the strip's top margin
        {100, 590, -1}, {700, 590, -1}, {400, 600, -1},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(mainWindow.keyboardKeyAt(h.x, h.y), h.pitchClass) << h.x << "," << h.y;
}

// A window one pixel too narrow gives (529 - 530) / 2 = -0.5, which is rounded down to -1 and not
// cut to 0. The strip keeps its full width and sticks out on the left, and its first key can still
// be hit.
TEST_F(MainWindowTest, NarrowWindowKeepsTheStripCentred) {
    mainWindow.layoutKeyboard(Rect{0, 0, 529, 300});
    EXPECT_EQ(mainWindow.keyboardRect, (Rect{-1, 220, 529, 300}));
    EXPECT_EQ(mainWindow.keyboardKeyAt(4, 290), 0);
}

TEST_F(MainWindowTest, LeftClickMovesTimeUnlessOnAKey) {
    Rect client;
    ASSERT_TRUE(platform.getClientRect(window(), client));
    int y = client.bottom - 10;
    int x = client.width() * 3 / 4;
    double expected = scopeManager.scopeStartTime() + scopeManager.scopeSpan() * x / client.width();

    // Keyboard menu hidden: a click at the bottom moves the time.
    send(WM_LBUTTONDOWN, 0, makeLParam(x, y));
    EXPECT_NEAR(scopeManager.scopeMidTime(), expected, 1e-9);

    // Shown: a key takes the click, as the same key of a MIDI keyboard would.
    static std::vector<int> commands;
    commands.clear();
    hooks.modes.keyboardCommand = [](int pitchClass) { commands.push_back(pitchClass); };
    scopeManager.gotoStart();
    viewManager.setShowMidiKeyboardMenu(true);
    mainWindow.layoutKeyboard(client);
    Rect white = mainWindow.whiteKeyRects[6];
    Rect black = mainWindow.blackKeyRects[2];
    send(WM_LBUTTONDOWN, 0, makeLParam(white.left + 2, white.bottom - 2));
    send(WM_LBUTTONDOWN, 0, makeLParam(black.left + 2, black.bottom - 2));
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);
    EXPECT_EQ(commands, (std::vector<int>{11, 6}));

    // While paused in live play the click does nothing; while playing it stops.
    modeManager.set(ModeManager::LIVEPLAY);
    modeManager.set(ModeManager::LIVEPLAYPAUSE);
    send(WM_LBUTTONDOWN, 0, makeLParam(white.left + 2, white.bottom - 2));
    EXPECT_EQ(commands.size(), 2u);
    EXPECT_EQ(modeManager.get(), ModeManager::LIVEPLAYPAUSE);
    modeManager.set(ModeManager::LIVEPLAY);
    send(WM_LBUTTONDOWN, 0, makeLParam(x, y));
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    hooks.modes.keyboardCommand = nullptr;
}

// A refused paint must also leave the nesting depth at 0, and painting works again once the window
// is restored.
TEST_F(MainWindowTest, MinimisedWindowDrawsNothing) {
    scripted().setShowState(window(), SW_SHOWMINIMIZED);
    EXPECT_FALSE(mainWindow.paint());
    EXPECT_EQ(mainWindow.paintDepth, 0);
    scripted().setShowState(window(), SW_SHOWNORMAL);
    EXPECT_TRUE(mainWindow.paint());
}

TEST_F(MainWindowTest, CloseDestroysTheWindowAndAsksToExit) {
    send(WM_CLOSE);
    EXPECT_FALSE(platform.isWindow(window()));
    EXPECT_TRUE(appState.isRequestExit());
}

// Alt, Alt+F4 and the release of Tab are ordinary system keys and stay out of the log; other
// system keys are logged with key and flags in hexadecimal.
TEST_F(MainWindowTest, SystemKeysAndStrayMessagesAreLogged) {
    send(WM_SYSKEYDOWN, VK_MENU, makeKeyLParam(1, 0x38, false, true, false, false));
    send(WM_SYSKEYDOWN, VK_F4, makeKeyLParam(1, 0x3E, false, true, false, false));
    send(WM_SYSKEYUP, VK_TAB, static_cast<LParam>(0xA00F0001u));
    send(WM_SYSKEYUP, VK_MENU, makeKeyLParam(1, 0x38, false, false, true, true));
    EXPECT_EQ(logged("WM_SYSKEY"), 0);

    // 'X' is 58 in hexadecimal. Bit 29 says that Alt is held and the low word is a repeat count of
    // 1; the release below also sets bits 30 and 31.
    send(WM_SYSKEYDOWN, 'X', 0x20000001);
    EXPECT_EQ(logged("WM_SYSKEYDOWN(58, 20000001)"), 1);
    send(WM_SYSKEYUP, 'X', static_cast<LParam>(0xE0000001u));
    EXPECT_EQ(logged("WM_SYSKEYUP  (58, e0000001)"), 1);

    send(WM_MOUSEMOVE);
    send(WM_KEYUP, VK_RIGHT);
    EXPECT_EQ(logged("MainWindow::proc(message"), 0);
    // WM_USER is 0x0400, so the log shows 0x0401.
    send(WM_USER + 1);
    EXPECT_EQ(logged("MainWindow::proc(message:0x0401)"), 1);
}

} // namespace

namespace {

// Whether a paint draws does not depend on a song, so none is loaded.
class MainWindowPaintTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        createMainWindow();
    }
};

TEST_F(MainWindowPaintTest, PacedModesDrawOnlyRequestedFramesAndAPausedViewDrawsOnDemand) {
    EXPECT_TRUE(mainWindow.paint()); // command mode: every request draws

    modeManager.set(ModeManager::LIVEPLAY);
    ASSERT_TRUE(realTimeRenderingThread.running);
    // The flag is set by hand to try both cases: without a request the paint is refused, with one
    // it draws and uses the request up.
    realTimeRenderingThread.frameRequested = false;
    EXPECT_FALSE(mainWindow.paint());
    realTimeRenderingThread.frameRequested = true;
    EXPECT_TRUE(mainWindow.paint());
    EXPECT_FALSE(realTimeRenderingThread.frameRequested);

    // Pausing idles the pacing thread; a resize or an uncovering must still redraw.
    modeManager.set(ModeManager::LIVEPLAYPAUSE);
    ASSERT_FALSE(realTimeRenderingThread.running);
    EXPECT_TRUE(mainWindow.paint());
    EXPECT_EQ(logged("ERROR: MainWindow::paint()"), 0);
}

} // namespace

namespace {

// While a song plays, a typed character gives the user control back (it stops); the
// scroll bar and a click in the picture move the playback position, and playback goes on
// from there unless that is the end. During play-view every one of them stops.
TEST_F(MainWindowTest, InputDuringPlaybackStopsOrSeeks) {
    Rect client;
    ASSERT_TRUE(platform.getClientRect(window(), client));
    struct Case {
        const char* name;
        ModeManager::Mode playing;
        uint32_t message;
        WParam wParam;
        int x;
        ModeManager::Mode after;
        double mid; // negative: unchanged
    };
    const double clickAt = 10.0 * 100 / client.width(); // the scope is 0 .. 10 s
    const Case cases[] = {
        {"a typed character", ModeManager::PLAY, WM_CHAR, 'x', 10, ModeManager::COMMAND, -1},
        {"the scroll bar to the middle", ModeManager::PLAY, WM_HSCROLL,
         makeWParam(SB_THUMBTRACK, 32768), 10, ModeManager::PLAY, 9.875 * 32768 / 65535},
        {"the scroll bar to the end", ModeManager::PLAY, WM_HSCROLL,
         makeWParam(SB_THUMBTRACK, 65535), 10, ModeManager::COMMAND, 9.875},
        {"a left click", ModeManager::PLAY, WM_LBUTTONDOWN, 0, 100, ModeManager::PLAY, clickAt},
        {"the scroll bar in play-view", ModeManager::PLAYVIEW, WM_HSCROLL,
         makeWParam(SB_THUMBTRACK, 32768), 10, ModeManager::COMMAND, -1},
        {"a left click in play-view", ModeManager::PLAYVIEW, WM_LBUTTONDOWN, 0, 100,
         ModeManager::COMMAND, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport.stop();
        transport.seekTo(5.0);
        modeManager.set(c.playing);
        ASSERT_EQ(modeManager.get(), c.playing);
        const double mid = scopeManager.scopeMidTime();
        send(c.message, c.wParam, makeLParam(c.x, 10));
        EXPECT_EQ(modeManager.get(), c.after);
        // A frame painted since may have moved it on a little.
        EXPECT_NEAR(scopeManager.scopeMidTime(), c.mid < 0 ? mid : c.mid, 0.05);
    }
}

} // namespace

// F11 and View > "Full screen" switch full screen, Escape leaves it, and the item and
// View > "Invert light/dark" show their tick.
TEST_F(MainWindowTest, FullScreenAndInvertShowTheirState) {
    const auto ticked = [&](uint32_t id) { return menuManager.getMenu()->isChecked(id); };
    pressKey(VK_F11);
    EXPECT_TRUE(platform.isFullScreen(window()));
    EXPECT_TRUE(ticked(IDM_FULL_SCREEN));
    pressKey(VK_ESCAPE);
    EXPECT_FALSE(platform.isFullScreen(window()));
    EXPECT_FALSE(ticked(IDM_FULL_SCREEN));
    command(IDM_FULL_SCREEN);
    EXPECT_TRUE(platform.isFullScreen(window()));
    pressKey(VK_F11);
    EXPECT_FALSE(platform.isFullScreen(window()));

    EXPECT_FALSE(ticked(IDM_INVERT));
    command(IDM_INVERT);
    EXPECT_TRUE(ticked(IDM_INVERT));
    command(IDM_INVERT);
    EXPECT_FALSE(ticked(IDM_INVERT));
}
