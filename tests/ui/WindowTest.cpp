// Window base, registry and placement memory, and the log window, on the scripted platform.
#include "ui/Window.h"
#include "core/AppState.h"
#include "core/Configuration.h"
#include "core/Log.h"
#include "platform/ScriptedPlatform.h"
#include "render/ViewManager.h"
#include "support/AppTest.h"
#include "ui/DiagnosticWindow.h"
#include "ui/WindowHooks.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A top-level window that remembers what reached it, then lets the base run.
class TestWindow : public Window {
public:
    TestWindow(Configuration& configuration, Platform& platform)
        : Window(configuration, platform) {}

    // The event is recorded before the base handles it, so a message stays on record whatever the
    // base does with it. The base's result goes back unchanged, which leaves the window behaving
    // like a plain Window.
    LResult handle(WindowHandle window, const WindowEvent& event) override {
        seen.push_back({window, messageNumber(event)});
        return Window::handle(window, event);
    }
    // The handle is the one the message came with, not the hwnd member, so a message routed to the
    // wrong object can be told by its handle.
    struct Seen {
        WindowHandle window;
        uint32_t message;
    };
    std::vector<Seen> seen;
};

class WindowTest : public AppTest {
protected:
    // Neither this nor TearDown calls the AppTest version. The scripted platform is reset on both
    // sides of a test, so windows and counts from one test do not leak into the next.
    void SetUp() override { sp.reset(); }
    // The windows the test made go before the program that owns them.
    void TearDown() override { sp.reset(); }
    // The name "first" is also the prefix of the configuration keys that hold the placement, such
    // as first.top. Tests that need a stored rectangle must set those keys before calling this.
    void createFirst(int show = SW_SHOW) {
        first.create(nullptr, "First", 0, 0, 0, 0, windowRegistry.procedure(), show, windowRegistry,
                     "first", false);
    }
    // This is the text of the whole configuration, so comparing it for equality also proves that
    // no other key was written.
    std::string savedKeys() const { return configuration.writeText(); }

    // The cast is unchecked, so AppTest's platform has to be a ScriptedPlatform. Both names refer
    // to the same object, and what a test scripts through sp is what the windows see.
    ScriptedPlatform& sp = static_cast<ScriptedPlatform&>(platform);
    TestWindow first{configuration, platform};
    TestWindow second{configuration, platform};
};

TEST_F(WindowTest, MessagesDuringCreationReachTheWindowBeingCreated) {
    createFirst();
    second.create(nullptr, "Second", 0, 0, 0, 0, windowRegistry.procedure(), SW_SHOW,
                  windowRegistry, "second", false);
    ASSERT_NE(first.hwnd.load(), nullptr);
    ASSERT_NE(second.hwnd.load(), nullptr);
    // The creation messages came with a handle the window did not have yet.
    ASSERT_FALSE(second.seen.empty());
    EXPECT_EQ(second.seen[0].message, static_cast<uint32_t>(WM_NCCREATE));
    // Creating the second window must not send any of its messages to the first, although the
    // first was already registered.
    for (const auto& s : first.seen)
        EXPECT_NE(s.window, second.hwnd.load());

    // Forgetting the creation messages leaves only the dispatched one to count. Dispatch calls the
    // window directly, so no pump is needed before the check.
    first.seen.clear();
    second.seen.clear();
    EXPECT_EQ(windowRegistry.dispatch(second.hwnd, OtherEvent{WM_USER}), 0);
    EXPECT_TRUE(first.seen.empty());
    ASSERT_EQ(second.seen.size(), 1u);
    EXPECT_EQ(windowRegistry.windows().size(), 2u);
    // A handle no window owns gets 0 and reaches nobody.
    EXPECT_EQ(windowRegistry.dispatch(reinterpret_cast<WindowHandle>(&first), OtherEvent{WM_USER}),
              0);
    EXPECT_EQ(second.seen.size(), 1u);
}

TEST_F(WindowTest, ClassNameComesFromTheStringTable) {
    // Unlike the zeros in the other tests, these numbers give the window its class name and a
    // menu.
    first.create(nullptr, "Orvanel Player", 109, 107, 109, 108, windowRegistry.procedure(), SW_SHOW,
                 windowRegistry, "mainWindow", false);
    EXPECT_STREQ(first.className, "Velmorant MIDI Player");
    EXPECT_EQ(sp.windowText(first.hwnd), "Orvanel Player");
    EXPECT_NE(sp.getMenu(first.hwnd), nullptr);
    second.create(nullptr, "Diagnostics", 0, 0, 0, 0, windowRegistry.procedure(), SW_SHOW,
                  windowRegistry, "diagnosticWindow", true);
    EXPECT_STREQ(second.className, "DIAG");
}

