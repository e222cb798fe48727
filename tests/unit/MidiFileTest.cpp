// The Standard MIDI File reader over a graded corpus the test writes itself: valid
// files with the notes they hold, invalid/<reason> files with the error they give.
#include "support/SmfBuilder.h"
#include "support/SongTestSupport.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

// A note as the song store should hold it: times in seconds, and part as the index the part
// manager gives to a pair of track and channel.
struct Note {
    double start, end;
    int part, channel, pitch, velocity;
};

// One file of the corpus. The start of path decides which expectations GradedCorpus applies, so a
// valid file must lie under "valid/"; make builds the bytes when the file is written.
struct CorpusFile {
    std::string path; // "valid/NAME.mid" or "invalid/REASON/NAME.mid"
    std::function<Bytes()> make;
    std::vector<Note> notes; // valid files
    std::string error;       // invalid files: the first error line contains this
    std::string logLine;     // valid files: a line the load writes once, when given
    bool incomplete = false; // valid files: the song is marked as read in part
};

// A plain two-part track: a note at tick 0 and one at 96, each 48 ticks long.
SmfBuilder& twoNotes(SmfBuilder& b, uint8_t channel = 0) {
    // The first argument of each call is a delta time, so the events fall on ticks 0, 48, 96 and
    // 144. At 96 ticks a quarter and the default 0.5 s a quarter, the notes run from 0 to 0.25 s
    // and from 0.5 to 0.75 s.
    return b.noteOn(0, channel, 60, 100)
        .noteOff(48, channel, 60)
        .noteOn(48, channel, 62, 90)
        .noteOff(48, channel, 62);
}

