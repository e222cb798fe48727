// Marks drawn in one instanced call against the polygons they stand for, drawn as the
// displays drew them before: a fan for a fill, a line loop for an outline.
#include "drawing/OffscreenFrame.h"

#include "platform/gl/MarkBatch.h"
#include "render/displays/DisplayGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int W = 160;
constexpr int H = 120;
constexpr COLORREF kColor = 0x40C0FF;

struct Case {
    const char* what;
    MarkBatch::Shape shape;
    bool outline;
    double alpha;
};

// The unit outline as the displays build it.
std::vector<GlPoint> unitOutline(const Case& c) {
    std::vector<GlPoint> points;
    if (c.shape.star)
        starPolygon(points, c.shape.corners, 15, c.outline);
    else
        regularPolygon(points, 1.0, c.shape.corners);
    return points;
}

OffscreenSurface::Image draw(GraphicsContext& graphics, const Case& c, bool asMark) {
    OffscreenFrame frame(graphics, W, H);
    EXPECT_TRUE(frame.ok());
    graphics.setSmoothLines(1.5);
    // Round in pixels: 40 pixels each way from the centre.
    const GlPoint centre{0.05, -0.02}, half{40.0 / (W / 2.0), 40.0 / (H / 2.0)};
    if (asMark) {
        const MarkBatch::Mark mark =
            GraphicsContext::mark(c.shape, c.outline, centre, half, kColor, c.alpha);
        graphics.drawMarks({&mark, 1});
    } else {
        std::vector<GlPoint> points = unitOutline(c);
        for (GlPoint& p : points)
            p = {centre.x + p.x * half.x, centre.y + p.y * half.y};
        if (c.outline)
            graphics.framePolygon(points, kColor, c.alpha);
        else
            graphics.fillFan(points, kColor, c.alpha);
    }
    return frame.read();
}

// The rows and columns of the pixels drawn over the black background.
struct Extent {
    int left = W, right = -1, top = H, bottom = -1;
};

Extent extentOf(const OffscreenSurface::Image& image) {
    Extent e;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (!nearColor(image.at(x, y), 0x000000, 8)) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

} // namespace

TEST(MarkBatch, EachShapeLooksAsThePolygonItStandsFor) {
    const Case cases[] = {
        {"disc", {30, false}, false, 1.0},
        {"translucent disc", {30, false}, false, 0.5},
        {"ring", {30, false}, true, 0.5},
        {"diamond", {4, false}, false, 1.0},
        {"diamond outline", {4, false}, true, 1.0},
        {"triangle", {3, false}, false, 1.0},
        {"triangle outline", {3, false}, true, 1.0},
        {"three-pointed star", {3, true}, false, 1.0},
        {"four-pointed star outline", {4, true}, true, 1.0},
        {"star", {5, true}, false, 1.0},
        {"star outline", {5, true}, true, 1.0},
        {"eight-pointed star", {8, true}, false, 1.0},
        {"pentagon", {5, false}, false, 1.0},
        {"pentagon outline", {5, false}, true, 1.0},
        {"hexagon outline", {6, false}, true, 0.5},
        {"heptagon", {7, false}, false, 1.0},
        {"six-pointed star outline", {6, true}, true, 1.0},
        {"seven-pointed star", {7, true}, false, 1.0},
        {"seven-pointed star outline", {7, true}, true, 1.0},
    };
    GraphicsContext graphics;
    for (const Case& c : cases) {
        const auto mark = draw(graphics, c, true);
        const auto polygon = draw(graphics, c, false);
        int drawn = 0, differ = 0;
        for (size_t i = 0; i < polygon.pixels.size(); ++i) {
            drawn += !nearColor(polygon.pixels[i], 0x000000, 8);
            differ += !nearColor(polygon.pixels[i], mark.pixels[i], 40);
        }
        ASSERT_GT(drawn, 100) << c.what;
        // The quad the mark is drawn on cuts off none of its corners or points. (A star's
        // filled polygon takes more pixels near its points, too thin for their centres.)
        if (c.outline || !c.shape.star) {
            const Extent markExtent = extentOf(mark), polygonExtent = extentOf(polygon);
            EXPECT_NEAR(markExtent.left, polygonExtent.left, 1) << c.what;
            EXPECT_NEAR(markExtent.right, polygonExtent.right, 1) << c.what;
            EXPECT_NEAR(markExtent.top, polygonExtent.top, 1) << c.what;
            EXPECT_NEAR(markExtent.bottom, polygonExtent.bottom, 1) << c.what;
        }
        // Along a fill's edges a pixel may fall the other way; an outline is all soft
        // edge, shaded a little differently.
        EXPECT_LE(differ, drawn / (c.outline ? 8 : 20))
            << c.what << ": " << differ << " of " << drawn;
    }
}

