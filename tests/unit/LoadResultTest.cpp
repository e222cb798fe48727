// Every way a song file can fail to load, and a .kivx that ends early: the result says
// what kind of failure it was in a sentence a user understands, the reader's log line is
// still written, and no failure is reported as a song.
#include "support/SmfBuilder.h"
#include "support/SongTestSupport.h"
#include "support/TempDir.h"

#include "song/LoadResult.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace {

using Kind = LoadResult::Kind;

class LoadResultTest : public SongTest {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir.file(name);
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before the path is handed to a load.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // GoogleTest makes a new fixture for each test, so tests can reuse file names without meeting
    // one another's files.
    TempDir dir;
};

TEST_F(LoadResultTest, EachBadFileGetsItsKindSentenceAndLogLine) {
    // A folder whose name ends like a song's, so the ending alone can't reveal the mistake.
    std::filesystem::create_directory(dir.file("songs.mid"));

    struct Case {
        std::string path;
        Kind kind;
        std::string sentence;
        std::string logLine; // the reader's line, as it has always been written
        // Stays empty where the file could be opened or its type was refused, as no system call
        // failed there.
        std::string systemReason = "";
    };
    // The calls to write() run while the array is built, so those files exist before the loop.
    // Paths from dir.file() alone name nothing, apart from the folder made above. song.txt shows
    // that the ending decides, since it begins like a MIDI file and is still refused. In g.kivdat
    // the refused status 61 is the letter a in hexadecimal. header.mid needs its length of 14
    // given, because a string made from the literal alone would end at the first zero byte.
    const Case cases[] = {
        {write("notes.mid", "just some text\n"), Kind::NotMidi,
         "notes.mid is not a MIDI file: it does not start with a MIDI header.",
         "ERROR: Song::load() first chunk wasn't a header"},
        {write("empty.mid", ""), Kind::Empty, "empty.mid is empty: there is no song in it.",
         "ERROR: Song::load() first chunk wasn't a header"},
        {dir.file("songs.mid"), Kind::NotAFile,
         "songs.mid is a folder, not a song file. Choose a file inside it.",
         "ERROR KivData::loadMidi unable to open " + dir.file("songs.mid") + " for reading",
         "Is a directory"},
        {dir.file("gone.mid"), Kind::NotFound,
         "gone.mid was not found. Check the file's name and folder.",
         "ERROR KivData::loadMidi unable to open " + dir.file("gone.mid") + " for reading",
         "No such file or directory"},
        {dir.file("gone.kivx"), Kind::NotFound,
         "gone.kivx was not found. Check the file's name and folder.",
         "ERROR: KivData::loadKivx() unable to open " + dir.file("gone.kivx") + " for reading",
         "No such file or directory"},
        {dir.file("gone.kivdat"), Kind::NotFound,
         "gone.kivdat was not found. Check the file's name and folder.",
         "unable to load " + dir.file("gone.kivdat"), "No such file or directory"},
        {write("song.txt", "MThd"), Kind::UnknownType,
         "song.txt: Orvanel opens .mid, .midi, .kivx and .kivdat files.",
         "ERROR: KivData::load(" + dir.file("song.txt") + ")"},
        {write("g.kivx", "garbage here\n"), Kind::NoSong,
         "g.kivx holds no song Orvanel can read: it does not start like a .kivx song.",
         "does not start with a .kivx tag"},
        {write("settings.kivx", "TONIC 1 4\nWIDTH 1 3\n"), Kind::NoSong,
         "settings.kivx holds no song Orvanel can read: it has no events.", "has no EVENTS block"},
        {write("bad.kivx", "EVENTS 2\nx y z\n"), Kind::NoSong,
         "bad.kivx holds no song Orvanel can read: none of its events could be read.",
         "ERROR: bad format reading event data"},
        {write("g.kivdat", "garbage here\n"), Kind::NoSong,
         "g.kivdat holds no song Orvanel can read: none of its records is a MIDI message.",
         "ERROR: invalid KivEV.status (61)"},
        {write("empty.kivdat", ""), Kind::Empty, "empty.kivdat is empty: there is no song in it.",
         "holds no records"},
        {write("header.mid", std::string("MThd\0\0\0\6\0\1\0\1\0\0", 14)), Kind::Damaged,
         "header.mid is damaged or cut short: Orvanel cannot read it.",
         "ERROR: Song::load() first chunk wasn't a header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Keeps a log line from counting for a later case; several cases expect the same one.
        kivLog.reset();
        const LoadResult result = kivData.load(c.path);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.file, c.path);
        EXPECT_EQ(result.sentence, c.sentence);
        EXPECT_GE(logged(c.logLine), 1);
        // The detail must contain the technical text. An empty text is found in any string, so the
        // next check is needed to give this one meaning.
        EXPECT_NE(result.detail().find(result.technical), std::string::npos);
        EXPECT_FALSE(result.technical.empty());
        EXPECT_EQ(result.systemReason, c.systemReason);
        // With no name left, a save after the failure has no file to overwrite.
        EXPECT_EQ(kivData.getFileName(), "");
    }
}

