// The operating modes: every transition, the refused ones and their messages, the
// routing of MIDI input by mode, and live recording through a scripted input device.
#include "midi/ModeManager.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "midi/MidiManager.h"
#include "midi/MidiObject.h"
#include "midi/MidiRun.h"
#include "render/ColorManager.h"
#include "render/NoteHistory.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "render/displays/PartNames.h"
#include "song/KivData.h"
#include "song/PartManager.h"
#include "support/MidiTestSupport.h"
#include "ui/WindowHooks.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

int menuRefreshes = 0;
int lastCommand = -1;
int edits = 0;
bool answerBeforeClose = true;

class Modes : public MidiPlayTest {
protected:
    void SetUp() override {
        MidiPlayTest::SetUp();
        menuRefreshes = edits = 0;
        lastCommand = -1;
        answerBeforeClose = true;
        hooks.modes.modeChanged = [] { ++menuRefreshes; };
        hooks.modes.keyboardCommand = [](int pitchClass) { lastCommand = pitchClass; };
        hooks.song.songEdited = [] { ++edits; };
        hooks.modes.mayDropSong = [] { return answerBeforeClose; };
        ASSERT_TRUE(midiObject.setIn(0, midiManager.inputHandler()));
    }
    void loadSong() {
        SmfBuilder smf(1, 96);
        smf.track().noteOn(0, 0, 60, 100).noteOff(960, 0, 60); // 5 s
        ASSERT_TRUE(load(smf));
    }
    // A message from the MIDI keyboard, handed to the UI loop as the device does.
    double key(uint8_t status, uint8_t data1, uint8_t data2) {
        double arrival = clockSeconds();
        EXPECT_TRUE(midi->devices().inject(status, data1, data2, arrival));
        pumpUi(platform);
        return arrival;
    }
    static void wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// The modes of these tables by number, also those beyond the last.
ModeManager::Mode modeNumber(int m) {
    return static_cast<ModeManager::Mode>(m);
}

} // namespace

TEST_F(Modes, Names) {
    const char* names[] = {"command", "playview", "play",     "playalong",     "freeplay", "record",
                           "dub",     "tapper",   "liveplay", "liveplaypause", "unknown"};
    for (int m = 0; m <= 10; ++m)
        EXPECT_STREQ(ModeManager::name(modeNumber(m)), names[m]);
    EXPECT_STREQ(ModeManager::name(modeNumber(-1)), "unknown");
}

TEST_F(Modes, RefusedTransitionsChangeNothing) {
    struct Case {
        std::function<void()> before;
        int newMode;
        int expected;
        const char* message; // null: ignored without a message
    };
    auto none = [] {};
    auto playing = [this] {
        loadSong();
        modeManager.set(ModeManager::PLAY);
    };
    auto live = [this] { modeManager.set(ModeManager::LIVEPLAY); };
    const Case cases[] = {
        {none, 2, 0, "ERROR: ModeManager::set(play) nothing to play"},
        {none, 1, 0, "ERROR: ModeManager::set(playview) nothing to play"},
        {none, 5, 0, "ERROR: ModeManager::set(record) not supported"},
        {none, 3, 0, "ERROR: ModeManager::set(playalong) not supported"},
        {none, 12, 0, "ERROR: ModeManager::set(12) invalid mode"},
        {none, 9, 0, nullptr},    // pause from command
        {none, 0, 0, nullptr},    // command from command
        {playing, 2, 2, nullptr}, // play while playing
        {playing, 1, 2, nullptr},
        {playing, 8, 2, nullptr}, // live play starts only from command or its pause
        {playing, 9, 2, nullptr},
        {live, 2, 8, nullptr},
        {live, 8, 8, nullptr},
    };
    for (const Case& c : cases) {
        // Each case from command mode, an empty store and freshly opened devices.
        TearDown();
        kivData.reset();
        SetUp();
        c.before();
        kivLog.reset();
        int refreshes = menuRefreshes;
        modeManager.set(modeNumber(c.newMode));
        EXPECT_EQ(modeManager.get(), modeNumber(c.expected)) << c.newMode;
        EXPECT_EQ(menuRefreshes, refreshes) << "menus refresh only on a change";
        if (c.message)
            EXPECT_TRUE(logHas(c.message)) << c.message;
        else
            EXPECT_EQ(kivLog.lineCount(), 0u) << c.newMode;
    }
}

