/*
 * Checks the filter that thins a list of line segments in place before drawing. Two segments count
 * as the same when their ends fall in the same pixels, in either direction, and their colour
 * matches; the newest stays, and the survivors keep their order. The viewport size passed in
 * decides what a pixel is. One filter object serves many calls, so nothing may carry over between
 * them.
 */
#include "render/displays/DistinctLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Segment = MarkBatch::Segment;

// A line between two pixels' centres of a 100 x 100 viewport, in normalised units.
Segment line(float x0, float y0, float x1, float y1, uint8_t red = 200) {
    // Pixel 0 maps to 0.5 / 50 - 1 = -0.99 and pixel 99 to 0.99. Offsets smaller than half a pixel
    // therefore stay inside the same pixel.
    const auto unit = [](float p) { return (p + 0.5f) / 50.0f - 1.0f; };
    return {unit(x0), unit(y0), unit(x1), unit(y1), red, 10, 10, 255};
}

} // namespace

TEST(DistinctLines, KeepsTheNewestOfEachPairOfPixelsAndColourInOrder) {
    struct Case {
        std::string name;
        std::vector<Segment> lines;
        std::vector<size_t> kept; // indices into lines
    };
    const std::vector<Case> cases = {
        {"the same line thrice", {line(0, 0, 9, 9), line(0, 0, 9, 9), line(0, 0, 9, 9)}, {2}},
        {"the same ends the other way", {line(0, 0, 9, 9), line(9, 9, 0, 0)}, {1}},
        {"within the same pixels", {line(0, 0, 9, 9), line(0.3f, -0.4f, 9.2f, 9.4f)}, {1}},
        {"neighbouring pixels", {line(0, 0, 9, 9), line(1, 0, 9, 9)}, {0, 1}},
        {"another colour", {line(0, 0, 9, 9), line(0, 0, 9, 9, 100)}, {0, 1}},
        {"others between keep their order",
         {line(0, 0, 9, 9), line(5, 5, 6, 6), line(0, 0, 9, 9), line(1, 1, 2, 2)},
         {1, 2, 3}},
        {"one line", {line(0, 0, 9, 9)}, {0}},
        {"none", {}, {}},
    };
    // Shared by all cases, which repeat the same lines: an entry left over from one case would
    // spoil the next.
    DistinctLines distinct;
    for (const Case& c : cases) {
        std::vector<Segment> lines = c.lines;
        distinct.keepNewest(lines, 100, 100);
        ASSERT_EQ(lines.size(), c.kept.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Segment& want = c.lines[c.kept[i]];
            EXPECT_TRUE(lines[i].x0 == want.x0 && lines[i].y1 == want.y1 && lines[i].r == want.r)
                << c.name << ", line " << i;
        }
    }
}

TEST(DistinctLines, ForgetsTheLinesOfEarlierCalls) {
    DistinctLines distinct;
    std::vector<Segment> first = {line(0, 0, 9, 9), line(3, 3, 4, 4)};
    distinct.keepNewest(first, 100, 100);
    std::vector<Segment> second = {line(3, 3, 4, 4), line(0, 0, 9, 9)};
    distinct.keepNewest(second, 100, 100);
    EXPECT_EQ(second.size(), 2u);
    // Many more lines than the table had room for: it grows and still finds each pair.
    std::vector<Segment> many;
    for (int i = 0; i < 500; ++i)
        many.push_back(line(static_cast<float>(i % 50), 0, 0, static_cast<float>(i % 70)));
    distinct.keepNewest(many, 100, 100);
    EXPECT_EQ(many.size(), 350u); // lcm(50, 70) = 350 distinct pairs
}