TEST_F(LoadResultTest, ASongThatEndsEarlyKeepsWhatItReadAndSaysSo) {
    std::vector<uint8_t> cut =
        SmfBuilder().track().noteOn(0, 0, 60, 100).noteOff(96, 0, 60).bytes();
    // The length in the track chunk's header stays as it was, so it now promises five bytes more
    // than the file holds.
    cut.resize(cut.size() - 5);
    SmfBuilder::write(dir.file("cut.mid"), cut);
    const std::string path = write("short.kivx", "TONIC 1 0\nEVENTS 4\n0 4 0 90 3c 64\n"
                                                 "10 4 0 80 3c 00\n10 4 0 90");
    const LoadResult result = kivData.load(path);
    // A song read in part counts as loaded and keeps its file name. Saving is therefore possible
    // and would drop the unread rest, which is why the sentence warns of it.
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.kind, Kind::Incomplete);
    EXPECT_EQ(kivData.size(), 2u);
    EXPECT_EQ(kivData.getFileName(), path);
    EXPECT_EQ(result.sentence, "short.kivx was read only in part (line 5 (EVENTS) skipped): "
                               "Orvanel shows what it could read. Saving it over the file would "
                               "lose the rest.");
    EXPECT_GE(logged("ERROR: bad format reading event data"), 1);

    // A MIDI file cut short keeps its complete events and says so the same way.
    const LoadResult cutResult = kivData.load(dir.file("cut.mid"));
    EXPECT_TRUE(cutResult.ok());
    EXPECT_EQ(cutResult.kind, Kind::Incomplete);
    // Names the chunk instead of a line, counting from 0, as a MIDI file has no lines.
    EXPECT_EQ(cutResult.sentence, "cut.mid was read only in part (the file ends inside track "
                                  "chunk 0): Orvanel shows what it could read. Saving it over "
                                  "the file would lose the rest.");

    // A whole file is plainly loaded, with nothing to tell.
    const LoadResult whole =
        kivData.load(write("whole.kivx", "EVENTS 2\n0 4 0 90 3c 64\n10 4 0 80 3c 00\n"));
    // Loaded and Incomplete both pass ok(), so the kind has to be checked to tell them apart.
    EXPECT_EQ(whole.kind, Kind::Loaded);
    EXPECT_EQ(whole.sentence, "");
}

TEST_F(LoadResultTest, MidiIsReadAsAStandardMidiFileInAnyCase) {
    SmfBuilder song;
    song.track().noteOn(0, 0, 60, 100).noteOff(96, 0, 60);
    // Both the longer ending and mixed case must lead to the MIDI reader and not to a refusal as
    // an unknown type.
    for (const char* name : {"a.midi", "b.MIDI", "c.MiDi"}) {
        ASSERT_TRUE(song.write(dir.file(name)));
        const LoadResult result = kivData.load(dir.file(name));
        EXPECT_EQ(result.kind, Kind::Loaded) << name;
        // The note-on and its note-off.
        EXPECT_EQ(kivData.size(), 2u) << name;
    }
}

TEST_F(LoadResultTest, ASystemRefusalSaysWhyInItsOwnWords) {
    // Tests may run as root, who reads any file: the refusal is made here.
    LoadResult result = LoadResult::openFailed(EACCES, "unable to load %s", "/x/locked.kivdat");
    // openFailed() knows the error and the log text; about() adds the file, after which the
    // sentence can name it.
    result.about("/x/locked.kivdat");
    EXPECT_EQ(result.kind, Kind::NotReadable);
    // The sentence names the file without its folder, while the detail below keeps the full path
    // for whoever looks into the failure.
    EXPECT_EQ(result.sentence,
              "locked.kivdat could not be read: Permission denied. Check that you may read the "
              "file.");
    // The technical text comes first, and the system's reason follows on a line of its own.
    EXPECT_EQ(result.detail(), "unable to load /x/locked.kivdat\nSystem: Permission denied");
    // Exactly one line: making the result writes it, and about() must not log it a second time.
    EXPECT_EQ(logged("unable to load /x/locked.kivdat"), 1);
}

} // namespace