TEST_F(Modes, AllowedTransitions) {
    loadSong();
    const int path[][2] = {{2, 0}, {1, 0}, {8, 9}, {9, 8}, {8, 0}, {8, 9}, {9, 0}};
    int current = 0;
    for (const auto& step : path) {
        if (step[0] == 8 && current == 0) loadSong(); // live play cleared it last time
        modeManager.set(modeNumber(step[0]));
        EXPECT_EQ(modeManager.get(), modeNumber(step[0]));
        int refreshes = menuRefreshes;
        modeManager.set(modeNumber(step[1]));
        EXPECT_EQ(modeManager.get(), modeNumber(step[1]));
        EXPECT_EQ(menuRefreshes, refreshes + 1);
        current = step[1];
    }
}

TEST_F(Modes, LivePlayAsksBeforeItReplacesTheSong) {
    loadSong();
    answerBeforeClose = false;
    modeManager.set(ModeManager::LIVEPLAY);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_GT(kivData.size(), 0u) << "cancelled: the song stays";
    answerBeforeClose = true;
    modeManager.set(ModeManager::LIVEPLAY);
    EXPECT_EQ(modeManager.get(), ModeManager::LIVEPLAY);
    EXPECT_EQ(kivData.size(), 0u);
    EXPECT_EQ(viewManager.coloringMode(), ViewManager::ColoringMode::BY_PITCH_CLASS);
}

TEST_F(Modes, MidiInputIsRoutedByMode) {
    key(0x90, 74, 100); // D, any octave
    EXPECT_EQ(lastCommand, 2);
    lastCommand = -1;
    key(0x80, 62, 0);
    key(0x90, 62, 0); // a release
    EXPECT_EQ(lastCommand, -1);

    loadSong();
    modeManager.set(ModeManager::PLAY);
    key(0x80, 60, 0);
    key(0x92, 60, 0);
    EXPECT_EQ(modeManager.get(), ModeManager::PLAY) << "released keys do not stop playback";
    key(0x92, 60, 1);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_EQ(lastCommand, -1);

    // With a part held back for him the user plays along: his keys stop nothing.
    for (ModeManager::Mode mode : {ModeManager::PLAY, ModeManager::PLAYVIEW}) {
        partStates.setMuted(0, true);
        modeManager.set(mode);
        key(0x90, 60, 90);
        EXPECT_EQ(modeManager.get(), mode) << "a muted part";
        partStates.setMuted(0, false);
        partStates.setSoloed(1, true);
        key(0x90, 64, 90);
        EXPECT_EQ(modeManager.get(), mode) << "another part soloed";
        partStates.clear();
        key(0x90, 67, 90);
        EXPECT_EQ(modeManager.get(), ModeManager::COMMAND) << "every part sent";
    }
    EXPECT_EQ(lastCommand, -1);
}

