/*
 * Writes small .kivdat songs and their .kivcfg settings into the fixture's folder, loads them
 * through kivData and checks what arrives in the store, the parts and the colours. A song is a run
 * of four-byte records: a delta, a status and two data bytes. The deltas add up to pulses, and the
 * time base and tempo of the settings turn pulses into seconds. A bad record or setting costs a
 * log line while the load still succeeds; a missing record file fails it. The last test calls
 * KivdatReader's colour and name helpers directly.
 */
#include "core/AppState.h"
#include "core/Log.h"
#include "render/ColorManager.h"
#include "song/KivData.h"
#include "song/KivdatReader.h"
#include "song/PartManager.h"
#include "ui/FileStateManager.h"

#include "support/SongFilesTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The 256 COLORS entries are palette indexes: the first 16 stay 0, the others take channelPalette.
// The 48 EGA values make 16 colours of three components, so indexes 0 to 15 exist and 16 is the
// first one past the end.
std::string settingsText(int timeBase, int tempo, int channelPalette = 1) {
    std::string text = "TIME_BASE: " + std::to_string(timeBase) +
                       "\nTEMPO: " + std::to_string(tempo) + "\nCOLORS:";
    for (int i = 0; i < 256; ++i) {
        text += ' ';
        text += std::to_string(i >= 16 ? channelPalette : 0);
    }
    text += "\nEGA_COLORS:";
    for (int i = 0; i < 48; ++i)
        text += i == 3 ? " 63" : " 0"; // palette colour 1: (63, 0, 0)
    return text + "\n";
}

class KivdatTest : public SongFilesTest {
protected:
    KivdatTest() : SongFilesTest("kivdat") {}

    // Writes song.kivdat and, unless settings is null, song.kivcfg; loads the song.
    bool load(const std::vector<uint8_t>& records, const char* settings,
              const char* name = "song") {
        const fs::path song = dir / (std::string(name) + ".kivdat");
        // The temporary stream is destroyed at the end of the statement, so the file is complete
        // and closed before the load opens it.
        std::ofstream(song, std::ios::binary)
            .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size()));
        // Null writes no settings but removes none either: a .kivcfg from an earlier load under
        // the same name would still be there to be read.
        if (settings) std::ofstream(dir / (std::string(name) + ".kivcfg")) << settings;
        return kivData.load(song.string()).ok();
    }
};

} // namespace

TEST_F(KivdatTest, RecordsAreTimedByTheSettings) {
    const std::string cfg = settingsText(196, 120);
    // Time base 196 at tempo 120 comes to 192 pulses a second, so the note starts at 192/192 = 1.0
    // s and ends at (192 + 96)/192 = 1.5 s.
    ASSERT_TRUE(load({192, 0x90, 60, 100, 96, 0x90, 60, 0, 0, 0xC0, 5, 0, 7, 7}, cfg.c_str()));
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImported);
    ASSERT_EQ(kivData.legacyRecords().size(), 3u); // the last two bytes make no record
    EXPECT_EQ(kivData.legacyRecords()[1].time, 288u);
    // A program change (0xC0) has one data byte, so the length counts status and program; the
    // record's fourth byte is padding.
    EXPECT_EQ(kivData.legacyRecords()[2].length, 2u);
    const KivEvent* on = kivData.firstNoteOn();
    ASSERT_NE(on, nullptr);
    EXPECT_DOUBLE_EQ(on->time, 1.0);
    ASSERT_NE(on->other, nullptr);
    EXPECT_EQ(on->other->noteType, NOTE_OFF); // a note-on of velocity 0
    EXPECT_DOUBLE_EQ(on->other->time, 1.5);
    // The palette colours the part: (63, 0, 0) x 4 and half-way to white.
    ASSERT_EQ(partManager.size(), 1u);
    EXPECT_EQ(colorManager.offPartColor(0), 252u);
    // Red is the low byte: (252 + 255) / 2 gives 253 and (0 + 255) / 2 gives 127, both rounded
    // down.
    EXPECT_EQ(colorManager.onPartColor(0), 253u | 127u << 8 | 127u << 16);
    EXPECT_EQ(colorManager.backgroundColor(), 0u);
}

TEST_F(KivdatTest, DeltasAddUpAndEachSongHasOnlyItsOwnEvents) {
    const std::string cfg = settingsText(200, 60);
    // The second time, 255 + 255 = 510, no longer fits the single byte that a delta has.
    ASSERT_TRUE(
        load({255, 0x90, 60, 1, 255, 0x80, 60, 0, 1, 0x91, 62, 1, 1, 0x81, 62, 0}, cfg.c_str()));
    EXPECT_EQ(kivData.legacyRecords()[0].time, 255u);
    EXPECT_EQ(kivData.legacyRecords()[1].time, 510u);
    ASSERT_TRUE(load({0, 0x92, 40, 1, 10, 0x82, 40, 0}, nullptr, "second"));
    EXPECT_EQ(kivData.size(), 2u);
    EXPECT_EQ(kivData.legacyRecords().size(), 2u);
    // No settings file of its own: timed by the last one read.
    EXPECT_DOUBLE_EQ(kivData.last()->time, 10 / 192.0);
    EXPECT_TRUE(logHas("second.kivcfg; using defaults"));
}