// Builds a format 0 file whose single track holds exactly data, with no end-of-track event added.
// The chunk header states declared whatever the real size is, and after follows the chunk, so that
// the file does not end where the chunk's data ends.
Bytes withTrackData(const Bytes& data, uint32_t declared, const Bytes& after = {}) {
    Bytes bytes =
        SmfBuilder(0, 96).track().noEndOfTrack().raw(data).declaredLength(declared).bytes();
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

const uint8_t SCALE[] = {60, 62, 64, 65, 67, 69, 71, 72};

// A C-major scale of notes a beat apart, each half a beat long, in running status
// throughout. The interruption (events without their first delta time) stands 20
// ticks after the fourth note ends; the running status must carry over it.
Bytes scaleTrack(const Bytes& interruption = {}) {
    // 0x90 is the one channel status in the whole track. Later events begin with a pitch, and a
    // velocity of 0 ends a note.
    Bytes data{0x00, 0x90, SCALE[0], 100, 48, SCALE[0], 0};
    for (int i = 1; i < 8; ++i) {
        if (i == 4 && !interruption.empty()) {
            // 20 ticks before the interruption and 28 after it make the usual 48, so the fifth
            // note stays on its beat. This holds only if the delta times inside the interruption
            // are 0.
            data.push_back(20);
            data.insert(data.end(), interruption.begin(), interruption.end());
            data.insert(data.end(), {28, SCALE[i], 100});
        } else {
            data.insert(data.end(), {48, SCALE[i], 100});
        }
        data.insert(data.end(), {48, SCALE[i], 0});
    }
    return data;
}

Bytes scale(const Bytes& interruption = {}) {
    return SmfBuilder(0, 96).track().raw(scaleTrack(interruption)).bytes();
}

// The result expected of scale() with or without an interruption: 96 ticks from note to note are
// 0.5 s, and the 48 ticks of a note are 0.25 s.
std::vector<Note> scaleNotes() {
    std::vector<Note> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back({0.5 * i, 0.5 * i + 0.25, 0, 0, SCALE[i], 100});
    return notes;
}

// The input must not be empty. For scale() the file has 14 header bytes, 8 of chunk header, 49 of
// notes and 4 of end-of-track: 75 in all. The cut leaves 52 of the chunk's 53 bytes, and the
// damaged event starts at byte 22 + 49 = 71.
Bytes withoutLastByte(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

std::vector<CorpusFile> corpus() {
    std::vector<CorpusFile> files;
    // The notes must be listed in the order of the store, by start time and then by track, since
    // GradedCorpus compares them index by index.
    auto valid = [&](std::string name, std::function<Bytes()> make, std::vector<Note> notes,
                     std::string logLine = "", bool incomplete = false) {
        files.push_back({"valid/" + name + ".mid", make, notes, "", logLine, incomplete});
    };
    auto invalid = [&](std::string reason, std::string name, std::function<Bytes()> make,
                       std::string error) {
        files.push_back({"invalid/" + reason + "/" + name + ".mid", make, {}, error, "", false});
    };

    // The controller on channel 1 replaces the running status 0x90, so the second raw block brings
    // its own status, 0x91. It starts at tick 48 + 48 + 48 = 144, or 0.75 s, and its note lasts 96
    // ticks, to 1.25 s. The new channel makes it part 1.
    valid("format0-running-status",
          [] {
              // Running status throughout; note-ons of velocity 0 end the notes.
              return SmfBuilder(0, 96)
                  .track()
                  .raw({0x00, 0x90, 60, 100, 0x30, 60, 0, 0x30, 62, 90, 0x30, 62, 0})
                  .controller(0, 1, 7, 100)
                  .raw({0x00, 0x91, 40, 80, 0x60, 40, 0})
                  .bytes();
          },
          {{0.0, 0.25, 0, 0, 60, 100}, {0.5, 0.75, 0, 0, 62, 90}, {0.75, 1.25, 1, 1, 40, 80}});
    valid("format1-tempo",
          [] {
              // 1,000,000 us per quarter from tick 96 on: tick 96 is 0.5 s, 192 is 1.5 s.
              SmfBuilder b(1, 96);
              // The tempo event in track 0 makes a part of its own, which is why the note in track
              // 1 belongs to part 1.
              b.track().tempo(96, 1000000).track().noteOn(96, 0, 64, 70).noteOff(96, 0, 64);
              return b.bytes();
          },
          {{0.5, 1.5, 1, 0, 64, 70}});
    // Each track of a format 2 file counts its ticks from 0 rather than from the end of the track
    // before it. Notes with equal times come out in track order.
    valid("format2-tracks-start-together",
          [] {
              SmfBuilder b(2, 96);
              b.track();
              twoNotes(b, 0);
              b.track();
              twoNotes(b, 3);
              return b.bytes();
          },
          {{0.0, 0.25, 0, 0, 60, 100},
           {0.0, 0.25, 1, 3, 60, 100},
           {0.5, 0.75, 0, 0, 62, 90},
           {0.5, 0.75, 1, 3, 62, 90}});
    valid("alien-chunks-and-long-header",
          [] {
              SmfBuilder b(1, 96);
              // The header states 10 bytes instead of 6, and the extra ones must be skipped to
              // find the next chunk. Chunks of unknown type are passed over and do not count as
              // tracks, so the parts are still 0 and 1.
              b.headerLength(10).chunk("XFIH", {1, 2, 3}).track();
              twoNotes(b);
              b.chunk("junk", {}).track().noteOn(0, 5, 70, 1).noteOff(1, 5, 70);
              return b.bytes();
          },
          {{0.0, 0.25, 0, 0, 60, 100}, {0.0, 0.5 / 96, 1, 5, 70, 1}, {0.5, 0.75, 0, 0, 62, 90}});
    valid("frames-25-by-40",
          [] {
              // 25 frames of 40 ticks: a millisecond a tick.
              SmfBuilder b(0, 0xE728);
              b.track().noteOn(1000, 0, 50, 60).noteOff(500, 0, 50);
              return b.bytes();
          },
          {{1.0, 1.5, 0, 0, 50, 60}});
    valid("meta-sysex-and-trailing-data",
          [] {
              SmfBuilder b(0, 96);
              // The 300 bytes of the 0x7F event need a length of two bytes, as one byte reaches
              // only to 127. None of these events may shift the notes, as their delta times are
              // all 0.
              b.track()
                  .text(0, 3, "Name")
                  .sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
                  .meta(0, 0x58, {4, 2, 24, 8})
                  .meta(0, 0x7F, Bytes(300, 0x42))
                  .raw({0x00, 0xF7, 0x01, 0xF7}); // an escape sequence
              twoNotes(b);
              Bytes bytes = b.bytes();
              bytes.insert(bytes.end(), {'t', 'r', 'a', 'i', 'l'}); // after the last track
              return bytes;
          },
          {{0.0, 0.25, 0, 0, 60, 100}, {0.5, 0.75, 0, 0, 62, 90}});
    // A track without an end-of-track event is accepted when its last event ends exactly where the
    // chunk does.
    valid("ends-exactly-at-chunk-length",
          [] {
              SmfBuilder b(0, 96);
              b.track().noEndOfTrack();
              return twoNotes(b).bytes();
          },
          {{0.0, 0.25, 0, 0, 60, 100}, {0.5, 0.75, 0, 0, 62, 90}});
    // A header that announces no tracks is a valid, empty song, not an error.
    valid("no-tracks", [] { return SmfBuilder(1, 96).bytes(); }, {});

    // Bytes no file should hold, and files cut short, which players in wide use read.
    valid(
        "stray-system-common",
        [] {
            // F1 and F3 take one data byte, F2 takes two and F6 none; the zeros between them are
            // delta times. Taking the wrong number would shift all that follows. The scale must go
            // on under the earlier 0x90.
            return scale({0xF1, 0x31, 0x00, 0xF2, 0x10, 0x20, 0x00, 0xF3, 0x05, 0x00, 0xF6});
        },
        scaleNotes(), "skipped 4 system messages in track 0");
    valid(
        "stray-real-time-and-undefined",
        [] {
            // Nine status bytes without data, parted by delta times of 0. They are counted and
            // reported in one line, not one line each.
            return scale(
                {0xF8, 0, 0xFA, 0, 0xFB, 0, 0xFC, 0, 0xFE, 0, 0xF4, 0, 0xF5, 0, 0xF9, 0, 0xFD});
        },
        scaleNotes(), "skipped 9 system messages in track 0");
    valid(
        "running-status-after-meta",
        [] {
            // A text event of three bytes. The note data after it has no status byte and must
            // still be read as note-ons.
            return scale({0xFF, 0x06, 0x03, 'm', 'i', 'd'});
        },
        scaleNotes());
    valid(
        "running-status-after-sysex",
        [] {
            return scale({0xF0, 0x03, 0x7E, 0x00, 0xF7});
        },
        scaleNotes());
    // The end-of-track event loses its last byte; the chunk's length still counts it.
    valid(
        "cut-last-byte", [] { return withoutLastByte(scale()); }, scaleNotes(),
        "WARNING: Song::load() the file ends 52 bytes into track chunk 0 of 53 bytes; keeping "
        "the events before byte 71",
        true);
    // Tracks announced after the cut are not looked for.
    valid(
        "cut-before-announced-tracks",
        [] {
            // Three tracks are announced and one is there, cut inside its data. The cut makes the
            // song incomplete; in "missing-track" below, the one track is whole, and the absence
            // of the next is an error.
            return withoutLastByte(
                SmfBuilder(1, 96).trackCount(3).track().raw(scaleTrack()).bytes());
        },
        scaleNotes(), "the file ends 52 bytes into track chunk 0", true);

    const std::string header = "ERROR: Song::load() first chunk wasn't a header";
    invalid(
        "not-midi", "text", [] { return Bytes{'h', 'e', 'l', 'l', 'o', '\n'}; }, header);
    invalid(
        "not-midi", "empty", [] { return Bytes{}; }, header);
    // The header's three 16-bit fields need 6 bytes, so a stated length of 4 cannot hold them.
    invalid(
        "header", "short-length", [] { return SmfBuilder().headerLength(4).bytes(); }, header);
    invalid(
        "header", "huge-length", [] { return SmfBuilder().headerLength(0xFFFFFFFF).bytes(); },
        header);
    invalid(
        "header", "format-3", [] { return SmfBuilder(3, 96).track().bytes(); }, header);
    invalid(
        "header", "division-zero", [] { return SmfBuilder(0, 0).track().bytes(); }, header);
    // 25 frames a second with 0 ticks in each would give no length for a tick.
    invalid(
        "header", "zero-ticks-per-frame", [] { return SmfBuilder(0, 0xE700).track().bytes(); },
        header);
    // The file ends after the format field: only 2 of the 6 header bytes stated are there.
    invalid(
        "truncated", "header", [] { return Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}; }, header);
    // Chunks are counted from the header as chunk 0, so the missing second track is chunk 2.
    invalid(
        "truncated", "missing-track",
        [] { return SmfBuilder(1, 96).trackCount(2).track().noteOn(0, 0, 1, 1).bytes(); },
        "ERROR: Song::load() chunk 2 could not be read");
    invalid(
        "chunk", "second-header",
        [] {
            // Both headers announce one track, so the reader looks for a track and finds the
            // second header in its place.
            Bytes b = SmfBuilder(1, 96).trackCount(1).bytes();
            Bytes again = SmfBuilder(1, 96).trackCount(1).bytes();
            b.insert(b.end(), again.begin(), again.end());
            return b;
        },
        "ERROR: Song::load() chunk 1 wasn't a track chunk");
    invalid(
        "chunk", "alien-past-the-end",
        [] {
            Bytes b = SmfBuilder(1, 96).trackCount(1).bytes();
            // The chunk claims 0x7F000000 bytes and has one. Unlike a cut track, an unknown chunk
            // that passes the end of the file fails the load.
            b.insert(b.end(), {'X', 'X', 'X', 'X', 0x7F, 0, 0, 0, 1});
            return b;
        },
        "ERROR: Song::load() chunk 'XXXX' runs past the end of the file");
    invalid(
        "status", "premature-running-status",
        [] {
            // The first event is a data byte, with no channel status before it to carry over.
            return withTrackData({0x00, 60, 100}, 3);
        },
        "ERROR: premature running status in MidiEvent::read");
    invalid(
        "status", "data-after-meta-without-channel-status",
        [] {
            // An empty text event comes first. Meta events leave an earlier running status in
            // force, as the scale files show, but must not set one themselves.
            return withTrackData({0x00, 0xFF, 0x01, 0x00, 0x00, 60, 100}, 7);
        },
        "ERROR: premature running status in MidiEvent::read");
    invalid(
        "status", "data-after-stray-system-without-channel-status",
        [] {
            return withTrackData({0x00, 0xF8, 0x00, 60, 100}, 5);
        },
        "ERROR: premature running status in MidiEvent::read");
    invalid(
        "status", "status-as-stray-system-data",
        [] {
            // F2 wants two data bytes, and the second is 0x90. Data bytes are below 0x80, so this
            // is an error even in a message that would have been skipped.
            return withTrackData({0x00, 0xF2, 0x10, 0x90, 60, 100}, 6);
        },
        "ERROR: status byte 90 inside a message (status f2) in MidiEvent::read");
    invalid(
        "status", "status-as-data",
        [] {
            return withTrackData({0x00, 0x90, 60, 0x80, 0}, 5);
        },
        "ERROR: status byte 80 inside a message (status 90) in MidiEvent::read");
    invalid(
        "length", "event-crosses-chunk-end",
        [] {
            // The note-on takes 4 bytes of a chunk said to hold 3, which gives the "4 vs 3" of the
            // message.
            return withTrackData({0x00, 0x90, 60, 100}, 3);
        },
        "ERROR: Song::load() track chunk 0 was longer than specified in header (4 vs 3)");
    // Lengths past the end of the file, with bytes after the chunk: not a cut file.
    invalid(
        "length", "huge-meta",
        [] {
            // FF FF FF 7F is the largest length four bytes can state, 268,435,455. It must be
            // checked against what the chunk has left, here one byte.
            return withTrackData({0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, 8, {'z'});
        },
        "ERROR: Song::load() track chunk 0 ended early");
    invalid(
        "length", "huge-sysex",
        [] {
            return withTrackData({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}, 8, {'z'});
        },
        "ERROR: Song::load() track chunk 0 ended early");
    invalid(
        "length", "five-byte-delta",
        [] {
            // The first four bytes all have the continuation bit set, but a variable-length number
            // may have four bytes at most.
            return withTrackData({0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100}, 8);
        },
        "ERROR: Song::load() track chunk 0 ended early");
    return files;
}

class MidiFileTest : public SongTest {
protected:
    // Gives an empty string when no line matches, which the tests use as the sign of a clean load.
    // The marker of a fatal call contains "ERROR" too and would be found.
    std::string firstError() const {
        for (const std::string& line : kivLog.copyLines())
            if (line.find("ERROR") != std::string::npos ||
                line.find("UNIMPLEMENTED") != std::string::npos)
                return line;
        return "";
    }

    // Walks the store in its own order and takes the end of each note from the event that other
    // links to. Note-offs, other events and note-ons without a partner are left out.
    std::vector<Note> storedNotes() const {
        std::vector<Note> notes;
        for (size_t i = 0; i < kivData.size(); ++i) {
            const KivEvent* e = kivData.at(i);
            if (e->isNoteOn() && e->other)
                notes.push_back(
                    {e->time, e->other->time, e->part, e->channel, e->pitch, e->velocity});
        }
        return notes;
    }
};

TEST_F(MidiFileTest, GradedCorpus) {
    TempDir dir;
    std::vector<CorpusFile> files = corpus();
    for (const CorpusFile& file : files) {
        std::filesystem::path path = std::filesystem::path(dir.path()) / file.path;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(SmfBuilder::write(path.string(), file.make())) << file.path;
    }
    for (const CorpusFile& file : files) {
        SCOPED_TRACE(file.path);
        // Without this, firstError and logged would also see lines from the files loaded before.
        kivLog.reset();
        bool valid = file.path.rfind("valid/", 0) == 0;
        // Nothing clears the store between files, so a load must itself drop the song before it:
        // an invalid file that follows a valid one is expected to leave 0 events.
        bool ok = kivData.load(dir.file(file.path)).ok();
        EXPECT_EQ(ok, valid) << firstError();
        if (valid) {
            std::vector<Note> notes = storedNotes();
            // Must stop the test on a mismatch, because the loop below indexes both lists by the
            // same i.
            ASSERT_EQ(notes.size(), file.notes.size());
            for (size_t i = 0; i < notes.size(); ++i) {
                const Note &got = notes[i], &want = file.notes[i];
                EXPECT_NEAR(got.start, want.start, 1e-9) << i;
                EXPECT_NEAR(got.end, want.end, 1e-9) << i;
                EXPECT_EQ(got.part, want.part) << i;
                EXPECT_EQ(got.channel, want.channel) << i;
                EXPECT_EQ(got.pitch, want.pitch) << i;
                EXPECT_EQ(got.velocity, want.velocity) << i;
            }
            EXPECT_EQ(firstError(), "");
            if (!file.logLine.empty()) {
                EXPECT_EQ(logged(file.logLine), 1) << file.logLine;
            }
            EXPECT_EQ(kivData.isIncomplete(), file.incomplete);
        } else {
            EXPECT_NE(firstError().find(file.error), std::string::npos) << firstError();
            EXPECT_EQ(kivData.size(), 0u);
            EXPECT_EQ(kivData.getSongEnd(), 0.0);
        }
    }
}

// The two errors that the original program treated as fatal end only the load.
TEST_F(MidiFileTest, BadStatusFailsTheLoadWithoutFatal) {
    Bytes data = withTrackData({0x00, 60, 100}, 3);
    ASSERT_FALSE(kivData.loadMidiData(data.data(), data.size()));
    std::vector<std::string> lines = log();
    // The event reader logs the cause and the loader adds which track it gave up on. Neither line
    // is a fatal one.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ERROR: premature running status in MidiEvent::read");
    EXPECT_EQ(lines[1], "ERROR: Song::load() track chunk 0 ended early");
    EXPECT_EQ(logged("FATAL"), 0);
}

TEST_F(MidiFileTest, TimeBaseOfTheDivision) {
    struct Case {
        uint16_t division;
        int method;
        double secondsPerTick;
    };
    // A division with the top bit clear gives ticks a quarter, method 2; otherwise the high byte
    // is a negated frame rate, method 1. 0xE350 is -29 and 80, where 29 stands for 29.97 frames a
    // second; 0xE818 is -24 and 24, so 576 ticks a second.
    for (const Case& c : {Case{480, 2, 0.5 / 480}, Case{0xE728, 1, 0.001},
                          Case{0xE350, 1, 1.0 / (29.97 * 80)}, Case{0xE818, 1, 1.0 / (24 * 24)}}) {
        Bytes data = SmfBuilder(0, c.division).track().bytes();
        ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size())) << c.division;
        EXPECT_EQ(kivData.timeBase().timeDivisionMethod, c.method);
        EXPECT_DOUBLE_EQ(kivData.timeBase().secondsPerTick, c.secondsPerTick) << c.division;
        // 0.5 s a quarter is the default for both methods, since the file holds no tempo event.
        EXPECT_DOUBLE_EQ(kivData.timeBase().secondsPerQuarter, 0.5);
    }
}

