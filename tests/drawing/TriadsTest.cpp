#include "drawing/OffscreenFrame.h"
#include "drawing/TestSong.h"
#include "support/AppTest.h"

#include "core/Log.h"
#include "render/NoteHistory.h"
#include "render/displays/HexHarmonicLattice.h"
#include "render/displays/Triads.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr double kStep = 0.23;

double distance(const GlPoint& p) {
    return std::hypot(p.x, p.y);
}

std::array<bool, 12> soundingIndexes(std::initializer_list<int> indexes) {
    std::array<bool, 12> sounding{};
    for (int i : indexes)
        sounding[static_cast<size_t>(i)] = true;
    return sounding;
}

// What every lattice must be: one node per place, links both ways and null exactly where
// no node is, index and place following from row and column, a full disc inside the grow
// radius and nothing beyond the trim radius.
void expectWellFormed(const HexHarmonicLattice& lattice, const std::string& when) {
    std::map<std::pair<int, int>, const LatticeNode*> byPlace;
    for (const LatticeNode* n = lattice.first(); n; n = lattice.next(n))
        EXPECT_TRUE(byPlace.emplace(std::pair{n->row, n->col}, n).second) << when;
    const LatticeNode* root = lattice.first();
    const GlPoint origin{root->position.x - (root->col + root->row * 0.5) * kStep,
                         root->position.y - root->row * kStep * std::sqrt(0.75)};
    for (const auto& [place, n] : byPlace) {
        const auto [row, col] = place;
        EXPECT_EQ(n->htclass, static_cast<uint32_t>(((4 * row + col) % 12 + 12) % 12)) << when;
        EXPECT_NEAR(n->position.x, origin.x + (col + row * 0.5) * kStep, 1e-9) << when;
        EXPECT_NEAR(n->position.y, origin.y + row * kStep * std::sqrt(0.75), 1e-9) << when;
        const double r = distance(n->position);
        EXPECT_TRUE(std::isfinite(r)) << when;
        EXPECT_LE(r, HexHarmonicLattice::TRIM_RADIUS) << when;
        for (int d = 0; d < 6; ++d) {
            auto there = byPlace.find(
                {row + HexHarmonicLattice::rowStep[d], col + HexHarmonicLattice::colStep[d]});
            const LatticeNode* expected = there == byPlace.end() ? nullptr : there->second;
            EXPECT_EQ(n->neighbour[d], expected) << when << " (" << row << ", " << col << ") " << d;
            if (r < HexHarmonicLattice::GROW_RADIUS) {
                EXPECT_NE(n->neighbour[d], nullptr) << when << ": a gap inside the disc";
            }
        }
    }
}

const LatticeNode* nodeAt(const HexHarmonicLattice& lattice, int row, int col) {
    for (const LatticeNode* n = lattice.first(); n; n = lattice.next(n))
        if (n->row == row && n->col == col) return n;
    return nullptr;
}

TEST(HexHarmonicLattice, RootGrowsIntoAFullDisc) {
    Application app; // a log of its own, for the lattice's error
    Log& kivLog = app.kivLog;
    // Grown before the first update, so that it finds every harmonic index.
    HexHarmonicLattice lattice;
    expectWellFormed(lattice, "new");
    EXPECT_EQ(lattice.first()->row, 0);
    EXPECT_EQ(lattice.first()->position.x, 0.0);
    lattice.update(soundingIndexes({0, 1, 4}), 0.0);
    expectWellFormed(lattice, "first update");
    EXPECT_EQ(kivLog.lineCount(), 0u);
    EXPECT_GT(lattice.size(), 40u);
    EXPECT_LT(lattice.size(), 100u);

    // West of the root is the subdominant, north-east the major third.
    struct Case {
        int row, col;
        uint32_t htclass;
        const char* label;
    } cases[] = {{0, 0, 0, "1"}, {0, -1, 11, "4"}, {1, 0, 4, "3"}, {0, 1, 1, "5"}};
    for (const Case& c : cases) {
        const LatticeNode* n = nodeAt(lattice, c.row, c.col);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->htclass, c.htclass);
        EXPECT_STREQ(degreeLabel(static_cast<int>(n->htclass)), c.label);
    }
    EXPECT_EQ(nodeAt(lattice, 0, -1)->position.x, -kStep);

    LatticeNode stranger;
    EXPECT_EQ(lattice.next(&stranger), nullptr);
    const auto lines = kivLog.copyLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ERROR: HexHarmonicLattice::next() hh not in lattice_"),
              std::string::npos);
}

