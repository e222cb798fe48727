#include "render/ScopeManager.h"

#include "core/Log.h"
#include "midi/ModeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "support/MidiTestSupport.h"
#include "support/SmfBuilder.h"
#include "support/SongTestSupport.h"
#include "support/TempDir.h"
#include "ui/WindowHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct Calls {
    static inline int scrolls = 0;
    static inline int repaints = 0;
    static inline double fraction = -1.0;
};

class ScopeManagerTest : public SongTest {
protected:
    void SetUp() override {
        Calls::scrolls = Calls::repaints = 0;
        Calls::fraction = -1.0;
        hooks.view.scopeMoved = [](double f) {
            ++Calls::scrolls;
            Calls::fraction = f;
        };
        hooks.view.redraw = [] { ++Calls::repaints; };
    }

    // Songs are made through the readers' builder.
    KivEvent* addEvent(double time, uint8_t kivType, uint8_t noteType, uint8_t pitch) {
        KivEvent* e = add(time, kivType, noteType);
        e->pitch = pitch;
        e->velocity = 64;
        e->part = 0;
        return e;
    }

    KivEvent* addNote(double on, double off, uint8_t pitch = 60) {
        KivEvent* noteOn = addEvent(on, KT_NOTE, NOTE_ON, pitch);
        KivEvent* noteOff = addEvent(off, KT_NOTE, NOTE_OFF, pitch);
        noteOn->other = noteOff;
        noteOff->other = noteOn;
        return noteOn;
    }

    const KivEvent* addController(double time) { return addEvent(time, KT_CHANNEL, CONTROLLER, 7); }

    // The song into the store, its events on part 0.
    void store() {
        if (partManager.size() == 0) partManager.addPart(0, 0, 0);
        SongTest::store();
    }
    // What a load does: the song into the store, then the static scope.
    void finishSong() {
        store();
        scopeManager.setStaticScope();
    }

    std::vector<const KivEvent*> scopeList() {
        return {scopeManager.notes().begin(), scopeManager.notes().end()};
    }

    // The static scope against a recount over the whole store: exactly the note-ons that
    // overlap the scope (both edges inclusive), in ascending time, each once, and
    // firstInScope/nextInScope walking the same list.
    testing::AssertionResult matchesRecount() {
        const double s = scopeManager.scopeStartTime(), e = scopeManager.scopeEndTime();
        std::vector<const KivEvent*> expected;
        for (size_t i = 0; i < kivData.size(); ++i) {
            const KivEvent* n = kivData.at(i);
            if (n->isNoteOn() && n->time <= e && n->other->time >= s) expected.push_back(n);
        }
        std::vector<const KivEvent*> actual = scopeList();
        if (!std::is_sorted(actual.begin(), actual.end(),
                            [](const KivEvent* a, const KivEvent* b) { return a->time < b->time; }))
            return testing::AssertionFailure() << "list out of time order";
        std::vector<const KivEvent*> walked;
        for (const KivEvent* n = scopeManager.firstInScope(); n; n = scopeManager.nextInScope(n))
            walked.push_back(n);
        if (walked != actual) return testing::AssertionFailure() << "nextInScope walk differs";
        if (static_cast<int>(actual.size()) != scopeManager.size())
            return testing::AssertionFailure() << "size() differs from the list";
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        if (expected != actual)
            return testing::AssertionFailure()
                   << "scope [" << s << ", " << e << "] holds " << actual.size()
                   << " notes, the recount " << expected.size();
        return testing::AssertionSuccess();
    }
};

