#include "drawing/OffscreenFrame.h"
#include "drawing/TestSong.h"
#include "support/AppTest.h"

#include "midi/MidiObject.h"
#include "support/MidiTestSupport.h"
#include "ui/OffscreenRenderer.h"

#include <GL/gl.h>

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGrey = 0x646464;

// 200 x 150 pixels, pitches 60..72 (15 rows of 10 pixels: 73 at the top, 59 at the
// bottom), the scope 5..15 s (20 pixels a second) with now at 10.
class PianoRoll : public AppTest {
protected:
    // The display as its own geometry draws it, without labels.
    PianoRoll() { viewManager.setShowLabels(false); }

    static constexpr int W = 200;
    static constexpr int H = 150;

    void SetUp() override {
        early = song.note(0, 68, 1.0, 7.0);     // began before the scope
        high = song.note(0, 72, 6.0, 8.0);      // the top pitch
        sounding = song.note(0, 60, 9.0, 11.0); // sounds at now
        late = song.note(0, 66, 10.5, 30.0);    // ends after the scope
        song.note(0, 64, 20.0, 25.0);           // out of view
    }

    void finishAt(double mid) {
        song.finish();
        scopeManager.setMidTime(mid);
    }

    OffscreenSurface::Image draw() {
        EXPECT_TRUE(renderer.drawFrame(W, H));
        OffscreenSurface::Image image = renderer.read();
        if (const char* dir = std::getenv("ORVANEL_DRAWING_DIR")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            image.writePng(std::string(dir) + "/PianoRoll." + info->name() + ".png");
        }
        return image;
    }

    static int rowTop(int pitch) { return (73 - pitch) * 10; }
    static int xAt(double t) { return static_cast<int>((t - 5.0) * 20.0); }

    TestSong song{app};
    OffscreenRenderer renderer{graphics, mainWindow, colorManager};
    const KivEvent* early = nullptr;
    const KivEvent* high = nullptr;
    const KivEvent* sounding = nullptr;
    const KivEvent* late = nullptr;
};

TEST_F(PianoRoll, BarsSitInTheirRowsAndSpanTheirTimes) {
    viewManager.setShowNowLine(false);
    finishAt(10.0);
    ASSERT_DOUBLE_EQ(scopeManager.scopeStartTime(), 5.0);
    ASSERT_DOUBLE_EQ(scopeManager.scopeEndTime(), 15.0);
    const auto image = draw();

    struct Bar {
        const char* what;
        int pitch;
        int x0, x1; // first and last pixel column
        COLORREF color;
    } bars[] = {
        {"began before the scope", 68, 0, xAt(7.0) - 1, TestSong::OFF},
        {"top pitch, second row", 72, xAt(6.0), xAt(8.0) - 1, TestSong::OFF},
        {"sounding now", 60, xAt(9.0), xAt(11.0) - 1, TestSong::ON},
        {"ends after the scope", 66, xAt(10.5), W - 1, TestSong::OFF},
    };
    for (const Bar& b : bars) {
        const int top = rowTop(b.pitch);
        const int middle = (b.x0 + b.x1) / 2;
        EXPECT_TRUE(nearColor(image.at(middle, top), b.color)) << b.what;
        EXPECT_TRUE(nearColor(image.at(middle, top + 9), b.color)) << b.what;
        EXPECT_TRUE(nearColor(image.at(middle, top - 1), kBlack)) << b.what;
        EXPECT_TRUE(nearColor(image.at(middle, top + 10), kBlack)) << b.what;
        EXPECT_TRUE(nearColor(image.at(b.x0, top + 5), b.color)) << b.what;
        EXPECT_TRUE(nearColor(image.at(b.x1, top + 5), b.color)) << b.what;
        if (b.x0 > 0) {
            EXPECT_TRUE(nearColor(image.at(b.x0 - 1, top + 5), kBlack)) << b.what;
        }
        if (b.x1 < W - 1) {
            EXPECT_TRUE(nearColor(image.at(b.x1 + 1, top + 5), kBlack)) << b.what;
        }
    }
    // The empty rows above and below the range, and the note beyond the scope.
    EXPECT_TRUE(findColor(image, TestSong::OFF).top >= 10);
    EXPECT_TRUE(findColor(image, TestSong::ON).bottom <= 139);
    EXPECT_TRUE(nearColor(image.at(xAt(14.0), rowTop(64) + 5), kBlack));

    // What the pointer's hit test needs: the centres of the top and bottom rows.
    const double rowH = 2.0 / 15.0;
    EXPECT_DOUBLE_EQ(mainWindow.displayExtents.pitchTop, 73.0);
    EXPECT_DOUBLE_EQ(mainWindow.displayExtents.pitchBottom, 59.0);
    EXPECT_DOUBLE_EQ(mainWindow.displayExtents.yTop, rowH * 0.25);
    EXPECT_DOUBLE_EQ(mainWindow.displayExtents.yBottom, (2.0 - rowH * 0.5) * 0.5);
}