TEST_F(MidiFileTest, TempoEventsAndFrameBasedFiles) {
    SmfBuilder b(1, 96);
    b.track().tempo(0, 500000).tempo(96, 250000).track().noteOn(96, 0, 60, 1).noteOff(96, 0, 60);
    Bytes data = b.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    // Tempo events are stored among the notes. They are filed under channel 15 with the meta
    // event's type, 0x51, as pitch, so code that goes by channel or pitch alone will meet them.
    const KivEvent* tempo = kivData.first();
    EXPECT_EQ(tempo->kivType, KT_TEMPO);
    EXPECT_EQ(tempo->usecs, 500000);
    EXPECT_EQ(tempo->noteType, SYSTEM);
    EXPECT_EQ(tempo->channel, 15);
    EXPECT_EQ(tempo->pitch, 0x51);
    EXPECT_EQ(partManager.getPart(tempo->part).channel, 15u);
    // The note ends at tick 192: 96 ticks at 0.5 s a quarter, then 96 at 0.25 s, which makes 0.75
    // s.
    EXPECT_DOUBLE_EQ(kivData.firstNoteOn()->other->time, 0.5 + 96 * 0.25 / 96);

    // With frames the tempo cannot apply: one error per tempo event, the rate kept.
    kivData.clear();
    b.division(0xE728);
    data = b.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    EXPECT_EQ(logged("ERROR: Song::deriveTrueTimings() tempo change for non-beat-oriented time "
                     "division method (1)"),
              2);
    // 192 ticks of a millisecond each, with both tempo changes ignored.
    EXPECT_DOUBLE_EQ(kivData.firstNoteOn()->other->time, 0.192);
}

