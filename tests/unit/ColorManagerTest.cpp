/*
 * Checks which colour a note gets, either from its part or from its pitch's distance to the tonic,
 * and how defaults, inversion, fading and the configuration change that. The tests set the tonic,
 * part colours, colouring mode or mute and solo states on the fixture's shared managers, then read
 * back HSL values or packed colours. Packed colours keep red in the lowest byte, so 0x0000FF is
 * red. Refused input is checked twice where it matters: the old state must remain and an error
 * must be in the log.
 */
#include "render/ColorManager.h"
#include "core/Configuration.h"
#include "core/Hsl.h"
#include "core/Log.h"
#include "render/ViewManager.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"
#include "support/AppTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

class ColorManagerTest : public AppTest {
protected:
    // True once at least one log line matches, since logged gives a count.
    bool logHas(const std::string& text) const { return logged(text) > 0; }
};

} // namespace

TEST_F(ColorManagerTest, DefaultHarmonicColorsStartAtBlueTonic) {
    EXPECT_EQ(colorManager.offHarmonicHsl(0), Hsl(2.0 / 3, 0.9, 0.4));
    EXPECT_EQ(colorManager.onHarmonicHsl(0), Hsl(2.0 / 3, 0.5, 0.7));
    // Neighbouring harmonic indices lie a twelfth of the hue circle apart: 2/3 + 1/12 = 0.75.
    EXPECT_DOUBLE_EQ(colorManager.offHarmonicHsl(1).h, 0.75);
    EXPECT_DOUBLE_EQ(colorManager.offHarmonicHsl(4).h, 0.0); // 1 wraps to 0
    EXPECT_EQ(colorManager.onHarmonicColor(0), Hsl(2.0 / 3, 0.5, 0.7).toColorRef());
    EXPECT_EQ(colorManager.backgroundColor(), 0u);
    EXPECT_EQ(colorManager.offDefaultColor(), 0x646464u);
    EXPECT_EQ(colorManager.onDefaultColor(), 0xFFFFFFu);
    // Index checks: out of range gives the defaults.
    EXPECT_EQ(colorManager.offHarmonicColor(12), 0x646464u);
    EXPECT_EQ(colorManager.onHarmonicColor(-1), 0xFFFFFFu);
    // No part has been given a colour yet, so any part number is beyond the table and falls back
    // to the default.
    EXPECT_EQ(colorManager.onPartHsl(3), colorManager.onDefaultHsl());
}

TEST_F(ColorManagerTest, HarmonicIndexCountsFifthsFromTonic) {
    // Entry d is d * 7 mod 12, the number of fifths up to that pitch class: d = 3 gives 21 mod 12
    // = 9.
    const int expected[12] = {0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5};
    for (int d = 0; d < 12; ++d)
        EXPECT_EQ(colorManager.harmonicIndex(60 + d), expected[d]);
    ASSERT_TRUE(colorManager.setTonic(2));
    // Pitch 69 is 67 semitones above tonic 2, which is 7 mod 12, and 7 * 7 mod 12 = 1: one fifth
    // up.
    EXPECT_EQ(colorManager.harmonicIndex(69), 1);
    EXPECT_EQ(colorManager.harmonicIndex(62), 0);
    // 1 - 2 is negative, so it has to wrap to 11 before the multiplication: 11 * 7 mod 12 = 5. A
    // plain remainder would give a negative index.
    EXPECT_EQ(colorManager.harmonicIndex(1), 5); // below the tonic: the leading note
}

TEST_F(ColorManagerTest, SetTonicTakesPitchClassAndRefusesOthers) {
    // A full pitch is reduced to its class: 61 mod 12 = 1. The refused calls below must leave this
    // 1 in place.
    EXPECT_TRUE(colorManager.setTonic(61));
    EXPECT_EQ(colorManager.tonic(), 1);
    EXPECT_FALSE(colorManager.setTonic(130));
    EXPECT_TRUE(logHas("ERROR: ColorManager::setTonic(pitch=130)"));
    EXPECT_FALSE(colorManager.setTonic(-1));
    EXPECT_TRUE(logHas("ERROR: ColorManager::setTonic(pitch=-1)"));
    EXPECT_EQ(colorManager.tonic(), 1);
}

TEST_F(ColorManagerTest, AssignPartColorsSharesCircleAmongPartsWithNotes) {
    partManager.registerEvent(0, 0, true);
    // The false marks the part as having no notes. It keeps its place in the table, hence the
    // count of 3, but takes no share of the hue circle.
    partManager.registerEvent(1, 0, false);
    partManager.registerEvent(2, 0, true);
    colorManager.setTonic(5);
    colorManager.assignPartColors();
    ASSERT_EQ(colorManager.partColorCount(), 3);
    // Two parts share the circle, so their hues are half a turn apart: 0.25 and 0.75.
    EXPECT_EQ(colorManager.offPartHsl(0), Hsl(0.25, 0.3, 0.5));
    EXPECT_EQ(colorManager.onPartHsl(0), Hsl(0.25, 0.5, 0.9));
    EXPECT_EQ(colorManager.offPartHsl(2), Hsl(0.75, 0.3, 0.5));
    EXPECT_EQ(colorManager.offPartColor(1), 0x646464u);
    EXPECT_EQ(colorManager.onPartColor(1), 0xFFFFFFu);
    // Assigning part colours also puts the tonic back to 0, from the 5 set above.
    EXPECT_EQ(colorManager.tonic(), 0);
    EXPECT_EQ(colorManager.foregroundColor(), 0xFFFFFFu);
}

