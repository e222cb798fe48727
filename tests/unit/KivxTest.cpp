/*
 * Runs .kivx songs through loading, editing and saving, and checks the events, parts, colours and
 * settings as well as the text written back. Most tests put a text into the fixture's folder, load
 * it through kivData, and then look at the shared managers and the log that the load filled. The
 * writer is also called directly where just its text matters. Because kivData, the managers and
 * kivLog keep their contents between calls within a test, loops reset the log before each case,
 * and values to compare are copied before the next load. Tests that change process-wide state,
 * such as the file size limit or the locale, put it back before they go on.
 */
#include "core/AppState.h"
#include "core/Log.h"
#include "core/ReplacingFile.h"
#include "midi/MidiObject.h"
#include "render/ColorManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/KivxReader.h"
#include "song/KivxWriter.h"
#include "song/PartManager.h"
#include "song/SongBuilder.h"
#include "ui/FileStateManager.h"

#include "support/SmfBuilder.h"
#include "support/SongFilesTest.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>
#include <memory>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Replaces what the file held. The stream closes on return, so a load right after sees the whole
// text.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class KivxTest : public SongFilesTest {
protected:
    KivxTest() : SongFilesTest("kivx") {}

    // Loads a .kivx text through the program's own entry point.
    bool loadKivx(const std::string& text, const std::string& name = "song.kivx") {
        writeText(dir / name, text);
        // True for a song read in part as well, so tests of broken files check the log and
        // isIncomplete() too. The path becomes the name that saveKivx() writes to.
        return kivData.load((dir / name).string()).ok();
    }

    // A copy of one note's values with its start and end in seconds. Copies outlast the next load,
    // so two loads can be compared.
    struct Note {
        double on, off;
        int part, channel, pitch, velocity;
    };
    std::vector<Note> notes() const {
        std::vector<Note> out;
        // Walks the events in song order and makes one Note from a note-on and its partner. The
        // partner is read without a check, so use this on songs whose note-ons all have a
        // note-off.
        for (const KivEvent* e = kivData.first(); e; e = kivData.next(e))
            if (e->isNoteOn())
                out.push_back(
                    {e->time, e->other->time, e->part, e->channel, e->pitch, e->velocity});
        return out;
    }
};

// Written just as the writer writes, so that load and save must give the same bytes. An event line
// starts with the time since the event before it, in units of 100 microseconds; the status and
// data bytes at its end are hexadecimal, so 3c is pitch 60.
const char* const exampleSong = "COLOR 7 0 0 0.3 0.5 0 0.5 0.8\n"
                                "PART 3 1 0 0\n"
                                "COLORMODE 1 0\n"
                                "BACKGROUNDHSL 3 0 0 0\n"
                                "WIDTH 1 10\n"
                                "HEIGHT 1 1\n"
                                "FORCECHANNELONE 1 0\n"
                                "TEMPO 1 0\n"
                                "TONIC 1 0\n"
                                "TICUSEC 1 100\n"
                                "EVENTS 2\n"
                                "5000 4 0 90 3c 64\n"
                                "200000 4 0 80 3c 00\n";

} // namespace

TEST_F(KivxTest, ExampleSongLoadsAndSavesLineForLine) {
    ASSERT_TRUE(loadKivx(exampleSong));
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateSaved);
    ASSERT_EQ(kivData.size(), 2u);
    const KivEvent* on = kivData.first();
    EXPECT_TRUE(on->isNoteOn());
    EXPECT_DOUBLE_EQ(on->time, 0.5);
    // The delta of 5000 units is 5000 ticks, or 5000 x 100 = 500000 microseconds.
    EXPECT_EQ(on->ticks, 5000u);
    EXPECT_EQ(on->usecs, 500000);
    // Deltas add up: 5000 + 200000 = 205000 units, which is 20.5 seconds.
    EXPECT_DOUBLE_EQ(on->other->time, 20.5);
    EXPECT_EQ(kivData.getHighestPitch(), 60);
    ASSERT_EQ(partManager.size(), 1u);
    EXPECT_EQ(partManager.getPart(0).track, 1u);
    EXPECT_EQ(partManager.getPart(0).noteOn, 1u);
    // The last three values of the COLOR line are the colour of a sounding note; the three before
    // them are for a silent one.
    EXPECT_EQ(colorManager.onPartHsl(0), Hsl(0, 0.5, 0.8));

    const fs::path out = dir / "copy.kivx";
    ASSERT_TRUE(kivData.saveKivxAs(out.string()));
    EXPECT_EQ(readText(out), exampleSong);
    // A successful save under another name makes that name the song's own.
    EXPECT_EQ(kivData.getFileName(), out.string());
}