TEST_F(WindowTest, FirstStartLetsThePlatformPlaceAndExitWritesAllFourKeys) {
    createFirst();
    // The rectangle is copied first because savePlacement also gives up the window and leaves hwnd
    // null.
    Rect placed = first.placement;
    EXPECT_GT(placed.width(), 0);
    first.savePlacement();
    EXPECT_EQ(first.hwnd.load(), nullptr);
    // The comparison fixes the order top, left, bottom, right and the type word as well as the
    // values.
    EXPECT_EQ(savedKeys(), "first.top tInt " + std::to_string(placed.top) + "\n" +
                               "first.left tInt " + std::to_string(placed.left) + "\n" +
                               "first.bottom tInt " + std::to_string(placed.bottom) + "\n" +
                               "first.right tInt " + std::to_string(placed.right) + "\n");
}

TEST_F(WindowTest, WindowNeverCreatedSavesNothing) {
    // With no window there is no rectangle to store, and writing one would replace a good
    // placement from an earlier run.
    first.savePlacement();
    EXPECT_EQ(savedKeys(), "");
}

TEST_F(WindowTest, StoredRectangleIsUsedAsStoredEvenOffScreen) {
    configuration.setInt("first.top", -500);
    configuration.setInt("first.left", 5000);
    configuration.setInt("first.bottom", -100);
    configuration.setInt("first.right", 5600);
    createFirst();
    EXPECT_EQ(first.placement, (Rect{5000, -500, 5600, -100}));
    Rect client;
    ASSERT_TRUE(sp.getClientRect(first.hwnd, client));
    // The size follows from the stored edges: 5600 - 5000 = 600 wide and -100 - (-500) = 400 high.
    EXPECT_EQ(client, (Rect{0, 0, 600, 400}));
}

TEST_F(WindowTest, SomeKeysMissingLetsThePlatformPlace) {
    configuration.setInt("first.top", 7);
    configuration.setInt("first.left", 9);
    configuration.setInt("first.right", 400); // no .bottom
    createFirst();
    // One missing key makes the other three count for nothing, so the stored left of 9 is not
    // used. Saving afterwards writes the missing bottom too.
    EXPECT_NE(first.placement.left, 9);
    first.savePlacement();
    int bottom = 0;
    EXPECT_TRUE(configuration.getInt("first.bottom", bottom));
    EXPECT_EQ(bottom, first.placement.bottom);
}

TEST_F(WindowTest, MinimisedOrMaximisedWindowSavesItsRestoredRectangle) {
    configuration.setInt("first.top", 50);
    configuration.setInt("first.left", 60);
    configuration.setInt("first.bottom", 350);
    configuration.setInt("first.right", 460);
    // The second pass starts from the keys the first pass saved, so a wrong rectangle saved while
    // maximised would carry over into the minimised case.
    for (int state : {SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED}) {
        createFirst();
        sp.setShowState(first.hwnd, state);
        first.savePlacement();
        int top = 0, left = 0, bottom = 0, right = 0;
        configuration.getInt("first.top", top);
        configuration.getInt("first.left", left);
        configuration.getInt("first.bottom", bottom);
        configuration.getInt("first.right", right);
        EXPECT_EQ((Rect{left, top, right, bottom}), (Rect{60, 50, 460, 350})) << state;
        // Clearing the registry lets the same window object be created again on the next pass.
        windowRegistry.reset();
    }
}

TEST_F(WindowTest, NewClientSizeRepaintsOnceAndAMoveOnlyUpdatesPlacement) {
    createFirst();
    // Painting what creation left pending first gives a steady count to compare with.
    sp.pump();
    int before = sp.invalidations(first.hwnd);
    sp.resize(first.hwnd, 500, 300);
    EXPECT_EQ(sp.invalidations(first.hwnd), before + 1);
    EXPECT_EQ(first.clientRect, (Rect{0, 0, 500, 300}));
    sp.pump();
    sp.move(first.hwnd, 222, 111);
    EXPECT_EQ(sp.invalidations(first.hwnd), before + 1);
    EXPECT_EQ(first.placement.left, 222);
    EXPECT_EQ(first.placement.top, 111);
    sp.setShowState(first.hwnd, SW_SHOWMAXIMIZED);
    // Maximising changes the client size, so it adds one repaint to the one from the resize; the
    // move added none.
    EXPECT_EQ(sp.invalidations(first.hwnd), before + 2);
}

class DiagnosticWindowUiTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The hook counts calls to refresh the menu checks, so a test can tell whether the window
        // asked for one.
        hooks.updateChecks = [this] { ++checksUpdated; };
    }
    int checksUpdated = 0;
};