// The strongest check: a song with chords, long notes, zero-length notes, controllers,
// a long rest and times on a coarse grid (so edges often fall exactly on events),
// moved by every public operation, against a recount after each one.
TEST_F(ScopeManagerTest, StaticScopeEqualsRecountAfterEveryOperation) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        kivData.reset();
        scopeManager.reset();
        std::mt19937 rng(seed);
        auto grid = [&](int from, int to) {
            return 0.25 * std::uniform_int_distribution<int>(from, to)(rng);
        };
        for (int i = 0; i < 300; ++i) {
            double on = grid(0, 400);
            if (on > 40.0 && on < 70.0) on += 30.0; // a rest longer than any scope
            const double length = i % 17 == 0 ? grid(40, 120) : grid(0, 8);
            const auto pitch =
                static_cast<uint8_t>(std::uniform_int_distribution<int>(30, 90)(rng));
            addNote(on, on + length, pitch);
            if (i % 5 == 0) addController(grid(0, 440));
            if (i % 23 == 0) addNote(on, on + grid(0, 8), pitch); // a chord tone, same start
        }
        scopeManager.setScopeDuration(0.5 * std::uniform_int_distribution<int>(0, 30)(rng));
        finishSong();
        ASSERT_TRUE(matchesRecount());

        for (int step = 0; step < 400; ++step) {
            const int op = std::uniform_int_distribution<int>(0, 12)(rng);
            switch (op) {
            case 0:
                scopeManager.setMidTime(grid(-20, 480));
                break;
            case 1:
                scopeManager.setMidTime(scopeManager.scopeMidTime() + 0.01);
                break;
            case 2:
                scopeManager.setMidTime(scopeManager.scopeMidTime() - grid(0, 4));
                break;
            case 3:
                scopeManager.pageForward();
                break;
            case 4:
                scopeManager.pageBack();
                break;
            case 5:
                scopeManager.gotoNextNote();
                break;
            case 6:
                scopeManager.gotoPreviousNote();
                break;
            case 7:
                scopeManager.gotoFraction(grid(-1, 5) / 1.0);
                break;
            case 8:
                scopeManager.gotoScopeFraction(std::uniform_int_distribution<int>(-50, 150)(rng),
                                               std::uniform_int_distribution<int>(0, 100)(rng));
                break;
            case 9:
                scopeManager.zoomIn();
                break;
            case 10:
                scopeManager.zoomOut();
                break;
            case 11:
                scopeManager.gotoStart();
                break;
            default:
                scopeManager.gotoEnd();
                break;
            }
            ASSERT_TRUE(matchesRecount()) << "after operation " << op << " at step " << step;
            ASSERT_GT(scopeManager.scopeSpan(), 0.0);
            ASSERT_NEAR(scopeManager.scopeMidTime() - scopeManager.scopeStartTime(),
                        scopeManager.scopeEndTime() - scopeManager.scopeMidTime(), 1e-9);
            ASSERT_GE(scopeManager.scopeMidTime(), kivData.getSongStart());
            ASSERT_LE(scopeManager.scopeMidTime(), kivData.getSongEnd());
        }
        EXPECT_FALSE(logHas("ERROR"));
    }
}

