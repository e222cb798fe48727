// The event store: ordering, navigation, range queries, clearing, file names.
#include "song/KivxReader.h"
#include "song/KivxWriter.h"
#include "ui/PlayerSongEvents.h"
#include "ui/PlayerSongSettings.h"
#include "ui/WindowHooks.h"

#include "support/SongTestSupport.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <algorithm>
#include <random>

namespace {

class KivDataStoreTest : public SongTest {
protected:
    KivEvent* add(double time) { return SongTest::add(time, KT_CHANNEL, CONTROLLER); }
    // A note-on and its note-off, paired.
    KivEvent* addNote(double on, double off, uint8_t pitch = 60) {
        KivEvent* start = SongTest::add(on, KT_NOTE, NOTE_ON);
        KivEvent* end = SongTest::add(off, KT_NOTE, NOTE_OFF);
        start->pitch = end->pitch = pitch;
        start->other = end;
        end->other = start;
        return start;
    }
    // The song into the store; the builder's lines about the partless events are no
    // concern here.
    void store() {
        SongTest::store();
        kivLog.reset();
    }
};

TEST_F(KivDataStoreTest, EqualTimesKeepInsertionOrderAndWalkBothWays) {
    KivEvent* a = add(1.0);
    KivEvent* b = add(1.0);
    KivEvent* early = add(0.5);
    KivEvent* c = add(1.0);
    store();
    EXPECT_EQ(events(), (std::vector<const KivEvent*>{early, a, b, c}));
    EXPECT_EQ(kivData.prev(b), a);
    EXPECT_EQ(kivData.prev(a), early);
    EXPECT_EQ(kivData.prev(early), nullptr);
    EXPECT_EQ(kivData.next(c), nullptr);
    EXPECT_EQ(kivData.last(), c);
    EXPECT_EQ(kivData.next(nullptr), nullptr);
    EXPECT_TRUE(log().empty()); // the ends of the list are no errors
}

TEST_F(KivDataStoreTest, OutOfOrderInsertionsMatchAStableSort) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> tick(0, 50);
    std::vector<const KivEvent*> inserted;
    for (int i = 0; i < 2000; ++i) {
        inserted.push_back(add(tick(random) * 0.25));
        if (i % 300 == 0) store(); // a song handed over goes after the events stored
    }
    store();
    std::vector<const KivEvent*> expected = inserted;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const KivEvent* x, const KivEvent* y) { return x->time < y->time; });
    EXPECT_EQ(events(), expected);
}

TEST_F(KivDataStoreTest, EventsOutsideTheStoreAreReportedAndGiveNull) {
    add(1.0);
    KivEvent* nan = builder().newEvent();
    nan->time = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(builder().insert(nan));
    store();
    EXPECT_EQ(kivData.size(), 1u);
    KivEvent stranger;
    stranger.time = 2.0;
    EXPECT_EQ(kivData.next(&stranger), nullptr);
    EXPECT_EQ(kivData.prev(&stranger), nullptr);
    EXPECT_EQ(logged("ERROR: unable to find me time 2.00000000"), 2);

    // Same time as a stored event but not stored: next says nothing, prev reports it.
    kivLog.reset();
    stranger.time = 1.0;
    EXPECT_EQ(kivData.next(&stranger), nullptr);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(kivData.prev(&stranger), nullptr);
    EXPECT_EQ(logged("ERROR: unable to find me time 1.00000000"), 1);
}

TEST_F(KivDataStoreTest, DuplicateEntryIsReported) {
    KivEvent* a = add(1.0);
    ASSERT_TRUE(builder().insert(a));
    store();
    EXPECT_EQ(kivData.next(a), nullptr);
    EXPECT_EQ(logged("ERROR: duplicate me in KivData"), 1);
}