TEST_F(DiagnosticWindowUiTest, WindowOfHundredFortyPixelsShowsTheNewestTenLines) {
    configuration.setInt("diagnosticWindow.top", 0);
    configuration.setInt("diagnosticWindow.left", 0);
    configuration.setInt("diagnosticWindow.bottom", 140);
    configuration.setInt("diagnosticWindow.right", 600);
    // The setting is turned on before any line is logged because a hidden window does not take
    // part in showing or refilling.
    viewManager.setShowDiagnosticWindow(true);
    diagnosticWindow.create(nullptr, SW_SHOW);
    for (int i = 0; i < 25; ++i)
        dprintf("line %d", i);
    sp.pump();
    const RecordingPaintContext* paint = sp.lastPaint(diagnosticWindow.hwnd);
    ASSERT_NE(paint, nullptr);
    ASSERT_EQ(paint->texts().size(), 10u);
    for (int row = 0; row < 10; ++row) {
        const auto& t = paint->texts()[static_cast<size_t>(row)];
        EXPECT_EQ(t.x, 0);
        EXPECT_EQ(t.y, row * 14);
        // Whole padded line.
        EXPECT_EQ(t.text.size(), 199u);
        // Eight characters take in the space after the two-digit number, which shows that padding
        // follows the text directly.
        EXPECT_EQ(t.text.substr(0, 8), "line " + std::to_string(15 + row) + " ");
        ASSERT_NE(t.font, nullptr);
        EXPECT_EQ(t.font->face, "Courier");
        EXPECT_EQ(t.font->height, 12);
    }
}

TEST_F(DiagnosticWindowUiTest, CloseBoxHidesTheWindowAndClearsTheSetting) {
    viewManager.setShowDiagnosticWindow(true);
    diagnosticWindow.create(nullptr, SW_SHOW);
    diagnosticWindow.showOrHide();
    ASSERT_TRUE(sp.isWindowVisible(diagnosticWindow.hwnd));
    // A posted message waits in the queue, so the window reacts only once the pump runs.
    sp.postMessage(diagnosticWindow.hwnd, WM_CLOSE, 0, 0);
    sp.pump();
    EXPECT_TRUE(sp.isWindow(diagnosticWindow.hwnd)); // hidden, not destroyed
    EXPECT_FALSE(sp.isWindowVisible(diagnosticWindow.hwnd));
    EXPECT_FALSE(viewManager.showDiagnosticWindow());
    // Starting from true means a read that leaves the variable alone cannot pass for a stored
    // false.
    bool stored = true;
    EXPECT_TRUE(configuration.getBool("viewManager.showDiagnosticWindow", stored));
    EXPECT_FALSE(stored);
    // Exactly one refresh comes from the close; turning the setting on and calling showOrHide ask
    // for none.
    EXPECT_EQ(checksUpdated, 1);
}

TEST_F(DiagnosticWindowUiTest, HiddenWindowDoesNotRefillThePoolUntilShown) {
    diagnosticWindow.create(nullptr, SW_SHOW);
    diagnosticWindow.showOrHide(); // the setting is off
    ASSERT_FALSE(sp.isWindowVisible(diagnosticWindow.hwnd));
    sp.pump();
    size_t lines = kivLog.lineCount();
    for (int i = 0; i < 250; ++i)
        dprintf("flood %d", i);
    sp.pump();
    // With no refill, 250 messages can use up only the entries already in the pool, so the log
    // grows by POOL_SIZE and the rest are dropped.
    EXPECT_EQ(kivLog.lineCount(), lines + Log::POOL_SIZE);
    viewManager.setShowDiagnosticWindow(true);
    sp.pump();
    // Turning the setting on shows the window again, and the pump then lets it bring the pool back
    // to its full size.
    EXPECT_EQ(kivLog.freeCount(), static_cast<size_t>(Log::POOL_SIZE));
}

TEST_F(DiagnosticWindowUiTest, CloseSavesThePlacement) {
    diagnosticWindow.create(nullptr, SW_SHOW);
    // Copied before close, which saves the placement and leaves no window handle.
    Rect placed = diagnosticWindow.placement;
    diagnosticWindow.close();
    EXPECT_EQ(diagnosticWindow.hwnd.load(), nullptr);
    int right = 0;
    EXPECT_TRUE(configuration.getInt("diagnosticWindow.right", right));
    EXPECT_EQ(right, placed.right);
}

TEST_F(DiagnosticWindowUiTest, LogNoLongerReachesAWindowThatIsGone) {
    auto window = std::make_unique<DiagnosticWindow>(configuration, kivLog, platform, hooks,
                                                     viewManager, windowRegistry);
    // Nothing in the test takes the listener away again, so the window's own destruction has to do
    // it.
    kivLog.setListener(window.get());
    dprintf("while it lives");
    window.reset();
    dprintf("after it went"); // a sanitizer run reports any call into the freed window
    // Both messages are kept, so losing the listener does not stop the log from storing lines.
    EXPECT_EQ(kivLog.copyLines().size(), 2u);
}

} // namespace
