/*
 * Checks the picture of twelve markers on a circle, joined by coloured chords, by reading pixels
 * back from an offscreen frame. A test presses pitches into the history, draw() paints the display
 * from it, and the helpers turn circle indexes into the pixels to compare. Pressing must come
 * before drawing, since the image is a copy that later presses don't change.
 */
#include "drawing/OffscreenFrame.h"
#include "drawing/TestFrame.h"
#include "support/AppTest.h"

#include "render/displays/Intervals.h"

#include <cmath>
#include <numbers>

namespace {

// A COLORREF is laid out as 0xBBGGRR, so 0xFF0000 is blue and 0x0000FF red.
constexpr COLORREF kBlue = 0xFF0000, kGreen = 0x009600, kMagenta = 0xFF00FF, kYellow = 0x00FFFF,
                   kRed = 0x0000FF, kWhite = 0xFFFFFF, kGrey = 0x646464;

class IntervalsTest : public AppTest {
protected:
    // The display as its own geometry draws it, without labels.
    IntervalsTest() { viewManager.setShowLabels(false); }

    OffscreenSurface::Image draw(int width = 200, int height = 200) {
        OffscreenFrame frame(graphics, width, height);
        EXPECT_TRUE(frame.ok());
        intervals.paint(test.context(width, height, history, 0.0));
        return frame.read();
    }

    // Index k's point on the circle (radius 0.9) in a square window of 200 pixels.
    static GlPoint point(int k) {
        // Index 0 is at the top and the rest follow clockwise, 30 degrees apart: index 3 is at x =
        // 0.9, y = 0.
        const double a = k * std::numbers::pi / 6.0;
        return {std::sin(a) * 0.9, std::cos(a) * 0.9};
    }
    // Holds for a 200 by 200 image only, as 100 pixels make one GL unit; y is flipped because
    // image rows run downwards.
    static COLORREF pixel(const OffscreenSurface::Image& image, GlPoint p) {
        return image.at(static_cast<int>((p.x + 1.0) * 100.0),
                        static_cast<int>((1.0 - p.y) * 100.0));
    }
    static COLORREF chordMiddle(const OffscreenSurface::Image& image, int a, int b) {
        return pixel(image, {(point(a).x + point(b).x) / 2, (point(a).y + point(b).y) / 2});
    }

    TestSong song{app};
    TestFrame test{app};
    PlayedHistory history{app};
    Intervals intervals;
};

} // namespace

TEST_F(IntervalsTest, JoinsTheCMajorTriadInItsIntervalsColours) {
    history.press({60, 64, 67}); // C, E, G: indexes 0, 4, 1 with tonic C
    const auto image = draw();
    EXPECT_TRUE(nearColor(chordMiddle(image, 0, 1), kBlue));
    EXPECT_TRUE(nearColor(chordMiddle(image, 0, 4), kGreen));
    EXPECT_TRUE(nearColor(chordMiddle(image, 1, 4), kGreen));
    for (int k = 0; k < 12; ++k) {
        const bool sounding = k == 0 || k == 1 || k == 4;
        EXPECT_TRUE(nearColor(pixel(image, point(k)), sounding ? kWhite : kGrey)) << k;
    }
}

TEST_F(IntervalsTest, DrawsNoChordForLessThanTwoSoundingClasses) {
    struct Case {
        const char* what;
        std::initializer_list<int> pitches;
        int whiteMarkers;
    } cases[] = {{"silence", {}, 0}, {"one class in two octaves", {62, 74}, 1}};
    for (const Case& c : cases) {
        history.restart();
        history.press(c.pitches);
        const auto image = draw();
        // White and grey are left out, since the markers themselves have these colours.
        for (COLORREF chord : {kBlue, kGreen, kMagenta, kYellow, kRed})
            EXPECT_TRUE(findColor(image, chord).empty()) << c.what;
        int white = 0;
        for (int k = 0; k < 12; ++k) {
            const COLORREF marker = pixel(image, point(k));
            white += nearColor(marker, kWhite);
            // Without this a marker that was not drawn would pass for a silent one.
            EXPECT_TRUE(nearColor(marker, kWhite) || nearColor(marker, kGrey)) << c.what << k;
        }
        EXPECT_EQ(white, c.whiteMarkers) << c.what;
    }
}

TEST_F(IntervalsTest, StaysRoundInAWideWindow) {
    // Nothing is pressed, so all twelve markers are grey and the box found spans the whole figure.
    const auto image = draw(400, 200);
    const PixelBox grey = findColor(image, kGrey, 8);
    ASSERT_FALSE(grey.empty());
    const int width = grey.right - grey.left + 1, height = grey.bottom - grey.top + 1;
    EXPECT_NEAR(width, height, 3);
    // The circle and its markers (0.05 beyond it) span 95 % of the height.
    EXPECT_NEAR(height, 190, 3);
    EXPECT_NEAR((grey.left + grey.right) / 2.0, 200, 2);
}
