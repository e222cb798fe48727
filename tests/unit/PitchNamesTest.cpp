/*
 * Checks the text shown for pitches, keys and parts. Spelling depends on a pitch and a tonic, both
 * in semitones from C, and a key name on a centre counted in fifths and a tonic. Part names are
 * looked up in a PartManager that the test fills first.
 */
#include "render/displays/PitchNames.h"
#include "render/displays/PartNames.h"
#include "song/PartManager.h"

#include <gtest/gtest.h>

TEST(PitchNames, SpellsAsTheTonicsKeySignatureDoes) {
    // The last two rows lie outside 0..11 and must wrap: -1 to 11 and 13 to 1.
    struct Case {
        int pitchClass, tonic;
        const char* name;
    } cases[] = {
        {6, 7, "F\u266F"}, {10, 5, "B\u266D"}, {1, 2, "C\u266F"}, {1, 8, "D\u266D"},
        {3, 0, "E\u266D"}, {6, 0, "F\u266F"},  {8, 4, "G\u266F"}, {0, 3, "C"},
        {-1, 0, "B"},      {13, 7, "C\u266F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PitchNames::pitchClass(c.pitchClass, c.tonic), c.name)
            << c.pitchClass << " with tonic " << c.tonic;
    EXPECT_EQ(PitchNames::pitch(60, 0), "C4");
    // The octave is pitch / 12 - 1, so 60 gives 4 and 0 gives -1.
    EXPECT_EQ(PitchNames::pitch(0, 0), "C-1");
    EXPECT_EQ(PitchNames::pitch(70, 5), "B\u266D4");
}

TEST(PitchNames, NamesTheKeysOfAScaleByItsCentreInFifths) {
    // F C G D A E B is centred on D: C major or A minor.
    EXPECT_EQ(PitchNames::keyOfCentre(2.0, 0), "C major / A minor");
    // A fractional centre goes to the nearest fifth, here 2.
    EXPECT_EQ(PitchNames::keyOfCentre(2.4, 0), "C major / A minor");
    EXPECT_EQ(PitchNames::keyOfCentre(3.0, 0), "G major / E minor");
    EXPECT_EQ(PitchNames::keyOfCentre(1.0, 0), "F major / D minor");
    // One fifth below C is F, and the major key lies two fifths below its centre: E flat.
    EXPECT_EQ(PitchNames::keyOfCentre(-1.0, 0), "E\u266D major / C minor");
    // Fifths count from the tonic: index 2 from G is A, so G major.
    EXPECT_EQ(PitchNames::keyOfCentre(2.0, 7), "G major / E minor");
}

TEST(PartNames, TrackNameElseInstrumentElsePartNumber) {
    PartManager parts;
    parts.addPart(0, 0, 0);
    parts.addPart(1, 1, 0);
    // Channel 9, counted from 0, is General MIDI percussion, so no program is needed.
    parts.addPart(2, 9, 0);
    parts.addPart(3, 2, 0);
    parts.setTrackText(0, "  Lead voice\x01");
    parts.noteProgram(1, 40);
    parts.noteProgram(1, 0); // only the first program names the part
    parts.setTrackText(3, "A track name far longer than any legend should show");
    EXPECT_EQ(PartNames::name(parts, 0), "Lead voice");
    EXPECT_EQ(PartNames::name(parts, 1), "Violin");
    EXPECT_EQ(PartNames::name(parts, 2), "Drums");
    EXPECT_TRUE(PartNames::isPercussion(parts, 2));
    EXPECT_FALSE(PartNames::isPercussion(parts, 1));
    // 23 characters stay before the ellipsis; the space after them is dropped.
    EXPECT_EQ(PartNames::name(parts, 3), "A track name far longer\u2026");
    EXPECT_EQ(PartNames::name(parts, 7), "Part 8");
}