TEST(MarkBatch, DrawsAgainInAContextThatReplacedTheFirst) {
    GraphicsContext graphics;
    const Case disc{"disc", {30, false}, false, 1.0};
    const auto first = draw(graphics, disc, true);
    // A second surface without resetting the context object: its buffers and texture
    // belonged to the first context.
    OffscreenSurface::ensureGuiApplication();
    OffscreenSurface surface;
    Font font{"Arial", 20, 700};
    ASSERT_TRUE(surface.create(W, H));
    ASSERT_TRUE(graphics.beginFrame(&surface, &font, 0, 0, W, H));
    graphics.fillRect(GlRect{-1, -1, 1, 1}, 0x000000);
    const MarkBatch::Mark mark =
        GraphicsContext::mark(disc.shape, false, {0, 0}, {0.5, 0.5}, kColor);
    graphics.drawMarks({&mark, 1});
    graphics.swap();
    const auto second = surface.read();
    EXPECT_FALSE(nearColor(second.at(W / 2, H / 2), 0x000000, 8));
    EXPECT_FALSE(nearColor(first.at(W / 2, H / 2), 0x000000, 8));
    graphics.reset();
}

namespace {

struct LineCase {
    const char* what;
    GlPoint a, b; // in pixels from the centre
    double width;
};

OffscreenSurface::Image drawLine(GraphicsContext& graphics, const LineCase& c, bool asSegment) {
    OffscreenFrame frame(graphics, W, H);
    EXPECT_TRUE(frame.ok());
    graphics.setSmoothLines(c.width);
    const GlPoint a{c.a.x / (W / 2.0), c.a.y / (H / 2.0)};
    const GlPoint b{c.b.x / (W / 2.0), c.b.y / (H / 2.0)};
    if (asSegment) {
        const MarkBatch::Segment s = GraphicsContext::lineSegment(a, b, kColor);
        graphics.drawLines({&s, 1});
    } else {
        graphics.lineColor(a, b, kColor);
    }
    return frame.read();
}

} // namespace

TEST(MarkBatch, SegmentsLookAsOpenGlSmoothLines) {
    const LineCase cases[] = {
        {"level", {-50.3, 3.2}, {40.1, 3.2}, 2.0},
        {"upright", {7.6, -40.0}, {7.6, 30.5}, 1.5},
        {"diagonal", {-30.0, -30.0}, {30.0, 30.0}, 2.0},
        {"steep", {-5.0, -40.0}, {12.0, 41.0}, 1.5},
        {"shallow", {-60.0, -4.0}, {60.0, 9.0}, 2.0},
        {"short", {1.2, 1.4}, {3.0, 2.6}, 2.0},
        {"point", {5.3, 5.3}, {5.3, 5.3}, 2.0},
    };
    GraphicsContext graphics;
    for (const LineCase& c : cases) {
        const auto segment = drawLine(graphics, c, true);
        const auto line = drawLine(graphics, c, false);
        ASSERT_EQ(segment.pixels.size(), line.pixels.size());
        int largest = 0;
        for (size_t i = 0; i < line.pixels.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                largest = std::max(largest,
                                   std::abs(static_cast<int>((line.pixels[i] >> shift) & 0xFF) -
                                            static_cast<int>((segment.pixels[i] >> shift) & 0xFF)));
        // Edges and ends shaded alike, to a rounding of the coverage.
        EXPECT_LE(largest, 2) << c.what;
    }
}
