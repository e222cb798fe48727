// Bars drawn as an image of pixel columns must give the picture that every bar filled
// whole, in order, gives: the same pixels for bars narrower than a column, bars that
// overlap, bars reaching past the window's edges and rows left out.
#include "drawing/OffscreenFrame.h"

#include "render/GraphicsContext.h"
#include "render/displays/BarImage.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Bar {
    int row;
    double x0, x1;
    COLORREF color;
};

constexpr COLORREF kBackground = 0x204060;
constexpr double kTop = 0.8;
constexpr double kBottom = -0.6;

std::vector<Bar> someBars(int rows, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> start(-1.3, 1.2);
    std::uniform_real_distribution<double> length(0.0, 0.3);
    const COLORREF colors[] = {0x0000FF, 0x00FF00, 0xFF8000, 0x808080};
    std::vector<Bar> bars;
    for (int i = 0; i < 400; ++i) {
        const double x0 = start(random);
        // A quarter of them far narrower than a column.
        const double w = i % 4 == 0 ? length(random) * 0.01 : length(random);
        bars.push_back({static_cast<int>(random() % static_cast<unsigned>(rows)), x0, x0 + w,
                        colors[random() % 4]});
    }
    // Edges on column boundaries and centres, given right to left, and rows outside.
    bars.push_back({0, 0.5, -0.5, 0xFFFFFF});
    bars.push_back({1, -1.0, -1.0 + 2.0 / 97, 0xFFFF00});
    bars.push_back({1, 0.0 + 1.0 / 97, 0.0 + 1.0 / 97 + 1e-9, 0x00FFFF});
    bars.push_back({-1, -1.0, 1.0, 0xFFFFFF});
    bars.push_back({rows, -1.0, 1.0, 0xFFFFFF});
    return bars;
}

OffscreenSurface::Image drawWhole(int width, int height, int rows, const std::vector<Bar>& bars) {
    GraphicsContext graphics;
    OffscreenFrame frame(graphics, width, height);
    EXPECT_TRUE(frame.ok());
    graphics.fillRect(GlRect{-1, -1, 1, 1}, kBackground);
    const double rowH = (kTop - kBottom) / rows;
    for (const Bar& b : bars) {
        if (b.row < 0 || b.row >= rows) continue;
        const double top = kTop - b.row * rowH;
        graphics.fillRect(GlRect{b.x0, top, b.x1, top - rowH}, b.color);
    }
    return frame.read();
}

OffscreenSurface::Image drawImage(BarImage& image, int width, int height, int rows,
                                  const std::vector<Bar>& bars) {
    GraphicsContext graphics;
    OffscreenFrame frame(graphics, width, height);
    EXPECT_TRUE(frame.ok());
    graphics.fillRect(GlRect{-1, -1, 1, 1}, kBackground);
    image.begin(graphics.viewportWidth(), rows);
    for (auto it = bars.rbegin(); it != bars.rend(); ++it)
        image.addBehind(it->row, it->x0, it->x1, it->color);
    image.draw(graphics, kTop, (kTop - kBottom) / rows);
    return frame.read();
}

int differingPixels(const OffscreenSurface::Image& a, const OffscreenSurface::Image& b) {
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (!nearColor(a.pixels[i], b.pixels[i], 1)) ++count;
    return count;
}

} // namespace

TEST(BarImage, SamePixelsAsEveryBarFilledWhole) {
    // One image through frames of falling size: what a larger frame left in its kept
    // pixels must not show in the next.
    BarImage image;
    const struct { int width, height, rows; } sizes[] = {{97, 60, 7}, {64, 48, 3}, {31, 90, 12}};
    unsigned seed = 1;
    for (const auto& size : sizes) {
        const std::vector<Bar> bars = someBars(size.rows, seed++);
        const auto whole = drawWhole(size.width, size.height, size.rows, bars);
        const auto cut = drawImage(image, size.width, size.height, size.rows, bars);
        ASSERT_EQ(whole.pixels.size(), cut.pixels.size());
        EXPECT_EQ(differingPixels(whole, cut), 0) << size.width << "x" << size.height;
    }
}

TEST(BarImage, EmptyPictureLeavesTheBackground) {
    BarImage image;
    const auto cut = drawImage(image, 40, 30, 4, {});
    for (uint32_t p : cut.pixels)
        ASSERT_TRUE(nearColor(p, kBackground | 0xFF000000u)) << std::hex << p;
}
