#include "drawing/OffscreenFrame.h"
#include "drawing/TestFrame.h"
#include "support/AppTest.h"

#include "render/displays/IntervalPitch.h"

namespace {

constexpr COLORREF kBlue = 0xFF0000, kRed = 0x0000FF, kYellow = 0x00FFFF;

// Pitches 60..72 (13 rows: diamonds of half-diagonal 2/13), the scope 5..15 s with now at
// 10: the scope start is drawn at x = -1 + 2/13, now at 0.9; 72 at y = 0.9, 60 at -0.9.
class IntervalPitchTest : public AppTest {
protected:
    // The display as its own geometry draws it, without labels.
    IntervalPitchTest() { viewManager.setShowLabels(false); }

    static constexpr double kHalf = 2.0 / 13.0;

    void SetUp() override {
        // The ends of the range, after the scope.
        song.note(0, 60, 30.0, 31.0);
        song.note(0, 72, 30.0, 31.0);
    }

    OffscreenSurface::Image draw(int width = 200, int height = 200, double now = 10.0) {
        song.finish();
        scopeManager.setMidTime(10.0);
        OffscreenFrame frame(graphics, width, height);
        EXPECT_TRUE(frame.ok());
        display.paint(test.context(width, height, history, now, ModeManager::PLAYVIEW));
        return frame.read();
    }

    // In a square of 200 pixels the diamonds are larger than the margin of 0.1: the top,
    // bottom and right margins grow to half a diamond and four pixels, so that none is cut.
    static GlPoint point(int pitch, double t) {
        const double left = -1.0 + kHalf;
        const double edge = 1.0 - kHalf - 4.0 / 200;
        return {left + (t - 5.0) / 5.0 * (edge - left), -edge + 2.0 * edge * (pitch - 60) / 12.0};
    }
    static std::pair<int, int> pixelOf(GlPoint p, int size = 200) {
        return {static_cast<int>((p.x + 1.0) * 0.5 * size),
                static_cast<int>((1.0 - p.y) * 0.5 * size)};
    }
    static COLORREF at(const OffscreenSurface::Image& image, GlPoint p) {
        auto [x, y] = pixelOf(p);
        return image.at(x, y);
    }
    static GlPoint middle(GlPoint a, GlPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
    // A grey of brightness b, as an Hsl of saturation 0 gives it.
    static COLORREF grey(double b) { return Hsl(0.0, 0.0, b).toColorRef(); }
    static int nonBlack(const OffscreenSurface::Image& image) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                n += !nearColor(image.at(x, y), 0x000000);
        return n;
    }

    TestSong song{app};
    TestFrame test{app};
    NoteHistory history{kivData, scopeManager, colorManager, modeManager, app.clock};
    IntervalPitch display;
};

} // namespace

TEST_F(IntervalPitchTest, FillsDiamondsWhileSoundingAndOutlinesThemAfter) {
    song.note(0, 60, 9.0, 11.0); // sounding: filled, 4/5 of the way from black to white
    song.note(0, 64, 6.0, 7.0);  // ended: outlined, 1/5 of the way
    const auto image = draw();
    EXPECT_TRUE(nearColor(at(image, point(60, 9.0)), grey(0.8)));
    EXPECT_TRUE(nearColor(at(image, point(60, 9.0 + 0.1)), grey(0.8))); // still inside

    const GlPoint ended = point(64, 6.0);
    EXPECT_TRUE(nearColor(at(image, ended), 0x000000));
    // The middle of its upper right edge, give or take a pixel.
    auto [ex, ey] = pixelOf({ended.x + kHalf / 2, ended.y + kHalf / 2});
    bool outline = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            outline |= nearColor(image.at(ex + dx, ey + dy), grey(0.2), 6);
    EXPECT_TRUE(outline);
}