TEST_F(KivDataStoreTest, RangeQueries) {
    EXPECT_EQ(kivData.firstEventAtOrAfter(0.0), nullptr);
    EXPECT_EQ(kivData.lastEventInRange(0.0, 1.0), nullptr);
    KivEvent* e1 = add(1.0);
    KivEvent* e2a = add(2.0);
    KivEvent* e2b = add(2.0);
    KivEvent* e3 = add(3.0);
    store();

    struct Case {
        double t1, t2;
        KivEvent* first; // firstEventInRange
        KivEvent* last;  // lastEventInRange
    };
    for (const Case& c : {
             Case{0.0, 0.5, nullptr, nullptr}, // nothing at or before t2
             Case{0.0, 1.0, e1, e1},           // closed at t2
             Case{1.0, 2.0, e1, e2b},          // closed at t1; last of equal times
             Case{1.5, 1.8, nullptr, e2a},     // empty range: the event after t1
             Case{2.0, 9.0, e2a, e3}, Case{3.5, 9.0, nullptr, nullptr}, // nothing at or after t1
         }) {
        SCOPED_TRACE(testing::Message() << c.t1 << ".." << c.t2);
        EXPECT_EQ(kivData.firstEventInRange(c.t1, c.t2), c.first);
        EXPECT_EQ(kivData.lastEventInRange(c.t1, c.t2), c.last);
    }

    // At or after t: first of several at exactly t, whatever was asked before.
    for (double before : {0.0, 1.0, 2.0, 3.0}) {
        kivData.firstEventInRange(before, before);
        EXPECT_EQ(kivData.firstEventAtOrAfter(2.0), e2a);
        EXPECT_EQ(kivData.firstEventAtOrAfter(0.0), e1);
        EXPECT_EQ(kivData.firstEventAtOrAfter(2.5), e3);
        EXPECT_EQ(kivData.firstEventAtOrAfter(3.5), nullptr);
    }
    EXPECT_TRUE(log().empty());
}

TEST_F(KivDataStoreTest, NoteOnWalksAndNearestNoteOn) {
    EXPECT_EQ(kivData.firstNoteOn(), nullptr);
    EXPECT_EQ(kivData.firstNoteOnTime(), 0.0);
    EXPECT_EQ(kivData.nearestNoteOn(1.0), nullptr); // no song yet
    KivEvent* start = add(0.0);
    KivEvent* n1 = addNote(1.0, 1.5);
    KivEvent* n2 = addNote(2.0, 2.5);
    add(5.0);
    store();
    EXPECT_EQ(kivData.firstNoteOn(), n1);
    EXPECT_EQ(kivData.firstNoteOnTime(), 1.0);
    EXPECT_EQ(kivData.nextNoteOn(n1), n2);
    EXPECT_EQ(kivData.prevNoteOn(n2), n1);
    EXPECT_EQ(kivData.nextNoteOn(n2), nullptr);

    // The search starts at the song's first event, then at the last answer.
    struct Case {
        double t;
        KivEvent* expected;
    };
    for (const Case& c : {
             Case{0.2, start},             // the first event itself is nearer than any note-on
             Case{0.9, n1}, Case{1.5, n2}, // half-way goes to the later one
             Case{1.4, n1},                // walking back
             Case{9.0, n2},                // past the last note-on
             Case{-1.0, n1},               // before the first note-on
         })
        EXPECT_EQ(kivData.nearestNoteOn(c.t), c.expected) << c.t;
}

TEST_F(KivDataStoreTest, ClearEmptiesTheSongButKeepsTempoAndTimeBase) {
    partManager.registerEvent(0, 0, true);
    addNote(1.0, 2.0, 90)->part = 0;
    addNote(1.0, 2.0, 30)->part = 0;
    builder().setTempo(96.0);
    builder().timeBase().secondsPerTick = 0.01;
    store();
    ASSERT_EQ(kivData.getHighestPitch(), 90);
    ASSERT_EQ(kivData.getSongEnd(), 2.0);
    TempDir dir;
    ASSERT_TRUE(kivData.saveKivxAs(dir.file("x.kivx")));
    kivData.clear();
    EXPECT_EQ(kivData.size(), 0u);
    EXPECT_EQ(kivData.first(), nullptr);
    EXPECT_EQ(kivData.getLowestPitch(), 127);
    EXPECT_EQ(kivData.getHighestPitch(), 0);
    EXPECT_EQ(kivData.getSongEnd(), 0.0);
    EXPECT_EQ(kivData.nearestNoteOn(1.0), nullptr);
    EXPECT_TRUE(kivData.getFileName().empty());
    EXPECT_EQ(partManager.size(), 0u);
    EXPECT_EQ(kivData.getTempo(), 96.0);
    EXPECT_EQ(kivData.timeBase().secondsPerTick, 0.01);
}