TEST_F(ScopeManagerTest, StaticScopeSetUp) {
    struct Case {
        const char* name;
        double width;     // the song file's WIDTH, 0 for none
        double lastEvent; // the song ends here; its only note starts at 1.0
        double half;      // expected half-width
    };
    const Case cases[] = {
        {"default 10 s", 0.0, 100.0, 5.0},
        {"width", 3.0, 100.0, 1.5},
        {"first note 2 s before the end", 0.0, 3.0, 2.0},
        {"width at most 0.2 s", 0.15, 100.0, 0.1},
        {"span 0: a single note at the very end", 0.0, 1.0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kivData.reset();
        scopeManager.reset();
        addController(0.0);
        const KivEvent* note = addNote(1.0, 1.0);
        if (c.lastEvent > 1.0) addController(c.lastEvent);
        scopeManager.setScopeDuration(c.width);
        finishSong();
        EXPECT_DOUBLE_EQ(scopeManager.scopeMidTime(), 1.0);
        EXPECT_DOUBLE_EQ(scopeManager.scopeStartTime(), 1.0 - c.half);
        EXPECT_DOUBLE_EQ(scopeManager.scopeEndTime(), 1.0 + c.half);
        EXPECT_EQ(scopeList(), std::vector<const KivEvent*>{note});
        EXPECT_EQ(scopeManager.songStartTime(), 0.0);
        EXPECT_EQ(scopeManager.songEndTime(), c.lastEvent);
        EXPECT_DOUBLE_EQ(Calls::fraction, 1.0 / c.lastEvent);
        EXPECT_EQ(Calls::repaints, 0);
    }
}

// The song store sets the scope up when a song is loaded and resets it when cleared.
TEST_F(ScopeManagerTest, LoadingASongSetsTheScopeUp) {
    TempDir dir;
    SmfBuilder smf(0, 96); // 120 beats a minute: 96 ticks are half a second
    smf.track()
        .program(0, 0, 5)
        .noteOn(96, 0, 60, 100)
        .noteOff(96, 0, 60)
        .noteOn(0, 0, 62, 100)
        .noteOff(192, 0, 62);
    ASSERT_TRUE(smf.write(dir.file("song.mid")));
    ASSERT_TRUE(kivData.load(dir.file("song.mid")));
    EXPECT_DOUBLE_EQ(scopeManager.scopeMidTime(), 0.5);
    EXPECT_DOUBLE_EQ(scopeManager.scopeStartTime(), -1.0); // the half-width is the 1.5 s left
    EXPECT_DOUBLE_EQ(scopeManager.scopeEndTime(), 2.0);
    EXPECT_EQ(scopeManager.size(), 2);
    EXPECT_EQ(scopeManager.maxPitch(), 62);
    EXPECT_EQ(scopeManager.minPitch(), 60);
    EXPECT_DOUBLE_EQ(Calls::fraction, 0.25);

    EXPECT_FALSE(kivData.load(dir.file("missing.mid")));
    EXPECT_EQ(scopeManager.size(), 0);
    EXPECT_EQ(scopeManager.scopeSpan(), 0.0);
    EXPECT_EQ(scopeManager.maxPitch(), 127);
}

TEST_F(ScopeManagerTest, PitchRangeOfTheSongAndOfASinglePitch) {
    addNote(0.0, 1.0, 40);
    addNote(1.0, 2.0, 70);
    finishSong();
    EXPECT_EQ(scopeManager.maxPitch(), 70);
    EXPECT_EQ(scopeManager.minPitch(), 40);

    // One pitch still leaves a range to divide by.
    for (uint8_t pitch : {uint8_t(0), uint8_t(64), uint8_t(127)}) {
        kivData.reset();
        scopeManager.reset();
        addNote(0.0, 1.0, pitch);
        addNote(2.0, 3.0, pitch);
        finishSong();
        EXPECT_GT(scopeManager.maxPitch(), scopeManager.minPitch());
        EXPECT_LE(scopeManager.minPitch(), pitch);
        EXPECT_GE(scopeManager.maxPitch(), pitch);
    }
}

TEST_F(ScopeManagerTest, EmptyStoreLeavesTheResetState) {
    finishSong();
    scopeManager.setMidTime(3.0);
    scopeManager.zoomOut();
    scopeManager.pageForward();
    EXPECT_EQ(scopeManager.size(), 0);
    EXPECT_EQ(scopeManager.firstInScope(), nullptr);
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);
    EXPECT_EQ(scopeManager.maxPitch(), 127);
    EXPECT_EQ(scopeManager.minPitch(), 0);
    EXPECT_EQ(scopeManager.firstEventAtOrAfterTime(0.0), nullptr);
}

TEST_F(ScopeManagerTest, SetMidTimeClampsAndKeepsInclusiveEdges) {
    addNote(0.0, 1.0);
    const KivEvent* endsAtStart = addNote(2.0, 4.0);
    const KivEvent* startsAtEnd = addNote(8.0, 9.0);
    addNote(9.5, 20.0);
    scopeManager.setScopeDuration(4.0);
    finishSong();

    scopeManager.setMidTime(6.0); // scope [4, 8]
    EXPECT_EQ(scopeList(), (std::vector<const KivEvent*>{endsAtStart, startsAtEnd}));
    EXPECT_TRUE(matchesRecount());
    EXPECT_GT(Calls::repaints, 0);
    EXPECT_DOUBLE_EQ(Calls::fraction, 6.0 / 20.0);

    scopeManager.setMidTime(1e9);
    EXPECT_EQ(scopeManager.scopeMidTime(), 20.0);
    EXPECT_DOUBLE_EQ(Calls::fraction, 1.0);
    EXPECT_TRUE(matchesRecount());
    scopeManager.setMidTime(-1e9);
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);
    EXPECT_TRUE(matchesRecount());

    // A time that is not a number is refused; the scope stays usable.
    scopeManager.setMidTime(std::nan(""));
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);
    EXPECT_DOUBLE_EQ(scopeManager.scopeSpan(), 4.0);
}

