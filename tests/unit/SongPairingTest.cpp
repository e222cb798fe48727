// Timing derivation and note pairing.
#include "support/SmfBuilder.h"
#include "support/SongTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Builds small songs event by event, or as MIDI bytes through the loader, and checks the times,
// order and on/off partners that come out. The pairing tests register parts, queue events with
// add(), call store(), and then look through the pointers they kept and at the log. One of them
// checks random songs against a plain quadratic scan, messages included. The loader tests go
// through loadMidiData() instead and compare times or tick order with values worked out beside the
// file.
class SongPairingTest : public SongTest {
protected:
    // The returned pointer stays in use after store(), so a test can follow one event through
    // pairing. The insert is checked with EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    KivEvent* add(double time, int part, uint8_t pitch, uint8_t noteType, uint32_t ticks = 0,
                  uint8_t kivType = KT_NOTE) {
        KivEvent* e = builder().newEvent();
        e->time = time;
        e->ticks = ticks;
        e->part = part;
        e->pitch = pitch;
        e->noteType = noteType;
        e->kivType = kivType;
        EXPECT_TRUE(builder().insert(e));
        return e;
    }
};

TEST_F(SongPairingTest, OverlappingNotesPairFirstInFirstOut) {
    partManager.registerEvent(0, 0, true);
    KivEvent* a = add(0.0, 0, 60, NOTE_ON, 0);
    KivEvent* b = add(1.0, 0, 60, NOTE_ON, 10);
    KivEvent* x = add(2.0, 0, 60, NOTE_OFF, 20);
    KivEvent* y = add(3.0, 0, 60, NOTE_OFF, 30);
    // Pairing shows its results only after this call, so the partner and log checks have to follow
    // it.
    store();
    EXPECT_EQ(a->other, x);
    EXPECT_EQ(x->other, a);
    EXPECT_EQ(b->other, y);
    EXPECT_EQ(y->other, b);
    // Only a reports a clash: it meets b at tick 10 before reaching its own note-off at tick 20,
    // hence 0:10. When b's turn comes, x is already taken and y is the next match.
    EXPECT_EQ(log(),
              (std::vector<std::string>{
                  "ERROR: two NOTE_ONs in a row, channel 0, part 0, pitch 60, ticks 0:10)!!!"}));
}

TEST_F(SongPairingTest, UnmatchedNotesDie) {
    partManager.registerEvent(0, 0, true);
    partManager.registerEvent(1, 0, true);
    KivEvent* early = add(0.0, 0, 60, NOTE_OFF);
    KivEvent* on = add(1.0, 0, 62, NOTE_ON);
    KivEvent* offElsewhere = add(2.0, 1, 62, NOTE_OFF); // same pitch, another part
    KivEvent* sameTime = add(3.0, 0, 64, NOTE_ON);
    KivEvent* sameTimeOff = add(3.0, 0, 64, NOTE_OFF); // after its on in store order
    store();
    for (KivEvent* dead : {early, on, offElsewhere}) {
        EXPECT_EQ(dead->kivType, KT_DEAD);
        EXPECT_EQ(dead->noteType, 0);
        EXPECT_EQ(dead->other, nullptr);
    }
    EXPECT_EQ(sameTime->other, sameTimeOff);
    // Three events die but only one is nuked. The two note-offs are reported and killed as they
    // are reached, so the closing sweep finds just the note-on still counted as a note.
    EXPECT_EQ(log(), (std::vector<std::string>{"ERROR: KivData::findNoteEnds() unpaired note off",
                                               "ERROR: KivData::findNoteEnds() unpaired note off",
                                               "NUKING one-ended note"}));
}

