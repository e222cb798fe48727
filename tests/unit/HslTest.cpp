/*
 * Checks the conversion from hue, saturation and brightness to whole colour channels and to a
 * packed COLORREF, including input that is out of range or not a number.
 */
#include "core/Hsl.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct RgbCase {
    double h, s, l;
    double red, green, blue;
};

} // namespace

TEST(HslTest, ConvertsToRgb) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The third value is the largest channel, not the lightness of textbook HSL: 0.7 gives 178.5,
    // rounded to 179, and saturation 0.5 puts the lowest at 89.25, so 89. Hue -0.25 wraps to 0.75,
    // where red is at 127.5 and becomes 128.
    const RgbCase cases[] = {
        {0, 0, 0, 0, 0, 0},
        {0, 0, 1, 255, 255, 255},
        {0, 0, 100 / 255.0, 100, 100, 100},
        {0, 1, 1, 255, 0, 0},
        {1.0 / 3, 1, 1, 0, 255, 0},
        {2.0 / 3, 1, 1, 0, 0, 255},
        {1.0 / 12, 1, 1, 255, 128, 0}, // ramp channel, half up
        {2.0 / 3, 0.5, 0.7, 89, 89, 179},
        // Out of range: hue wrapped, saturation and brightness clamped.
        {1.5, 1, 1, 0, 255, 255},
        {-0.25, 1, 1, 128, 0, 255},
        {0, 2, 2, 255, 0, 0},
        {0, -1, -1, 0, 0, 0},
        {nan, 1, 1, 255, 0, 0},
        {inf, 1, 1, 255, 0, 0},
    };
    for (const RgbCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.l);
        Rgb rgb = Hsl(c.h, c.s, c.l).toRgb();
        EXPECT_EQ(rgb.red, c.red);
        EXPECT_EQ(rgb.green, c.green);
        EXPECT_EQ(rgb.blue, c.blue);
    }
}

TEST(HslTest, ColorRefPacksRedLowAndNeverSpills) {
    EXPECT_EQ(Hsl(0, 1, 1).toColorRef(), 0x0000FFu);
    EXPECT_EQ(Hsl(1.0 / 3, 1, 1).toColorRef(), 0x00FF00u);
    EXPECT_EQ(Hsl(2.0 / 3, 1, 1).toColorRef(), 0xFF0000u);
    // Public fields written directly with absurd values still give whole channels.
    Hsl raw;
    raw.h = 7.2;
    raw.s = 40;
    raw.l = 1e9;
    // Unclamped, a brightness of 1e9 would run far past bit 23.
    EXPECT_EQ(raw.toColorRef() & 0xFF000000u, 0u);
}

TEST(HslTest, NearestIntegerRoundsHalvesUp) {
    EXPECT_EQ(nearestInteger(0), 0);
    EXPECT_EQ(nearestInteger(2.49), 2);
    EXPECT_EQ(nearestInteger(2.5), 3);
    EXPECT_EQ(nearestInteger(254.999), 255);
    // Converting NaN or 1e300 straight to an integer is undefined in C++, so both must give 0.
    EXPECT_EQ(nearestInteger(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(nearestInteger(1e300), 0);
}