TEST_F(KivxTest, WriterRoundsAgainstRunningTotal) {
    // No file is loaded here, so the part and its colours are set by hand.
    partManager.registerEvent(0, 0, true);
    colorManager.setPartHsl(0, Hsl(0.123456789, 0.5, 0.5), Hsl(0.25, 1, 1));
    // Held by pointer so that a second builder can take its place further down.
    auto song = std::make_unique<SongBuilder>(kivData);
    // Rounded to the nearest unit alike on both sides of 0, so -0.00026 and 0.00026 lie
    // three units from 0, and 1.1625 (11624.99999... units in binary) stays 11625.
    for (double t : {-0.00026, -0.00014, 0.00014, 0.00026}) {
        KivEvent* e = song->newEvent();
        e->time = t;
        e->part = 0;
        e->kivType = KT_CHANNEL;
        e->noteType = CONTROLLER;
        e->channel = 3;
        e->pitch = 7;
        e->velocity = 100;
        song->insert(e);
    }
    // It lies between the events at 1 and 3 units. If its time entered the running total, the next
    // delta would be 1 instead of 2.
    KivEvent* dead = song->newEvent(); // dead events have no line
    dead->time = 0.0002;
    dead->part = 0;
    dead->kivType = KT_DEAD;
    song->insert(dead);
    KivEvent* tempo = song->newEvent();
    tempo->time = 1.1625;
    tempo->part = 0;
    tempo->kivType = KT_TEMPO;
    tempo->noteType = SYSTEM;
    // The status byte joins the two halves: SYSTEM with channel 15 is written as ff, as CONTROLLER
    // with channel 3 is b3.
    tempo->channel = 15;
    song->insert(tempo);
    song->finishSong(SongBuilder::PartColours::FromSong);

    const std::string text = KivxWriter::text(kivData, partManager);

    // Fractions get six significant digits: 0.123456789 becomes 0.123457.
    EXPECT_NE(text.find("COLOR 7 0 0.123457 0.5 0.5 0.25 1 1\nPART 3 0 0 0\n"), std::string::npos);
    // The times round to -3, -1, 1, 3 and 11625 units, and each delta is the step from the total
    // before: -3, 2, 2, 2, 11622. Rounding the gaps by themselves would give -3, 1, 3, 1, and the
    // errors could add up over a long song. The count of 5 leaves out the dead event.
    EXPECT_NE(text.find("EVENTS 5\n-3 4 0 b3 07 64\n2 4 0 b3 07 64\n2 4 0 b3 07 64\n"
                        "2 4 0 b3 07 64\n11622 2 0 ff\n"),
              std::string::npos)
        << text;
    // One line for every event left out, however many there are.
    EXPECT_FALSE(logHas("LOGIC ERROR: invalid noteType"));
    EXPECT_TRUE(logHas("KivData::saveKivx() left out 1 events without a line form"));
    // A new builder on the same kivData adds to the song and doesn't clear it, so 1 + 3 = 4 dead
    // events are left out below.
    song = std::make_unique<SongBuilder>(kivData);
    for (int i = 0; i < 3; ++i) {
        KivEvent* more = song->newEvent();
        more->time = 0.5;
        more->kivType = KT_DEAD;
        song->insert(more);
    }
    song->finishSong(SongBuilder::PartColours::FromSong);
    // Drops the lines of the first write, so the count below covers the second alone.
    kivLog.reset();
    EXPECT_EQ(KivxWriter::text(kivData, partManager), text); // the same file as before
    EXPECT_EQ(kivLog.copyLines().size(), 1u);
    EXPECT_TRUE(logHas("KivData::saveKivx() left out 4 events"));
}

