// Chord names from sounding pitches: the qualities, inversions, the rule for sets with
// two readings, and roots spelled in the key.
#include "render/displays/ChordName.h"
#include "drawing/TestFrame.h"
#include "render/displays/ChordLabel.h"
#include "render/displays/KeyEstimate.h"
#include "render/displays/PitchNames.h"
#include "support/AppTest.h"
#include "support/SmfBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tonics of major keys.
enum Key { C = 0, Db = 1, Eb = 3, E = 4, F = 5, Gb = 6, A = 9, Bb = 10 };

} // namespace

TEST(ChordName, NamesEveryQualityWithItsInversionsInTheKey) {
    struct Case {
        std::vector<uint8_t> pitches; // the lowest is the bass
        Key key;
        const char* name;
    } cases[] = {
        // Triads, root position and inversions, doubled and spread.
        {{60, 64, 67}, C, "C"},
        {{64, 67, 72}, C, "C/E"},
        {{43, 60, 64, 76, 79}, C, "C/G"},
        {{57, 60, 64}, C, "Am"},
        {{64, 69, 72}, C, "Am/E"},
        {{59, 62, 65}, C, "Bdim"},
        {{62, 65, 71}, C, "Bdim/D"},
        {{60, 64, 68}, C, "Caug"},
        {{60, 65, 67}, C, "Csus4"},
        {{60, 62, 67}, C, "Csus2"},
        // Sevenths.
        {{55, 59, 62, 65}, C, "G7"},
        {{53, 59, 62, 67}, C, "G7/F"},
        {{60, 64, 67, 71}, C, "Cmaj7"},
        {{59, 64, 67, 72}, C, "Cmaj7/B"},
        {{62, 65, 69, 72}, C, "Dm7"},
        {{59, 62, 65, 69}, C, "Bm7b5"},
        {{59, 62, 65, 68}, C, "Bdim7"},
        // Sixths and added ninths.
        {{60, 64, 67, 69}, C, "C6"},
        {{60, 63, 67, 69}, C, "Cm6"},
        {{60, 62, 64, 67}, C, "Cadd9"},
        {{64, 67, 72, 74}, C, "Cadd9/E"},
        {{60, 62, 63, 67}, C, "Cmadd9"},
        // Two readings: the one rooted on the bass, else the first in the list.
        {{57, 60, 64, 67}, C, "Am7"},
        {{64, 67, 69, 72}, C, "Am7/E"},
        {{57, 60, 63, 67}, C, "Am7b5"},
        {{62, 65, 69, 71}, C, "Dm6"},
        {{63, 67, 69, 72}, C, "Am7b5/E\u266D"},
        {{67, 72, 74}, C, "Gsus4"},
        {{62, 67, 72}, C, "Gsus4/D"},
        {{64, 68, 72}, C, "Eaug"},
        {{62, 65, 68, 71}, C, "Ddim7"},
        // Black-key roots and basses spelled in the key.
        {{61, 65, 68}, Db, "D\u266D"},
        {{61, 65, 68}, A, "C\u266F"},
        {{61, 65, 68}, C, "C\u266F"},
        {{66, 70, 73}, E, "F\u266F"},
        {{66, 70, 73}, Db, "G\u266D"},
        {{66, 70, 73}, Gb, "F\u266F"},
        {{56, 59, 63}, E, "G\u266Fm"},
        {{56, 59, 63}, Eb, "A\u266Dm"},
        {{70, 74, 77, 80}, Eb, "B\u266D7"},
        {{70, 74, 77, 80}, C, "B\u266D7"},
        {{63, 66, 69, 72}, Eb, "E\u266Ddim7"},
        {{63, 66, 69, 72}, E, "D\u266Fdim7"},
        {{60, 68, 75}, Eb, "A\u266D/C"},
        {{61, 66, 70}, Bb, "G\u266D/D\u266D"},
        {{61, 66, 70}, E, "F\u266F/C\u266F"},
        {{56, 61, 65}, F, "D\u266D/A\u266D"},
        // No chord.
        {{}, C, "N.C."},
        {{60}, C, "N.C."},
        {{60, 67, 72}, C, "N.C."},
        {{60, 72, 84}, C, "N.C."},
        {{60, 61, 62}, C, "N.C."},
        {{60, 64, 66}, C, "N.C."},
        {{60, 64, 67, 70, 74}, C, "N.C."},
    };
    for (const Case& c : cases) {
        std::string pitches;
        for (uint8_t p : c.pitches)
            pitches += std::to_string(p) + " ";
        EXPECT_EQ(ChordName::name(c.pitches, PitchNames::centreOfKey(c.key)), c.name)
            << pitches << "in the key on " << c.key;
    }
}

