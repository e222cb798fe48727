// The tonality estimate, its smoothing from frame to frame, and the staff's estimate from
// the silent harmonic indexes.
#include "render/displays/Tonality.h"
#include "core/Configuration.h"
#include "midi/ModeManager.h"
#include "render/ColorManager.h"
#include "render/NoteHistory.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "render/displays/TonalityStaff.h"
#include "render/displays/TonalityState.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"
#include "support/AppTest.h"
#include "ui/WindowHooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

// A pitch of harmonic index h with the tonic C, near middle C (7 is its own inverse mod 12).
uint8_t pitchOfIndex(int h) {
    // Seven semitones for each index, folded into the octave from 60 to 71: index 1 gives 67 (G),
    // index 4 gives 60 + 28 % 12 = 64 (E). h must not be negative, or the remainder could fall
    // below zero.
    return static_cast<uint8_t>(60 + (7 * h) % 12);
}

std::vector<SoundingNote> notesOf(std::initializer_list<int> pitches, double weight = 100.0) {
    std::vector<SoundingNote> notes;
    for (int p : pitches)
        notes.push_back({static_cast<uint8_t>(p), weight});
    return notes;
}

// The distance from a to b the short way round, signed.
double circularDifference(double a, double b) {
    // remainder() brings the result into -pi .. pi. From 6.2 to 0.1 the plain difference is -6.1,
    // which becomes about +0.183, a small step forwards across the seam.
    return std::remainder(b - a, 2.0 * pi);
}

// Named apart from the classes under test, which take these names.
class TonalityTest : public AppTest {};
class TonalityStaffTest : public AppTest {};

} // namespace

// The count is one for each note and not for each index, so three octaves of C count 3 and still
// give no estimate. One Tonality serves all cases, which also shows that a new estimate replaces
// the earlier contributions instead of adding to them. Without an estimate, angle and strength are
// exactly zero.
TEST_F(TonalityTest, EstimatesOnlyWhenTwoHarmonicIndexesSoundWithWeight) {
    const ColorManager colors{configuration, partManager, hooks.view, viewManager, partStates};
    struct Case {
        const char* what;
        std::vector<SoundingNote> notes;
        size_t count;
        bool estimated;
    } cases[] = {
        {"silence", {}, 0, false},
        {"one note", notesOf({60}), 1, false},
        {"octaves of one index", notesOf({48, 60, 72}), 3, false},
        {"two indexes of no weight", notesOf({60, 67}, 0.0), 2, false},
        {"a fifth", notesOf({60, 67}), 2, true},
    };
    Tonality tonality;
    for (const Case& c : cases) {
        EXPECT_EQ(tonality.estimate(c.notes, colors), c.count) << c.what;
        EXPECT_EQ(tonality.contributions().size(), c.count) << c.what;
        if (c.estimated) {
            EXPECT_GT(tonality.strength(), 0.0) << c.what;
        } else {
            EXPECT_EQ(tonality.angle(), 0.0) << c.what;
            EXPECT_EQ(tonality.strength(), 0.0) << c.what;
        }
    }
}