TEST_F(KivxTest, SaveNamesFollowTheExtension) {
    // An ending other than .kivx is kept and .kivx added after it, so saving an imported x.mid
    // doesn't overwrite the MIDI file.
    EXPECT_EQ(KivxWriter::normalisedName("/a/x.mid"), "/a/x.mid.kivx");
    EXPECT_EQ(KivxWriter::normalisedName("/a/x.KIVX"), "/a/x.KIVX");
    EXPECT_EQ(KivxWriter::normalisedName("/a/x"), "/a/x.kivx");
    // An empty name stays empty instead of becoming ".kivx", and the save below is refused for it.
    EXPECT_EQ(KivxWriter::normalisedName(""), "");
    EXPECT_FALSE(kivData.saveKivx()); // no name yet
    EXPECT_TRUE(logHas("ERROR KivData::saveKivx(), invalid filename"));
}

TEST_F(KivxTest, MidiSongRoundTripsThroughKivx) {
    // Track 0: a name and a tempo change; track 1: notes on two channels (two parts of
    // one track), overlapping notes of one pitch, a name with spaces and a lyric;
    // track 2: a 200-character name and a pitch bend.
    const std::string name200(200, 'n');
    SmfBuilder smf(1, 96);
    smf.track().text(0, 0x03, "Conductor").tempo(96, 1000000);
    // The first argument is the delta in ticks from the event before. The two notes of pitch 60
    // start at ticks 7 and 10 and end at 70 and 71, so they overlap. The last note ends with a
    // note-on of velocity 0, which in MIDI means a note-off.
    smf.track()
        .text(0, 0x03, "Lead  voice")
        .text(0, 0x05, "la!")
        .program(0, 1, 5)
        .noteOn(0, 1, 64, 90)
        .noteOn(7, 0, 60, 80)
        .noteOn(3, 0, 60, 81)
        .noteOff(47, 1, 64)
        .noteOff(13, 0, 60)
        .noteOff(1, 0, 60)
        .controller(0, 1, 7, 100)
        .noteOn(128, 1, 67, 1)
        .noteOn(48, 1, 67, 0);
    smf.track().text(0, 0x01, name200).noteOn(0, 2, 40, 70).noteOff(480, 2, 40);
    // Delta 0, then a pitch bend on channel 2. Its data bytes 0 and 0x40, low seven bits first,
    // are the centre position.
    smf.raw({0, 0xE2, 0, 0x40});
    ASSERT_TRUE(smf.write((dir / "song.mid").string()));

    ASSERT_TRUE(kivData.load((dir / "song.mid").string()));
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImported);
    // Notes, counts and colours are taken now because the load of the saved copy replaces them
    // all.
    const std::vector<Note> before = notes();
    const size_t parts = partManager.size();
    std::vector<unsigned> noteCounts, offColors, onColors;
    for (size_t i = 0; i < parts; ++i) {
        noteCounts.push_back(partManager.getPart(i).noteOn);
        offColors.push_back(colorManager.offPartColor(int(i)));
        onColors.push_back(colorManager.onPartColor(int(i)));
    }
    // Keeps the comparisons below from passing on an import that lost its notes or parts.
    ASSERT_GE(before.size(), 4u);
    ASSERT_GE(parts, 4u);

    ASSERT_TRUE(kivData.saveKivx());
    const std::string saved = (dir / "song.mid.kivx").string();
    // The song was loaded from song.mid. The save adds the ending and takes the new name over, so
    // a later save goes to the same .kivx.
    EXPECT_EQ(kivData.getFileName(), saved);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateSaved);

    ASSERT_TRUE(kivData.load(saved));
    const std::vector<Note> after = notes();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        // One unit of the file. A time is rounded by at most half a unit, and since the deltas
        // follow the running total, the error doesn't grow along the song.
        EXPECT_NEAR(after[i].on, before[i].on, 0.0001);
        EXPECT_NEAR(after[i].off, before[i].off, 0.0001);
        EXPECT_EQ(after[i].part, before[i].part);
        EXPECT_EQ(after[i].channel, before[i].channel);
        EXPECT_EQ(after[i].pitch, before[i].pitch);
        EXPECT_EQ(after[i].velocity, before[i].velocity);
    }
    ASSERT_EQ(partManager.size(), parts); // no extra parts for two channels on one track
    for (size_t i = 0; i < parts; ++i) {
        EXPECT_EQ(partManager.getPart(i).noteOn, noteCounts[i]);
        EXPECT_EQ(colorManager.offPartColor(int(i)), offColors[i]);
        EXPECT_EQ(colorManager.onPartColor(int(i)), onColors[i]);
    }
    EXPECT_EQ(*partManager.getTrackText(0), "Conductor");
    // Blanks separate the values of a .kivx line, so a text has to be one word: both spaces of the
    // name become underscores, and one more joins the lyric to it.
    EXPECT_EQ(*partManager.getTrackText(1), "Lead__voice_la!");
    // A long name comes back uncut.
    EXPECT_EQ(*partManager.getTrackText(2), name200);
}