// The pairing as a scan forward from every note-on: the behaviour the linear pass
// must reproduce, messages included.
std::vector<std::string> referencePairing(std::vector<KivEvent*>& list, size_t partCount) {
    // Events are changed in place and scanned by index, so the caller must pass them in store
    // order with no partner set. Messages are gathered in the order the events are reached, with
    // the closing sweep's lines last.
    std::vector<std::string> lines;
    char text[256];
    for (size_t i = 0; i < list.size(); ++i) {
        KivEvent* start = list[i];
        // The cast turns part -1 into 4294967295, so one comparison catches both negative and too
        // large parts. Nothing is skipped here: the event is reported and then still paired like
        // the others.
        if (uint32_t(start->part) >= partCount) {
            std::snprintf(text, sizeof text,
                          "ERROR: KivData::findNoteEnds start->part %d, partManager.size %d",
                          start->part, int(partCount));
            lines.push_back(text);
            std::snprintf(text, sizeof text, "start:%p ->time:%f ->type:%d",
                          static_cast<void*>(start), start->time, start->kivType);
            lines.push_back(text);
        }
        if (!start->isNote()) continue;
        if (start->noteType == NOTE_ON) {
            for (size_t j = i + 1; j < list.size(); ++j) {
                KivEvent* e = list[j];
                // Passing over events that already have a partner is what makes the pairing first
                // in, first out: a note-off claimed by an earlier note-on is not offered again.
                if (!e->isNote() || e->part != start->part || e->pitch != start->pitch || e->other)
                    continue;
                if (e->noteType == NOTE_OFF) {
                    start->other = e;
                    e->other = start;
                    break;
                }
                // The scan goes on after the message, so a note-on reports every later one of its
                // part and pitch up to its note-off. Three in a row with no note-off give 2 + 1 =
                // 3 lines.
                if (e->noteType == NOTE_ON) {
                    std::snprintf(text, sizeof text,
                                  "ERROR: two NOTE_ONs in a row, channel %d, part %d, pitch %d, "
                                  "ticks %d:%d)!!!",
                                  e->channel, e->part, e->pitch, int(start->ticks), int(e->ticks));
                    lines.push_back(text);
                }
            }
        } else if (start->noteType == NOTE_OFF) {
            // Every earlier note-on has had its turn by now, so a note-off without a partner here
            // can never get one.
            if (!start->other) {
                lines.push_back("ERROR: KivData::findNoteEnds() unpaired note off");
                start->kivType = KT_DEAD;
                start->noteType = 0;
            }
        } else {
            lines.push_back("ERROR: Song::findNoteEnds() LOGIC ERROR 2");
        }
    }
    // This has to wait for the first loop to end, as a note-on stays unpaired until its own scan
    // has run.
    for (KivEvent* e : list) {
        if (e->isNote() && !e->other) {
            lines.push_back("NUKING one-ended note");
            e->kivType = KT_DEAD;
            e->noteType = 0;
        }
    }
    return lines;
}

TEST_F(SongPairingTest, LinearPairingMatchesTheForwardScan) {
    // The fixed seed makes a failing round repeatable, and the trace names the round.
    std::mt19937 random(99);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        kivData.reset();
        partManager.reset();
        kivLog.reset();
        partManager.registerEvent(0, 0, false);
        partManager.registerEvent(1, 0, false);
        int count = 2 + int(random() % 30);
        std::vector<KivEvent*> stored;
        for (int i = 0; i < count; ++i) {
            int part = int(random() % 4) - 1; // -1 and 2 are not in the part table
            // Two pitches, few parts and six whole-second times for up to 31 events force many
            // overlaps and ties.
            uint8_t pitch = uint8_t(60 + random() % 2);
            uint8_t noteType = random() % 12 == 0 ? CONTROLLER : random() % 2 ? NOTE_ON : NOTE_OFF;
            uint8_t kivType = random() % 8 == 0 ? KT_CHANNEL : KT_NOTE;
            stored.push_back(
                add(double(random() % 6), part, pitch, noteType, uint32_t(i), kivType));
        }
        // In store order; the same events, copied, through the scan.
        std::stable_sort(stored.begin(), stored.end(),
                         [](const KivEvent* a, const KivEvent* b) { return a->time < b->time; });
        // The copies must be taken before store(), which rewrites the partner, kivType and
        // noteType of the originals.
        std::vector<KivEvent> copies;
        for (KivEvent* e : stored)
            copies.push_back(*e);
        // Pointers are collected only once copies is full, since a growing vector may move its
        // elements.
        std::vector<KivEvent*> copyList;
        for (KivEvent& c : copies)
            copyList.push_back(&c);
        std::vector<std::string> expected = referencePairing(copyList, partManager.size());

        store();
        std::vector<std::string> lines = log();
        // The part lines print the event's address; the copies have their own.
        for (size_t i = 0; i < expected.size() && i < lines.size(); ++i)
            if (expected[i].rfind("start:", 0) == 0)
                expected[i] = expected[i].substr(expected[i].find(" ->time")),
                lines[i] = lines[i].substr(lines[i].find(" ->time"));
        EXPECT_EQ(lines, expected);
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i]->kivType, copies[i].kivType) << i;
            EXPECT_EQ(stored[i]->noteType, copies[i].noteType) << i;
            // Partners are compared by position, as the two sets have different addresses. If
            // copies[3].other points at copies[7], partner is 7 and stored[3]->other must be
            // stored[7].
            size_t partner = copies[i].other ? size_t(copies[i].other - copies.data()) : SIZE_MAX;
            EXPECT_EQ(stored[i]->other, partner == SIZE_MAX ? nullptr : stored[partner]) << i;
        }
    }
}

