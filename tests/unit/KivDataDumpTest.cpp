// The dump files: their exact header lines and printf columns, whatever the values.
#include "support/SmfBuilder.h"
#include "support/SongTestSupport.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

std::string printed(const char* format, const KivEvent& e) {
    char text[512];
    std::snprintf(text, sizeof text, format, e.usecs, int(e.ticks), e.time, e.part, e.kivType,
                  e.noteType, e.channel, e.pitch, e.velocity, static_cast<const void*>(e.other));
    std::string line = text;
    line.pop_back(); // the line end
    return line;
}

class KivDataDumpTest : public SongTest {};

TEST_F(KivDataDumpTest, DumpsMatchTheirPrintfFormats) {
    TempDir dir;
    kivData.setDumpDirectory(dir.path());
    // Tempo, notes, a dead note-off, and deltas so long that the ticks pass 2^31 and
    // the times grow large.
    SmfBuilder b(1, 1);
    b.track().tempo(0, 0xFFFFFF).noteOff(0, 0, 10);
    b.track().noteOn(0, 3, 127, 127).noteOff(5, 3, 127).controller(0x0FFFFFFF, 15, 0x7F, 0x7F);
    for (int i = 0; i < 9; ++i)
        b.noteOn(0x0FFFFFFF, 1, 60, 1).noteOff(0, 1, 60);
    std::vector<uint8_t> data = b.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));

    struct Dump {
        const char* file;
        const char* header;
        const char* format;
    };
    const Dump dumps[] = {
        {"dump.mevec.midi.txt",
         "usecs   ticks  time part kivType noteType channel pitch velocity    other",
         "%5d %7d %.3f %4d %7d %8x %7x %5x %8x %p\n"},
        {"dump.tmap.txt",
         " usecs   ticks  time part kivType noteType channel pitch velocity    other",
         "%6d %7d %.3f %4d %7d %8x %7x %5x %8x %p\n"},
        {"dump.list.txt",
         "usecs   ticks    time part kivType noteType channel pitch velocity    other",
         "%5d %7d %7.3f %4d %7d %8x %7x %5x %8x %p\n"},
    };
    for (const Dump& dump : dumps) {
        SCOPED_TRACE(dump.file);
        std::vector<std::string> lines = readLines(dir.file(dump.file));
        ASSERT_EQ(lines.size(), kivData.size() + 1);
        EXPECT_EQ(lines[0], dump.header);
        // Every dump is written before the notes are paired, the event vector also
        // before the times are derived, and in reading order: compare it as a set.
        bool vector = dump.file == std::string("dump.mevec.midi.txt");
        std::vector<std::string> got(lines.begin() + 1, lines.end()), want;
        for (size_t i = 0; i < kivData.size(); ++i) {
            KivEvent e = *kivData.at(i);
            e.other = nullptr;
            if (e.kivType == KT_DEAD) { // the unpaired note-off, before it died
                e.kivType = KT_NOTE;
                e.noteType = NOTE_OFF;
            }
            if (vector) e.time = 0.0;
            want.push_back(printed(dump.format, e));
        }
        if (vector) {
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
        }
        EXPECT_EQ(got, want);
    }
}

TEST_F(KivDataDumpTest, NoDirectoryNoDumpsAndAnUnwritableOneIsSkipped) {
    TempDir dir;
    std::vector<uint8_t> data =
        SmfBuilder(0, 96).track().noteOn(0, 0, 60, 1).noteOff(1, 0, 60).bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    kivData.setDumpDirectory(dir.file("missing/folder"));
    kivData.clear();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    EXPECT_EQ(kivData.size(), 2u);
    EXPECT_EQ(logged("ERROR: unable to write"), 3);
}

} // namespace

// The player writes a load's dumps once the song is on the screen, from the store as it
// is then; the files must be those a load writes at once, dead and paired notes included.
TEST_F(KivDataDumpTest, DeferredDumpsAreTheDumpsOfTheLoad) {
    SmfBuilder b(1, 1);
    b.track().tempo(0, 500000).noteOff(0, 0, 10);         // a note-off without a note
    b.track().noteOn(0, 3, 64, 90).noteOn(10, 3, 64, 90); // a note-on left without an end
    b.noteOn(0, 1, 60, 100).noteOff(96, 1, 60).controller(5, 1, 7, 100);
    const std::vector<uint8_t> data = b.bytes();
    const char* files[] = {"dump.mevec.midi.txt", "dump.tmap.txt", "dump.list.txt"};

    TempDir now;
    kivData.setDumpDirectory(now.path());
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));

    TempDir later;
    kivData.setDumpDirectory(later.path());
    kivData.setDeferDumps(true);
    kivData.clear(); // as a load from a file does first
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    for (const char* file : files)
        EXPECT_FALSE(std::ifstream(later.file(file)).good()) << file << " before the picture";
    ASSERT_TRUE(kivData.hasDeferredDumps());
    kivData.startDeferredDumps();
    kivData.finishDumps();
    EXPECT_FALSE(kivData.hasDeferredDumps());
    for (const char* file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(readLines(later.file(file)), readLines(now.file(file)));
    }

    // Clearing the store waits for the dumps under way, which come out whole.
    kivData.clear();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    kivData.startDeferredDumps();
    kivData.clear();
    EXPECT_EQ(readLines(later.file("dump.list.txt")), readLines(now.file("dump.list.txt")));
    kivData.setDeferDumps(false);
}