TEST_F(IntervalPitchTest, JoinsTheNotesSoundingNowInTheirIntervalsColours) {
    song.note(0, 60, 9.0, 11.0); // C
    song.note(0, 67, 9.5, 12.0); // G: a fifth above C
    song.note(0, 66, 8.0, 10.0); // F sharp, ending now: still joined, but outlined
    song.note(0, 70, 6.0, 7.0);  // ended: no line
    const auto image = draw();
    const GlPoint c = point(60, 9.0), g = point(67, 9.5), fSharp = point(66, 8.0);
    EXPECT_TRUE(nearColor(at(image, middle(c, g)), kBlue));
    EXPECT_TRUE(nearColor(at(image, middle(c, fSharp)), kRed));
    EXPECT_TRUE(nearColor(at(image, middle(g, fSharp)), kYellow));
    EXPECT_FALSE(nearColor(at(image, {fSharp.x + 0.02, fSharp.y - 0.05}), grey(0.6)));
    EXPECT_TRUE(findColor(image, 0xFF00FF).empty()); // B flat joins nothing
}

TEST_F(IntervalPitchTest, JoinsANoteThatBeganBeforeTheScope) {
    song.note(0, 62, 2.0, 20.0); // D, its start far left of the picture
    song.note(0, 69, 9.0, 12.0); // A, a fifth above: blue
    const auto image = draw();
    // Where the line crosses x = -0.95, on its way in from the left.
    const GlPoint d = point(62, 2.0), a = point(69, 9.0);
    const double y = d.y + (a.y - d.y) * (-0.95 - d.x) / (a.x - d.x);
    auto [px, py] = pixelOf({-0.95, y});
    bool blue = false;
    for (int dy = -1; dy <= 1; ++dy)
        blue |= nearColor(image.at(px, py + dy), kBlue, 8);
    EXPECT_TRUE(blue);
}

TEST_F(IntervalPitchTest, KeepsDiamondsSquareInAWideWindow) {
    song.note(0, 66, 9.0, 11.0);
    const auto image = draw(400, 200);
    const PixelBox diamond = findColor(image, grey(0.8));
    ASSERT_FALSE(diamond.empty());
    const int width = diamond.right - diamond.left + 1, height = diamond.bottom - diamond.top + 1;
    EXPECT_NEAR(width, height, 2);
    EXPECT_NEAR(height, 2 * kHalf * 100, 2);
}

TEST_F(IntervalPitchTest, DrawsNothingWithoutATimeAxisOrWithoutNotes) {
    song.note(0, 60, 4.0, 11.0);
    song.note(0, 67, 4.5, 12.0);
    EXPECT_EQ(nonBlack(draw(200, 200, 5.0)), 0) << "now at the scope start";
    TestSong::resetAll(app);
    TestSong empty{app};
    empty.finish();
    OffscreenFrame frame(graphics, 200, 200);
    display.paint(test.context(200, 200, history, 10.0, ModeManager::PLAYVIEW));
    EXPECT_EQ(nonBlack(frame.read()), 0) << "a song without notes";
}

TEST_F(IntervalPitchTest, WhereLinesSaturateTheWindowKeepsThoseOfTheNewestNotes) {
    // The oldest note's only line of its own runs along the bottom row, to a note of the
    // same pitch (a unison, blue).
    song.note(0, 60, 6.0, 11.0);
    song.note(0, 60, 9.5, 11.0);
    const GlPoint alongBottom = middle(point(60, 6.0), point(60, 9.5));
    EXPECT_TRUE(nearColor(at(draw(), alongBottom), kBlue, 40)) << "drawn while few";

    // Sixty newer notes higher up: their lines would cover the window many times over.
    const auto newer = [](int i) { return std::pair{66 + i % 7, 6.5 + i * 0.057}; };
    for (int i = 0; i < 60; ++i)
        song.note(0, newer(i).first, newer(i).second, 11.0);
    const auto image = draw();
    EXPECT_TRUE(nearColor(at(image, alongBottom), 0x000000, 40));
    // The newest two are still joined.
    const GlPoint last = point(newer(59).first, newer(59).second);
    const GlPoint before = point(newer(58).first, newer(58).second);
    EXPECT_FALSE(nearColor(at(image, middle(last, before)), 0x000000, 40));
}
