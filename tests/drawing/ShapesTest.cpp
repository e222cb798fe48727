#include "drawing/OffscreenFrame.h"
#include "drawing/TestSong.h"
#include "support/AppTest.h"

#include "render/displays/Shapes.h"
#include "ui/OffscreenRenderer.h"

#include <algorithm>

namespace {

// 600 x 600 pixels, so a shape of full size has a radius of 30 pixels. Time runs from the
// scope start at x = -0.8 to now (10 s) at x = 0.8; the pitches 60..74 from y = -0.8 to
// y = 0.8.
class ShapesDisplay : public AppTest {
protected:
    // The display as its own geometry draws it, without labels.
    ShapesDisplay() { viewManager.setShowLabels(false); }

    static constexpr int W = 600;
    static constexpr int H = 600;
    static constexpr double NOW = 10.0;
    static constexpr int LOW = 60;
    static constexpr int HIGH = 74;

    void finish() {
        song.note(0, LOW, 0.0, 0.5); // fixes the pitch range, long before the scope
        song.note(0, HIGH, 0.0, 0.5);
        song.finish();
        scopeManager.setMidTime(NOW);
        start = scopeManager.scopeStartTime();
        ASSERT_LT(start, NOW - 1.0);
        viewManager.setDisplayType(DisplayType::SHAPES);
    }

    // Marks parts 0 .. count - 1 as holding notes.
    void countParts(int count) {
        while (partManager.size() < static_cast<size_t>(count))
            partManager.addPart(static_cast<uint32_t>(partManager.size()), 0, 0);
        for (int p = 0; p < count; ++p)
            partManager.countEvent(static_cast<size_t>(p), true);
    }

    OffscreenSurface::Image draw() {
        EXPECT_TRUE(renderer.drawFrame(W, H));
        OffscreenSurface::Image image = renderer.read();
        if (const char* dir = std::getenv("ORVANEL_DRAWING_DIR")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            image.writePng(std::string(dir) + "/Shapes." + info->name() + "." +
                           std::to_string(frames++) + ".png");
        }
        return image;
    }

    double xAt(double t) const { return (mapLinear(start, t, NOW, -0.8, 0.8) + 1.0) * W / 2; }
    static double yAt(int pitch) {
        return (1.0 - (-0.8 + 1.6 * (pitch - LOW) / (HIGH - LOW))) * H / 2;
    }