TEST(HexHarmonicLattice, DegreeLabels) {
    const char* labels[] = {"1", "5", "2", "6", "3", "7", "4#", "1#", "5#", "3b", "7b", "4"};
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(degreeLabel(i), labels[i]) << i;
    EXPECT_STREQ(degreeLabel(12), "?");
    EXPECT_STREQ(degreeLabel(-1), "?");
}

TEST(HexHarmonicLattice, SoundingTriadSlidesToTheCentre) {
    // C major with tonic C: harmonic indexes 0, 1 and 4.
    HexHarmonicLattice lattice;
    const auto triad = soundingIndexes({0, 1, 4});
    double before = 0.0;
    for (int frame = 0; frame < 1000; ++frame) { // ten seconds at 100 frames a second
        lattice.update(triad, 0.01);
        std::vector<const LatticeNode*> chosen;
        for (const LatticeNode* n = lattice.first(); n; n = lattice.next(n))
            if (n->chosen) chosen.push_back(n);
        ASSERT_EQ(chosen.size(), 3u) << frame;
        std::set<uint32_t> indexes;
        for (const LatticeNode* n : chosen)
            indexes.insert(n->htclass);
        EXPECT_EQ(indexes, (std::set<uint32_t>{0, 1, 4}));
        // The three form one small triangle of the lattice.
        for (const LatticeNode* a : chosen)
            for (const LatticeNode* b : chosen)
                if (a != b) {
                    EXPECT_NEAR(
                        std::hypot(a->position.x - b->position.x, a->position.y - b->position.y),
                        kStep, 1e-9);
                }
        if (frame == 0) {
            before = distance(lattice.centroid());
            EXPECT_NEAR(before, kStep / std::sqrt(3.0), 1e-3);
        }
    }
    EXPECT_LT(distance(lattice.centroid()), before * 0.02);
    expectWellFormed(lattice, "after ten seconds");
    // (Nodes grown in an update are marked at the next one.)
    lattice.update(triad, 0.0);
    for (const LatticeNode* n = lattice.first(); n; n = lattice.next(n))
        EXPECT_EQ(n->active, triad[n->htclass]);
}

TEST(HexHarmonicLattice, DriftFadesWithFewerThanTwoChosenNodes) {
    for (auto sounding : {soundingIndexes({}), soundingIndexes({5})}) {
        HexHarmonicLattice lattice;
        for (int frame = 0; frame < 20; ++frame)
            lattice.update(soundingIndexes({0, 1, 4}), 0.01);
        const GlPoint moving = lattice.drift();
        ASSERT_GT(distance(moving), 1e-4);
        for (int frame = 0; frame < 50; ++frame) // half a second: one time constant
            lattice.update(sounding, 0.01);
        EXPECT_NEAR(lattice.drift().x, moving.x * std::exp(-1.0), 1e-12);
        EXPECT_NEAR(lattice.drift().y, moving.y * std::exp(-1.0), 1e-12);
        EXPECT_EQ(lattice.centroid().x, 0.0);
    }
}

TEST(HexHarmonicLattice, StalledFrameMovesNoFurtherThanATenthOfASecond) {
    // A frame interval of minutes (a stalled window thread), or one not a number, must
    // neither carry the lattice away nor leave it empty.
    const auto triad = soundingIndexes({0, 1, 4});
    for (double stall : {600.0, std::nan(""), -5.0}) {
        HexHarmonicLattice stalled;
        HexHarmonicLattice capped;
        for (int frame = 0; frame < 10; ++frame) {
            stalled.update(triad, 0.01);
            capped.update(triad, 0.01);
        }
        stalled.update(triad, stall);
        capped.update(triad, std::isnan(stall) || stall < 0 ? 0.0 : 0.1);
        expectWellFormed(stalled, "after a stall");
        EXPECT_EQ(stalled.first()->position.x, capped.first()->position.x) << stall;
        EXPECT_EQ(stalled.first()->position.y, capped.first()->position.y) << stall;
        EXPECT_EQ(stalled.size(), capped.size()) << stall;
    }
}