TEST_F(Modes, LiveRecordingOfPressesAndReleases) {
    modeManager.set(ModeManager::LIVEPLAY);
    wait(20);
    midiRun.update(); // idle frames before the first message do not move the take's time
    EXPECT_EQ(midiRun.getSongTime(), 0.0);
    key(0x90, 60, 90); // press middle C
    ASSERT_EQ(kivData.size(), 1u);
    const KivEvent* on = kivData.first();
    EXPECT_EQ(on->time, 0.0) << "the take starts at its first message";
    wait(5);
    const double pressedE = key(0x90, 64, 80);
    const double second = kivData.last()->time;
    key(0x80, 64, 0);
    EXPECT_GE(second, 0.005) << "stamped with its arrival on the run clock";
    EXPECT_LE(second, pressedE - (clockSeconds() - pressedE));
    EXPECT_EQ(kivData.pendingNoteOffCount(), 1u);
    EXPECT_EQ(on->velocity, 90);
    ASSERT_NE(on->other, nullptr);
    EXPECT_EQ(noteHistory.soundingCount(0), 1u);
    EXPECT_EQ(edits, 2) << "a recording with notes is unsaved";

    wait(5);
    midiRun.update(); // a frame: the held note ends now, and sounds then
    double frame = midiRun.getSongTime();
    EXPECT_DOUBLE_EQ(on->other->time, frame);
    EXPECT_TRUE(ScopeManager::isSoundingAt(on, frame));
    EXPECT_EQ(kivData.getSongEnd(), frame);

    key(0x90, 62, 80); // D pressed twice before one release
    key(0x90, 62, 70);
    key(0x81, 62, 0); // released on another channel
    EXPECT_TRUE(logHas("ERROR: KivData::addRealTime() unmatched NOTE_OFF"));
    EXPECT_EQ(kivData.pendingNoteOffCount(), 3u);

    wait(5);
    key(0x80, 60, 0); // released after that frame: ends at the frame, not at the release
    EXPECT_DOUBLE_EQ(on->other->time, frame);
    EXPECT_FALSE(kivData.isHeld(on));
    EXPECT_EQ(kivData.pendingNoteOffCount(), 2u);
    EXPECT_EQ(noteHistory.soundingCount(0), 0u);

    key(0x90, 62, 0); // a note-on of velocity 0 releases the first D
    ASSERT_EQ(kivData.pendingNoteOffCount(), 1u);
    const KivEvent* secondD = kivData.pendingNoteOff(0)->other;
    EXPECT_EQ(secondD->velocity, 70) << "first in, first out";
    wait(5);
    midiRun.update();
    EXPECT_DOUBLE_EQ(secondD->other->time, midiRun.getSongTime()) << "the second keeps stretching";
    EXPECT_TRUE(kivData.isHeld(secondD));

    key(0x80, 62, 0);
    key(0x80, 62, 0);
    EXPECT_TRUE(logHas("ERROR: KivData::addRealTime() pendingNoteOff is empty"));
    key(0xB0, 64, 127); // other messages are not recorded
    EXPECT_EQ(kivData.size(), 8u);
}

// A take is built as a read song is: a part for each channel in the order they are first
// played (channel 10 the percussion part), each counting its events, coloured without
// losing the tonic chosen, and the song's pitch range spanning the notes.
TEST_F(Modes, ALiveTakeHasThePartsAndPitchRangeOfASong) {
    modeManager.set(ModeManager::LIVEPLAY);
    colorManager.setTonic(7);
    key(0x91, 67, 90);
    key(0x99, 36, 100);
    key(0x90, 72, 80);
    key(0x81, 67, 0);
    ASSERT_EQ(partManager.size(), 3u);
    const uint32_t channels[] = {1, PartNames::PERCUSSION_CHANNEL, 0};
    for (size_t p = 0; p < 3; ++p) {
        const PartRecord& part = partManager.getPart(p);
        EXPECT_EQ(part.track, 0u);
        EXPECT_EQ(part.channel, channels[p]);
        EXPECT_EQ(part.noteOn, 1u);
        EXPECT_EQ(part.events, p == 0 ? 2u : 1u) << "a release counts as an event";
    }
    for (const KivEvent* e = kivData.first(); e; e = kivData.next(e))
        EXPECT_EQ(partManager.getPart(static_cast<size_t>(e->part)).channel, e->channel);
    EXPECT_EQ(kivData.getLowestPitch(), 36);
    EXPECT_EQ(kivData.getHighestPitch(), 72);
    EXPECT_EQ(colorManager.partColorCount(), 3);
    EXPECT_NE(colorManager.offPartHsl(0).h, colorManager.offPartHsl(2).h);
    EXPECT_EQ(colorManager.harmonicIndex(67), 0) << "the tonic stays";

    // Stopped: the held notes end, counted as the release would be.
    modeManager.set(ModeManager::COMMAND);
    EXPECT_EQ(partManager.getPart(1).events, 2u);
    EXPECT_EQ(partManager.getPart(2).events, 2u);
}

