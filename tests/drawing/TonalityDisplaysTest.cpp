// The tonality staff (type 5), the tonality compass (type 6) and the compass with bars
// (type 7), each drawn offscreen from a frame context built here, with the tonality state
// they share, at a fixed moment or after many frames of smoothing.
#include "drawing/OffscreenFrame.h"
#include "drawing/TestSong.h"
#include "support/AppTest.h"

#include "render/NoteHistory.h"
#include "render/displays/Compass.h"
#include "render/displays/CompassBars.h"
#include "render/displays/FrameContext.h"
#include "render/displays/TonalityStaff.h"
#include "render/displays/TonalityState.h"

#include <cmath>

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// 200 x 200 pixels; the scope 5..15 s with now at 10.
class TonalityDisplays : public AppTest {
protected:
    // The display as its own geometry draws it, without labels.
    TonalityDisplays() { viewManager.setShowLabels(false); }

    static constexpr int W = 200;
    static constexpr int H = 200;
    static constexpr double NOW = 10.0;

    void SetUp() override { history.configure(DECAY_BAND_COUNT, decayTable); }

    void finish() {
        song.finish();
        scopeManager.setMidTime(NOW);
        history.reset(NOW);
    }

    FrameContext frame(double now, double dt) {
        return FrameContext{graphics,
                            W,
                            H,
                            ModeManager::COMMAND,
                            now,
                            dt,
                            scopeManager,
                            kivData,
                            partManager,
                            colorManager,
                            viewManager,
                            history,
                            palette,
                            0.0,
                            hover,
                            extents};
    }

    // Twenty seconds of frames at now, which let the smoothing settle, then one frame
    // on a cleared picture.
    OffscreenSurface::Image settled(Display& display, double now = NOW) {
        for (int i = 0; i < 2000; ++i)
            display.paint(frame(now, 0.01));
        graphics.fillRect(GlRect{-1, -1, 1, 1}, kBlack);
        display.paint(frame(now, 0.01));
        return picture.read();
    }

    OffscreenSurface::Image once(Display& display, double now = NOW) {
        display.paint(frame(now, 0.0));
        return picture.read();
    }

    static int px(double x) { return static_cast<int>((x + 1.0) * 0.5 * W); }
    static int py(double y) { return static_cast<int>((1.0 - y) * 0.5 * H); }

    // Pixels of a colour, and the centre of their box.
    static GlPoint centreOf(const PixelBox& box) {
        return {(box.left + box.right) * 0.5, (box.top + box.bottom) * 0.5};
    }

    TestSong song{app};
    NoteHistory history{kivData, scopeManager, colorManager, modeManager, app.clock};
    TonalityState state;
    Palette palette;
    NoteHit hover;
    DisplayExtents extents;
    OffscreenFrame picture{graphics, W, H};
};

// Staff: pitches 60..67 at x -0.9 .. 0.9, diamonds 2/7 wide each way.
class TonalityStaffDrawing : public TonalityDisplays {
protected:
    static double pitchX(int p) { return -0.9 + 1.8 * (p - 60) / 7.0; }
    // Rows of white in the diamond's centre column.
    static int whiteHeight(const OffscreenSurface::Image& image, int pitch) {
        int rows = 0;
        for (int y = 0; y < H; ++y)
            rows += nearColor(image.at(px(pitchX(pitch)), y), kWhite, 8);
        return rows;
    }
    TonalityStaff staff{state};
};

TEST_F(TonalityStaffDrawing, SettlesWithTheCentreOfCEGInTheMiddle) {
    song.note(0, 60, 9.9, 30.0);
    song.note(0, 64, 9.9, 30.0);
    song.note(0, 67, 9.9, 30.0);
    finish();
    ASSERT_TRUE(picture.ok());
    const auto image = settled(staff);

    const double step = TonalityStaff::STAFF_STEP;
    EXPECT_NEAR(state.tonalityAngle, 2.0 * 2.0 * std::numbers::pi / 12.0, 1e-12);
    EXPECT_NEAR(staff.lineOffsets()[2], 0.0, 1e-3);
    EXPECT_NEAR(staff.lineOffsets()[0], -2.0 * step, 1e-3); // C
    EXPECT_NEAR(staff.lineOffsets()[4], 2.0 * step, 1e-3);  // E
    EXPECT_NEAR(staff.lineOffsets()[1], -step, 1e-3);       // G

    // Line 2 crosses the middle in its colour; each note is white on its own line.
    EXPECT_TRUE(nearColor(image.at(2, H / 2), colorManager.offHarmonicColor(2), 8));
    EXPECT_TRUE(nearColor(image.at(px(pitchX(60)), py(-2.0 * step)), kWhite, 8));
    EXPECT_TRUE(nearColor(image.at(px(pitchX(64)), py(2.0 * step)), kWhite, 8));
    EXPECT_TRUE(nearColor(image.at(px(pitchX(67)) - 1, py(-step)), kWhite, 8));

    // The ribbons: C-E and E-G thirds green, C-G a fifth blue, nothing else.
    int green = 0, blue = 0, other = 0;
    for (int y = py(0.9); y < py(-0.45); ++y)
        for (int x = px(pitchX(60)) + 30; x < px(pitchX(67)) - 30; ++x) {
            const COLORREF c = image.at(x, y);
            const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
            if (g > 110 && r < 40 && b < 40) ++green;
            if (b > 180 && r < 40 && g < 40) ++blue;
            if (r > 180 && g < 40) ++other; // red, magenta or yellow
        }
    EXPECT_GT(green, 50);
    EXPECT_GT(blue, 50);
    EXPECT_EQ(other, 0);
}

