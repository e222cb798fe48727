#include "drawing/MainWindowDrawing.h"
#include "drawing/OffscreenFrame.h"
#include "drawing/TestSong.h"
#include "render/displays/PartDisplay.h"

#include "ui/OffscreenRenderer.h"

#include <GL/gl.h>

#include <cmath>
#include <set>

namespace {

constexpr DisplayType LINES = DisplayType::PART_SEQUENCE;
constexpr DisplayType BALLS = DisplayType::PART_MOTION;
constexpr DisplayType WEDGES = DisplayType::PART_TRAJECTORY;

int red(uint32_t pixel) {
    return pixel & 0xFF;
}
int green(uint32_t pixel) {
    return (pixel >> 8) & 0xFF;
}

// 200 x 150 pixels, pitches 60..72 (15 rows of 10 pixels: the centre of pitch p at
// y = (73 - p) * 10 + 5), a 10 s scope at 20 pixels a second with now in the middle.
// Parts are red while silent and green while sounding; discs and balls are half bright.
class PartDisplays : public AppTest {
protected:
    // The display as its own geometry draws it, without labels.
    PartDisplays() { viewManager.setShowLabels(false); }

    static constexpr int W = 200;
    static constexpr int H = 150;

    void finishAt(double mid) {
        song.controller(100.0); // a song long enough for the whole 10 s scope
        song.finish();
        scopeManager.setStaticScope();
        scopeManager.setMidTime(mid);
        viewManager.setShowNowLine(false);
        viewManager.setShowSongTime(false);
    }

    OffscreenSurface::Image draw(DisplayType type, int width = W, int height = H) {
        viewManager.setDisplayType(type);
        EXPECT_TRUE(renderer.drawFrame(width, height));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        OffscreenSurface::Image image = renderer.read();
        if (const char* dir = std::getenv("ORVANEL_DRAWING_DIR")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            image.writePng(std::string(dir) + "/PartDisplays." + info->name() + "." +
                           std::to_string(displayTypeToNumber(type)) + ".png");
        }
        return image;
    }

    // The next note of e's part that display linked in its last frame.
    const KivEvent* next(DisplayType type, const KivEvent* e) const {
        return static_cast<const PartDisplay*>(mainWindow.displays.display(type))->nextInPart(e);
    }

    static int rowCentre(int pitch) { return (73 - pitch) * 10 + 5; }
    int xAt(double t) const {
        return static_cast<int>(std::lround((t - scopeManager.scopeStartTime()) * 20.0));
    }

    // The strongest red around a pixel: smoothed lines spread over their neighbours.
    static int redAround(const OffscreenSurface::Image& image, int x, int y) {
        int level = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                level = std::max(level, red(image.at(x + dx, y + dy)));
        return level;
    }
    // First and last row of a column, between y0 and y1, with a green level above 0x40;
    // top > bottom when none.
    static std::pair<int, int> greenSpan(const OffscreenSurface::Image& image, int x, int y0 = 0,
                                         int y1 = 1 << 20) {
        int top = image.height, bottom = -1;
        for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
            if (green(image.at(x, y)) > 0x40) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        return {top, bottom};
    }