TEST_F(MidiFileTest, PartsFollowTracksAndChannels) {
    SmfBuilder b(1, 96);
    b.track().tempo(0, 600000).text(0, 3, "Conductor");
    b.track().text(0, 3, "Piano").text(0, 5, "la").noteOn(0, 1, 60, 90).noteOn(0, 0, 48, 0);
    // The text is 8 bytes long with a zero byte after "cut". What is kept stops at the zero, and
    // the texts of one track are joined with underscores.
    b.noteOff(10, 1, 60).text(0, 1, std::string("cut\0here", 8));
    b.track().text(0, 3, "Names only");
    Bytes data = b.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));

    ASSERT_EQ(partManager.size(), 3u);
    struct Expected {
        uint32_t track, channel, events, noteOn;
    };
    // A part arises for each pair of track and channel, in order of first use. The tempo event
    // makes the first, on channel 15; the third track has texts but no such events and makes none.
    const Expected expected[] = {{0, 15, 1, 0}, {1, 1, 2, 1}, {1, 0, 1, 0}};
    for (size_t i = 0; i < 3; ++i) {
        const PartRecord& part = partManager.getPart(i);
        EXPECT_EQ(part.track, expected[i].track) << i;
        EXPECT_EQ(part.channel, expected[i].channel) << i;
        EXPECT_EQ(part.events, expected[i].events) << i; // velocity 0 is no note-on
        EXPECT_EQ(part.noteOn, expected[i].noteOn) << i;
    }
    EXPECT_EQ(partManager.countPartsWithNotes(), 1);
    EXPECT_EQ(*partManager.getTrackText(0), "Conductor");
    EXPECT_EQ(*partManager.getTrackText(1), "Piano_la_cut");
    EXPECT_EQ(*partManager.getTrackText(2), "Names only");
    EXPECT_EQ(kivData.getHighestPitch(), 60);
    // The note of pitch 48 has velocity 0, so it does not lower the range.
    EXPECT_EQ(kivData.getLowestPitch(), 60);
}