// A run of overlapping notes gives lines with the square of its length; the log is
// given at most a pool's worth and the pairing stays linear.
TEST_F(SongPairingTest, LongRunsOfOneEndedNotesStayBounded) {
    partManager.registerEvent(0, 0, true);
    // With no note-off at all, a full report would take 20000 * 19999 / 2 = 199,990,000 lines.
    for (int i = 0; i < 20000; ++i)
        add(i * 0.01, 0, 60, NOTE_ON, uint32_t(i));
    store();
    EXPECT_EQ(logged("two NOTE_ONs in a row"), Log::POOL_SIZE);
    EXPECT_EQ(kivData.first()->kivType, KT_DEAD);
    EXPECT_EQ(kivData.last()->kivType, KT_DEAD);
}

TEST_F(SongPairingTest, TimesThroughTempoChanges) {
    // Division 96: tick 96 is 0.5 s; a tempo of 1 s a quarter at tick 96 makes
    // tick 192 1.5 s, and every event at tick 96 0.5 s whatever its order.
    SmfBuilder b(1, 96);
    b.track().controller(96, 0, 7, 1).tempo(0, 1000000).controller(0, 0, 7, 2);
    // The first argument is a delta, so these fall on ticks 96 and 192. The second one shows that
    // a tempo set in the first track also governs the other track.
    b.track().controller(96, 1, 7, 3).controller(96, 1, 7, 4);
    std::vector<uint8_t> data = b.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    std::vector<double> times;
    for (const KivEvent* e : events())
        times.push_back(e->time);
    EXPECT_EQ(times, (std::vector<double>{0.5, 0.5, 0.5, 0.5, 1.5}));
    // The time base is left at the last tempo, 1000000 microseconds a quarter.
    EXPECT_EQ(kivData.timeBase().secondsPerQuarter, 1.0);
    // The nearest-note search starts at the first event, which is no note.
    EXPECT_EQ(kivData.nearestNoteOn(-1.0), kivData.first());
}

// The tick order is that of a multimap by ticks filled track by track: dense songs
// (many events over few ticks) and tracks whose tick count wraps take other paths.
TEST_F(SongPairingTest, TickOrderIsAStableSortByTicks) {
    std::mt19937 random(11);
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap);
        kivData.reset();
        partManager.reset();
        SmfBuilder b(1, 96);
        struct Expected {
            uint32_t ticks;
            int channel, number, value;
        };
        std::vector<Expected> expected;
        for (int track = 0; track < 6; ++track) {
            b.track();
            uint32_t ticks = 0;
            for (int i = 0; i < 300; ++i) {
                uint32_t delta = random() % 3;
                // This is the largest delta a MIDI file can hold in its four-byte form. Six such
                // jumps carry track 2 far past the other tracks, which stay within 600 ticks.
                if (wrap && track == 2 && i % 50 == 0) delta = 0x0FFFFFFF;
                ticks += delta;
                // Number and value together encode i, so each event of a track is unique and two
                // swapped at the same tick would show: i = 130 gives number 2, value 1.
                b.controller(delta, uint8_t(track), uint8_t(i % 128), uint8_t(i / 128));
                expected.push_back({ticks, track, i % 128, i / 128});
            }
        }
        // The list was filled track by track, so a stable sort leaves equal ticks in track order,
        // then in file order.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Expected& x, const Expected& y) { return x.ticks < y.ticks; });
        std::vector<uint8_t> data = b.bytes();
        ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
        std::vector<const KivEvent*> stored = events();
        ASSERT_EQ(stored.size(), expected.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            ASSERT_EQ(stored[i]->ticks, expected[i].ticks) << i;
            ASSERT_EQ(stored[i]->channel, expected[i].channel) << i;
            // For a controller event, pitch holds the controller number and velocity its value.
            ASSERT_EQ(stored[i]->pitch, expected[i].number) << i;
            ASSERT_EQ(stored[i]->velocity, expected[i].value) << i;
        }
    }
}

} // namespace