TEST_F(TonalityTest, ContributionsPointToTheirIndexLongerTheLowerTheyAre) {
    ColorManager colors{configuration, partManager, hooks.view, viewManager, partStates};
    colors.setTonic(2); // D
    Tonality tonality;
    // The contributions are expected in the order of these notes, so c[0] to c[3] below stand for
    // pitches 62, 69, 127 and 0.
    tonality.estimate({{62, 80.0}, {69, 50.0}, {127, 10.0}, {0, 1.0}}, colors);
    const auto& c = tonality.contributions();
    ASSERT_EQ(c.size(), 4u);
    // D, the tonic, points up; A, one fifth above, 30 degrees clockwise.
    EXPECT_EQ(c[0].htclass, 0u);
    EXPECT_DOUBLE_EQ(c[0].weight, 80.0);
    EXPECT_NEAR(c[0].x, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(c[0].y, (127.0 - 62) / 127.0);
    EXPECT_EQ(c[1].htclass, 1u);
    // atan2 gets x before y on purpose: that measures the angle clockwise from straight up, where
    // one fifth is a twelfth of a turn, pi / 6.
    EXPECT_NEAR(std::atan2(c[1].x, c[1].y), pi / 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(std::hypot(c[1].x, c[1].y), (127.0 - 69) / 127.0);
    // The top pitch has no length, the bottom one the full length.
    EXPECT_EQ(std::hypot(c[2].x, c[2].y), 0.0);
    EXPECT_DOUBLE_EQ(std::hypot(c[3].x, c[3].y), 1.0);
}

TEST_F(TonalityTest, TurnedByItsAngleTheWeightedSumPointsStraightDown) {
    const ColorManager colors{configuration, partManager, hooks.view, viewManager, partStates};
    // Chords whose sums lie in each quadrant, so the angle covers 0 .. 2 pi.
    const std::vector<std::vector<SoundingNote>> chords = {
        {{60, 100}, {67, 100}},          // C G
        {{60, 100}, {65, 60}},           // C F
        {{61, 90}, {66, 40}},            // C# F#
        {{64, 100}, {71, 100}},          // E B
        {{60, 30}, {64, 100}, {67, 70}}, // C E G
        {{60, 100}, {66, 100}},          // the tritone C F#
    };
    // Rebuilds the estimate from its parts. Each contribution is turned by the estimated angle and
    // summed by weight; the sum must then lie on the negative y axis, and its length over the
    // total weight must equal the strength. For C G the lengths are 67/127 and 60/127, 30 degrees
    // apart, which gives a strength of about 0.483.
    for (const auto& notes : chords) {
        Tonality tonality;
        tonality.estimate(notes, colors);
        EXPECT_GE(tonality.angle(), 0.0);
        EXPECT_LT(tonality.angle(), 2.0 * pi);
        EXPECT_GT(tonality.strength(), 0.0);
        EXPECT_LE(tonality.strength(), 1.0);
        TonalityState state;
        // Set directly, without smoothTonality(), so that the rotation uses the estimate itself
        // and not a lagging angle.
        state.shownAngle = tonality.angle();
        double x = 0, y = 0, weight = 0;
        for (const auto& c : tonality.contributions()) {
            const GlPoint r = state.rotateToTonality(c.x, c.y);
            x += r.x * c.weight;
            y += r.y * c.weight;
            weight += c.weight;
        }
        EXPECT_NEAR(x, 0.0, 1e-9) << notes.size() << " notes from " << int(notes[0].pitch);
        EXPECT_LT(y, 0.0);
        EXPECT_NEAR(-y / weight, tonality.strength(), 1e-12);
    }
    // A tritone pulls both ways: a weak estimate.
    Tonality tritone;
    tritone.estimate(chords.back(), colors);
    // C has length 67/127 and F# 61/127, in opposite directions and with equal weights, so the
    // mean is (67 - 61) / 2 / 127 = 3/127.
    EXPECT_NEAR(tritone.strength(), 3.0 / 127.0, 1e-12);
}

TEST(TonalityState, FollowsTheMeasuredDirectionWithALag) {
    TonalityState state;
    state.tonalityAngle = 2.0;
    state.tonalityWeight = 1.0;
    for (int frame = 0; frame < 10; ++frame)
        state.smoothTonality(0.01);
    EXPECT_GT(state.shownAngle, 0.0);
    EXPECT_LT(state.shownAngle, 0.5) << "a tenth of a second covers little of the way";
    // Another 30 s of frames, long enough for the angle to settle and the velocity to die away.
    for (int frame = 0; frame < 3000; ++frame)
        state.smoothTonality(0.01);
    EXPECT_NEAR(state.shownAngle, 2.0, 1e-3);
    EXPECT_NEAR(state.angleVelocity, 0.0, 1e-4);
}

TEST(TonalityState, CrossesTheSeamTheShortWay) {
    TonalityState state;
    state.shownAngle = 6.2;
    state.tonalityAngle = 0.1;
    double distance = circularDifference(state.shownAngle, 0.1);
    // About 0.183 the short way, against 6.1 the long way. This start distance is the bound for
    // every frame below, so a small overshoot passes but a turn the wrong way round does not.
    ASSERT_NEAR(distance, 0.1 + 2.0 * pi - 6.2, 1e-12);
    for (int frame = 0; frame < 3000; ++frame) {
        state.smoothTonality(0.01);
        const double left = circularDifference(state.shownAngle, 0.1);
        // Never further than at the start, and never the long way round.
        EXPECT_LE(std::abs(left), distance + 1e-9) << "frame " << frame;
        ASSERT_TRUE(std::isfinite(state.shownAngle));
    }
    EXPECT_NEAR(circularDifference(state.shownAngle, 0.1), 0.0, 1e-3);
}

TEST(TonalityState, KeepsTurningWithoutAnEstimateAndStandsStillWithoutTime) {
    TonalityState state;
    state.angleVelocity = 0.01;
    state.tonalityWeight = 0.0; // silence, or a single pitch class
    state.smoothTonality(0.01);
    state.smoothTonality(0.01);
    // At this frame time a call adds the whole velocity to the angle: two calls give 2 * 0.01 =
    // 0.02. Multiplied by dt as radians per second, it would have been only 0.0002.
    EXPECT_DOUBLE_EQ(state.shownAngle, 0.02);
    EXPECT_DOUBLE_EQ(state.angleVelocity, 0.01);

    // Zero, negative, not-a-number and infinite frame times must all leave the state alone. The
    // target is 1.0 away, so any step taken would show as a nonzero angle or velocity.
    for (double dt : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        TonalityState still;
        still.tonalityAngle = 1.0;
        still.smoothTonality(dt);
        EXPECT_EQ(still.shownAngle, 0.0) << dt;
        EXPECT_EQ(still.angleVelocity, 0.0) << dt;
    }
}

TEST_F(TonalityStaffTest, CentresOppositeTheLongestSilentRun) {
    struct Case {
        const char* what;
        std::vector<int> indexes; // sounding harmonic indexes
        // The middle of the longest silent run plus 6, on a circle of 12. Silent 5..11 has its
        // middle at 8, so the centre is 14 - 12 = 2. The run 10..1 has its middle at 11.5, which
        // gives 5.5. With 0 and 6 sounding, the runs 1..5 and 7..11 are equally long; the lower
        // has its middle at 3 and gives 9. Fewer than two sounding indexes, or no silent one, give
        // no centre.
        std::optional<double> centre;
    } cases[] = {
        {"silence", {}, std::nullopt},
        {"one index", {3}, std::nullopt},
        {"one index in two octaves", {3, 3}, std::nullopt},
        {"all twelve", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, std::nullopt},
        {"C G E: silent 5..11", {0, 1, 4}, 2.0},
        {"a run across the top, 10..1", {2, 3, 4, 5, 6, 7, 8, 9}, 5.5},
        {"two runs as long, the lower wins", {0, 6}, 9.0},
    };
    for (const Case& c : cases) {
        // A new history for each case, so that no notes of the case before are still sounding in
        // it.
        NoteHistory history{kivData, scopeManager, colorManager, modeManager, app.clock};
        history.configure(DECAY_BAND_COUNT, decayTable);
        KivEvent on;
        on.kivType = KT_NOTE;
        on.noteType = NOTE_ON;
        int octave = 0;
        for (int h : c.indexes) {
            // Every second note goes an octave up, so {3, 3} becomes pitches 69 and 81, two notes
            // of one index and not the same key twice. No note is ended, so all of them are held
            // when the centre is read.
            on.pitch = static_cast<uint8_t>(pitchOfIndex(h) + 12 * (octave++ % 2));
            history.event(&on);
        }
        EXPECT_EQ(TonalityStaff::silentRunCentre(history), c.centre) << c.what;
    }
}