TEST_F(MidiFileTest, EqualTicksKeepTrackOrder) {
    SmfBuilder b(1, 96);
    b.track()
        .controller(10, 0, 7, 1)
        .track()
        .controller(10, 1, 7, 2)
        .track()
        .controller(5, 2, 7, 3);
    Bytes data = b.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    std::vector<int> channels;
    for (const KivEvent* e : events())
        channels.push_back(e->channel);
    // The event at tick 5 comes first although its track is last; the two at tick 10 stay in track
    // order.
    EXPECT_EQ(channels, (std::vector<int>{2, 0, 1}));
}

// A file bigger than the reader's blocks gives the same song as the same bytes in
// memory: events, running status, long sysex and meta events across block edges.
TEST_F(MidiFileTest, FileReadInBlocksMatchesMemory) {
    // The fixed seed gives the same file on every run, so a failure can be repeated.
    std::mt19937 random(3);
    SmfBuilder b(1, 96);
    for (int track = 0; track < 3; ++track) {
        b.track().text(0, 3, "track");
        for (int i = 0; i < 40000; ++i) {
            switch (random() % 20) {
            case 0:
                b.sysex(1, Bytes(random() % 3000, 0x11));
                break;
            case 1:
                b.meta(0, 0x7F, Bytes(random() % 3000, 0x22));
                break;
            default:
                // Running status: a note-on and its end (velocity 0) share the status.
                b.raw({uint8_t(random() % 4), uint8_t(0x90 | track), uint8_t(40 + i % 40), 64,
                       uint8_t(random() % 4), uint8_t(40 + i % 40), 0});
            }
        }
    }
    Bytes data = b.bytes();
    // Guards the test itself: a smaller file might not cross enough block edges to prove anything.
    ASSERT_GT(data.size(), 3u * 256 * 1024);
    TempDir dir;
    ASSERT_TRUE(SmfBuilder::write(dir.file("big.mid"), data));

    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    std::vector<Note> fromMemory = storedNotes();
    size_t events = kivData.size();
    kivData.clear();
    ASSERT_TRUE(kivData.load(dir.file("big.mid"))) << firstError();
    EXPECT_EQ(kivData.size(), events);
    std::vector<Note> fromFile = storedNotes();
    ASSERT_EQ(fromFile.size(), fromMemory.size());
    for (size_t i = 0; i < fromFile.size(); ++i) {
        // Compared exactly, not within a tolerance: both ways of reading must find the same ticks
        // and so compute the same doubles.
        ASSERT_EQ(fromFile[i].start, fromMemory[i].start) << i;
        ASSERT_EQ(fromFile[i].end, fromMemory[i].end) << i;
        ASSERT_EQ(fromFile[i].pitch, fromMemory[i].pitch) << i;
    }

    // Cut inside the last track: the file keeps the events the memory copy keeps.
    Bytes cut(data.begin(), data.end() - 5000);
    ASSERT_TRUE(SmfBuilder::write(dir.file("cut.mid"), cut));
    kivData.clear();
    ASSERT_TRUE(kivData.loadMidiData(cut.data(), cut.size()));
    size_t cutEvents = kivData.size();
    EXPECT_LT(cutEvents, events);
    kivData.clear();
    ASSERT_TRUE(kivData.load(dir.file("cut.mid"))) << firstError();
    EXPECT_EQ(kivData.size(), cutEvents);
    EXPECT_TRUE(kivData.isIncomplete());
}