// A key held through a pause sounds on after it: its release is no stray note-off.
TEST_F(Modes, AKeyHeldThroughAPauseStillSounds) {
    modeManager.set(ModeManager::LIVEPLAY);
    key(0x90, 60, 90);
    wait(5);
    midiRun.update();
    modeManager.set(ModeManager::LIVEPLAYPAUSE);
    wait(5);
    modeManager.set(ModeManager::LIVEPLAY);
    const int c = colorManager.harmonicIndex(60);
    EXPECT_EQ(noteHistory.soundingCount(c), 1u);
    kivLog.reset();
    key(0x80, 60, 0);
    EXPECT_EQ(noteHistory.soundingCount(c), 0u);
    EXPECT_FALSE(logHas("spurious NOTE OFF"));
}

TEST_F(Modes, StoppingATakeEndsTheNotesStillHeld) {
    modeManager.set(ModeManager::LIVEPLAY);
    key(0x90, 60, 90);
    key(0x99, 36, 100); // a drum on channel 10, never released
    wait(10);
    modeManager.set(ModeManager::COMMAND);
    EXPECT_TRUE(kivData.pendingNoteOffCount() == 0);
    ASSERT_EQ(kivData.size(), 4u);
    for (const KivEvent* e = kivData.first(); e; e = kivData.next(e)) {
        ASSERT_NE(e->other, nullptr);
        if (e->isNoteOff()) {
            EXPECT_GE(e->time, 0.01) << "ended at the stop, not at the frame";
        }
    }
    EXPECT_EQ(kivData.getSongEnd(), kivData.last()->time);
    EXPECT_GE(scopeManager.songEndTime(), 0.01) << "the take can be moved through";
    // A song like any other from now on: it is moved through note by note.
    const KivEvent* second = kivData.nextNoteOn(kivData.firstNoteOn());
    ASSERT_NE(second, nullptr);
    scopeManager.setMidTime(kivData.firstNoteOnTime());
    scopeManager.gotoNextNote();
    EXPECT_EQ(scopeManager.scopeMidTime(), second->time);
}

TEST_F(Modes, ANoteReleasedBeforeAnyFrameEndsWhereItStarted) {
    modeManager.set(ModeManager::LIVEPLAY);
    key(0x90, 60, 90);
    wait(3);
    key(0x80, 60, 0);
    const KivEvent* on = kivData.first();
    ASSERT_TRUE(on && on->other);
    EXPECT_EQ(on->other->time, on->time);
    EXPECT_EQ(on->other->other, on);
}

TEST_F(Modes, PausingLivePlaySkipsTheClockTimeOfThePause) {
    modeManager.set(ModeManager::LIVEPLAY);
    key(0x90, 48, 90);
    key(0x80, 48, 0);
    wait(20);
    midiRun.update();
    modeManager.set(ModeManager::LIVEPLAYPAUSE);
    double paused = midiRun.getSongTime();
    EXPECT_GE(paused, 0.02);
    wait(60);
    midiRun.update(); // a frame painted while paused moves nothing
    EXPECT_EQ(midiRun.getSongTime(), paused);
    key(0x90, 60, 90); // in the pause, keys are commands
    EXPECT_EQ(kivData.size(), 2u);
    EXPECT_EQ(lastCommand, 0);
    double resumed = clockSeconds();
    modeManager.set(ModeManager::LIVEPLAY);
    wait(10);
    midiRun.update();
    double since = clockSeconds() - resumed;
    EXPECT_GE(midiRun.getSongTime(), paused + 0.009);
    EXPECT_LE(midiRun.getSongTime(), paused + since) << "the 60 ms of pause are skipped";
    double pressed = key(0x90, 64, 90);
    EXPECT_GT(kivData.last()->time, paused);
    EXPECT_LE(kivData.last()->time, paused + (pressed - resumed));
}
