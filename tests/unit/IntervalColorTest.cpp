/*
 * Checks that an interval's colour follows the shorter way round a circle of twelve indices, and
 * that other indices give no colour. For 1 and 9 the distance is 4, not 8, hence green.
 */
#include "render/displays/IntervalColor.h"

#include <gtest/gtest.h>

TEST(IntervalColor, ColoursTheIntervalByFifthsEitherWay) {
    constexpr COLORREF blue = 0xFF0000, magenta = 0xFF00FF, green = 0x009600, yellow = 0x00FFFF,
                       red = 0x0000FF;
    struct Case {
        int a, b;
        COLORREF color;
    } cases[] = {
        {0, 0, blue},  {0, 1, blue},  {11, 0, blue}, {0, 2, magenta}, {10, 0, magenta},
        {0, 3, green}, {4, 0, green}, {1, 9, green}, {0, 5, yellow},  {7, 0, yellow},
        {3, 9, red},   {9, 3, red},   {11, 5, red},
    };
    for (const Case& c : cases) {
        auto color = intervalColor(c.a, c.b);
        ASSERT_TRUE(color) << c.a << "-" << c.b;
        EXPECT_EQ(*color, c.color) << c.a << "-" << c.b;
    }
}

TEST(IntervalColor, GivesNothingForAnIndexOutOfRange) {
    // The pair 12, 12 shows that equal indices are range-checked too.
    for (auto [a, b] : {std::pair{-1, 0}, {0, 12}, {12, 12}, {0, -13}, {255, 3}})
        EXPECT_FALSE(intervalColor(a, b)) << a << "-" << b;
}