// Mutated copies of a valid song never crash or hang the reader, and a failed load
// leaves nothing in the store.
TEST_F(MidiFileTest, MutatedFilesAreHandled) {
    SmfBuilder b(1, 96);
    b.track().tempo(0, 500000).text(0, 3, "T");
    b.track();
    twoNotes(b).sysex(0, {1, 2, 3, 0xF7}).program(0, 0, 5);
    const Bytes original = b.bytes();
    std::mt19937 random(2024);
    // Each round starts from the intact file and makes one to four edits: a byte overwritten, a
    // byte removed or the rest cut off.
    for (int round = 0; round < 3000; ++round) {
        Bytes data = original;
        int edits = 1 + round % 4;
        for (int k = 0; k < edits; ++k) {
            size_t at = random() % data.size();
            switch (random() % 3) {
            case 0:
                data[at] = uint8_t(random());
                break;
            case 1:
                data.erase(data.begin() + long(at));
                break;
            default:
                data.resize(at);
            }
            // A cut at 0 leaves nothing, and the next edit would take a remainder by a size of 0.
            if (data.empty()) break;
        }
        kivData.clear();
        bool ok = kivData.loadMidiData(data.data(), data.size()).ok();
        if (!ok) {
            ASSERT_EQ(kivData.size(), 0u);
        }
        for (size_t i = 0; i < kivData.size(); ++i) {
            const KivEvent* e = kivData.at(i);
            ASSERT_LE(e->pitch, 127);
            ASSERT_LE(e->velocity, 127);
            if (e->isNote()) {
                // Notes must be linked both ways. A note whose partner is missing or points
                // elsewhere would break code that follows other, as storedNotes does.
                ASSERT_EQ(e->other->other, e);
            }
        }
        kivLog.reset();
    }
}

} // namespace

