#include "drawing/OffscreenFrame.h"
#include "drawing/TestFrame.h"
#include "support/AppTest.h"

#include "render/displays/PitchWheel.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int N = 200; // a square window: the wheel's radius is 0.9 of the half side

class PitchWheelTest : public AppTest {
protected:
    // The display as its own geometry draws it, without labels.
    PitchWheelTest() { viewManager.setShowLabels(false); }

    OffscreenSurface::Image draw() {
        EXPECT_TRUE(frame.ok());
        wheel.paint(test.context(N, N, history, 0.0));
        return frame.read();
    }

    // The pixel at radius r (of the wheel's) in the direction of harmonic index k, turned
    // by `offset` radians.
    static std::pair<int, int> at(double k, double r, double offset = 0.0) {
        const double a = k * std::numbers::pi / 6.0 + offset;
        const double x = std::sin(a) * r * 0.9, y = std::cos(a) * r * 0.9;
        return {static_cast<int>((x + 1.0) * 0.5 * N), static_cast<int>((1.0 - y) * 0.5 * N)};
    }
    // The middle of band b's ring.
    static std::pair<int, int> ring(int k, int b) { return at(k, (b + 0.5) / DECAY_BAND_COUNT); }

    static int brightness(COLORREF c) {
        return std::max({int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)});
    }
    static bool greyNear(const OffscreenSurface::Image& image, std::pair<int, int> p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (nearColor(image.at(p.first + dx, p.second + dy), 0x646464, 8)) return true;
        return false;
    }

    TestSong song{app};
    TestFrame test{app};
    PlayedHistory history{app};
    OffscreenFrame frame{graphics, N, N};
    PitchWheel wheel;
};

} // namespace

TEST_F(PitchWheelTest, InSilenceIsBlackWithGreyEdges) {
    const auto image = draw();
    for (int k = 0; k < 12; ++k) {
        for (int b = 0; b < DECAY_BAND_COUNT; ++b) {
            auto [x, y] = ring(k, b);
            EXPECT_TRUE(nearColor(image.at(x, y), 0x000000)) << "index " << k << " band " << b;
        }
        // The outer chord's middle, and the sector's edge half-way out.
        EXPECT_TRUE(greyNear(image, at(k, std::cos(std::numbers::pi / 12) - 0.005))) << k;
        EXPECT_TRUE(greyNear(image, at(k, 0.6, std::numbers::pi / 12))) << k;
    }
}

TEST_F(PitchWheelTest, LightsEachRingAsBrightlyAsItsBandsLevel) {
    // C and E with tonic C (indexes 0 and 4) have sounded long; C was let go half a second
    // ago, so its quick inner ring is dark again and its slow outer rings still glow.
    history.press({60, 64});
    history.wait(1000.0);
    history.release({60});
    history.wait(0.5);
    const auto image = draw();

    const double c[DECAY_BAND_COUNT] = {0.0, std::exp(-0.5), std::exp(-0.5 / 4.0),
                                        std::exp(-0.5 / 10.0)};
    for (int b = 0; b < DECAY_BAND_COUNT; ++b) {
        auto [x, y] = ring(0, b);
        EXPECT_NEAR(brightness(image.at(x, y)), 255 * c[b], 4) << "C, band " << b;
        auto [ex, ey] = ring(4, b);
        Hsl full = colorManager.offHarmonicHsl(4);
        full.setL(1.0);
        EXPECT_TRUE(nearColor(image.at(ex, ey), full.toColorRef())) << "E, band " << b;
        auto [sx, sy] = ring(6, b);
        EXPECT_TRUE(nearColor(image.at(sx, sy), 0x000000)) << "F sharp, band " << b;
    }
}