// Makes every write beyond a few bytes fail, even for a user who may write anywhere.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error that the save can report, so this comes before the
        // limit is set.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Lowers the soft limit and leaves the hard one, since a process without privileges can
        // raise the soft limit again but not the hard one.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // Comes after the old limit is back, so no write meets the low limit with the default
        // action in force.
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    // The limit and the handler found at the start, for the destructor to put back.
    rlimit old_;
    void (*oldHandler_)(int);
};

TEST_F(KivxTest, FailedSaveKeepsTheOldFileAndState) {
    ASSERT_TRUE(loadKivx(exampleSong));
    const fs::path target = dir / "song.kivx";
    // Changes the file behind the program's back. The song in memory still has the example's text,
    // so the file shows whether a save touched it.
    writeText(target, "old contents");
    fileStateManager.setEdited();
    {
        // Sixteen bytes are fewer than the song's text needs. The block ends the limit before the
        // checks, which may write output of their own.
        FileSizeLimit limit(16);
        EXPECT_FALSE(kivData.saveKivx());
        // Fails on a name that doesn't exist yet. Neither that file nor the new name may remain
        // afterwards.
        EXPECT_FALSE(kivData.saveKivxAs((dir / "other.kivx").string()));
    }
    EXPECT_TRUE(logHas("ERROR KivData::saveKivx() unable to write"));
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEdited);
    EXPECT_EQ(kivData.getFileName(), target.string()); // Save still goes where the song came from
    EXPECT_EQ(readText(target), "old contents");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "song.kivx"); // no temporary left behind

    // With the limit gone the same song saves in full, so the failed tries did not harm it in
    // memory.
    ASSERT_TRUE(kivData.saveKivx());
    EXPECT_EQ(readText(target), exampleSong);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateSaved);
}

TEST_F(KivxTest, SaveReplacesOnlyRegularFilesItMayWrite) {
    const fs::path fifo = dir / "pipe.kivx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Opening a pipe for writing can wait for a reader that isn't there, and renaming a file over
    // it would destroy it. The save has to refuse before doing either.
    EXPECT_FALSE(ReplacingFile().replace(fifo.string(), "new").ok());
    EXPECT_TRUE(fs::is_fifo(fifo));

    const fs::path target = dir / "keep.kivx";
    writeText(target, "old");
    ::chmod(target.c_str(), 0444);
    // Replacing a file by rename needs write permission on the folder and not on the file, so the
    // refusal depends on a check of the file itself.
    if (::access(target.c_str(), W_OK) != 0) { // not for a user who may write anywhere
        EXPECT_FALSE(ReplacingFile().replace(target.string(), "new").ok());
        EXPECT_EQ(readText(target), "old");
    }
    ::chmod(target.c_str(), 0640);
    // The target now has mode 0640, which is neither the 0600 of a private temporary nor the usual
    // 0644 of a new file, so finding it after the save shows that it was copied.
    const fs::path link = dir / "link.kivx";
    fs::create_symlink(target, link);
    ASSERT_TRUE(ReplacingFile().replace(link.string(), "new").ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readText(target), "new");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the old file's permissions are kept
}