TEST_F(KivdatTest, BrokenFilesAreLoggedAndTheProgramGoesOn) {
    const std::string good = settingsText(196, 120);
    // The first three cases put one refused record before a good note pair, so two events are
    // left; the others keep a good pair and spoil or omit the settings.
    struct Case {
        const char* name;
        std::vector<uint8_t> records;
        std::string settings; // empty: no settings file
        const char* log;
        size_t events;
    } cases[] = {
        {"unsupported status",
         {0, 0xF0, 1, 2, 5, 0x90, 60, 1, 5, 0x80, 60, 0},
         good,
         "ERROR: unsupported KivEV.status (f0)",
         2},
        {"status below 0x80",
         {3, 0x30, 1, 2, 5, 0x90, 60, 1, 5, 0x80, 60, 0},
         good,
         "ERROR: invalid KivEV.status (30)",
         2},
        {"data byte above 0x7f",
         {3, 0x90, 0xC8, 2, 5, 0x90, 60, 1, 5, 0x80, 60, 0},
         good,
         "ERROR: invalid KivEV data (90 c8 02)",
         2},
        {"invalid time base",
         {0, 0x90, 60, 1, 5, 0x80, 60, 0},
         settingsText(250, 120),
         "ERROR: invalid TIME_BASE (250)",
         2},
        {"tempo of 0",
         {0, 0x90, 60, 1, 5, 0x80, 60, 0},
         settingsText(196, 0),
         "ERROR: invalid TEMPO (0)",
         2},
        {"no settings", {0, 0x90, 60, 1, 5, 0x80, 60, 0}, "", "song.kivcfg; using defaults", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kivLog.reset();
        // Without this the last case, which writes no settings, would find those of the case
        // before it.
        fs::remove(dir / "song.kivcfg");
        EXPECT_TRUE(load(c.records, c.settings.empty() ? nullptr : c.settings.c_str()));
        EXPECT_TRUE(logHas(c.log));
        EXPECT_FALSE(appState.isFatalError());
        EXPECT_EQ(kivData.size(), c.events);
    }
    // The refused record's delta still counts: 3 + 5 pulses at 1/192 s.
    kivLog.reset();
    ASSERT_TRUE(load({3, 0x30, 1, 2, 5, 0x90, 60, 1, 5, 0x80, 60, 0}, good.c_str()));
    EXPECT_DOUBLE_EQ(kivData.first()->time, 8 / 192.0);
}

TEST_F(KivdatTest, InvalidSettingsLeaveTheSongUncoloured) {
    ASSERT_TRUE(load({0, 0x90, 60, 1, 5, 0x80, 60, 0}, settingsText(196, 120, 16).c_str()));
    EXPECT_EQ(colorManager.offPartHsl(0), Hsl(0.5, 0.3, 0.5)); // palette index 16: defaults
    // A load that colours the part from the palette comes in between, so the default colours after
    // time base 180 cannot be left over from the first load.
    ASSERT_TRUE(load({0, 0x90, 60, 1, 5, 0x80, 60, 0}, settingsText(199, 120).c_str()));
    EXPECT_EQ(colorManager.offPartColor(0), 252u);
    ASSERT_TRUE(load({0, 0x90, 60, 1, 5, 0x80, 60, 0}, settingsText(180, 120).c_str()));
    EXPECT_EQ(colorManager.offPartHsl(0), Hsl(0.5, 0.3, 0.5));
    EXPECT_TRUE(logHas("ERROR: invalid TIME_BASE (180)"));
}

TEST_F(KivdatTest, MissingRecordFileFailsTheLoad) {
    EXPECT_FALSE(kivData.load((dir / "none.kivdat").string()));
    EXPECT_TRUE(logHas("unable to load " + (dir / "none.kivdat").string()));
    EXPECT_EQ(kivData.size(), 0u);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEmpty);
    EXPECT_EQ(kivData.getFileName(), "");
}

TEST(KivdatColorTest, RgbToHslAndLighterColor) {
    EXPECT_EQ(KivdatReader::rgbToHsl(0), Hsl(0, 0, 0));
    // The third component is the largest channel, so pure red has 1 here and not the 0.5 of the
    // common HSL lightness.
    EXPECT_EQ(KivdatReader::rgbToHsl(0x0000FF), Hsl(0, 1, 1));
    EXPECT_EQ(KivdatReader::rgbToHsl(0x00FF00), Hsl(1.0 / 3, 1, 1));
    EXPECT_EQ(KivdatReader::rgbToHsl(0xFF0000), Hsl(2.0 / 3, 1, 1));
    EXPECT_EQ(KivdatReader::rgbToHsl(0xFF00FF).toColorRef(), 0xFF00FFu); // g < b under red
    EXPECT_EQ(KivdatReader::rgbToHsl(0x7F7FFD).toColorRef(), 0x7F7FFDu);
    EXPECT_EQ(KivdatReader::lighterColor(252), 253u | 127u << 8 | 127u << 16);
    // Just the last extension changes; the dot in the folder name stays.
    EXPECT_EQ(KivdatReader::settingsName("/a.b/song.kivdat"), "/a.b/song.kivcfg");
}