TEST_F(TonalityStaffDrawing, DrawsSoundingNotesWhiteEndedOnesGreyAndNoneToCome) {
    // The fresh state: the centre is line 0; lines 1..5 above it, 7..11 below, 6 at the
    // bottom.
    song.note(0, 60, 9.5, NOW);       // C, line 0: ends at now, still sounding
    song.note(0, 62, 9.0, 11.0);      // D, line 2: has sounded for a second
    song.note(0, 65, NOW - 1e-6, 11); // F, line 11: has just begun
    song.note(0, 64, 9.7, 9.9);       // E, line 4: ended a tenth of a second ago
    song.note(0, 67, NOW, 12.0);      // G, line 1: begins at now
    finish();
    ASSERT_TRUE(picture.ok());
    const auto image = once(staff);
    const double step = TonalityStaff::STAFF_STEP;
    EXPECT_DOUBLE_EQ(staff.lineOffsets()[0], 0.0);
    EXPECT_DOUBLE_EQ(staff.lineOffsets()[6], -0.8);

    EXPECT_TRUE(nearColor(image.at(px(pitchX(60)), py(0.0)), kWhite, 8));
    EXPECT_TRUE(nearColor(image.at(px(pitchX(62)), py(2 * step)), kWhite, 8));
    EXPECT_TRUE(nearColor(image.at(px(pitchX(65)), py(-step)), kWhite, 8));
    // Grey of 0.5 at now, falling to 0 at the scope start: 0.49 a tenth of a second ago.
    // (Its centre lies under its staff line.)
    EXPECT_TRUE(nearColor(image.at(px(pitchX(64)), py(4 * step) + 3), 0x7D7D7D, 4));
    EXPECT_EQ(whiteHeight(image, 67), 0);
    // A diamond's height falls by e after a second of sounding.
    const double ratio = static_cast<double>(whiteHeight(image, 62)) / whiteHeight(image, 65);
    EXPECT_NEAR(ratio, std::exp(-1.0), 0.06);
}