TEST_F(KivxTest, FailedLoadLeavesNoSongToSaveOver) {
    EXPECT_FALSE(kivData.load((dir / "missing.kivx").string()));
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEmpty);
    EXPECT_EQ(kivData.getFileName(), "");
    // The failed load left no name, so there is nowhere to write. With the name kept, an empty
    // song could have been saved under it.
    EXPECT_FALSE(kivData.saveKivx());
    EXPECT_FALSE(fs::exists(dir / "missing.kivx"));
}

// One broken line, the part of the log line it must cause, and whether the song still counts as
// complete.
struct BrokenCase {
    const char* name;
    std::string text; // followed by a line that sets the tonic
    const char* log;
    bool complete = false; // nothing of the file was lost
};

TEST_F(KivxTest, BrokenFilesAreLoggedAndReadingGoesOn) {
    // The expected log text has just the first eight characters, so the test doesn't depend on how
    // much of such a tag is logged.
    const std::string longToken(100000, 'X');
    const std::string text200(200, 't');
    // A tag is followed by the number of its values. A number that doesn't fit the tag makes the
    // line unknown, and its values are skipped, but not past the end of the line: WIDTH 20 10
    // announces twenty, has one, and the TONIC line after it is still read. Values that parse but
    // are out of range are refused with a message of their own. The last case loses nothing,
    // because the event line beyond the count is read too.
    const BrokenCase cases[] = {
        {"wrong count", "COLOR 6 0 0 0 0 0 0", "ERROR: unknown tag COLOR, flushing 6 values"},
        {"count too large", "WIDTH 20 10", "ERROR: unknown tag WIDTH, flushing 20 values"},
        {"unknown tag", "FOO 2 a b", "ERROR: unknown tag FOO, flushing 2 values"},
        {"long tag", longToken + " 1 x", "ERROR: unknown tag XXXXXXXX"},
        {"count not a number", "WIDTH x 10", "ERROR: problem with WIDTH"},
        {"bad value", "WIDTH 1 abc", "ERROR: problem with WIDTH"},
        {"value missing", "COLOR 7 0 0 0 0 0 0", "ERROR: problem with COLOR"},
        {"rest of a line", "WIDTH 1 abc 0 TONIC 1 9", "ERROR: problem with WIDTH"},
        {"ticusec", "TICUSEC 1 1000", "ERROR: TICUSEC is not 100 (only supported value)"},
        {"colormode", "COLORMODE 1 2", "ERROR: COLORMODE 2 refused"},
        {"forcechannelone", "FORCECHANNELONE 1 7", "ERROR: FORCECHANNELONE 7 refused"},
        {"tonic below 0", "TONIC 1 -1", "ERROR: ColorManager::setTonic(pitch=-1)"},
        {"tonic above 127", "TONIC 1 130", "ERROR: ColorManager::setTonic(pitch=130)"},
        {"color part below 0", "COLOR 7 -1 0 0 0 0 0 0", "ERROR: COLOR part -1 refused"},
        {"color part too large", "COLOR 7 1048576 0 0 0 0 0 0",
         "ERROR: COLOR part 1048576 refused"},
        {"color not finite", "COLOR 7 0 nan 0 0 0 0 0", "ERROR: COLOR refused: value not finite"},
        {"color above 1", "COLOR 7 0 0 2 0 0 0 0", "ERROR: COLOR refused: value 2 out of range"},
        {"background not finite", "BACKGROUNDHSL 3 0 inf 0",
         "ERROR: BACKGROUNDHSL refused: value not finite"},
        {"width not finite", "WIDTH 1 nan", "ERROR: WIDTH refused: value not finite"},
        {"width below 0", "WIDTH 1 -1", "ERROR: WIDTH refused: value -1 out of range"},
        {"height not finite", "HEIGHT 1 -inf", "ERROR: HEIGHT refused: value not finite"},
        {"tempo not finite", "TEMPO 1 nan", "ERROR: TEMPO refused: value not finite"},
        {"part track below 0", "PART 3 -1 0 0", "ERROR: PART -1 0 0 refused"},
        {"part track too large", "PART 3 1048576 0 0", "ERROR: PART 1048576 0 0 refused"},
        {"part channel", "PART 3 0 16 0", "ERROR: PART 0 16 0 refused"},
        {"partstate flag", "PARTSTATE 4 0 2 0 -1", "ERROR: PARTSTATE 0 2 0 -1 refused"},
        {"partstate played by me", "PARTSTATE 4 0 1 0 5", "ERROR: PARTSTATE 0 1 0 5 refused"},
        {"partstate part too large", "PARTSTATE 4 1048576 1 0 -1",
         "ERROR: PARTSTATE 1048576 1 0 -1 refused"},
        {"tracktext track", "TRACKTEXT 2 x y", "ERROR: problem with TRACKTEXT"},
        {"tracktext track below 0", "TRACKTEXT 2 -3 y", "ERROR: TRACKTEXT track -3 refused"},
        {"int overflow", "TONIC 1 99999999999", "ERROR: problem with TONIC"},
        {"events end early", "EVENTS 3\n0 4 0 90 3c 64\n10 4 0 80",
         "ERROR: bad format reading event data"},
        {"more event lines than counted", "EVENTS 1\n0 4 0 90 3c 64\n10 4 0 80 3c 00",
         "ERROR: EVENTS 1 followed by 2 event lines", true},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a line logged for an earlier case could satisfy the check of a later one.
        kivLog.reset();
        // The EVENTS block is needed for a successful load, even with a count of 0: a file of
        // settings alone is no song.
        EXPECT_TRUE(loadKivx(c.text + "\nTONIC 1 4\nEVENTS 0\n")); // a song, if an empty one
        EXPECT_TRUE(logHas(c.log));
        EXPECT_EQ(colorManager.tonic(), 4); // the line after the broken one was read
        EXPECT_EQ(kivData.isIncomplete(), !c.complete);
        EXPECT_FALSE(appState.isFatalError());
    }
}

