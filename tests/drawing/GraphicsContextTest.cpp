/*
 * Checks the coordinate mapping and the drawing primitives by their results, mostly by drawing
 * into a small offscreen surface and reading the pixels back. The drawing tests pair a
 * GraphicsContext with an OffscreenFrame, whose ok() has to hold before a picture means anything,
 * then draw, call read() and look for colours with findColor or nearColor. Image rows count from
 * the top while GL's y points up, so expected positions are flipped vertically. Small tolerances
 * allow for rasterization and for colours that lose precision on the way.
 */
#include "drawing/OffscreenFrame.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// A COLORREF keeps red in its lowest byte and blue in its highest, the reverse of the usual RRGGBB
// notation.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kLightGrey = 0xC8C8C8;

TEST(MapLinear, MapsEndpointsAndMidpoints) {
    struct Case {
        double x1, x, x0, y1, y0, expected;
    } cases[] = {
        {10, 5, 0, 1, 0, 0.5},
        {0, 0.25, 1, 1, -1, 0.5},
        {4, 4, 2, 7, 3, 7},
        {4, 2, 2, 7, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(mapLinear(c.x1, c.x, c.x0, c.y1, c.y0), c.expected) << c.x;
}

TEST(MapLinear, IntegerVersionDoesNotOverflowOnWideRanges) {
    EXPECT_DOUBLE_EQ(mapLinearInt(10, 5, 0, 1, 0), 0.5);
    // INT32_MAX - INT32_MIN is 4294967295 and 0 - INT32_MIN is 2147483648. Neither fits in 32
    // signed bits, so both differences have to be taken in a wider type.
    EXPECT_DOUBLE_EQ(mapLinearInt(INT32_MAX, 0, INT32_MIN, 1, -1),
                     -1.0 + 2.0 * 2147483648.0 / 4294967295.0);
    EXPECT_DOUBLE_EQ(mapLinearInt(INT32_MAX, INT32_MAX, INT32_MIN, 1, -1), 1.0);
}

TEST(GraphicsContext, RefusesFramesWithoutSurfaceOrPixels) {
    GraphicsContext graphics;
    OffscreenFrame frame(graphics, 16, 16);
    // The frame has to be good first, so that each refusal below comes from the one bad argument:
    // no surface, no width or no height.
    ASSERT_TRUE(frame.ok());
    EXPECT_FALSE(graphics.beginFrame(nullptr, frame.font(), 0, 0, 16, 16));
    EXPECT_FALSE(graphics.beginFrame(&frame.surface(), frame.font(), 0, 0, 0, 16));
    EXPECT_FALSE(graphics.beginFrame(&frame.surface(), frame.font(), 0, 0, 16, 0));
    // Without a viewport the conversions divide by nothing.
    graphics.reset();
    EXPECT_EQ(graphics.pixelSizeToGl(Size{4, 4}).x, 0.0);
    EXPECT_EQ(graphics.pixelRectToGl(Rect{0, 0, 4, 4}).x1, 0.0);
}

TEST(GraphicsContext, FontListsCompileWithoutError) {
    GraphicsContext graphics;
    OffscreenFrame frame(graphics, 16, 16);
    ASSERT_TRUE(frame.ok());
    // Mesa fails a null glBitmap inside a list with GL_OUT_OF_MEMORY; the blanks and
    // control codes must compile cleanly.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (unsigned code : {0u, 32u, 65u, 254u})
        EXPECT_TRUE(glIsList(GraphicsContext::FONT_LIST_BASE + code)) << code;
}

TEST(GraphicsContext, WholeClientPixelRectCoversEverything) {
    GraphicsContext graphics;
    OffscreenFrame frame(graphics, 40, 30);
    ASSERT_TRUE(frame.ok());
    const GlRect g = graphics.pixelRectToGl(Rect{0, 0, 40, 30});
    EXPECT_DOUBLE_EQ(g.x0, -1.0);
    // Pixel row 0 is the top, which is y = 1 in GL, so y0 comes out larger than y1.
    EXPECT_DOUBLE_EQ(g.y0, 1.0);
    EXPECT_DOUBLE_EQ(g.x1, 1.0);
    EXPECT_DOUBLE_EQ(g.y1, -1.0);
    graphics.fillPixelRect(Rect{0, 0, 40, 30}, kRed);
    const auto image = frame.read();
    // All 1200 pixels have to be red. An edge off by a pixel would leave a row or column
    // unpainted.
    EXPECT_EQ(findColor(image, kRed).count, 40 * 30);
}

TEST(GraphicsContext, RectanglesLandOnTheirPixels) {
    GraphicsContext graphics;
    OffscreenFrame frame(graphics, 40, 20);
    ASSERT_TRUE(frame.ok());
    graphics.fillRect(GlRect{-1, -1, 1, 1}, kBlack);
    // In 40 x 20 pixels, x from -1 to 0 is columns 0 to 19 and y from -1 to 0 is rows 10 to 19,
    // hence 20 * 10 = 200 red pixels.
    graphics.fillRect(GlRect{-1, -1, 0, 0}, kRed);        // lower left quarter
    graphics.fillPixelRect(Rect{30, 2, 35, 6}, 0x00FF00); // pixels, top down
    const auto image = frame.read();
    const PixelBox red = findColor(image, kRed);
    EXPECT_EQ(red.left, 0);
    EXPECT_EQ(red.right, 19);
    EXPECT_EQ(red.top, 10);
    EXPECT_EQ(red.bottom, 19);
    EXPECT_EQ(red.count, 200);
    // Right and bottom of a Rect are exclusive: 30 to 35 fills columns 30 to 34, and 2 to 6 fills
    // rows 2 to 5.
    const PixelBox green = findColor(image, 0x00FF00);
    EXPECT_EQ(green.left, 30);
    EXPECT_EQ(green.right, 34);
    EXPECT_EQ(green.top, 2);
    EXPECT_EQ(green.bottom, 5);
}

TEST(GraphicsContext, ColoursTravelAsHalvedBytes) {
    GraphicsContext graphics;
    OffscreenFrame frame(graphics, 8, 8);
    ASSERT_TRUE(frame.ok());
    struct Case {
        COLORREF in;
    } cases[] = {{0x000000}, {0xFFFFFF}, {0x646464}, {0xC8C8C8}, {0x123456}};
    // Halving a byte drops its lowest bit, so the comparison is near, not exact. The last colour
    // has three different bytes and would show swapped channels.
    for (const Case& c : cases) {
        graphics.fillRect(GlRect{-1, -1, 1, 1}, c.in);
        const auto image = frame.read();
        EXPECT_TRUE(nearColor(image.at(4, 4), c.in))
            << std::hex << c.in << " read " << image.at(4, 4);
    }
    // Alpha travels the same way: half white over black blends to about half grey, and
    // an alpha beyond 1 is clamped, not wrapped.
    graphics.setBlending(true);
    const GlPoint all[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    graphics.fillRect(GlRect{-1, -1, 1, 1}, 0x000000);
    graphics.fillPolygon(all, 0xFFFFFF, 0.5);
    EXPECT_TRUE(nearColor(frame.read().at(4, 4), 0x7E7E7E, 4));
    // Black again, so that the second blend doesn't start from the grey the first one left.
    graphics.fillRect(GlRect{-1, -1, 1, 1}, 0x000000);
    graphics.fillPolygon(all, 0xFFFFFF, 7.0);
    EXPECT_TRUE(nearColor(frame.read().at(4, 4), 0xFFFFFF));
}

TEST(GraphicsContext, LinesAndQuads) {
    GraphicsContext graphics;
    OffscreenFrame frame(graphics, 41, 41);
    ASSERT_TRUE(frame.ok());
    graphics.fillQuad({-1, -1}, {0, -1}, {0, 0}, {-1, 0}, kRed);
    // At 41 pixels across, x = 0.5 is 1.5 / 2 * 41 = 30.75, which is column 30. The line may cover
    // two columns but has to reach from the first row to the last.
    graphics.lineColor({0.5, -1}, {0.5, 1}, kWhite);
    const auto image = frame.read();
    EXPECT_TRUE(nearColor(image.at(5, 35), kRed));
    EXPECT_TRUE(nearColor(image.at(25, 30), kBlack));
    const PixelBox line = findColor(image, kWhite);
    EXPECT_EQ(line.top, 0);
    EXPECT_EQ(line.bottom, 40);
    EXPECT_LE(line.right - line.left, 1);
    EXPECT_NEAR(line.left, 30, 1);
}

// The dark corner pixel tells the shapes apart. It lies 7 left of and 7 above the centre (40, 20),
// a distance of 9.9, so a circle of radius 10 would light it. The diamond's edge is where the two
// offsets add up to 10, and here they add up to 14.
TEST(GraphicsContext, FourSegmentEllipseIsADiamondPointingUp) {
    GraphicsContext graphics;
    // 80 x 40: a radius of 0.25 is 10 pixels across and, scaled by the aspect, 10 up.
    OffscreenFrame frame(graphics, 80, 40);
    ASSERT_TRUE(frame.ok());
    graphics.ellipse({0, 0}, 0.25, 1.0, 4, kWhite);
    const auto image = frame.read();
    const PixelBox box = findColor(image, kWhite, 60);
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR(box.top, 10, 1);
    EXPECT_NEAR(box.bottom, 30, 1);
    EXPECT_NEAR(box.left, 30, 1);
    EXPECT_NEAR(box.right, 50, 1);
    // A diamond, not a circle: the corners of its bounding box stay dark, the apex is lit.
    EXPECT_TRUE(nearColor(image.at(33, 13), kBlack));
    // Rasterization may put the tip a pixel away from (40, 10), so its neighbours count as well.
    bool apexLit = false;
    for (int x = 39; x <= 41; ++x)
        for (int y = 9; y <= 11; ++y)
            apexLit |= nearColor(image.at(x, y), kWhite, 60);
    EXPECT_TRUE(apexLit);
    // Line width is context state that outlives the call. If the ellipse left it changed, later
    // lines would be drawn with that width.
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

TEST(GraphicsContext, TextExtentMatchesDrawnText) {
    GraphicsContext graphics;
    OffscreenFrame frame(graphics, 200, 40);
    ASSERT_TRUE(frame.ok());
    const Size e = graphics.textExtent("PLAY", 4);
    EXPECT_GT(e.cx, 20);
    EXPECT_GT(e.cy, 14);
    EXPECT_LE(e.cy, 20);
    const GlPoint at = graphics.pixelToGl(10, 30);
    graphics.setColor(kWhite);
    graphics.drawText(at.x, at.y, "PLAY", 4);
    const auto image = frame.read();
    const PixelBox ink = findColor(image, kWhite);
    ASSERT_FALSE(ink.empty());
    EXPECT_NEAR(ink.left, 10, 2);
    EXPECT_NEAR(ink.right + 1 - ink.left, e.cx, 3);
    // The baseline is the upper edge of pixel row 30, so the lowest ink is in row 29.
    EXPECT_EQ(ink.bottom, 29); // capitals stand on the baseline
    EXPECT_GT(ink.bottom - ink.top, 10);
}

// The bands of rows holding ink, top to bottom.
std::vector<PixelBox> inkBands(const OffscreenSurface::Image& image, COLORREF color) {
    // A blank row ends a band, so ink in rows 3 to 9 and 14 to 20 gives two. A dotted letter would
    // split its own line if no taller neighbour filled the gap, as the l does in "file".
    std::vector<PixelBox> bands;
    bool in = false;
    for (int y = 0; y < image.height; ++y) {
        bool any = false;
        for (int x = 0; x < image.width; ++x)
            any |= nearColor(image.at(x, y), color);
        if (any && !in) bands.emplace_back();
        in = any;
        if (!any) continue;
        PixelBox& b = bands.back();
        b.top = std::min(b.top, y);
        b.bottom = y;
        for (int x = 0; x < image.width; ++x)
            if (nearColor(image.at(x, y), color)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                ++b.count;
            }
    }
    return bands;
}

// The space breaks a label into two lines. A trailing star is not drawn as text but turns the ink
// light grey, although white is passed in.
TEST(GraphicsContext, LabelsCentreOneOrTwoLines) {
    GraphicsContext graphics;
    const Rect rect{20, 10, 120, 70}; // centre (70, 40)
    struct Case {
        const char* text;
        COLORREF ink;
        std::vector<const char*> lines;
    } cases[] = {
        {"Play", kWhite, {"Play"}},
        {"Save file", kWhite, {"Save", "file"}},
        {"Save file*", kLightGrey, {"Save", "file"}},
    };
    for (const Case& c : cases) {
        OffscreenFrame frame(graphics, 140, 80);
        ASSERT_TRUE(frame.ok());
        graphics.drawLabel(rect, c.text, kWhite);
        const auto image = frame.read();
        const auto bands = inkBands(image, c.ink);
        ASSERT_EQ(bands.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < bands.size(); ++i) {
            // The width is measured without the star, so a star drawn after "file" would widen the
            // band and shift its centre.
            const int width = graphics.textExtent(c.lines[i], std::strlen(c.lines[i])).cx;
            // The right column is inclusive, hence the + 1: columns 60 to 79 are centred on (60 +
            // 79 + 1) / 2 = 70.
            const double centre = (bands[i].left + bands[i].right + 1) / 2.0;
            EXPECT_NEAR(centre, 70, 3) << c.text << " line " << i;
            EXPECT_NEAR(bands[i].right + 1 - bands[i].left, width, 3) << c.text << " line " << i;
        }
        // Vertically the lines sit as a block in the middle of the rectangle.
        const double middle = (bands.front().top + bands.back().bottom + 1) / 2.0;
        EXPECT_NEAR(middle, 40, 4) << c.text;
        if (c.ink != kWhite) {
            EXPECT_TRUE(findColor(image, kWhite).empty()) << c.text;
        }
    }
    OffscreenFrame frame(graphics, 140, 80);
    graphics.drawLabel(rect, "", kWhite);
    EXPECT_TRUE(findColor(frame.read(), kWhite).empty());
}

} // namespace
