/*
 * Checks how a frame maps pitch and time to window coordinates running from -1 to 1. Each test
 * writes a song, finishes it, then calls set() with a mode and two reference times before it reads
 * map(). The mode decides whether the pitch range comes from the scope or the song.
 */
#include "drawing/TestFrame.h"

#include "render/displays/PitchTimeFrame.h"
#include "support/AppTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PitchTimeFrameTest : public AppTest {
protected:
    // Margins left 0.2, right 0.1, top 0.1, bottom 0.3: tA at x -0.8, tB at 0.9, the top
    // pitch at y 0.9, the bottom one at -0.7.
    bool set(ModeManager::Mode mode, double tA, double tB) {
        return frame.set(test.context(100, 100, history, tB, mode), 0.2, 0.1, 0.1, 0.3, tA, tB);
    }

    TestSong song{app};
    TestFrame test{app};
    NoteHistory history{kivData, scopeManager, colorManager, modeManager, app.clock};
    // Some tests call set() on this frame repeatedly, so each call must replace the previous
    // mapping.
    PitchTimeFrame frame;
};

} // namespace

TEST_F(PitchTimeFrameTest, PlacesTheReferenceTimesAndTheSongsPitchRangeAtTheMargins) {
    song.note(0, 60, 1.0, 2.0);
    song.note(0, 72, 3.0, 4.0);
    song.finish();
    ASSERT_TRUE(set(ModeManager::PLAY, 10.0, 20.0));
    EXPECT_NEAR(frame.map(60, 10.0).x, -0.8, 1e-12);
    EXPECT_NEAR(frame.map(60, 10.0).y, -0.7, 1e-12);
    EXPECT_NEAR(frame.map(72, 20.0).x, 0.9, 1e-12);
    EXPECT_NEAR(frame.map(72, 20.0).y, 0.9, 1e-12);
    // Pitch 66 is halfway between 60 and 72, so y is halfway between -0.7 and 0.9.
    EXPECT_NEAR(frame.map(66, 15.0).y, 0.1, 1e-12);
    // The window's edges, beyond the reference times.
    EXPECT_NEAR(frame.map(66, frame.tLeftEdge).x, -1.0, 1e-12);
    // 10 s span 1.7 units of x, so the 0.1 margin adds about 0.59 s and this edge is near 20.59.
    EXPECT_NEAR(frame.map(66, frame.tRightEdge).x, 1.0, 1e-12);
}

TEST_F(PitchTimeFrameTest, TakesTheScopesPitchRangeInLivePlayAndTheSongsOtherwise) {
    song.note(0, 90, 1.0, 2.0); // the song's range
    song.note(0, 30, 1.0, 2.0);
    song.finish();
    scopeManager.reset(); // a scope whose range is another: 0..127
    // If the scope's range matched the song's 30..90, the cases below could not tell which one was
    // used.
    ASSERT_EQ(scopeManager.maxPitch(), 127);
    ASSERT_EQ(scopeManager.minPitch(), 0);
    struct Case {
        ModeManager::Mode mode;
        int top, bottom;
    } cases[] = {{ModeManager::LIVEPLAY, 127, 0},
                 {ModeManager::LIVEPLAYPAUSE, 127, 0},
                 {ModeManager::PLAY, 90, 30}};
    for (const Case& c : cases) {
        ASSERT_TRUE(set(c.mode, 0.0, 1.0));
        EXPECT_NEAR(frame.map(c.top, 0.0).y, 0.9, 1e-12) << ModeManager::name(c.mode);
        EXPECT_NEAR(frame.map(c.bottom, 0.0).y, -0.7, 1e-12) << ModeManager::name(c.mode);
    }
}

TEST_F(PitchTimeFrameTest, WidensASinglePitchAndRefusesAnEmptyTimeSpan) {
    song.note(0, 64, 1.0, 2.0);
    song.finish();
    ASSERT_TRUE(set(ModeManager::PLAY, 0.0, 1.0));
    // A lone 64 gets the range 63..65, which keeps the pitch scale from dividing by zero.
    EXPECT_NEAR(frame.map(64, 0.5).y, 0.1, 1e-12); // the middle of the range
    EXPECT_NEAR(frame.map(65, 0.5).y, 0.9, 1e-12);

    // The first end time gives a zero span, the second a reversed one.
    for (double tB : {1.0, 0.5}) {
        EXPECT_FALSE(set(ModeManager::PLAY, 1.0, tB)) << tB;
        // Even after a refusal map() must give finite numbers, which a division by the zero span
        // would not.
        const GlPoint p = frame.map(64, 1.0);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << tB;
    }
}