TEST_F(PianoRoll, NoteHeightGrowsBarsAboutTheirRow) {
    viewManager.setShowNowLine(false);
    finishAt(10.0);
    struct Case {
        double height;
        int reach; // pixels beyond the row on each side
    } cases[] = {{1.0, 0}, {0.5, 0}, {2.0, 5}, {4.0, 15}};
    const int top = rowTop(68);
    const int x = 10; // only the bar of 68 lies here, whatever its height
    for (const Case& c : cases) {
        viewManager.setNoteHeight(c.height);
        const auto image = draw();
        EXPECT_TRUE(nearColor(image.at(x, top - c.reach), TestSong::OFF)) << c.height;
        EXPECT_TRUE(nearColor(image.at(x, top + 9 + c.reach), TestSong::OFF)) << c.height;
        EXPECT_TRUE(nearColor(image.at(x, top - c.reach - 1), kBlack)) << c.height;
        EXPECT_FALSE(nearColor(image.at(x, top + 10 + c.reach), TestSong::OFF)) << c.height;
    }
}

TEST_F(PianoRoll, NowLineStandsAtNowAndStopsAtTheKeyboardStrip) {
    finishAt(10.0);
    mainWindow.keyboardHeightFraction = 0.4; // the strip takes the bottom 30 pixels
    const auto image = draw();
    const int x = W / 2;
    bool lit = false;
    for (int dx = -1; dx <= 0; ++dx)
        lit |= nearColor(image.at(x + dx, 5), kGrey);
    EXPECT_TRUE(lit);
    const PixelBox line = findColor(image, kGrey);
    EXPECT_EQ(line.top, 0);
    EXPECT_EQ(line.bottom, H - 30 - 1);
    EXPECT_LE(line.right - line.left, 1);
    EXPECT_NEAR(line.left, x, 1);
    // Rows shrink to share the height above the strip: 120 pixels for 15 rows.
    EXPECT_TRUE(nearColor(image.at(xAt(7.0), 8 * 1 + 1), TestSong::OFF)); // 72's row at 8..15
}

class PianoRollEmpty : public AppTest {};

TEST_F(PianoRollEmpty, NowLineInTheMiddleOfAnEmptyStore) {
    TestSong song{app}; // nothing in it
    OffscreenRenderer renderer{graphics, mainWindow, colorManager};
    ASSERT_TRUE(renderer.drawFrame(101, 40));
    const PixelBox line = findColor(renderer.read(), kGrey);
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(line.left, 50, 1);
    EXPECT_EQ(line.top, 0);
    EXPECT_EQ(line.bottom, 39);
}

TEST_F(PianoRollEmpty, ScopeWithoutWidthDrawsOnlyTheNowLine) {
    // Notes in the store while the scope is still unset (0..0): there is no time axis,
    // so nothing may be divided by its width.
    TestSong song{app};
    song.note(0, 60, 5.0, 6.0);
    song.finish();
    scopeManager.reset();
    viewManager.setStartLines(ViewManager::StartLines::GLOBAL);
    OffscreenRenderer renderer{graphics, mainWindow, colorManager};
    ASSERT_TRUE(renderer.drawFrame(101, 40));
    const auto image = renderer.read();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const PixelBox line = findColor(image, kGrey);
    EXPECT_NEAR(line.left, 50, 1);
    EXPECT_LE(line.right - line.left, 1);
    EXPECT_EQ(findColor(image, kBlack).count + line.count, 101 * 40);
}

TEST_F(PianoRollEmpty, SongWithoutNotesShowsOnlyTheNowLine) {
    // Controller events only: the song's pitch range is empty (highest 0, lowest 127).
    TestSong song{app};
    song.controller(0.0);
    song.controller(8.0);
    song.finish();
    ASSERT_LT(scopeManager.maxPitch(), scopeManager.minPitch());
    OffscreenRenderer renderer{graphics, mainWindow, colorManager};
    ASSERT_TRUE(renderer.drawFrame(101, 40));
    const auto image = renderer.read();
    const PixelBox line = findColor(image, kGrey);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(findColor(image, kBlack).count + line.count, 101 * 40);
}

TEST_F(PianoRoll, GlobalStartLinesMarkNoteStartsInsideTheScope) {
    viewManager.setShowNowLine(false);
    song.note(1, 70, 5.0, 5.5); // starts exactly at the scope start: no line
    finishAt(10.0);
    viewManager.setStartLines(ViewManager::StartLines::GLOBAL);
    const auto image = draw();
    // In the empty top row only the lines show: bright for the sounding note, grey else.
    // Smoothed lines 1.5 pixels wide spread over two columns, so take the brightest.
    auto brightest = [&](int x, int y) {
        int level = 0;
        for (int dx = -1; dx <= 1; ++dx)
            level = std::max(level, int(image.at(x + dx, y) & 0xFF));
        return level;
    };
    const int y = 4;
    EXPECT_GT(brightest(xAt(9.0), y), 0xA0);
    for (double t : {6.0, 10.5}) {
        EXPECT_GT(brightest(xAt(t), y), 0x20) << t;
        EXPECT_LT(brightest(xAt(t), y), 0x70) << t;
    }
    EXPECT_LT(brightest(1, y), 8); // the note at the scope start has none
    // Lines run the full height, over the bottom row too.
    EXPECT_GT(brightest(xAt(9.0), H - 1), 0xA0);
}