// Equal start times keep the order in which the notes came into the scope: store order
// when the end moves over them, the order of their ends when the start moves back.
TEST_F(ScopeManagerTest, EqualStartTimesKeepInsertionOrder) {
    const KivEvent* shorter = addNote(10.0, 11.0);
    const KivEvent* longer = addNote(10.0, 12.0);
    addController(40.0);
    scopeManager.setScopeDuration(4.0);
    finishSong(); // scope [8, 12] around the first note
    EXPECT_EQ(scopeList(), (std::vector<const KivEvent*>{shorter, longer}));

    scopeManager.setMidTime(20.0); // both left behind
    EXPECT_EQ(scopeManager.size(), 0);
    scopeManager.setMidTime(12.5); // back to [10.5, 14.5]: the start meets 12 first, then 11
    EXPECT_EQ(scopeList(), (std::vector<const KivEvent*>{longer, shorter}));

    // Notes that were sounding at the old start stay in front of a note starting later.
    kivData.reset();
    scopeManager.reset();
    const KivEvent* held = addNote(0.0, 30.0);
    const KivEvent* a = addNote(5.0, 6.0);
    const KivEvent* b = addNote(4.0, 7.0);
    const KivEvent* held2 = addNote(4.5, 30.0);
    addController(60.0);
    scopeManager.setScopeDuration(4.0);
    finishSong();
    scopeManager.setMidTime(20.0); // [18, 22]: only the held notes
    EXPECT_EQ(scopeList(), (std::vector<const KivEvent*>{held, held2}));
    scopeManager.setMidTime(7.0); // [5, 9]
    EXPECT_EQ(scopeList(), (std::vector<const KivEvent*>{held, b, held2, a}));
    EXPECT_TRUE(matchesRecount());

    // A note coming back in goes after a sounding one of the same start.
    kivData.reset();
    scopeManager.reset();
    const KivEvent* sounding = addNote(10.0, 30.0);
    const KivEvent* brief = addNote(10.0, 12.0);
    addController(60.0);
    scopeManager.setScopeDuration(4.0);
    finishSong();
    scopeManager.setMidTime(22.0);
    EXPECT_EQ(scopeList(), std::vector<const KivEvent*>{sounding});
    scopeManager.setMidTime(13.0);
    EXPECT_EQ(scopeList(), (std::vector<const KivEvent*>{sounding, brief}));
}

TEST_F(ScopeManagerTest, PagingOverARestLongerThanTheScope) {
    const KivEvent* before = addNote(0.0, 1.0);
    const KivEvent* after = addNote(30.0, 31.0);
    const KivEvent* later = addNote(34.0, 35.0);
    scopeManager.setScopeDuration(4.0);
    finishSong(); // [-2, 2]
    for (int i = 0; i < 14; ++i) {
        scopeManager.pageForward();
        EXPECT_TRUE(matchesRecount());
    }
    EXPECT_DOUBLE_EQ(scopeManager.scopeMidTime(), 28.0); // [26, 30]
    EXPECT_EQ(scopeList(), std::vector<const KivEvent*>{after});
    scopeManager.pageForward();
    scopeManager.pageForward(); // [30, 34]
    EXPECT_EQ(scopeList(), (std::vector<const KivEvent*>{after, later}));
    for (int i = 0; i < 20; ++i)
        scopeManager.pageBack();
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);
    EXPECT_EQ(scopeList(), std::vector<const KivEvent*>{before});
}

TEST_F(ScopeManagerTest, ZoomNeedsTenNotesAndKeepsASpan) {
    auto chord = [this](int notes) {
        kivData.reset();
        scopeManager.reset();
        for (int i = 0; i < notes; ++i)
            addNote(4.0, 6.0, uint8_t(60 + i));
        addController(100.0);
        scopeManager.setScopeDuration(10.0);
        finishSong(); // mid 4, half 5
    };
    chord(9);
    scopeManager.zoomIn();
    EXPECT_DOUBLE_EQ(scopeManager.scopeSpan(), 10.0);

    chord(10);
    scopeManager.zoomIn();
    EXPECT_NEAR(scopeManager.scopeSpan(), 10.0 / 1.2, 1e-9);
    EXPECT_DOUBLE_EQ(scopeManager.scopeMidTime(), 4.0);
    EXPECT_TRUE(matchesRecount());

    // However long the key is held, the scope keeps the smallest static width.
    for (int i = 0; i < 5000; ++i)
        scopeManager.zoomIn();
    EXPECT_NEAR(scopeManager.scopeSpan(), 0.2, 1e-9);
    EXPECT_TRUE(matchesRecount());

    scopeManager.zoomOut();
    EXPECT_NEAR(scopeManager.scopeSpan(), 0.24, 1e-9);
    for (int i = 0; i < 40; ++i)
        scopeManager.zoomOut(); // no upper limit
    EXPECT_GT(scopeManager.scopeSpan(), 100.0);
    EXPECT_TRUE(matchesRecount());
}