TEST(ChordName, SpellsByTheCentreOfTheMusicOnTheLineOfFifths) {
    // Around C as the tonic C's signature: C sharp, E flat, F sharp, A flat, B flat.
    for (int pc : {1, 3, 6, 8, 10})
        EXPECT_EQ(PitchNames::pitchClassNear(pc, PitchNames::centreOfKey(C)),
                  PitchNames::pitchClass(pc, C));
    // Leaning sharp and flat; the halfway points between a black key's two names.
    EXPECT_EQ(PitchNames::pitchClassNear(10, 4.1), "A\u266F");
    EXPECT_EQ(PitchNames::pitchClassNear(10, 3.9), "B\u266D");
    EXPECT_EQ(PitchNames::pitchClassNear(6, 0.1), "F\u266F");
    EXPECT_EQ(PitchNames::pitchClassNear(6, -0.1), "G\u266D");
    // White keys keep their names however far the music leans.
    EXPECT_EQ(PitchNames::pitchClassNear(5, 7.5), "F");
    EXPECT_EQ(PitchNames::pitchClassNear(11, -4.4), "B");
    // The line runs from just above G flat major's centre to F sharp major's.
    EXPECT_DOUBLE_EQ(PitchNames::centreOfKey(Gb), 7.5);
    EXPECT_DOUBLE_EQ(PitchNames::centreOfKey(Db), -3.5);
    EXPECT_DOUBLE_EQ(PitchNames::lineOfFifths(-1.0, 0), -1.0);
    EXPECT_DOUBLE_EQ(PitchNames::lineOfFifths(-5.0, 0), 7.0);
}

class KeyEstimateTest : public AppTest {};

TEST_F(KeyEstimateTest, CentresOnTheNotesAroundAndFallsBackToTheTonic) {
    // D flat major's I, IV and V7 for four seconds from 10 s; drums on channel 10 (E, B
    // and F sharp, loud and low) count for nothing. 960 ticks a second.
    SmfBuilder smf(0, 480);
    smf.track();
    const std::vector<std::vector<uint8_t>> chords = {
        {49, 53, 56}, {54, 58, 61}, {44, 48, 51, 54}, {49, 53, 56}};
    uint32_t delta = 9600;
    for (const auto& chord : chords) {
        for (uint8_t p : chord) {
            smf.noteOn(delta, 0, p, 90);
            delta = 0;
        }
        smf.noteOn(0, 9, 28, 127).noteOn(0, 9, 35, 127).noteOn(0, 9, 30, 127);
        delta = 960;
        for (uint8_t p : chord) {
            smf.noteOff(delta, 0, p);
            delta = 0;
        }
        smf.noteOff(0, 9, 28).noteOff(0, 9, 35).noteOff(0, 9, 30);
    }
    const std::vector<uint8_t> bytes = smf.bytes();
    ASSERT_TRUE(kivData.loadMidiData(bytes.data(), bytes.size()).ok());

    KeyEstimate key;
    const double around = key.centreAt(kivData, 12.0, colorManager);
    EXPECT_NEAR(around, PitchNames::centreOfKey(Db), 1.0);
    // Nothing within the window: the tonic's key, on another tonic too.
    EXPECT_DOUBLE_EQ(key.centreAt(kivData, 2.0, colorManager), PitchNames::centreOfKey(C));
    ASSERT_TRUE(colorManager.setTonic(4));
    EXPECT_DOUBLE_EQ(key.centreAt(kivData, 30.0, colorManager), PitchNames::centreOfKey(E));
    // The window reaches four seconds either side: a second of it holds the first chord.
    EXPECT_NEAR(key.centreAt(kivData, 7.0, colorManager), PitchNames::lineOfFifths(1.5, 1), 0.5);

    // A recording that goes on is read again: a loud E major chord over D flat major's
    // last second pulls the centre to the sharp side.
    for (uint8_t p : {28, 40, 44, 47, 52})
        kivData.addRealTime(13.0, NOTE_ON, p, 127);
    kivData.updatePendingNoteOffs(17.0);
    for (uint8_t p : {28, 40, 44, 47, 52})
        kivData.addRealTime(17.0, NOTE_OFF, p, 0);
    EXPECT_GT(key.centreAt(kivData, 16.0, colorManager), 4.5);
}

class ChordLabelTest : public AppTest {};

TEST_F(ChordLabelTest, NamesTheKeysHeldInLivePlay) {
    // A C major triad held from 1 s: at 2 s, where the take is, the held keys sound.
    TestFrame test(app);
    ChordLabel label;
    const auto nameAt = [&](double t) {
        kivData.updatePendingNoteOffs(t);
        scopeManager.setDynamicScope(t);
        return label.nameAt(test.context(640, 360, noteHistory, t, ModeManager::LIVEPLAY));
    };
    for (uint8_t p : {48, 64, 67})
        kivData.addRealTime(1.0, NOTE_ON, p, 100);
    EXPECT_EQ(nameAt(2.0), "C");
    kivData.addRealTime(2.0, NOTE_OFF, 64, 0);
    EXPECT_EQ(nameAt(2.5), "N.C.");
}
