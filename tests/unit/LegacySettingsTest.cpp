/*
 * Feeds settings text to a parser and checks the values, the derived timing and the log lines that
 * come out. Each test gets its own settings object, which starts without a time base, so a text
 * has to give one before a tempo can yield seconds per pulse. A load that fails must leave the
 * earlier values standing.
 */
#include "song/LegacySettings.h"
#include "core/Log.h"
#include "support/AppTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LegacySettingsTest : public AppTest {
protected:
    bool logHas(const std::string& text) const { return logged(text) > 0; }
    LegacySettings settings;
};

} // namespace

TEST_F(LegacySettingsTest, DerivesPulseTimingFromTempoAndTimeBase) {
    EXPECT_EQ(settings.secondsPerPulse, 0);
    EXPECT_EQ(settings.clockSpeed, 8);
    ASSERT_TRUE(
        settings.loadText("TIME_BASE: 196\nTEMPO: 120\nCLOCK_SPEED: 3\nNOTE_HEIGHT: 1.5\n"));
    EXPECT_EQ(settings.pulsesPerQuarter, 96);
    // 60 s / 120 beats / 96 pulses = 1/192 s.
    EXPECT_DOUBLE_EQ(settings.secondsPerPulse, 1.0 / 192);
    EXPECT_EQ(settings.clockSpeed, 3);
    EXPECT_EQ(settings.noteHeight, 1.5);
}

TEST_F(LegacySettingsTest, KeysMatchByPrefixAndOtherLinesAreSkipped) {
    ASSERT_TRUE(settings.loadText("TIME_BASE: 194\nTEMPOXYZ 100\nOTHER: 1 2 3\n"
                                  "junk words here\nTEMPO: 60\nKEY_NOTE: 5\n"));
    // The later TEMPO line decides the value, whatever the TEMPOXYZ line set before it.
    EXPECT_EQ(settings.tempo, 60);
    EXPECT_EQ(settings.keyNote, 5);
    EXPECT_TRUE(logHas("strange buffer [junk]"));
    EXPECT_FALSE(logHas("strange buffer [OTHER"));
    EXPECT_DOUBLE_EQ(settings.secondsPerPulse, 1.0 / 48);
}

TEST_F(LegacySettingsTest, InvalidFileCountsAsUnreadAndKeepsEarlierSettings) {
    ASSERT_TRUE(settings.loadText("TIME_BASE: 200 TEMPO: 100"));
    const double before = settings.secondsPerPulse;
    struct Case {
        const char* text;
        const char* log;
    } cases[] = {
        {"TIME_BASE: 201 TEMPO: 90", "ERROR: invalid TIME_BASE (201)"},
        {"TIME_BASE: 193", "ERROR: invalid TIME_BASE (193)"},
        {"TEMPO: 0", "ERROR: invalid TEMPO (0)"},
        {"TEMPO: -5 TIME_BASE: 196", "ERROR: invalid TEMPO (-5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(settings.loadText(c.text));
        EXPECT_TRUE(logHas(c.log));
        // The first case also carries a tempo of 90 and the last a time base of 196; neither may
        // show up here, because a rejected text changes nothing.
        EXPECT_EQ(settings.secondsPerPulse, before);
        EXPECT_EQ(settings.tempo, 100);
        EXPECT_EQ(settings.timeBase, 200);
    }
    // A fresh store has no time base: a file without one is invalid too.
    LegacySettings fresh;
    EXPECT_FALSE(fresh.loadText("TEMPO: 120"));
    EXPECT_FALSE(fresh.load("/nonexistent/song.kivcfg"));
}

TEST_F(LegacySettingsTest, ValuesThatDoNotParseAreLoggedAndReadingGoesOn) {
    ASSERT_TRUE(settings.loadText("COLORS: 1 2 x\nTIME_BASE: 196\nTEMPO: 120\n"));
    EXPECT_TRUE(logHas("ERROR: problem with COLORS"));
    EXPECT_EQ(settings.colors[1], 2);
    EXPECT_EQ(settings.tempo, 120);
}

TEST_F(LegacySettingsTest, ChannelColorComesFromThePalette) {
    std::string text = "TIME_BASE: 196 TEMPO: 120\nCOLORS:";
    // COLORS entry 16 + channel names a palette index: channel 2 gets 3, channel 4 gets 16.
    for (int i = 0; i < 256; ++i)
        text += i == 16 + 2 ? " 3" : i == 16 + 4 ? " 16" : " 0";
    text += "\nEGA_COLORS:";
    // The palette is 16 colours of three values each, so index 3 starts at 3 x 3 = 9.
    for (int i = 0; i < 48; ++i)
        text += i == 9 ? " 63" : i == 10 ? " 64" : " 0";
    ASSERT_TRUE(settings.loadText(text));
    unsigned rgb = 0;
    ASSERT_TRUE(settings.channelColor(2, rgb));
    EXPECT_EQ(rgb, 252u); // (63, 64, 0) x 4, each kept to 8 bits: (252, 0, 0)
    EXPECT_FALSE(settings.channelColor(4, rgb)); // palette index 16 does not exist
    // Entry 16 + 16 = 32 exists and holds 0, so it is the channel number that is refused.
    EXPECT_FALSE(settings.channelColor(16, rgb));
}