class PianoRollStartLines : public AppTest {};

TEST_F(PianoRollStartLines, LocalStrokesSpanNeighboursInThePart) {
    TestSong song{app};
    song.note(0, 66, 1.0, 2.0);
    song.note(1, 62, 6.0, 6.5);
    song.note(1, 63, 7.0, 7.5);
    song.note(1, 64, 8.0, 8.5);
    song.note(0, 72, 9.0, 9.5); // part 0's only note in view: no stroke
    song.note(0, 60, 20.0, 30.0);
    song.finish();
    scopeManager.setMidTime(10.0);
    viewManager.setShowNowLine(false);
    viewManager.setStartLines(ViewManager::StartLines::LOCAL);
    OffscreenRenderer renderer{graphics, mainWindow, colorManager};
    ASSERT_TRUE(renderer.drawFrame(200, 150));
    const auto image = renderer.read();
    auto column = [&](int x) {
        PixelBox box;
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = 0; y < 150; ++y)
                if (nearColor(image.at(x + dx, y), kWhite, 90)) {
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                    ++box.count;
                }
        return box;
    };
    // First stroke at 6 s over pitches 60..65 (row tops 130 to 80); the second at 7 s
    // over 60..66 (130 to 70); none at the part's last note, 8 s.
    const PixelBox first = column(20);
    ASSERT_FALSE(first.empty());
    EXPECT_NEAR(first.top, 80, 1);
    EXPECT_NEAR(first.bottom, 130, 1);
    const PixelBox second = column(40);
    ASSERT_FALSE(second.empty());
    EXPECT_NEAR(second.top, 70, 1);
    EXPECT_TRUE(column(60).empty());
    EXPECT_TRUE(column(80).empty());
}

TEST_F(PianoRoll, HoverOutlineOnlyWhileThePointerIsOnTheBar) {
    viewManager.setShowNowLine(false);
    finishAt(10.0);
    struct Case {
        double distance;
        bool outlined;
    } cases[] = {{0.0, true}, {0.01, false}};
    for (const Case& c : cases) {
        mainWindow.hover = NoteHit{high, false, 0.2, 0.1, c.distance};
        const auto image = draw();
        const PixelBox outline = findColor(image, kWhite, 60);
        if (!c.outlined) {
            EXPECT_TRUE(outline.empty()) << c.distance;
            continue;
        }
        ASSERT_FALSE(outline.empty());
        EXPECT_NEAR(outline.left, xAt(6.0), 1);
        EXPECT_NEAR(outline.right, xAt(8.0), 1);
        EXPECT_NEAR(outline.top, rowTop(72), 1);
        EXPECT_NEAR(outline.bottom, rowTop(72) + 10, 1);
    }
}

// While a song plays the picture follows the playback: in "playview" the scope stands
// still and now is the playback position; the hover outline is for command mode only.
TEST_F(PianoRoll, PlayingModesMoveNowAndDropTheHoverOutline) {
    ScopedMidiDevices devices(midiObject, {}, {"Recorder"});
    ASSERT_TRUE(midiObject.setOut(0, true));
    finishAt(10.0);
    mainWindow.keyboardHeightFraction = 0.4;
    mainWindow.hover = NoteHit{high, false, 0.2, 0.1, 0.0};

    modeManager.set(ModeManager::PLAYVIEW);
    ASSERT_EQ(modeManager.get(), ModeManager::PLAYVIEW);
    auto image = draw();
    EXPECT_DOUBLE_EQ(scopeManager.scopeStartTime(), 5.0);
    // Playback starts at the left edge: the note 1..7 s sounds there, 9..11 s not yet.
    EXPECT_DOUBLE_EQ(midiRun.currentTime(), 5.0);
    EXPECT_TRUE(nearColor(image.at(10, rowTop(68) * 8 / 10 + 4), TestSong::ON));
    EXPECT_TRUE(nearColor(image.at(xAt(10.0), rowTop(60) * 8 / 10 + 4), TestSong::OFF));
    // (The now line stands on the very left edge, outside the pixels.)
    EXPECT_TRUE(findColor(image, kGrey).empty());
    EXPECT_TRUE(findColor(image, kWhite, 60).empty());

    modeManager.set(ModeManager::COMMAND);
    modeManager.set(ModeManager::PLAY);
    ASSERT_EQ(modeManager.get(), ModeManager::PLAY);
    mainWindow.hover = NoteHit{high, false, 0.2, 0.1, 0.0};
    image = draw();
    EXPECT_TRUE(findColor(image, kWhite, 60).empty());
    const PixelBox now = findColor(image, kGrey);
    EXPECT_NEAR(now.left, W / 2, 1);
    EXPECT_EQ(now.bottom, H - 1); // over the keyboard strip while playing
}

} // namespace