// Bars follow the time signatures, each beat timed by the tempo in force at it.
TEST_F(MidiFileTest, TimeSignaturesMapTheBars) {
    SmfBuilder b(1, 96);
    // Two bars of 3/4 at 120 bpm, the tempo doubled in the second; then 4/4.
    b.track()
        .meta(0, 0x58, {3, 2, 24, 8})
        .tempo(0, 500000)
        .tempo(384, 250000)
        .meta(192, 0x58, {4, 2, 24, 8});
    b.track().noteOn(0, 0, 60, 90).noteOff(1400, 0, 60);
    Bytes data = b.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    // A 3/4 bar has 288 ticks. The tempo changes at tick 384, one beat into the second bar, so
    // that bar lasts 0.5 + 2 x 0.25 = 1 s. From tick 576, or 2.5 s, bars of 4/4 take 1 s each.
    const std::vector<double> want{0.0, 1.5, 2.5, 3.5, 4.5};
    ASSERT_EQ(kivData.barStarts().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_DOUBLE_EQ(kivData.barStarts()[i], want[i]) << i;
    // Every beat to the song's last tick, each bar's first marked.
    const std::vector<double> beats{0.0, 0.5,  1.0, 1.5,  2.0, 2.25, 2.5, 2.75,
                                    3.0, 3.25, 3.5, 3.75, 4.0, 4.25, 4.5};
    ASSERT_EQ(kivData.beats().size(), beats.size());
    for (size_t i = 0; i < beats.size(); ++i) {
        EXPECT_DOUBLE_EQ(kivData.beats()[i].time, beats[i]) << i;
        // The exact search works because these times are multiples of 0.25, which a double holds
        // without rounding.
        EXPECT_EQ(kivData.beats()[i].barStart,
                  std::find(want.begin(), want.end(), beats[i]) != want.end())
            << i;
    }
    EXPECT_EQ(firstError(), "");

    // Until the first time signature, bars are of four quarter notes.
    kivData.clear();
    EXPECT_TRUE(kivData.barStarts().empty());
    SmfBuilder late(0, 96);
    // The second byte of a signature is a power of two, so {6, 3} is 6/8, a bar of 288 ticks. Two
    // 4/4 bars reach tick 768 at 4.0 s, and the next 6/8 bar starts at 5.5 s. One more would start
    // at tick 1344, where the song ends, and is not listed.
    late.track().noteOn(0, 0, 60, 90).meta(768, 0x58, {6, 3, 24, 8}).noteOff(576, 0, 60);
    data = late.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    EXPECT_EQ(kivData.barStarts(), (std::vector<double>{0.0, 2.0, 4.0, 5.5}));

    // Without a time signature the song has no bars, but its beats are those of 4/4.
    kivData.clear();
    SmfBuilder plain(0, 96);
    plain.track().noteOn(0, 0, 60, 90).noteOff(400, 0, 60);
    data = plain.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    EXPECT_TRUE(kivData.barStarts().empty());
    // Beats fall on ticks 0, 96, 192, 288 and 384. The fifth opens the second bar, so it is marked
    // although barStarts is empty.
    ASSERT_EQ(kivData.beats().size(), 5u);
    EXPECT_DOUBLE_EQ(kivData.beats()[4].time, 2.0);
    EXPECT_TRUE(kivData.beats()[4].barStart);
    EXPECT_FALSE(kivData.beats()[3].barStart);
}

TEST_F(MidiFileTest, BadTimeSignaturesAreSkippedAndBarsCapped) {
    SmfBuilder b(0, 96);
    // No beats, beats shorter than a 64th note, and a signature cut to one byte.
    b.track()
        .meta(0, 0x58, {0, 2, 24, 8})
        .meta(0, 0x58, {4, 7, 24, 8})
        .meta(0, 0x58, {4})
        .noteOn(0, 0, 60, 90)
        .noteOff(96, 0, 60);
    Bytes data = b.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    EXPECT_TRUE(kivData.barStarts().empty());
    EXPECT_EQ(kivData.size(), 2u);
    // The skipped signatures of a track are reported together in one line with their number, and
    // the load still succeeds.
    EXPECT_EQ(logged("ERROR: Song::load() 3 time signatures in track 0 ignored"), 1);

    // Bars of a 64th note over a long song stop at the cap.
    kivData.clear();
    SmfBuilder many(0, 1);
    // With one tick a quarter, 100000 ticks hold 1,600,000 bars of a 64th note. The 64th is still
    // accepted as a beat, so the cap is what bounds the list.
    many.track().meta(0, 0x58, {1, 6, 24, 8}).noteOn(0, 0, 60, 90).noteOff(100000, 0, 60);
    data = many.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    EXPECT_EQ(kivData.barStarts().size(), KivData::maxBars);
    // A 64th note is a sixteenth of a tick here, so bar starts must not be rounded to whole ticks.
    EXPECT_DOUBLE_EQ(kivData.barStarts()[1], 0.5 / 16);
}
