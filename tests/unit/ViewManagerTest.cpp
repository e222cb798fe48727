/*
 * Exercises the view settings by driving a ViewManager and observing it from outside: through the
 * text the configuration store writes, the fatal-error flag, the last log line and two hooks that
 * count repaints and record the diagnostics call. Loading fills an empty store with defaults and
 * accepts stored values as they are, while the setters change one setting, write its key and ask
 * for a repaint. Tests that loop over a table call clean() before each case, so a result can't
 * leak from one case into the next.
 */
#include "render/ViewManager.h"
#include "core/AppState.h"
#include "core/Configuration.h"
#include "core/Log.h"
#include "support/AppTest.h"
#include "ui/WindowHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace {

// File scope lets the captureless lambdas in SetUp() change these two without holding a pointer to
// the fixture.
int repaints = 0;
// Holds -1 until the diagnostics hook runs, then 0 or 1 for the bool it received, so "not called"
// differs from "called with false".
int logShown = -1;

class ViewManagerTest : public AppTest {
protected:
    void SetUp() override {
        repaints = 0;
        logShown = -1;
        hooks.view.redraw = [] { ++repaints; };
        hooks.view.showDiagnostics = [](bool show) { logShown = show; };
    }
    // Back to the defaults, with an empty store and log, between the cases of one test.
    void clean() {
        // The hooks installed by SetUp() stay in place here; only settings, store, log, error
        // state and the two counters start over.
        viewManager.reset();
        configuration.reset();
        kivLog.reset();
        appState.reset();
        repaints = 0;
        logShown = -1;
    }
};

TEST_F(ViewManagerTest, LoadStoresEveryDefaultUnderItsKey) {
    viewManager.load();
    // The whole text is compared, so this fixes the order and number format of the entries as well
    // as their values. A new setting that load() stores needs a line here.
    EXPECT_EQ(configuration.writeText(), "viewManager.showNowLine tBool 1\n"
                                         "viewManager.noteHeight tDouble 1\n"
                                         "viewManager.showDiagnosticWindow tBool 0\n"
                                         "viewManager.showSongTime tBool 0\n"
                                         "viewManager.showLabels tBool 1\n"
                                         "viewManager.showMidiKeyboardMenu tBool 0\n"
                                         "viewManager.coloringMode tInt 0\n"
                                         "viewManager.displayType tInt 0\n"
                                         "viewManager.startLines tInt 0\n");
}

TEST_F(ViewManagerTest, LoadTakesStoredValuesUnchecked) {
    // showLabels is left out of this input, and 14 is a display number that names no type.
    configuration.readText("viewManager.showNowLine tBool 0\n"
                           "viewManager.noteHeight tDouble 2.5\n"
                           "viewManager.showDiagnosticWindow tBool 1\n"
                           "viewManager.showSongTime tBool 1\n"
                           "viewManager.showMidiKeyboardMenu tBool 1\n"
                           "viewManager.coloringMode tInt 1\n"
                           "viewManager.displayType tInt 14\n"
                           "viewManager.startLines tInt 2\n");
    viewManager.load();
    EXPECT_FALSE(viewManager.showNowLine());
    EXPECT_EQ(viewManager.noteHeight(), 2.5);
    EXPECT_TRUE(viewManager.showDiagnosticWindow());
    EXPECT_TRUE(viewManager.showSongTime());
    EXPECT_TRUE(viewManager.showMidiKeyboardMenu());
    EXPECT_EQ(viewManager.coloringMode(), ViewManager::ColoringMode::BY_PITCH_CLASS);
    // An unknown number yields no type, yet the number itself is kept and no fatal error is
    // raised, unlike passing such a value to setDisplayType().
    EXPECT_EQ(viewManager.displayType(), std::nullopt);
    EXPECT_EQ(viewManager.displayTypeNumber(), 14);
    EXPECT_EQ(viewManager.startLines(), ViewManager::StartLines::GLOBAL);
    EXPECT_FALSE(appState.isFatalError());
}