    TestSong song{app};
    OffscreenRenderer renderer{graphics, mainWindow, colorManager};
};

// Part 0 rests exactly 0.8 s between its first two notes and 0.79 s between the next
// two; parts 1 and 2 have one note each, at the top and bottom of the range.
TEST_F(PartDisplays, RestsOf0_8SecondsBreakSequenceAndMotionButNotTrajectory) {
    const KivEvent* a = song.note(0, 64, 0.0, 1.0);
    const KivEvent* b = song.note(0, 66, 1.8, 2.5); // 1.8 - 1.0 is exactly 0.8
    const KivEvent* c = song.note(0, 68, 3.29, 4.0);
    const KivEvent* top = song.note(1, 72, 6.0, 6.5);
    const KivEvent* bottom = song.note(2, 60, 6.0, 6.5);
    finishAt(2.6); // the scope -2.4..7.6 s, nothing sounding
    ASSERT_DOUBLE_EQ(scopeManager.scopeStartTime(), -2.4);
    ASSERT_EQ(b->time - a->other->time, 0.8);

    auto halfway = [&](const KivEvent* p, const KivEvent* q, const OffscreenSurface::Image& i) {
        return redAround(i, (xAt(p->time) + xAt(q->time)) / 2,
                         (rowCentre(p->pitch) + rowCentre(q->pitch)) / 2);
    };
    struct Case {
        DisplayType type;
        bool joinsAcrossTheRest; // a to b, 0.8 s
    } cases[] = {{LINES, false}, {BALLS, false}, {WEDGES, true}};
    for (const Case& k : cases) {
        const auto image = draw(k.type);
        EXPECT_GT(halfway(b, c, image), 0xA0) << displayTypeToNumber(k.type);
        if (k.joinsAcrossTheRest)
            EXPECT_GT(halfway(a, b, image), 0xA0) << displayTypeToNumber(k.type);
        else
            EXPECT_LT(halfway(a, b, image), 0x10) << displayTypeToNumber(k.type);
        // Every note-on links to its part's next one, joined by a line or not; the last
        // of a part links to nothing.
        EXPECT_EQ(next(k.type, a), b) << displayTypeToNumber(k.type);
        EXPECT_EQ(next(k.type, b), c) << displayTypeToNumber(k.type);
        EXPECT_EQ(next(k.type, c), nullptr) << displayTypeToNumber(k.type);
        EXPECT_EQ(next(k.type, top), nullptr) << displayTypeToNumber(k.type);
        EXPECT_EQ(next(k.type, bottom), nullptr) << displayTypeToNumber(k.type);
    }
}

TEST_F(PartDisplays, ChordsOfAPartAreLinkedInScopeOrder) {
    const KivEvent* root = song.note(0, 60, 9.0, 10.5);
    const KivEvent* third = song.note(0, 64, 9.0, 10.5);
    const KivEvent* fifth = song.note(0, 67, 9.0, 10.5);
    const KivEvent* after = song.note(0, 72, 11.0, 12.0);
    const KivEvent* other = song.note(1, 62, 9.0, 10.5);
    finishAt(10.0);
    draw(BALLS);
    EXPECT_EQ(next(BALLS, root), third);
    EXPECT_EQ(next(BALLS, third), fifth);
    EXPECT_EQ(next(BALLS, fifth), after);
    EXPECT_EQ(next(BALLS, other), nullptr);
}

// A's disc is 1 s long (0.2 units): radius (sqrt(0.2) + rowHeight / 2) * 0.2, times the
// aspect scale 0.75 across, about 7.7 pixels both ways at 75 pixels a unit.
TEST_F(PartDisplays, LinesDiscsGrowWithTheNoteAndLightWhileSounding) {
    const KivEvent* a = song.note(0, 64, 0.0, 1.0);
    const KivEvent* sounding = song.note(1, 66, 1.5, 2.5);
    const KivEvent* instant = song.note(2, 70, 5.0, 5.0); // no length
    song.note(3, 60, 6.0, 6.5);
    song.note(3, 72, 6.0, 6.5);
    finishAt(2.0);

    struct Case {
        double keyboard;
        int rowPixels;
    } cases[] = {{0.0, 10}, {0.4, 8}}; // the keyboard strip leaves 120 pixels for 15 rows
    for (const Case& k : cases) {
        mainWindow.keyboardHeightFraction = k.keyboard;
        const auto image = draw(LINES);
        auto centreOf = [&](const KivEvent* e) {
            return (73 - e->pitch) * k.rowPixels + k.rowPixels / 2;
        };
        const int y = centreOf(a);
        EXPECT_TRUE(nearColor(image.at(xAt(0.0), y), 0x00007F, 4)) << k.keyboard;
        EXPECT_TRUE(nearColor(image.at(xAt(sounding->time), centreOf(sounding)), 0x007F00, 4))
            << k.keyboard;
        EXPECT_GT(red(image.at(xAt(5.0), centreOf(instant))), 0x30) << k.keyboard;
        EXPECT_LT(red(image.at(xAt(5.0) + 3, centreOf(instant))), 8) << k.keyboard;

        // The disc's width along its row: the same radius whatever the row height
        // (the radius's row term shrinks by a fraction of a pixel).
        int left = W, right = -1;
        for (int x = 0; x < 80; ++x)
            if (red(image.at(x, y)) > 0x40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_NEAR(left, 60 - 7, 1) << k.keyboard;
        EXPECT_NEAR(right, 60 + 7, 1) << k.keyboard;

        // The rows as the pointer's hit test reads them.
        const double rowH = (2.0 - k.keyboard) / 15.0;
        EXPECT_DOUBLE_EQ(mainWindow.displayExtents.pitchTop, 73.0);
        EXPECT_DOUBLE_EQ(mainWindow.displayExtents.pitchBottom, 59.0);
        EXPECT_DOUBLE_EQ(mainWindow.displayExtents.yTop, rowH * 0.25);
        EXPECT_DOUBLE_EQ(mainWindow.displayExtents.yBottom, (2.0 - k.keyboard - rowH * 0.5) * 0.5);
    }
}

// P sounds 9..11 s with the part's next note Q at the top row from 12 s; R sounds
// 8..12 s with no later note in its part. P's disc radius is about 10.5 pixels, R's 14.4.
TEST_F(PartDisplays, BallsRingBegunNotesAndGlideTowardsTheNextRow) {
    song.note(0, 60, 9.0, 11.0);
    const KivEvent* q = song.note(0, 72, 12.0, 13.0);
    song.note(1, 71, 8.0, 12.0);

    struct Case {
        double now;
        int ballY;         // a quarter or half of the way from row 60 to row 72
        int ballRadius;    // P's, shrinking as the note runs out
        int ownBallRadius; // R's, on its own row
    } cases[] = {{9.5, 105, 8, 9}, {10.0, 75, 5, 7}};
    finishAt(cases[0].now);
    for (const Case& k : cases) {
        scopeManager.setMidTime(k.now);
        const auto image = draw(BALLS);
        const auto [top, bottom] = greenSpan(image, W / 2, 0, 50);
        EXPECT_NEAR((top + bottom) / 2, rowCentre(71), 1) << k.now;
        EXPECT_NEAR(bottom - top, 2 * k.ownBallRadius, 2) << k.now;
        const auto [ballTop, ballBottom] = greenSpan(image, W / 2, 50, 125);
        EXPECT_NEAR((ballTop + ballBottom) / 2, k.ballY, 1) << k.now;
        EXPECT_NEAR(ballBottom - ballTop, 2 * k.ballRadius, 2) << k.now;

        // P began: a ring, dark inside (below-left of its centre, away from the line).
        const int px = xAt(9.0), py = rowCentre(60);
        EXPECT_LT(green(image.at(px - 4, py + 3)), 8) << k.now;
        EXPECT_GT(green(image.at(px, py - 10)) + green(image.at(px, py - 11)), 0x30) << k.now;
        // Q is still to come: a filled half-bright red disc.
        EXPECT_TRUE(nearColor(image.at(xAt(q->time) + 3, rowCentre(72) + 4), 0x00007F, 6)) << k.now;
    }
}

// P sounds 9.5..11.5 s and its part's next note Q starts at 12 s on the top row. At
// now = 10 the wedge's base is three quarters of r = (sqrt(0.5) + rowHeight / 2) * 0.2
// wide each way (8.7 pixels), centred a fifth of the way from row 60 to row 72.
TEST_F(PartDisplays, WedgesRunFromTheNowLineToTheNextNote) {
    song.note(0, 60, 9.5, 11.5);
    song.note(0, 72, 12.0, 13.0);
    finishAt(10.0);
    const auto image = draw(WEDGES);
    const auto [top, bottom] = greenSpan(image, W / 2);
    // (The column's pixel centres lie half a pixel along the slanting edges.)
    EXPECT_NEAR(top, 102, 1);
    EXPECT_NEAR(bottom, 118, 1);
    // Narrowing towards the tip at Q's start (140, 15): at x = 130 a quarter as wide.
    const auto [nearTop, nearBottom] = greenSpan(image, 130);
    EXPECT_NEAR((nearTop + nearBottom) / 2, 39, 2);
    EXPECT_LE(nearBottom - nearTop, 6);
    EXPECT_GT(greenSpan(image, 145).first, greenSpan(image, 145).second); // nothing beyond
    EXPECT_TRUE(greenSpan(image, W / 2 - 1).first > greenSpan(image, W / 2 - 1).second);
}

// A chord within the part: the first note's next starts with it, so there is no time to
// travel towards it; its wedge leaves the now line on the note's own row, pointing back
// to the chord partner's start. 400 x 300 pixels: rows of 20, 40 pixels a second.
TEST_F(PartDisplays, WedgeOfAChordNoteStaysOnItsOwnRow) {
    const KivEvent* first = song.note(0, 66, 9.0, 11.0);
    song.note(0, 62, 9.0, 11.0);
    song.note(1, 60, 1.0, 1.5);
    song.note(1, 72, 1.0, 1.5);
    finishAt(10.0);
    const auto image = draw(WEDGES, 400, 300);
    ASSERT_NE(next(WEDGES, first), nullptr);
    ASSERT_EQ(next(WEDGES, first)->time, first->time);
    // Just left of the now line: a sliver a pixel or two high, a pixel below row 66.
    const auto [top, bottom] = greenSpan(image, 199, 0, 190);
    ASSERT_LE(top, bottom);
    EXPECT_NEAR((top + bottom) / 2.0, (73 - 66) * 20 + 10 + 1, 1.5);
    EXPECT_LE(bottom - top, 3);
}

class PartDisplaysEmpty : public AppTest {};

// No rows or no time axis: only the now line, and nothing sent to OpenGL that is not a
// number.
TEST_F(PartDisplaysEmpty, ScopeWithoutWidthOrSongWithoutNotesDrawsOnlyTheNowLine) {
    constexpr COLORREF grey = 0x646464;
    for (DisplayType type : {LINES, BALLS, WEDGES}) {
        for (bool withNotes : {true, false}) {
            TestSong song{app};
            if (withNotes) {
                song.note(0, 60, 5.0, 6.0);
                song.note(0, 62, 5.5, 6.0);
                song.finish();
                scopeManager.reset(); // notes in the store, the scope still 0..0
            } else {
                song.controller(0.0);
                song.controller(8.0);
                song.finish();
            }
            viewManager.setDisplayType(type);
            viewManager.setShowSongTime(false);
            OffscreenRenderer renderer{graphics, mainWindow, colorManager};
            ASSERT_TRUE(renderer.drawFrame(101, 40));
            const auto image = renderer.read();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            const PixelBox line = findColor(image, grey);
            EXPECT_FALSE(line.empty()) << displayTypeToNumber(type) << withNotes;
            EXPECT_EQ(findColor(image, 0x000000).count + line.count, 101 * 40)
                << displayTypeToNumber(type) << withNotes;
        }
    }
}

// The links are the display's own, made afresh each frame, so a frame drawn over one
// song never follows a link into the records of another: not after the song is cleared
// and another loaded, nor after live recording starts over a song.
TEST_F(PartDisplays, LinksNeverLeadOutOfTheStore) {
    auto linksStayInTheStore = [&](DisplayType type) {
        std::set<const KivEvent*> stored;
        for (size_t i = 0; i < kivData.size(); ++i)
            stored.insert(kivData.at(i));
        for (const KivEvent* e : stored)
            if (const KivEvent* n = next(type, e)) {
                EXPECT_TRUE(stored.count(n));
                EXPECT_TRUE(n->isNoteOn());
            }
    };
    auto fill = [&](int notes) {
        for (int i = 0; i < notes; ++i)
            song.note(i % 2, 60 + i % 12, i * 0.5, i * 0.5 + 0.4);
    };
    fill(40);
    finishAt(10.0);
    draw(BALLS);
    linksStayInTheStore(BALLS);

    kivData.clear(); // what closing the song and loading another do first
    fill(30);        // fresh records, perhaps where the old ones were
    song.finish();
    scopeManager.setMidTime(8.0);
    draw(WEDGES);
    linksStayInTheStore(WEDGES);

    // Live play clears the store, then records notes while the scope follows them.
    kivData.clear();
    scopeManager.setDynamicScope(0.0);
    for (int i = 0; i < 6; ++i) {
        kivData.addRealTime(i * 0.5, NOTE_ON, static_cast<uint8_t>(60 + i), 100);
        kivData.updatePendingNoteOffs(i * 0.5 + 0.3);
        kivData.addRealTime(i * 0.5 + 0.3, NOTE_OFF, static_cast<uint8_t>(60 + i), 0);
    }
    scopeManager.setDynamicScope(3.0);
    draw(BALLS);
    linksStayInTheStore(BALLS);
}

// The main window's hit test reads the rows the part display published: the pointer on
// a disc of the part sequence finds that note.
class PartLinesHover : public MainWindowDrawingTest {};

TEST_F(PartLinesHover, PointerOnADiscFindsItsNote) {
    loadSong(); // pitches 60..71: rows 59..72, 14 of them
    viewManager.setDisplayType(LINES);
    mainWindow.displayExtents = DisplayExtents{};
    frame();
    ASSERT_EQ(mainWindow.displayExtents.pitchTop, 72.0);

    const KivEvent* target = nullptr;
    for (const KivEvent* e : scopeManager.notes())
        if (e->time > scopeManager.scopeStartTime() + 1.0) {
            target = e;
            break;
        }
    ASSERT_NE(target, nullptr);
    const double fx = (target->time - scopeManager.scopeStartTime()) / scopeManager.scopeSpan();
    const double rowH = (2.0 - mainWindow.keyboardHeightFraction) / 14.0;
    const double fy = ((72 - target->pitch) * rowH + rowH * 0.5) / 2.0;
    Point p{static_cast<int32_t>(std::lround(fx * width)) + 1,
            static_cast<int32_t>(std::lround(fy * height))};
    ASSERT_TRUE(platform.clientToScreen(window(), p));
    send(WM_NCHITTEST, 0, makeLParam(p.x, p.y));
    EXPECT_EQ(mainWindow.hover.note, target);
    EXPECT_EQ(mainWindow.hover.distance, 0.0);
}

} // namespace

// A fresh context's first frame draws as every later frame of the same moment: the lines
// are smoothed in the first too, whatever state the last frame left.
TEST_F(PartDisplays, TheFirstFrameDrawsAsTheNext) {
    song.note(0, 64, 0.0, 1.0);
    song.note(0, 70, 1.5, 2.5);
    song.note(0, 62, 3.0, 4.0);
    finishAt(2.0);
    for (DisplayType type : {LINES, BALLS, WEDGES}) {
        graphics.reset();
        OffscreenRenderer fresh{graphics, mainWindow, colorManager};
        viewManager.setDisplayType(type);
        ASSERT_TRUE(fresh.drawFrame(W, H));
        const auto first = fresh.read();
        ASSERT_TRUE(fresh.drawFrame(W, H));
        const auto second = fresh.read();
        int differing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (first.at(x, y) != second.at(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << displayTypeToNumber(type);
    }
    graphics.reset();
}