TEST_F(ColorManagerTest, ColorRefFollowsColoringMode) {
    // Naming part 2 in an empty table grows it to three entries, which is why part 1 has a colour
    // to look up below.
    colorManager.setPartHsl(2, Hsl(0, 1, 1), Hsl(1.0 / 3, 1, 1));
    KivEvent note;
    note.part = 2;
    note.pitch = 62;
    EXPECT_EQ(colorManager.colorRef(&note, false), 0x0000FFu);
    EXPECT_EQ(colorManager.colorRef(&note, true), 0x00FF00u);
    note.part = 1; // filled in with the default pair until something names it
    EXPECT_EQ(colorManager.colorRef(&note, false), 0x646464u);
    EXPECT_EQ(colorManager.colorRef(&note, true), 0xFFFFFFu);

    note.part = 5;
    EXPECT_EQ(colorManager.colorRef(&note, true), 0xFFFFFFu);
    EXPECT_TRUE(logHas("ERROR: ColorManager::colorRef(5) ... only have 3 colors"));
    // Asked again every frame, it is logged once until the part colours change.
    const size_t lines = kivLog.lineCount();
    for (int frame = 0; frame < 100; ++frame)
        colorManager.colorRef(&note, frame % 2);
    EXPECT_EQ(kivLog.lineCount(), lines);
    // A fourth entry changes the part colours, so the next failed lookup is logged again, now with
    // the new count.
    colorManager.setPartHsl(3, Hsl(), Hsl());
    colorManager.colorRef(&note, true);
    EXPECT_TRUE(logHas("ERROR: ColorManager::colorRef(5) ... only have 4 colors"));
    note.part = -1;
    EXPECT_EQ(colorManager.colorRef(&note, false), 0x646464u);

    // By pitch class the part number is not looked up, so the -1 left in the note does no harm.
    // Pitch 62 on tonic 2 is index 0.
    viewManager.setColoringMode(ViewManager::ColoringMode::BY_PITCH_CLASS);
    colorManager.setTonic(2);
    EXPECT_EQ(colorManager.colorRef(&note, true), colorManager.onHarmonicColor(0));
    EXPECT_EQ(colorManager.hsl(&note, false), colorManager.offHarmonicHsl(0));
}

// A part not sent is drawn 30 % of its colour, 70 % background, in every colouring and
// through both lookups; the other parts keep their colours.
TEST_F(ColorManagerTest, APartNotSentIsFadedTowardTheBackground) {
    colorManager.setPartHsl(2, Hsl(0, 1, 1), Hsl(1.0 / 3, 1, 1));
    KivEvent note, other;
    note.part = 2;
    other.part = 1;
    // Taken before anything is muted, as the reference for a part that must not change.
    const std::uint32_t otherOff = colorManager.colorRef(&other, false);
    // Compares the three channels separately with a tolerance of 2, because going through HSL and
    // back can round differently from mixing the packed colour directly.
    auto closeTo = [](std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) return false;
        return true;
    };

    partStates.setMuted(2, true);
    // 30 % of 255 is 76.5, rounded to 77 or 0x4D; the black background adds nothing.
    EXPECT_EQ(colorManager.colorRef(&note, false), 0x00004Du) << "red on black";
    EXPECT_EQ(colorManager.colorRef(&note, true), 0x004D00u);
    EXPECT_TRUE(closeTo(colorManager.hsl(&note, false).toColorRef(), 0x00004D));
    EXPECT_EQ(colorManager.colorRef(&other, false), otherOff);

    colorManager.setBackgroundHsl(Hsl(0, 0, 1));
    // Red stays full, as both colours have it at 255. Green and blue come from the white alone: 70
    // % of 255 is 178.5, rounded to 0xB3.
    EXPECT_EQ(colorManager.colorRef(&note, false), 0xB3B3FFu) << "red on white";
    EXPECT_TRUE(closeTo(colorManager.hsl(&note, false).toColorRef(), 0xB3B3FF));

    viewManager.setColoringMode(ViewManager::ColoringMode::BY_PITCH_CLASS);
    EXPECT_NE(colorManager.colorRef(&note, true), colorManager.onHarmonicColor(0));
    partStates.setMuted(2, false);
    EXPECT_EQ(colorManager.colorRef(&note, true),
              colorManager.onHarmonicColor(colorManager.harmonicIndex(note.pitch)));
    // Part 2 is no longer muted, but a solo on another part silences it just the same, so it fades
    // again.
    partStates.setSoloed(1, true);
    EXPECT_NE(colorManager.colorRef(&note, true),
              colorManager.onHarmonicColor(colorManager.harmonicIndex(note.pitch)))
        << "not soloed while another part is";
}