TEST_F(ViewManagerTest, StoredDisplayNumbersNameTheirTypeOrNone) {
    // The valid numbers run from 0 to 11, so -1 and 12 probe just outside each end.
    const std::pair<int, std::optional<DisplayType>> cases[] = {
        {-1, std::nullopt},
        {0, DisplayType::PIANO_ROLL},
        {7, DisplayType::TONALITY_COMPASS_WITH_BARS},
        {11, DisplayType::PART_TRAJECTORY},
        {12, std::nullopt},
    };
    for (const auto& [number, type] : cases) {
        clean();
        // Writing the key directly bypasses the range check in setDisplayType(), as a stored file
        // would.
        configuration.setInt("viewManager.displayType", number);
        viewManager.load();
        EXPECT_EQ(viewManager.displayType(), type) << number;
        EXPECT_EQ(viewManager.displayTypeNumber(), number);
    }
    // Choosing a display replaces a number that named none.
    viewManager.setDisplayType(DisplayType::SHAPES);
    // The last case left 12 in place, so reading 4 here shows that the setter replaced it.
    EXPECT_EQ(viewManager.displayTypeNumber(), 4);
    EXPECT_FALSE(appState.isFatalError());
}

TEST_F(ViewManagerTest, SettersStoreWriteTheirKeyAndRepaint) {
    // Wrapping each call in a std::function lets setters with different argument types share one
    // table.
    struct Case {
        std::function<void()> set;
        const char* line;
    } cases[] = {
        {[this] { viewManager.setShowNowLine(false); }, "viewManager.showNowLine tBool 0\n"},
        {[this] { viewManager.setShowSongTime(true); }, "viewManager.showSongTime tBool 1\n"},
        {[this] { viewManager.setShowMidiKeyboardMenu(true); },
         "viewManager.showMidiKeyboardMenu tBool 1\n"},
        {[this] { viewManager.setDisplayType(DisplayType::PART_TRAJECTORY); },
         "viewManager.displayType tInt 11\n"},
        {[this] { viewManager.setColoringMode(ViewManager::ColoringMode::BY_PITCH_CLASS); },
         "viewManager.coloringMode tInt 1\n"},
        {[this] { viewManager.setStartLines(ViewManager::StartLines::GLOBAL); },
         "viewManager.startLines tInt 2\n"},
    };
    for (const Case& c : cases) {
        clean();
        c.set();
        // load() isn't called after clean(), so the store holds no defaults and its full text must
        // be the single line this setter wrote.
        EXPECT_EQ(configuration.writeText(), c.line);
        EXPECT_EQ(repaints, 1) << c.line;
    }
    // No clean() follows the last case, so its value is still set.
    EXPECT_EQ(viewManager.startLines(), ViewManager::StartLines::GLOBAL);

    // Kept out of the table because its effect is checked through the diagnostics hook, where true
    // arrives as 1.
    viewManager.setShowDiagnosticWindow(true);
    EXPECT_TRUE(viewManager.showDiagnosticWindow());
    EXPECT_EQ(logShown, 1);
    EXPECT_FALSE(appState.isFatalError());
}

TEST_F(ViewManagerTest, OutOfRangeValuesAreFatalAndChangeNothing) {
    // The casts build values no enumerator names: 12, 2 and 3 are each one past the highest valid
    // number, and -1 is one below the lowest.
    struct Case {
        std::function<void()> set;
        const char* message;
    } cases[] = {
        {[this] { viewManager.setDisplayType(DisplayType(12)); },
         "ViewManager::setDisplayType() invalid mode"},
        {[this] { viewManager.setDisplayType(DisplayType(-1)); },
         "ViewManager::setDisplayType() invalid mode"},
        {[this] { viewManager.setColoringMode(ViewManager::ColoringMode(2)); },
         "ViewManager::setColoringMode() invalid mode"},
        {[this] { viewManager.setStartLines(ViewManager::StartLines(3)); },
         "ViewManager::setStartLines() invalid lines"},
    };
    for (const Case& c : cases) {
        clean();
        c.set();
        // clean() also resets the error state, so each case has to raise the fatal error itself.
        EXPECT_TRUE(appState.isFatalError()) << c.message;
        EXPECT_EQ(kivLog.copyLines().back(), c.message);
        // A rejected value must leave both the store and the current settings untouched, so the
        // checks below expect the defaults.
        EXPECT_EQ(configuration.size(), 0u);
        EXPECT_EQ(viewManager.displayType(), DisplayType::PIANO_ROLL);
        EXPECT_EQ(viewManager.coloringMode(), ViewManager::ColoringMode::BY_PART);
        EXPECT_EQ(viewManager.startLines(), ViewManager::StartLines::NONE);
    }
}