class TriadsDisplay : public AppTest {};

// A window twice as wide as high (400 x 200): the lattice is squeezed to half its width,
// so a node's disc (radius 0.08) is 16 pixels across both ways.
TEST_F(TriadsDisplay, SoundingTriadIsAWhiteTriangleSlidingToTheMiddle) {
    TestSong song{app};
    for (int pitch : {60, 64, 67}) // C major, tonic C
        song.note(0, pitch, 5.0, 20.0);
    song.finish();
    scopeManager.setMidTime(10.0);
    noteHistory.reset(10.0);
    ASSERT_EQ(noteHistory.soundingClassCount(), 3);

    OffscreenFrame offscreen(graphics, 400, 200);
    ASSERT_TRUE(offscreen.ok());
    FrameContext frame = mainWindow.frameContext(400, 200);
    frame.frameInterval = 0.1;
    Display* triads = mainWindow.displays.display(DisplayType::TRIAD_LATTICE);
    ASSERT_NE(triads, nullptr);
    auto paint = [&] {
        graphics.fillRect(GlRect{-1, -1, 1, 1}, 0x000000);
        triads->paint(frame);
        return offscreen.read();
    };

    const HexHarmonicLattice& lattice = static_cast<Triads*>(triads)->lattice();
    auto pixel = [](const GlPoint& p) {
        return GlPoint{(1.0 + p.x * 0.5) * 200, (1.0 - p.y) * 100};
    };
    auto brightest = [](const OffscreenSurface::Image& image, const GlPoint& at) {
        int level = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                level = std::max(level, int(image.at(int(at.x) + dx, int(at.y) + dy) & 0xFF));
        return level;
    };
    // Between the discs of the chosen nodes (C, G east of it, E north-east) the edges are
    // white, wherever the triangle has slid to.
    auto expectWhiteTriangle = [&](const OffscreenSurface::Image& image, const char* when) {
        std::vector<const LatticeNode*> chosen;
        for (const LatticeNode* n = lattice.first(); n; n = lattice.next(n))
            if (n->chosen) chosen.push_back(n);
        ASSERT_EQ(chosen.size(), 3u) << when;
        for (size_t i = 0; i < 3; ++i) {
            const LatticeNode* a = chosen[i];
            const LatticeNode* b = chosen[(i + 1) % 3];
            const GlPoint mid =
                pixel({(a->position.x + b->position.x) / 2, (a->position.y + b->position.y) / 2});
            EXPECT_GE(brightest(image, mid), 0xF0) << when << " " << i;
        }
    };

    auto image = paint();
    expectWhiteTriangle(image, "first frame");
    // Elsewhere C, G and E make another triangle, far from the middle: grey edges, fading
    // out with their distance m from it. Its C-G edge has its middle at row 1, col -3.5.
    const GlPoint far{(-3.5 + 0.5) * kStep, kStep * std::sqrt(0.75)};
    const int fading = int(255 * (1.0 - distance(far)));
    EXPECT_NEAR(brightest(image, pixel(far)), fading, 12);

    // The root's disc, in the tonic's colour at full brightness, stays round.
    Hsl tonic = colorManager.onHarmonicHsl(0);
    tonic.setS(0.9);
    tonic.setL(0.7 * (1.0 - distance(lattice.first()->position)));
    const PixelBox disc = findColor(image, tonic.toColorRef(), 4);
    ASSERT_FALSE(disc.empty());
    EXPECT_NEAR(disc.right - disc.left, 14, 3);
    EXPECT_NEAR(disc.bottom - disc.top, disc.right - disc.left, 2);

    // West of the root, a silent node: a black disc with its label ("4") in grey.
    int label = 0;
    for (int y = 96; y <= 104; ++y)
        for (int x = 173; x <= 181; ++x)
            if ((image.at(x, y) & 0xFF) > 0x60) ++label;
    EXPECT_GT(label, 3);

    // Ten seconds later the triangle stands around the middle of the window.
    const GlPoint before = lattice.centroid();
    for (int i = 0; i < 100; ++i)
        image = paint();
    expectWhiteTriangle(image, "ten seconds later");
    EXPECT_GT(distance(before), 0.1);
    EXPECT_LT(distance(lattice.centroid()), 0.01);
}

} // namespace
