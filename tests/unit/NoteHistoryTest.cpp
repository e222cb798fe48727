// The note history: counts of sounding notes by harmonic index and their decaying levels.
#include "render/NoteHistory.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "song/KivData.h"
#include "support/MidiTestSupport.h"

#include <cmath>

namespace {

// The history is configured with the program's own band count and time constants before each test,
// so a test that configures its own bands does not affect the next one.
class NoteHistoryTest : public MidiPlayTest {
protected:
    void SetUp() override {
        MidiPlayTest::SetUp();
        colorManager.reset();
        noteHistory.reset();
        noteHistory.configure(DECAY_BAND_COUNT, decayTable);
    }
    // The history is emptied first, while everything the base class set up still exists.
    void TearDown() override {
        noteHistory.reset();
        MidiPlayTest::TearDown();
    }
    // There is one static event for each value of the flag, so a second call with the same flag
    // overwrites the first event: use the pointer before calling again. Only the type and pitch
    // fields are filled in.
    static KivEvent* note(uint8_t pitch, bool on) {
        static KivEvent events[2];
        KivEvent* e = &events[on];
        e->kivType = KT_NOTE;
        e->noteType = on ? NOTE_ON : NOTE_OFF;
        e->pitch = pitch;
        return e;
    }
};

} // namespace

TEST_F(NoteHistoryTest, CountsByHarmonicIndexAndLogsASpuriousNoteOff) {
    // The harmonic index counts fifths above C, so pitch 67 has index 1. Pitch 55 is the same G an
    // octave lower and joins that count: two notes, one sounding class.
    noteHistory.event(note(67, true)); // G: one fifth above C
    noteHistory.event(note(55, true));
    EXPECT_EQ(noteHistory.soundingCount(1), 2u);
    EXPECT_EQ(noteHistory.soundingClassCount(), 1);
    noteHistory.event(note(62, false)); // D was not sounding
    EXPECT_TRUE(logHas("NoteHistory::event() spurious NOTE OFF"));
    EXPECT_EQ(noteHistory.soundingCount(2), 0u);
    EXPECT_EQ(noteHistory.level(4, 1), 0.0) << "no fifth band";
    // Indices run from 0 to 11, so 12 reads as silence, as a band past the last does.
    EXPECT_EQ(noteHistory.level(0, 12), 0.0);
}

TEST_F(NoteHistoryTest, LevelsRiseAndFallWithEachBandsTimeConstants) {
    noteHistory.reset(0.0);
    // This sets the starting point of the next interval, so the call at 160.0 covers exactly 60 s.
    noteHistory.decay(100.0);
    noteHistory.event(note(60, true));
    noteHistory.decay(160.0); // a minute of sounding
    EXPECT_NEAR(noteHistory.level(0, 0), 1.0, 1e-9);
    EXPECT_NEAR(noteHistory.level(1, 0), 1.0, 1e-9) << "rise 0: at once";
    noteHistory.event(note(60, false));
    noteHistory.decay(160.01);
    EXPECT_NEAR(noteHistory.level(0, 0), std::exp(-1.0), 1e-6) << "band 0 falls 63 % in 10 ms";
    EXPECT_NEAR(noteHistory.level(3, 0), std::exp(-0.01 / 10.0), 1e-6);
    // Successive steps multiply: exp(-0.001) from the first 10 ms times exp(-1) from the next 10 s
    // is exp(-1.001), about 0.3675. The level therefore does not depend on how the time is divided
    // into frames.
    noteHistory.decay(170.01);
    EXPECT_NEAR(noteHistory.level(3, 0), std::exp(-10.01 / 10.0), 1e-6);
}

TEST_F(NoteHistoryTest, NoTimePassingAndZeroTimeConstantsGiveNoNaN) {
    const double zeros[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    noteHistory.configure(4, zeros);
    noteHistory.reset(0.0);
    noteHistory.decay(5.0);
    noteHistory.event(note(60, true));
    // With an interval and a time constant both 0, a plain quotient would be 0/0. The level has to
    // stay at its old value of 0, although the note already sounds.
    noteHistory.decay(5.0); // frame interval 0: nothing changes
    EXPECT_EQ(noteHistory.level(2, 0), 0.0);
    noteHistory.decay(5.001);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(noteHistory.level(b, 0), 1.0) << "the target at once";
    noteHistory.event(note(60, false));
    noteHistory.decay(5.002);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(noteHistory.level(b, 0), 0.0);
}

TEST_F(NoteHistoryTest, ResetCountsTheNotesSoundingAtThatMoment) {
    SmfBuilder smf(1, 96);
    smf.track().noteOn(0, 0, 60, 100).noteOff(96, 0, 60); // C 0.0 - 0.5 s
    smf.noteOn(0, 0, 62, 100).noteOff(96, 0, 62);         // D 0.5 - 1.0 s
    ASSERT_TRUE(load(smf));
    scopeManager.setMidTime(0.5);
    noteHistory.reset(0.75);
    EXPECT_EQ(noteHistory.soundingCount(2), 1u) << "D is held";
    // Both ends are exclusive: a note counts only if it starts before the given time and ends
    // after it. At 0.5 neither C (0.0 to 0.5) nor D (0.5 to 1.0) qualifies.
    noteHistory.reset(0.5);
    EXPECT_EQ(noteHistory.soundingCount(0), 0u) << "C ends exactly then";
    EXPECT_EQ(noteHistory.soundingCount(2), 0u) << "D starts exactly then";
}