TEST_F(ScopeManagerTest, NearestNote) {
    // An empty list answers with no note at the middle of the picture.
    NoteHit none = scopeManager.nearestNote(0.3, 0.3, 72, 0.0, 48, 1.0);
    EXPECT_EQ(none.note, nullptr);
    EXPECT_FALSE(none.sounding);
    EXPECT_EQ(none.x, 0.5);
    EXPECT_EQ(none.y, 0.5);
    EXPECT_EQ(none.distance, 2.0);

    // Pitch 72 is drawn at y 0 and pitch 40 at y 1: one pitch step is 1/32.
    const KivEvent* low = addNote(4.0, 6.0, 48);  // y 0.75
    const KivEvent* high = addNote(4.0, 6.0, 64); // y 0.25
    const KivEvent* late = addNote(8.0, 9.0, 56); // y 0.5
    addController(20.0);
    scopeManager.setScopeDuration(10.0);
    finishSong();
    scopeManager.setMidTime(5.0); // [0, 10]

    NoteHit on = scopeManager.nearestNote(0.5, 0.25, 72, 0.0, 40, 1.0);
    EXPECT_EQ(on.note, high);
    EXPECT_TRUE(on.sounding);
    EXPECT_DOUBLE_EQ(on.distance, 0.0);

    // Right of the late note and level with it: the point snaps to its end.
    NoteHit right = scopeManager.nearestNote(0.95, 0.5, 72, 0.0, 40, 1.0);
    EXPECT_EQ(right.note, late);
    EXPECT_FALSE(right.sounding);
    EXPECT_DOUBLE_EQ(right.x, 0.9);
    EXPECT_DOUBLE_EQ(right.y, 0.5);
    EXPECT_NEAR(right.distance, 0.05, 1e-12);

    // Left of the chord, half-way between its two notes: the earlier in the list wins.
    NoteHit tie = scopeManager.nearestNote(0.1, 0.5, 72, 0.0, 40, 1.0);
    EXPECT_EQ(tie.note, low);
    EXPECT_DOUBLE_EQ(tie.x, 0.4);
    EXPECT_DOUBLE_EQ(tie.y, 0.75 - 1.0 / 64);

    // Taller notes reach further.
    const double plain = scopeManager.nearestNote(0.5, 0.4, 72, 0.0, 40, 1.0).distance;
    viewManager.setNoteHeight(4.0);
    EXPECT_DOUBLE_EQ(scopeManager.nearestNote(0.5, 0.4, 72, 0.0, 40, 1.0).distance,
                     plain - 3.0 / 64);

    // A mapping with no pitch range finds nothing rather than dividing by zero.
    EXPECT_EQ(scopeManager.nearestNote(0.5, 0.5, 60, 0.0, 60, 1.0).note, nullptr);
}

TEST_F(ScopeManagerTest, IsSoundingAtExcludesBothEnds) {
    const KivEvent* note = addNote(1.0, 2.0);
    EXPECT_FALSE(ScopeManager::isSoundingAt(note, 1.0));
    EXPECT_TRUE(ScopeManager::isSoundingAt(note, 1.5));
    EXPECT_FALSE(ScopeManager::isSoundingAt(note, 2.0));
    EXPECT_FALSE(ScopeManager::isSoundingAt(nullptr, 1.5));
}