    TestSong song{app};
    OffscreenRenderer renderer{graphics, mainWindow, colorManager};
    double start = 0.0;
    int frames = 0;
};

bool lit(const OffscreenSurface::Image& image, double x, double y) {
    return !nearColor(image.at(static_cast<int>(x), static_cast<int>(y)), 0x000000, 8);
}

// Tells the filled circle, triangle and three-pointed star apart by three points below
// the centre: the triangle's base lies at half the radius, the star's inner corners at a
// quarter of it.
char filledShape(const OffscreenSurface::Image& image, double x, double y, double r) {
    if (!lit(image, x, y)) return ' ';
    if (lit(image, x, y + 0.8 * r)) return 'o';
    if (lit(image, x, y + 0.4 * r)) return '^';
    return '*';
}

TEST_F(ShapesDisplay, ShapeKindByHarmonicIndexOrByPart) {
    // Three notes sounding now, at pitches whose harmonic index (tonic C) alone would
    // make them a triangle (G), a star (D) and a circle (C).
    const int pitches[3] = {67, 74, 60};
    const char byIndex[3] = {'^', '*', 'o'};
    struct Case {
        const char* what;
        int parts[3];
        int counted; // parts that hold notes
        char shapes[3];
    } cases[] = {
        {"one part: by harmonic index", {0, 0, 0}, 1, {'^', '*', 'o'}},
        {"three parts: by part", {0, 1, 2}, 3, {'o', '^', '*'}},
        {"twenty parts: from twelve on they repeat", {12, 13, 14}, 20, {'o', '^', '*'}},
    };
    for (const Case& c : cases) {
        TestSong::resetAll(app);
        for (int i = 0; i < 3; ++i)
            song.note(c.parts[i], pitches[i], NOW - 0.01, NOW + 1.0);
        finish();
        const double r = 30.0 * (NOW - 0.01 - start) / (NOW - start);

        // Until the parts are counted the song has fewer than two parts with notes; the
        // shapes are built again when the count changes.
        for (int round = 0; round < 2; ++round) {
            if (round == 1) countParts(c.counted);
            const auto image = draw();
            for (int i = 0; i < 3; ++i) {
                const char expected = round == 0 ? byIndex[i] : c.shapes[i];
                EXPECT_EQ(filledShape(image, xAt(NOW - 0.01), yAt(pitches[i]), r), expected)
                    << c.what << ", round " << round << ", pitch " << pitches[i];
                // Sounding: the part's "on" colour at full brightness.
                EXPECT_TRUE(nearColor(image.at(int(xAt(NOW - 0.01)), int(yAt(pitches[i]))),
                                      TestSong::ON, 4))
                    << c.what;
            }
        }
        const auto* shapes =
            dynamic_cast<const Shapes*>(mainWindow.displays.display(DisplayType::SHAPES));
        ASSERT_NE(shapes, nullptr);
        EXPECT_EQ(shapes->shapeCount(), std::min(c.counted, 12) >= 2 ? std::min(c.counted, 12) : 12)
            << c.what;
    }
}

TEST_F(ShapesDisplay, QuietNotesAreOutlinesGrowingTowardsNow) {
    song.note(0, 67, NOW, NOW + 1.0);     // starts now: full size, not yet sounding
    song.note(0, 64, NOW + 0.5, NOW + 2); // the future: not drawn
    song.note(0, 70, 7.5, 8.0);           // ended: smaller and darker
    finish();
    const auto image = draw();

    struct Outline {
        const char* what;
        double t;
        int pitch;
        double f; // size and brightness, 0 at the scope start, 1 now
    } outlines[] = {
        {"starts now", NOW, 67, 1.0},
        {"ended", 7.5, 70, (7.5 - start) / (NOW - start)},
    };
    for (const Outline& o : outlines) {
        const double x = xAt(o.t);
        const double y = yAt(o.pitch);
        const double r = 30.0 * o.f;
        EXPECT_FALSE(lit(image, x, y)) << o.what << ": outlines are not filled";
        // The brightest red on the ring: the "off" colour at half of f.
        int brightest = 0;
        int green = 0;
        for (int dy = -int(r) - 3; dy <= int(r) + 3; ++dy)
            for (int dx = -int(r) - 3; dx <= int(r) + 3; ++dx) {
                const uint32_t p = image.at(int(x) + dx, int(y) + dy);
                brightest = std::max(brightest, int(p & 0xFF));
                green = std::max(green, int((p >> 8) & 0xFF));
            }
        EXPECT_NEAR(brightest, 255 * 0.5 * o.f, 6) << o.what;
        EXPECT_LE(green, 8) << o.what << ": not sounding";
        EXPECT_TRUE(lit(image, x, y - r) || lit(image, x, y - r - 1) || lit(image, x, y - r + 1))
            << o.what << ": the ring's top at the full radius";
        EXPECT_FALSE(lit(image, x, y - r - 3)) << o.what;
    }
    // Nothing of the future note at 64, to the right of now.
    for (int dx = 0; dx < 30; ++dx)
        EXPECT_FALSE(lit(image, xAt(NOW) + 31 + dx, yAt(64))) << dx;
}

class ShapesEmpty : public AppTest {};

TEST_F(ShapesEmpty, NothingWithoutATimeAxis) {
    // Notes in the store while the scope is unset (0..0): now is not after the scope
    // start, so no size or brightness can be worked out.
    TestSong song{app};
    song.note(0, 60, 0.0, 1.0);
    song.finish();
    scopeManager.reset();
    viewManager.setDisplayType(DisplayType::SHAPES);
    OffscreenRenderer renderer{graphics, mainWindow, colorManager};
    ASSERT_TRUE(renderer.drawFrame(100, 100));
    EXPECT_EQ(findColor(renderer.read(), 0x000000, 8).count, 100 * 100);
}

} // namespace