TEST_F(ColorManagerTest, SetPartHslRefusesImpossiblePartNumbers) {
    EXPECT_FALSE(colorManager.setPartHsl(-1, Hsl(), Hsl()));
    // The first number past the limit. A refused call must not grow the table either, so the count
    // stays 0.
    EXPECT_FALSE(colorManager.setPartHsl(ColorManager::maxPartNumber + 1, Hsl(), Hsl()));
    EXPECT_EQ(colorManager.partColorCount(), 0);
    // Harmonic indices run from 0 to 11.
    colorManager.setHarmonicHsl(12, Hsl(), Hsl());
    EXPECT_TRUE(logHas("ERROR: ColorManager::setHarmonicHsl(12)"));
}

TEST_F(ColorManagerTest, InvertTwiceRestoresEveryColor) {
    partManager.registerEvent(0, 0, true);
    partManager.registerEvent(0, 1, true);
    colorManager.assignPartColors();
    colorManager.setBackgroundHsl(Hsl(0.1, 0.2, 0.25));
    // A copy with its own colours, so inverting the original leaves it as the reference for both
    // steps.
    const ColorManager before = colorManager;

    // Inverting swaps each on colour with its off colour and mirrors the background's lightness:
    // 0.25 becomes 0.75. The foreground turns black to stay readable on it.
    colorManager.invert();
    EXPECT_EQ(colorManager.offPartHsl(0), before.onPartHsl(0));
    EXPECT_EQ(colorManager.onHarmonicColor(3), before.offHarmonicColor(3));
    EXPECT_DOUBLE_EQ(colorManager.backgroundHsl().l, 0.75);
    EXPECT_EQ(colorManager.foregroundColor(), 0u);

    colorManager.invert();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(colorManager.offPartHsl(i), before.offPartHsl(i));
        EXPECT_EQ(colorManager.onPartColor(i), before.onPartColor(i));
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(colorManager.offHarmonicHsl(i), before.offHarmonicHsl(i));
        EXPECT_EQ(colorManager.onHarmonicColor(i), before.onHarmonicColor(i));
    }
    EXPECT_EQ(colorManager.backgroundColor(), before.backgroundColor());
    EXPECT_EQ(colorManager.foregroundColor(), before.foregroundColor());
}

TEST_F(ColorManagerTest, HarmonicColorsComeFromTheConfiguration) {
    colorManager.loadHarmonicColors();
    double h = 0;
    // After a load the configuration holds the default colours too, one key for each component, so
    // they can be edited there.
    ASSERT_TRUE(configuration.getDouble("colorManager.OffHarmonicColor.0.H", h));
    EXPECT_DOUBLE_EQ(h, 2.0 / 3);
    double l = 0;
    EXPECT_TRUE(configuration.getDouble("colorManager.OnHarmonicColor.11.L", l));
    EXPECT_DOUBLE_EQ(l, 0.7);

    configuration.setDouble("colorManager.OnHarmonicColor.3.S", 0.25);
    configuration.setDouble("colorManager.OnHarmonicColor.3.L", 7);    // clamped
    configuration.setDouble("colorManager.OffHarmonicColor.3.H", NAN); // refused
    // A hue that is not a number must leave the colour as it was, so the current one is kept for
    // comparison.
    const Hsl offBefore = colorManager.offHarmonicHsl(3);
    colorManager.loadHarmonicColors();
    EXPECT_DOUBLE_EQ(colorManager.onHarmonicHsl(3).s, 0.25);
    EXPECT_DOUBLE_EQ(colorManager.onHarmonicHsl(3).l, 1.0);
    // The packed colour is held to the HSL value after a load, so both lookups agree.
    EXPECT_EQ(colorManager.onHarmonicColor(3), colorManager.onHarmonicHsl(3).toColorRef());
    EXPECT_EQ(colorManager.offHarmonicHsl(3), offBefore);

    // The dialog's change is written back and survives the next load; invert is not.
    colorManager.setHarmonicHsl(5, Hsl(0.5, 0.5, 0.5), Hsl(0.1, 0.1, 0.1));
    // Inverting before the load makes a wrong write visible: had the swap been stored, the on and
    // off colours of index 5 would come back exchanged.
    colorManager.invert();
    colorManager.loadHarmonicColors();
    EXPECT_EQ(colorManager.offHarmonicHsl(5), Hsl(0.5, 0.5, 0.5));
    EXPECT_EQ(colorManager.onHarmonicHsl(5), Hsl(0.1, 0.1, 0.1));
}