TEST_F(ScopeManagerTest, FirstEventAtOrAfterTime) {
    const KivEvent* program = addController(0.0);
    const KivEvent* a = addController(2.0);
    const KivEvent* b = addNote(2.0, 3.0);
    const KivEvent* c = addController(2.0);
    addNote(5.0, 6.0);
    addController(100.0);
    scopeManager.setScopeDuration(10.0);
    finishSong(); // mid 2, scope [-3, 7]

    EXPECT_EQ(scopeManager.firstEventAtOrAfterTime(2.0), a); // the first of those at t
    EXPECT_EQ(scopeManager.firstEventAtOrAfterTime(1.0), a);
    EXPECT_EQ(scopeManager.firstEventAtOrAfterTime(90.0)->time, 100.0);
    EXPECT_EQ(scopeManager.firstEventAtOrAfterTime(101.0), nullptr);
    (void)b;
    (void)c;

    // From the start of the song the controllers before the first note are not skipped.
    EXPECT_EQ(scopeManager.firstEventAtOrAfterTime(0.0), program);

    EXPECT_EQ(scopeManager.firstEventAtOrAfterTime(-3.5), nullptr);
    EXPECT_TRUE(logHas("ScopeManager::firstEventAtOrAfterTime() time is before scope"));
}

TEST_F(ScopeManagerTest, NextAndPreviousNote) {
    addController(0.0);
    addNote(1.0, 2.0);
    const KivEvent* chord = addNote(3.0, 4.0);
    addNote(3.0, 4.5);
    const KivEvent* last = addNote(6.0, 7.0);
    addController(8.0);
    scopeManager.setScopeDuration(2.0);
    finishSong();

    scopeManager.setMidTime(0.4);    // the store's nearest-note cursor is on the controller
    scopeManager.gotoPreviousNote(); // no note before: stays
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.4);
    scopeManager.gotoStart();
    scopeManager.gotoPreviousNote();
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);
    scopeManager.gotoNextNote();
    EXPECT_EQ(scopeManager.scopeMidTime(), 1.0);
    scopeManager.gotoNextNote();
    EXPECT_EQ(scopeManager.scopeMidTime(), chord->time);
    scopeManager.gotoNextNote(); // passes the chord's other note
    EXPECT_EQ(scopeManager.scopeMidTime(), last->time);
    scopeManager.gotoNextNote(); // at the last note: stays
    EXPECT_EQ(scopeManager.scopeMidTime(), last->time);
    scopeManager.gotoPreviousNote();
    EXPECT_EQ(scopeManager.scopeMidTime(), 3.0);
    scopeManager.gotoPreviousNote();
    EXPECT_EQ(scopeManager.scopeMidTime(), 1.0);
    scopeManager.gotoPreviousNote();
    EXPECT_EQ(scopeManager.scopeMidTime(), 1.0);
    EXPECT_TRUE(matchesRecount());
}

TEST_F(ScopeManagerTest, FractionsOfTheSongAndOfTheScope) {
    addNote(0.0, 1.0);
    addController(100.0);
    scopeManager.setScopeDuration(10.0);
    finishSong();
    scopeManager.gotoFraction(0.25);
    EXPECT_DOUBLE_EQ(scopeManager.scopeMidTime(), 25.0);
    scopeManager.gotoScopeFraction(3, 4); // [20, 30] -> 27.5
    EXPECT_DOUBLE_EQ(scopeManager.scopeMidTime(), 27.5);
    scopeManager.gotoScopeFraction(1, 0); // no width to divide: ignored
    EXPECT_DOUBLE_EQ(scopeManager.scopeMidTime(), 27.5);
    scopeManager.gotoEnd();
    EXPECT_EQ(scopeManager.scopeMidTime(), 100.0);
}

TEST_F(ScopeManagerTest, NextInScopeOfAStranger) {
    const KivEvent* inside = addNote(0.0, 1.0);
    const KivEvent* outside = addNote(50.0, 51.0);
    finishSong();
    EXPECT_EQ(scopeManager.nextInScope(inside), nullptr); // the last element
    EXPECT_EQ(scopeManager.nextInScope(outside), nullptr);
    EXPECT_EQ(scopeManager.nextInScope(nullptr), nullptr);
    EXPECT_TRUE(scopeManager.contains(inside));
    EXPECT_FALSE(scopeManager.contains(outside));
}