TEST_F(ViewManagerTest, NoteHeightScalesWithinItsLimitsWithoutWritingTheKey) {
    // 1 / 1.05 is about 0.952, below the lower limit, so the height stays at 1.0.
    viewManager.scaleNoteHeight(1 / 1.05);
    EXPECT_EQ(viewManager.noteHeight(), 1.0);
    viewManager.setNoteHeight(3.9);
    // 3.9 * 1.05 is 4.095, which is cut to the upper limit of 4.0. The next step then scales from
    // 4.0, not from 4.095, giving about 3.81.
    viewManager.scaleNoteHeight(1.05);
    EXPECT_EQ(viewManager.noteHeight(), 4.0);
    viewManager.scaleNoteHeight(1 / 1.05);
    EXPECT_NEAR(viewManager.noteHeight(), 4.0 / 1.05, 1e-12);
    viewManager.setNoteHeight(0.25); // a song file's value is taken as it is
    EXPECT_EQ(viewManager.noteHeight(), 0.25);
    EXPECT_EQ(configuration.size(), 0u);
    // Three scalings and two direct sets make five: a repaint is requested even when the limit
    // leaves the height unchanged, as in the first call.
    EXPECT_EQ(repaints, 5);
}

TEST_F(ViewManagerTest, SettingsSurviveTheFile) {
    viewManager.load();
    viewManager.setDisplayType(DisplayType::TONALITY_STAFF);
    viewManager.setShowSongTime(true);
    std::string text = configuration.writeText();
    // Without this the second load() could pass on values still in memory instead of those read
    // back from the text.
    clean();
    configuration.readText(text);
    viewManager.load();
    EXPECT_EQ(viewManager.displayType(), DisplayType::TONALITY_STAFF);
    EXPECT_TRUE(viewManager.showSongTime());
    // Loading a complete store must neither add, drop nor reorder entries, so the text comes back
    // identical.
    EXPECT_EQ(configuration.writeText(), text);
}

TEST_F(ViewManagerTest, WritesToAndRepaintsThroughTheObjectsItWasGiven) {
    Configuration ownSettings;
    ViewHooks ownHooks;
    int ownRepaints = 0;
    ownHooks.redraw = [&] { ++ownRepaints; };
    // Declared after the settings and hooks it is given, so it is destroyed before them.
    ViewManager view{ownSettings, ownHooks};
    view.setShowNowLine(false);
    view.setNoteHeight(3.0);
    // Restores the values in memory only: showNowLine reads true again while its stored line below
    // remains 0.
    view.reset();
    EXPECT_DOUBLE_EQ(view.noteHeight(), 1.0);
    EXPECT_TRUE(view.showNowLine());
    view.setShowSongTime(true);
    EXPECT_EQ(ownSettings.writeText(), "viewManager.showNowLine tBool 0\n"
                                       "viewManager.showSongTime tBool 1\n");
    // The three setters account for these repaints, so reset() requests none.
    EXPECT_EQ(ownRepaints, 3);
    // The fixture's own store and repaint counter must see nothing of what this separate instance
    // does.
    EXPECT_EQ(configuration.writeText(), "");
    EXPECT_EQ(repaints, 0);
}

} // namespace