TEST_F(TonalityStaffDrawing, DrawsOnlyTheStaffWithoutUsableNotes) {
    struct Case {
        const char* what;
        int pitch; // of the one note, or -1 for none
    } cases[] = {{"no notes", -1}, {"a pitch beyond 127", 200}, {"one pitch", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSong::resetAll(app);
        viewManager.setShowLabels(false);
        TestSong one{app};
        if (c.pitch >= 0) one.note(0, c.pitch, 9.0, 11.0);
        one.finish();
        scopeManager.setMidTime(NOW);
        TonalityState fresh;
        TonalityStaff alone(fresh);
        OffscreenFrame frame{graphics, W, H};
        ASSERT_TRUE(frame.ok());
        alone.paint(TonalityDisplays::frame(NOW, 0.01));
        const auto image = frame.read();
        // Twelve staff lines down the middle column, apart from where a note sits.
        int lines = 0;
        bool inLine = false;
        for (int y = 0; y < H; ++y) {
            const bool lit = !nearColor(image.at(3, y), kBlack, 8);
            lines += lit && !inLine;
            inLine = lit;
        }
        EXPECT_EQ(lines, 12);
        // A single pitch sits in the middle of the widened range.
        EXPECT_EQ(findColor(image, kWhite, 8).empty(), c.pitch != 60);
        if (c.pitch == 60) {
            EXPECT_TRUE(nearColor(image.at(W / 2, H / 2), kWhite, 8));
        }
    }
}

class CompassDrawing : public TonalityDisplays {
protected:
    Compass compass{state};
};

TEST_F(CompassDrawing, TurnsTheWeightedEstimateStraightDown) {
    song.note(0, 60, 9.0, 30.0); // C, index 0
    song.note(0, 67, 9.0, 30.0); // G, index 1
    finish();
    ASSERT_TRUE(picture.ok());
    const auto image = settled(compass);

    const PixelBox c = findColor(image, colorManager.offHarmonicColor(0), 6);
    const PixelBox g = findColor(image, colorManager.offHarmonicColor(1), 6);
    ASSERT_FALSE(c.empty());
    ASSERT_FALSE(g.empty());
    // Discs of the square root of the velocity, a tenth of the height for 100.
    EXPECT_NEAR(c.bottom - c.top, 0.1 * H, 3);
    // Equal weights: the two tips straddle the line down from the centre.
    const GlPoint cc = centreOf(c), gc = centreOf(g);
    EXPECT_NEAR((cc.x + gc.x) / 2, W / 2, 2.0);
    EXPECT_GT((cc.y + gc.y) / 2, H / 2 + 20);
    // C, lower, has the longer spoke; G lies clockwise of it (to its left, pointing down).
    EXPECT_GT(std::hypot(cc.x - W / 2, cc.y - H / 2), std::hypot(gc.x - W / 2, gc.y - H / 2));
    EXPECT_LT(gc.x, cc.x);
    // White spokes leave the centre.
    EXPECT_FALSE(findColor(image, kWhite, 60).empty());
}

TEST_F(CompassDrawing, DrawsNothingInSilence) {
    song.note(0, 60, 2.0, 4.0);
    song.note(0, 60, NOW, 12.0); // begins at now: not yet sounding
    finish();
    ASSERT_TRUE(picture.ok());
    state.angleVelocity = 0.1;
    EXPECT_TRUE(findColor(once(compass), kBlack).count == W * H);
}

// Bars: pitches 60..67, rows below each; the scope start at x -0.9 and now at the right
// margin's edge. The margins are grown to hold a spoke of half the compass's length, its
// disc and four pixels: the highest pitch's at the top, the lowest's at the bottom and
// the right.
class CompassBarsDrawing : public TonalityDisplays {
protected:
    static double reach(int p) { return (127.0 - p) / 127.0 * 0.5 + std::sqrt(127.0) * 0.005; }
    static double yTop() { return 1.0 - reach(67) - 4.0 / H; }
    static double yBottom() { return -1.0 + reach(60) + 4.0 / H; }
    static double xNow() { return 1.0 - reach(60) - 4.0 / W; }
    static double timeX(double t) { return -0.9 + (xNow() + 0.9) * (t - 5.0) / 5.0; }
    static double rowY(int p) {
        const double step = (yTop() - yBottom()) / 7.0;
        return yBottom() + step * (p - 60) - step / 2.0;
    }
    CompassBars bars{state};
};

TEST_F(CompassBarsDrawing, DrawsThePastOfEveryNoteUpToNow) {
    song.note(0, 60, 7.0, 30.0);  // sounding: reaches now in the "on" colour
    song.note(0, 64, 6.0, 8.0);   // ended
    song.note(0, 67, 12.0, 14.0); // to come: no bar
    finish();
    ASSERT_TRUE(picture.ok());
    const auto image = once(bars);

    EXPECT_TRUE(nearColor(image.at(px(timeX(7.0)) + 2, py(rowY(60))), TestSong::ON));
    EXPECT_TRUE(nearColor(image.at(px(timeX(NOW)) - 2, py(rowY(60))), TestSong::ON));
    EXPECT_TRUE(nearColor(image.at(px(timeX(7.0)) - 2, py(rowY(60))), kBlack));
    EXPECT_TRUE(nearColor(image.at(px(timeX(7.0)), py(rowY(64))), TestSong::OFF));
    EXPECT_TRUE(nearColor(image.at(px(timeX(8.0)) + 2, py(rowY(64))), kBlack));
    for (int x = 0; x < W; ++x)
        ASSERT_TRUE(nearColor(image.at(x, py(rowY(67))), kBlack)) << x;
    // The one sounding note's spoke starts at the bar's end.
    EXPECT_FALSE(nearColor(image.at(px(timeX(NOW)) + 3, py(yBottom())), kBlack, 20));
}

TEST_F(CompassBarsDrawing, SpokesFromTheBarEndsTurnTheEstimateDown) {
    song.note(0, 60, 9.0, 30.0);
    song.note(0, 67, 9.0, 30.0);
    finish();
    ASSERT_TRUE(picture.ok());
    const auto image = settled(bars);
    const GlPoint c = centreOf(findColor(image, colorManager.offHarmonicColor(0), 6));
    const GlPoint g = centreOf(findColor(image, colorManager.offHarmonicColor(1), 6));
    // The tips' mean lies straight below the bases' mean, both bases at now.
    EXPECT_NEAR((c.x + g.x) / 2, px(xNow()), 2.0);
    EXPECT_GT((c.y + g.y) / 2, (py(yBottom()) + py(yTop())) / 2.0 + 10);
}

TEST_F(CompassBarsDrawing, DrawsNothingWithoutTimeBeforeNowOrWithoutNotes) {
    song.note(0, 60, 2.0, 30.0);
    finish();
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(findColor(once(bars, scopeManager.scopeStartTime()), kBlack).count, W * H);

    TestSong::resetAll(app);
    TestSong empty{app};
    viewManager.setShowLabels(false);
    empty.finish();
    OffscreenFrame frame{graphics, W, H};
    ASSERT_TRUE(frame.ok());
    bars.paint(TonalityDisplays::frame(NOW, 0.01));
    EXPECT_EQ(findColor(frame.read(), kBlack).count, W * H);
    EXPECT_TRUE(std::isfinite(state.shownAngle));
}

} // namespace