TEST_F(KivDataStoreTest, FileTypeOfAndStripQuotes) {
    struct Case {
        const char* name;
        int type;
    };
    for (const Case& c :
         {Case{"song.mid", KivData::FT_MIDI}, Case{"SONG.MID", KivData::FT_MIDI},
          Case{"a.b.kivx", KivData::FT_KIVX}, Case{"x.KivDat", KivData::FT_KIVDAT},
          Case{"noextension", KivData::FT_NONE}, Case{"song.midi", KivData::FT_MIDI},
          Case{"SONG.MiDi", KivData::FT_MIDI}, Case{"song.txt", KivData::FT_OTHER},
          Case{"dir.mid/song", KivData::FT_OTHER}})
        EXPECT_EQ(KivData::fileTypeOf(c.name), c.type) << c.name;
    EXPECT_EQ(logged("ERROR: extension is '.txt'"), 1);

    for (auto [in, out] : {std::pair{"\"a b.mid\"", "a b.mid"},
                           {"\"\"x\"\"", "x"},
                           {"a\"b.mid", "a\"b.mid"},
                           {"\"", ""},
                           {"", ""}}) {
        std::string name = in;
        KivData::stripQuotes(name);
        EXPECT_EQ(name, out) << in;
    }
}

TEST_F(KivDataStoreTest, LoadRefusesUnknownKindsAndMissingFiles) {
    EXPECT_FALSE(kivData.load("noextension"));
    EXPECT_EQ(logged("ERROR: KivData::load(noextension)"), 1);
    EXPECT_TRUE(kivData.getFileName().empty());

    EXPECT_FALSE(kivData.load("\"/nonexistent/missing.mid\""));
    EXPECT_EQ(logged("ERROR KivData::loadMidi unable to open /nonexistent/missing.mid for reading"),
              1);
    EXPECT_EQ(kivData.size(), 0u);
    EXPECT_EQ(kivData.getSongStart(), 0.0);
    EXPECT_EQ(kivData.getSongEnd(), 0.0);
    // A failed load keeps no name, so a later Save cannot write an empty song over it.
    EXPECT_EQ(kivData.getFileName(), "");

    // Neither a folder nor a named pipe is read, whatever the song kind; the pipe must not
    // wait for a writer (this test would hang).
    struct Case {
        const char* extension;
        const char* failure; // the log line before the name
    };
    const Case cases[] = {
        {".mid", "ERROR KivData::loadMidi unable to open "},
        {".kivx", "ERROR: KivData::loadKivx() unable to open "},
        {".kivdat", "unable to load "},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string pipe = dir.file(std::string("pipe") + c.extension);
        std::string folder = dir.file(std::string("folder") + c.extension);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::filesystem::create_directory(folder);
        for (const std::string& name : {pipe, folder}) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(kivData.load(name));
            EXPECT_EQ(logged(c.failure + name), 1);
            EXPECT_EQ(kivData.getFileName(), "");
        }
    }
}

TEST_F(KivDataStoreTest, ANamedPipeAsTheSettingsBesideASongIsPassedOver) {
    // An empty .kivdat is a song without records; its settings file is a pipe.
    TempDir dir;
    std::string song = dir.file("song.kivdat");
    std::ofstream(song, std::ios::binary).flush();
    ASSERT_EQ(mkfifo(dir.file("song.kivcfg").c_str(), 0600), 0);
    kivData.load(song); // must come back, whatever it makes of the missing settings
    EXPECT_EQ(kivData.size(), 0u);
}

} // namespace

// A store of its own reads, writes and records through the parts table and hooks it was
// given, and leaves the program's store and parts table alone.
TEST_F(KivDataStoreTest, AStoreOfItsOwnUsesThePartsAndHooksItWasGiven) {
    PartManager parts;
    SongHooks ownHooks;
    int edits = 0;
    ownHooks.songEdited = [&] { ++edits; };
    KivData song{parts, playerSongEvents, playerSongSettings, ownHooks};
    ASSERT_TRUE(KivxReader::loadText(song, parts,
                                     "PART 3 5 2 0\nEVENTS 2\n0 4 0 92 3c 64\n10000 4 0 82 3c 00\n",
                                     "own.kivx")
                    .ok());
    EXPECT_EQ(song.size(), 2u);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts.getPart(0).track, 5u);
    EXPECT_NE(KivxWriter::text(song, parts).find("PART 3 5 2 0\n"), std::string::npos);

    song.addRealTime(2.0, NOTE_ON, 60, 100);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(song.size(), 3u);
    EXPECT_EQ(kivData.size(), 0u);
    EXPECT_EQ(partManager.size(), 0u);
}