TEST_F(KivxTest, RefusedEventLinesAreSkippedWithTheirDelta) {
    struct Case {
        const char* name;
        const char* line;
        const char* log;
    } cases[] = {
        {"status below 0x80", "10 4 0 30 3c 64", "LOGIC ERROR: invalid noteType 0x30"},
        {"status above a byte", "10 4 0 190 3c 64", "LOGIC ERROR: invalid noteType 0x190"},
        {"data byte above 0x7f", "10 4 0 90 80 64", "ERROR: event data byte above 0x7f refused"},
        {"velocity above 0x7f", "10 4 0 90 3c ff", "ERROR: event data byte above 0x7f refused"},
        {"part below 0", "10 4 -1 90 3c 64", "ERROR: event part -1 refused"},
        {"part too large", "10 4 1048576 90 3c 64", "ERROR: event part 1048576 refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kivLog.reset();
        // The refused line comes first, so the good pair after it shows both that reading went on
        // and where its times start.
        ASSERT_TRUE(
            loadKivx(std::string("EVENTS 3\n") + c.line + "\n10 4 0 90 3d 64\n10 4 0 80 3d 00\n"));
        EXPECT_TRUE(logHas(c.log));
        EXPECT_FALSE(appState.isFatalError());
        ASSERT_EQ(kivData.size(), 2u);
        // The refused line's 10 units still count: 10 + 10 = 20 units, or 0.002 seconds. Dropping
        // them would move the rest of the song forward.
        EXPECT_DOUBLE_EQ(kivData.first()->time, 0.002);
        // The good notes have pitch 3d and the refused lines don't, so a refused event that
        // slipped in would be noticed.
        EXPECT_EQ(kivData.first()->pitch, 0x3d);
        EXPECT_TRUE(kivData.first()->isNoteOn());
    }
}

TEST_F(KivxTest, ReaderEdgeCases) {
    const std::string text200(200, 't');
    // Holds blanks at the end of a line, two texts for one track, and two EVENTS blocks.
    ASSERT_TRUE(loadKivx("TRACKTEXT 2 3 " + text200 +
                         "  \n"
                         "TRACKTEXT 2 3 a_b\n"
                         "EVENTS 2\n0 2 0 ff\n5 3 1 c2 05\n"
                         "EVENTS 2\n3 4 0 90 40 00\n3 4 0 80 40 00\n"));
    // Track 3 is the highest named, so there are four texts, with empty ones for the tracks that
    // have none.
    ASSERT_EQ(partManager.trackTextCount(), 4u);
    EXPECT_EQ(*partManager.getTrackText(0), "");
    // A second text for the same track is added after an underscore.
    EXPECT_EQ(*partManager.getTrackText(3), text200 + "_a_b");
    // Two blocks: the second counts from 0 again and merges by time.
    ASSERT_EQ(kivData.size(), 4u);
    // The first block gives 0 and 5 units, the second 3 and 3 + 3 = 6, which merge to 0, 3, 5, 6.
    // Had the second gone on from 5, its events would be at 8 and 11.
    std::vector<double> times;
    for (const KivEvent* e = kivData.first(); e; e = kivData.next(e))
        times.push_back(e->time);
    EXPECT_DOUBLE_EQ(times[0], 0);
    EXPECT_DOUBLE_EQ(times[1], 0.0003);
    EXPECT_DOUBLE_EQ(times[2], 0.0005);
    EXPECT_DOUBLE_EQ(times[3], 0.0006);
    EXPECT_EQ(kivData.first()->kivType, KT_SYSTEM);
    // A note-on of velocity 0 stays a note-on and pairs with the later note-off.
    const KivEvent* on = kivData.next(kivData.first());
    EXPECT_TRUE(on->isNoteOn());
    EXPECT_EQ(on->velocity, 0);
    EXPECT_DOUBLE_EQ(on->other->time, 0.0006);
    // Without PART records an event keeps the part its line names, the number standing
    // for the track.
    ASSERT_EQ(partManager.size(), 2u);
    EXPECT_EQ(on->part, 0);
    EXPECT_EQ(partManager.getPart(1).track, 1u);
    // The channel comes from the status byte c2.
    EXPECT_EQ(partManager.getPart(1).channel, 2u);
}

// Mutes, solos and the parts the user plays come back as they were saved; a file from
// before they were kept, and any other song, has every part sent.
TEST_F(KivxTest, PartStatesRoundTrip) {
    // Three parts with one note each and no PARTSTATE lines, so a state found after loading this
    // doesn't come from the file.
    const std::string threeParts = "PART 3 0 0 0\nPART 3 1 1 0\nPART 3 2 2 0\nEVENTS 6\n"
                                   "0 4 0 90 3c 64\n10 4 0 80 3c 00\n0 4 1 91 3e 64\n"
                                   "10 4 1 81 3e 00\n0 4 2 92 40 64\n10 4 2 82 40 00\n";
    ASSERT_TRUE(loadKivx(threeParts));
    EXPECT_TRUE(partStates.allSent());
    // Part 0 is muted, parts 1 and 2 are soloed, and for part 2 the user has chosen not to play
    // it.
    partStates.setMuted(0, true);
    partStates.setSoloed(1, true);
    partStates.setSoloed(2, true);
    partStates.setPlayedByMe(2, false);
    const fs::path saved = dir / "states.kivx";
    ASSERT_TRUE(kivData.saveKivxAs(saved.string()));
    const std::string text = readText(saved);
    // After the part number come muted, soloed and the choice about playing: -1 for none made, 0
    // for no.
    EXPECT_NE(text.find("PART 3 0 0 0\nPARTSTATE 4 0 1 0 -1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PART 3 1 1 0\nPARTSTATE 4 1 0 1 -1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PART 3 2 2 0\nPARTSTATE 4 2 0 1 0\n"), std::string::npos) << text;

    // Loading another song in between clears the states, so those found after the next load must
    // come from the saved file.
    ASSERT_TRUE(loadKivx(threeParts, "other.kivx"));
    EXPECT_TRUE(partStates.allSent()) << "a file without the records";
    ASSERT_TRUE(kivData.load(saved.string()).ok());
    EXPECT_FALSE(partStates.isSent(0));
    EXPECT_TRUE(partStates.isSent(1) && partStates.isSent(2));
    // No choice is saved for parts 0 and 1, so these two answers are defaults: yes for part 0 and
    // no for part 1.
    EXPECT_TRUE(partStates.isPlayedByMe(0));
    EXPECT_FALSE(partStates.isPlayedByMe(1));
    // The 0 in the file must come back as a choice of no, and not as no choice made.
    EXPECT_EQ(partStates.playedByMeChoice(2), false);
    // Loading must leave the file as it is.
    EXPECT_EQ(readText(saved), text);
    ASSERT_TRUE(kivData.saveKivxAs(saved.string()));
    EXPECT_EQ(readText(saved), text) << "saved again line for line";
}

TEST_F(KivxTest, SettingsGoToTheirOwners) {
    ASSERT_TRUE(loadKivx("COLORMODE 1 1\nBACKGROUNDHSL 3 0.5 1 1\nWIDTH 1 4\nHEIGHT 1 2.5\n"
                         "FORCECHANNELONE 1 1\nTEMPO 1 96.5\nTONIC 1 62\nEVENTS 0\n"));
    EXPECT_EQ(viewManager.coloringMode(), ViewManager::ColoringMode::BY_PITCH_CLASS);
    EXPECT_EQ(colorManager.backgroundColor(), 0xFFFF00u);
    EXPECT_EQ(colorManager.foregroundColor(), 0xFFFFFFu);
    EXPECT_DOUBLE_EQ(viewManager.noteHeight(), 2.5);
    EXPECT_TRUE(midiObject.getForceChannelOne());
    EXPECT_DOUBLE_EQ(kivData.getTempo(), 96.5);
    // The tonic is kept as a pitch class: 62 mod 12 = 2.
    EXPECT_EQ(colorManager.tonic(), 2);
}

TEST_F(KivxTest, LongSongTimesDoNotOverflow) {
    // 3 hours in one delta: beyond what 32-bit microseconds hold.
    ASSERT_TRUE(loadKivx("EVENTS 2\n108000000 4 0 90 3c 64\n10 4 0 80 3c 00\n"));
    EXPECT_DOUBLE_EQ(kivData.first()->time, 10800.0);
    // 108000000 x 100 is 10800000000 microseconds. Cut to a signed 32-bit number that would be
    // -2084901888, which this check would catch.
    EXPECT_GT(kivData.first()->usecs, 0);
    const std::string text = KivxWriter::text(kivData, partManager);
    // The delta has to survive the way back too, since the writer works it out again from the
    // times.
    EXPECT_NE(text.find("108000000 4 0 90 3c 64\n10 4 0 80 3c 00\n"), std::string::npos);
}

namespace {

// Builds a locale that writes decimal commas (as a German user's would).
bool useCommaLocale(const fs::path& dir) {
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    ::setenv("LOCPATH", dir.c_str(), 1);
    // The C library looks for the locale in LOCPATH, so the variable has to be set before this
    // call.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%g", 0.5);
    // Formats a number to prove it, since a locale can be accepted and still write a point.
    return std::string(text) == "0,5";
}

} // namespace

TEST_F(KivxTest, NumbersIgnoreTheUserLocale) {
    fs::create_directories(dir / "locale");
    const bool active = useCommaLocale(dir / "locale");
    std::string text;
    if (active) {
        // EXPECT and not ASSERT: an ASSERT would return from the test at once and leave the comma
        // locale on for the tests after it.
        EXPECT_TRUE(loadKivx("BACKGROUNDHSL 3 0.5 0.25 1\nHEIGHT 1 2.5\nEVENTS 0\n"));
        text = KivxWriter::text(kivData, partManager);
    }
    // Runs before the skip and the checks, because the locale belongs to the whole process.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    if (!active) GTEST_SKIP() << "no de_DE locale can be built here";
    // Read by the rules of the comma locale, "2.5" would stop at the point and give 2.
    EXPECT_DOUBLE_EQ(viewManager.noteHeight(), 2.5);
    EXPECT_EQ(colorManager.backgroundHsl(), Hsl(0.5, 0.25, 1));
    // The text was made while the comma was active; a writer that followed the locale would have
    // put 0,5 here.
    EXPECT_NE(text.find("BACKGROUNDHSL 3 0.5 0.25 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("HEIGHT 1 2.5\n"), std::string::npos) << text;
}