TEST_F(ScopeManagerTest, DynamicScopeStartsWithTheDefaultSpan) {
    store();
    scopeManager.setDynamicScope(0.0); // live play has just cleared the store
    EXPECT_EQ(scopeManager.scopeDuration(), 5.0);
    EXPECT_EQ(scopeManager.scopeStartTime(), -5.0);
    EXPECT_EQ(scopeManager.scopeEndTime(), 5.0);
    EXPECT_EQ(scopeManager.maxPitch(), 72);
    EXPECT_EQ(scopeManager.minPitch(), 48);
}

TEST_F(ScopeManagerTest, DynamicScopeAppendsWidensAndExpiresOneNotePerCall) {
    store();
    scopeManager.setDynamicScope(0.0);
    const KivEvent* a = addNote(1.0, 1.5, 40);
    const KivEvent* b = addNote(1.2, 1.6, 90);
    store();
    scopeManager.setDynamicScope(2.0);
    EXPECT_EQ(scopeList(), (std::vector<const KivEvent*>{a, b}));
    EXPECT_EQ(scopeManager.maxPitch(), 90);
    EXPECT_EQ(scopeManager.minPitch(), 40);

    const KivEvent* held = addNote(3.0, 30.0, 60); // still held: its end follows the moment
    store();
    scopeManager.setDynamicScope(20.0); // a and b ended before 15
    EXPECT_EQ(scopeList(), (std::vector<const KivEvent*>{b, held}));
    store();
    scopeManager.setDynamicScope(20.1);
    EXPECT_EQ(scopeList(), std::vector<const KivEvent*>{held});
    store();
    scopeManager.setDynamicScope(20.2);
    EXPECT_EQ(scopeList(), std::vector<const KivEvent*>{held});
    // The range never narrows while live play runs.
    EXPECT_EQ(scopeManager.maxPitch(), 90);
    EXPECT_EQ(scopeManager.minPitch(), 40);
    EXPECT_FALSE(logHas("ERROR"));
}

TEST_F(ScopeManagerTest, DynamicScopeWithoutNoteOnsLogs) {
    store();
    scopeManager.setDynamicScope(0.0);
    addController(0.5);
    store();
    scopeManager.setDynamicScope(1.0);
    EXPECT_TRUE(logHas("ERROR: ScopeManager::setDynamicScope() kivData size=1, but no Note Ons"));
    EXPECT_EQ(scopeManager.size(), 0);
    EXPECT_EQ(scopeManager.maxPitch(), 72);
}

TEST_F(ScopeManagerTest, DuplicateInsertIsLoggedAndRefused) {
    const KivEvent* a = addNote(0.0, 1.0);
    finishSong(); // the static scope holds a
    store();
    scopeManager.setDynamicScope(0.5); // starts appending from the first note-on again
    EXPECT_TRUE(logHas("ERROR: ScopeManager::insert() duplicate"));
    EXPECT_EQ(scopeList(), std::vector<const KivEvent*>{a});
}

// In live play zooming changes only the half-width that the next frame applies.
class ScopeLiveZoomTest : public MidiPlayTest {};

TEST_F(ScopeLiveZoomTest, ZoomChangesOnlyTheDurationUntilTheNextFrame) {
    modeManager.set(ModeManager::LIVEPLAY);
    ASSERT_EQ(modeManager.get(), ModeManager::LIVEPLAY);
    ASSERT_EQ(scopeManager.scopeDuration(), 5.0);
    const double span = scopeManager.scopeSpan();
    scopeManager.zoomIn();
    EXPECT_DOUBLE_EQ(scopeManager.scopeDuration(), 5.0 / 1.2);
    EXPECT_EQ(scopeManager.scopeSpan(), span);
    scopeManager.setDynamicScope(1.0);
    EXPECT_DOUBLE_EQ(scopeManager.scopeSpan(), 2 * 5.0 / 1.2);

    modeManager.set(ModeManager::LIVEPLAYPAUSE);
    scopeManager.zoomOut();
    scopeManager.zoomOut();
    EXPECT_DOUBLE_EQ(scopeManager.scopeDuration(), 5.0 * 1.2);
    EXPECT_DOUBLE_EQ(scopeManager.scopeSpan(), 2 * 5.0 / 1.2);

    for (int i = 0; i < 5000; ++i)
        scopeManager.zoomIn();
    EXPECT_DOUBLE_EQ(scopeManager.scopeDuration(), 0.1);
}

} // namespace
