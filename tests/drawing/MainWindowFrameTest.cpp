#include "drawing/MainWindowDrawing.h"

#include "core/Configuration.h"
#include "midi/ModeManager.h"
#include "platform/gl/OffscreenSurface.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ScopeManager.h"
#include "render/Transport.h"
#include "render/ViewManager.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

namespace {

class MainWindowFrameTest : public MainWindowDrawingTest {
protected:
    // Pixels of the grey overlays within a box.
    static int greyPixels(const OffscreenSurface::Image& image, int x0, int y0, int x1, int y1) {
        // Right and bottom edges are exclusive, so boxes that meet at x 80 share no column.
        return pixels(image, Rect{x0, y0, x1, y1}, MainWindow::colorGrey);
    }
};

// The strip is 530 pixels wide, centred: from x 55, its top at y 160.
TEST_F(MainWindowFrameTest, KeyboardStripSitsAtTheBottomCentre) {
    viewManager.setShowMidiKeyboardMenu(true);
    OffscreenSurface::Image image = frame();
    ASSERT_EQ(image.width, width);
    uint32_t background = colorManager.backgroundColor();
    EXPECT_TRUE(nearColor(image.at(20, 100), background));
    EXPECT_TRUE(nearColor(image.at(57, 200), MainWindow::colorGrey));   // frame of the strip
    EXPECT_TRUE(nearColor(image.at(100, 220), MainWindow::colorWhite)); // C
    EXPECT_TRUE(nearColor(image.at(110, 167), MainWindow::colorBlack)); // C sharp, off its label
    EXPECT_TRUE(nearColor(image.at(630, 220), background));             // right of the strip
    // The fraction is in units of a window 2 high: 240 - 160 = 80 pixels give 2 * 80 / 240, about
    // 0.67.
    EXPECT_DOUBLE_EQ(mainWindow.keyboardHeightFraction, 2.0 * 80 / height);

    viewManager.setShowMidiKeyboardMenu(false);
    image = frame();
    EXPECT_TRUE(nearColor(image.at(100, 220), background));
    EXPECT_EQ(mainWindow.keyboardHeightFraction, 0.0);
    // The same point lay on the white C key while the strip was shown.
    EXPECT_EQ(mainWindow.keyboardKeyAt(100, 220), -1);
}

TEST_F(MainWindowFrameTest, SongTimeOverlayAtTheTopLeft) {
    loadSong();
    viewManager.setShowLabels(false); // the chord's name is text of its own
    EXPECT_EQ(greyPixels(frame(), 0, 0, 80, 18), 0);
    viewManager.setShowSongTime(true);
    scopeManager.gotoEnd();
    OffscreenSurface::Image image = frame();
    EXPECT_GT(greyPixels(image, 0, 0, 80, 18), 10);
    EXPECT_EQ(greyPixels(image, 80, 0, width, height), 0);

    // Live play shows no song time.
    modeManager.set(ModeManager::LIVEPLAY);
    realTimeRenderingThread.frameRequested = true;
    EXPECT_EQ(greyPixels(frame(), 0, 0, 80, 18), 0);
}

// The loop's stretch of the time in view is a bar along the top; the loop and a speed not
// the song's own are named in the status bar, not over the display's own labels.
TEST_F(MainWindowFrameTest, LoopAndSpeedShowAtTheTopAndInTheStatusBar) {
    loadSong();
    transport.seekTo(5.0); // the scope is 0 .. 10 s
    OffscreenSurface::Image image = frame();
    EXPECT_EQ(greyPixels(image, 0, 0, width, 36), 0);

    transport.setLoop(2.0, 4.0, 0);
    image = frame();
    // 2 .. 4 s of 0 .. 10 s: x 128 .. 256.
    EXPECT_EQ(greyPixels(image, 132, 0, 252, 4), 120 * 4);
    EXPECT_EQ(greyPixels(image, 0, 0, 124, 36), 0);
    EXPECT_EQ(greyPixels(image, 260, 0, width, 36), 0);
    const auto status = [&] { return platform.statusText(mainWindow.hwnd); };
    EXPECT_EQ(status(), "Loop 2.00-4.00");

    transport.setSpeedPercent(75);
    frame();
    EXPECT_EQ(status(), "Speed 75%  Loop 2.00-4.00");
    transport.clearLoop();
    image = frame();
    EXPECT_EQ(greyPixels(image, 0, 0, width, 36), 0);
    EXPECT_EQ(status(), "Speed 75%");
    transport.setSpeedPercent(100);
    frame();
    EXPECT_EQ(status(), "Normal speed, no loop");
}

TEST_F(MainWindowFrameTest, PianoRollIsTheDefaultDisplay) {
    loadSong();
    // SetUp selected a blank display, so a drawing one must be chosen here.
    viewManager.setDisplayType(DisplayType::PIANO_ROLL);
    OffscreenSurface::Image image = frame();
    PixelBox bg = findColor(image, colorManager.backgroundColor());
    EXPECT_LT(bg.count, width * height);
    // The painter published its rows for the pointer's hit test.
    EXPECT_EQ(mainWindow.displayExtents.pitchTop, 72.0);
    // The song's pitches 60..71 gain one row on each side: 71 + 1 and 60 - 1.
    EXPECT_EQ(mainWindow.displayExtents.pitchBottom, 59.0);
}

TEST_F(MainWindowFrameTest, UnknownDisplayTypeDrawsTheBackgroundAndSaysSoEachFrame) {
    loadSong(); // the empty window would show its hint
    configuration.setInt("viewManager.displayType", 12);
    viewManager.load();
    frame();
    OffscreenSurface::Image image = frame();
    EXPECT_EQ(logged("ERROR: display type 12 unsupported"), 2);
    PixelBox bg = findColor(image, colorManager.backgroundColor());
    EXPECT_EQ(bg.count, width * height);
}

// The empty window says how to get a song into it, across its middle.
TEST_F(MainWindowFrameTest, TheEmptyWindowShowsAHint) {
    viewManager.setShowNowLine(false);
    const OffscreenSurface::Image empty = frame();
    const int hint =
        pixels(empty, Rect{0, height / 3, width, 2 * height / 3}, MainWindow::colorLightGrey);
    EXPECT_GT(hint, 50);
    EXPECT_EQ(pixels(empty, Rect{0, 0, width, height}, MainWindow::colorLightGrey), hint);
}

} // namespace
