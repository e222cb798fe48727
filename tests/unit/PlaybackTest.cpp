// The feeder and the run clock, played to the recording device (fast, so the tests
// take milliseconds); due times are exact stream times whatever the speed.
#include "core/AppState.h"
#include "core/Clock.h"
#include "midi/ClickTrack.h"
#include "midi/MidiObject.h"
#include "midi/MidiPlayback.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "render/PlayerPlaybackView.h"
#include "render/ScopeManager.h"
#include "render/Transport.h"
#include "song/KivData.h"
#include "support/MidiTestSupport.h"
#include "ui/WindowHooks.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

using Sent = RecorderOutputSink::Message;

// 5000 ticks per quarter at 120 bpm: one tick is 0.1 ms.
constexpr uint16_t FINE = 5000;
// Rounds instead of truncating, because a decimal time such as 0.1239 has no exact binary form and
// could otherwise land one tick early. A second has 10000 ticks, so 0.1239 s is tick 1239.
uint32_t ticksAt(double seconds) {
    return uint32_t(std::lround(seconds * 10000.0));
}

// A track of absolute-time events, written with the deltas SmfBuilder wants.
struct Timeline {
    SmfBuilder smf{1, FINE};
    uint32_t now = 0;
    Timeline() { smf.track(); }
    // Moves the current tick along, so call it exactly once per event and in order of time: the
    // subtraction is unsigned, and an earlier time would wrap to a huge delta. After an event at
    // 2.5 s, one at 2.75 s gets 27500 - 25000 = 2500.
    uint32_t delta(double at) {
        uint32_t t = ticksAt(at), d = t - now;
        now = t;
        return d;
    }
    Timeline& on(double at, uint8_t ch, uint8_t key, uint8_t vel = 100) {
        smf.noteOn(delta(at), ch, key, vel);
        return *this;
    }
    Timeline& off(double at, uint8_t ch, uint8_t key) {
        smf.noteOff(delta(at), ch, key);
        return *this;
    }
    Timeline& cc(double at, uint8_t ch, uint8_t n, uint8_t v) {
        smf.controller(delta(at), ch, n, v);
        return *this;
    }
    Timeline& program(double at, uint8_t ch, uint8_t p) {
        smf.program(delta(at), ch, p);
        return *this;
    }
    // Pitch bend is written as raw bytes: the variable-length delta, the status with its channel,
    // then the low and the high seven bits of the value.
    Timeline& bend(double at, uint8_t ch, uint8_t lsb, uint8_t msb) {
        std::vector<uint8_t> bytes;
        SmfBuilder::varLen(bytes, delta(at));
        bytes.insert(bytes.end(), {uint8_t(0xE0 | ch), lsb, msb});
        smf.raw(bytes);
        return *this;
    }
};

bool same(const Sent& m, uint8_t status, uint8_t d1, uint8_t d2) {
    return m.status == status && m.data1 == d1 && m.data2 == d2;
}

class Playback : public MidiPlayTest {};

// The MIDI objects of a player apart from the program's own, wired to one another and
// to the program's song and view.
struct OwnMidiStack {
    OwnMidiStack(KivData& song, PlayerPlaybackView& view, MidiInputHandOver& input,
                 const Clock& time)
        : kivData(song), playerPlaybackView(view), clock(time), midi(input) {}
    KivData& kivData;
    PlayerPlaybackView& playerPlaybackView;
    const Clock& clock;
    ModeHooks hooks;
    MidiObject midi;
    ModeManager modes{run, kivData, hooks};
    PartStates parts;
    MidiPlayback playback{midi, modes, kivData, playerPlaybackView, parts};
    MidiRun run{playback, modes, kivData, playerPlaybackView, clock, parts};
};

} // namespace

TEST_F(Playback, FillersCarryASilentStartAndTheNoteLandsOnItsTime) {
    Timeline song;
    song.program(0.0, 0, 0).on(2.5, 0, 60).off(2.75, 0, 60);
    ASSERT_TRUE(load(song.smf));
    playToEnd(0.0);
    std::vector<Sent> m = sent();
    ASSERT_GE(m.size(), 27u);
    EXPECT_TRUE(same(m[0], 0xC0, 0, 0));
    for (int i = 1; i <= 24; ++i) {
        EXPECT_EQ(m[i].status, 0xFE) << i;
        EXPECT_DOUBLE_EQ(m[i].dueMs, 100.0 * i) << "fillers 100 ms apart, no drift";
    }
    EXPECT_TRUE(same(m[25], 0x90, 60, 100));
    EXPECT_NEAR(m[25].dueMs, 2500.0, 1.0);
    ASSERT_EQ(songMessages().size(), 3u);
    EXPECT_NEAR(songMessages()[2].dueMs, 2750.0, 1.0);
}

TEST_F(Playback, AChordHeldAtTheStartIsStruckAtOnce) {
    Timeline song;
    song.on(0.5, 0, 60, 90).on(0.5, 0, 64, 80).on(0.5, 0, 67, 70);
    song.off(3.0, 0, 60).off(3.0, 0, 64).off(3.0, 0, 67);
    ASSERT_TRUE(load(song.smf));
    playToEnd(1.0);
    std::vector<Sent> m = songMessages();
    ASSERT_EQ(m.size(), 6u);
    EXPECT_TRUE(same(m[0], 0x90, 60, 90));
    EXPECT_TRUE(same(m[1], 0x90, 64, 80));
    EXPECT_TRUE(same(m[2], 0x90, 67, 70));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m[i].dueMs, 0.0);
    for (int i = 3; i < 6; ++i)
        EXPECT_NEAR(m[i].dueMs, 2000.0, 1.0);
}

TEST_F(Playback, DeltasAreMeasuredFromTheSumSoTheyNeverDrift) {
    Timeline song;
    song.program(0.0, 0, 1);
    song.cc(0.1, 0, 10, 64); // exactly at the first window's end
    song.on(0.1234, 0, 60).cc(0.1236, 0, 11, 1).off(0.1239, 0, 60);
    // A long run of events off the millisecond grid.
    for (int i = 0; i < 300; ++i)
        song.on(0.2 + i * 0.0107, 1, 40 + i % 40).off(0.2 + i * 0.0107 + 0.005, 1, 40 + i % 40);
    ASSERT_TRUE(load(song.smf));
    playToEnd(0.0);
    std::vector<Sent> all = sent();
    // The event at 0.1 s goes out in the first buffer, before that buffer's filler.
    ASSERT_GE(all.size(), 3u);
    EXPECT_TRUE(same(all[1], 0xB0, 10, 64));
    EXPECT_EQ(all[1].dueMs, 100.0);
    EXPECT_EQ(all[2].status, 0xFE);
    EXPECT_EQ(all[2].dueMs, 100.0);

    std::vector<Sent> m = songMessages();
    ASSERT_EQ(m.size(), 2u + 3u + 600u);
    EXPECT_EQ(m[2].dueMs, 123.0); // deltas 23, 0, 0 after the filler at 100
    EXPECT_EQ(m[3].dueMs, 123.0);
    EXPECT_EQ(m[4].dueMs, 123.0);
    size_t k = 5;
    for (const KivEvent* e = kivData.firstEventAtOrAfter(0.2); e; e = kivData.next(e)) {
        if (!e->isNote()) continue;
        ASSERT_LT(k, m.size());
        EXPECT_EQ(m[k].status, e->noteType | e->channel) << k;
        EXPECT_EQ(m[k].data1, e->pitch) << k;
        EXPECT_LE(m[k].dueMs, e->time * 1000.0 + 1e-6) << k;
        EXPECT_GT(m[k].dueMs, e->time * 1000.0 - 1.0) << k;
        ++k;
    }
}

TEST_F(Playback, AWindowFullerThanABufferLosesNothing) {
    Timeline song;
    song.program(0.0, 0, 0);
    for (int i = 0; i < 200; ++i) {
        uint8_t ch = uint8_t(i / 60), key = uint8_t(30 + i % 60);
        song.on(0.3 + i * 0.0002, ch, key).off(0.3 + i * 0.0002 + 0.0001, ch, key);
    }
    ASSERT_TRUE(load(song.smf));
    playToEnd(0.0);
    std::vector<Sent> m = songMessages();
    ASSERT_EQ(m.size(), 401u) << "every event once";
    size_t k = 0;
    for (const KivEvent* e = kivData.first(); e; e = kivData.next(e)) {
        if (e->kivType == KT_TEMPO || e->kivType == KT_SYSTEM) continue;
        ASSERT_LT(k, m.size());
        EXPECT_TRUE(same(m[k], e->noteType | e->channel, e->pitch, e->velocity)) << k;
        EXPECT_NEAR(m[k].dueMs, e->time * 1000.0, 1.0) << k;
        ++k;
    }
}

TEST_F(Playback, ManyNotesSoundingAtTheStartAreAllStruck) {
    Timeline song;
    for (int ch = 0; ch < 3; ++ch)
        for (int key = 20; key < 100; ++key)
            song.on(0.1, uint8_t(ch), uint8_t(key));
    for (int ch = 0; ch < 3; ++ch)
        for (int key = 20; key < 100; ++key)
            song.off(1.0, uint8_t(ch), uint8_t(key));
    ASSERT_TRUE(load(song.smf));
    playToEnd(0.5);
    std::vector<Sent> m = songMessages();
    ASSERT_EQ(m.size(), 480u);
    for (size_t i = 0; i < 240; ++i) {
        EXPECT_EQ(m[i].status & 0xF0, 0x90) << i;
        EXPECT_EQ(m[i].dueMs, 0.0) << i;
    }
}

TEST_F(Playback, PlayingFromTheMiddleSendsTheSongsStateFirst) {
    Timeline song;
    song.program(0.0, 0, 5).cc(0.1, 0, 0, 1).cc(0.2, 0, 7, 100).cc(0.5, 0, 7, 50);
    song.bend(0.6, 0, 0x11, 0x50).cc(0.7, 0, 121, 0); // reset-all is not state
    song.program(0.0 + 0.7, 3, 33);
    song.program(1.0, 0, 9); // between the start and the first note
    song.on(1.2, 0, 60).cc(1.5, 0, 7, 90).off(2.0, 0, 60);
    ASSERT_TRUE(load(song.smf));
    playToEnd(0.9);
    std::vector<Sent> m = songMessages();
    ASSERT_EQ(m.size(), 9u);
    EXPECT_TRUE(same(m[0], 0xB0, 0, 1));
    EXPECT_TRUE(same(m[1], 0xB0, 7, 50));
    EXPECT_TRUE(same(m[2], 0xC0, 5, 0));
    EXPECT_TRUE(same(m[3], 0xE0, 0x11, 0x50));
    EXPECT_TRUE(same(m[4], 0xC3, 33, 0));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m[i].dueMs, 0.0);
    EXPECT_TRUE(same(m[5], 0xC0, 9, 0)) << "the program change before the first note is played";
    EXPECT_NEAR(m[5].dueMs, 100.0, 1.0);
    EXPECT_TRUE(same(m[6], 0x90, 60, 100));
    EXPECT_TRUE(same(m[7], 0xB0, 7, 90));
}

TEST_F(Playback, OnlyValidMidiIsSent) {
    Timeline song;
    song.program(0.0, 0, 0).off(0.2, 0, 61); // a note-off without a note: dead
    song.smf.tempo(ticksAt(0.3) - song.now, 400000);
    song.now = ticksAt(0.3);
    song.on(0.4, 0, 60).off(0.5, 0, 60);
    ASSERT_TRUE(load(song.smf));
    playToEnd(0.0);
    for (const Sent& m : sent())
        EXPECT_GE(m.status, 0x80);
    std::vector<Sent> m = songMessages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].status, 0xC0);
    EXPECT_EQ(m[1].status, 0x90);
}

TEST_F(Playback, StoppingSilencesAndLateReturnsAreNotFed) {
    Timeline song;
    song.on(0.0, 0, 60);
    for (int i = 1; i < 100; ++i)
        song.cc(i * 0.1, 0, 1, uint8_t(i));
    song.off(10.0, 0, 60);
    ASSERT_TRUE(load(song.smf));
    scopeManager.setMidTime(0.0);
    modeManager.set(ModeManager::PLAY);
    // Stopped once the first note sounds: a fixed sleep may end before the stream played
    // anything on a loaded machine, and a stream that played nothing is not silenced.
    auto noteSounded = [this] {
        for (const Sent& x : sent())
            if (same(x, 0x90, 60, 100)) return true;
        return false;
    };
    for (double end = clockSeconds() + 60.0; !noteSounded() && clockSeconds() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(noteSounded());
    modeManager.set(ModeManager::COMMAND);
    // The stream thread silences after the stop: wait for its 16 all-notes-off.
    auto silenced = [this] {
        int n = 0;
        for (const Sent& x : sent())
            n += (x.status & 0xF0) == 0xB0 && x.data1 == 123;
        return n >= 16;
    };
    for (double end = clockSeconds() + 60.0; !silenced() && clockSeconds() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<Sent> m = sent();
    size_t afterStop = m.size();
    ASSERT_GE(m.size(), 17u);
    EXPECT_TRUE(same(m[m.size() - 17], 0x80, 60, 0)) << "what sounds is ended";
    for (size_t i = m.size() - 16; i < m.size(); ++i)
        EXPECT_EQ(m[i].data1, 123);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sent().size(), afterStop) << "nothing is fed after the stop";
}

TEST_F(Playback, PlayToTheEndReturnsToCommandWithTheLastMomentInTheMiddle) {
    Timeline song;
    song.on(0.0, 0, 60).off(0.15, 0, 60);
    ASSERT_TRUE(load(song.smf));
    scopeManager.setMidTime(0.0);
    modeManager.set(ModeManager::PLAY);
    double end = clockSeconds() + 60.0; // a deadline, generous for a loaded machine
    while (modeManager.get() != ModeManager::COMMAND && clockSeconds() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Each update stands for one painted frame and is what notices the end of the song, so
        // without it the loop would run to its deadline.
        midiRun.update();
        // The update just made may have ended the run, so the mode is read again before the run's
        // time is compared with the middle of the scope.
        if (modeManager.get() == ModeManager::PLAY) {
            EXPECT_EQ(midiRun.currentTime(), scopeManager.scopeMidTime());
        }
    }
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_DOUBLE_EQ(scopeManager.scopeMidTime(), kivData.getSongEnd());
    EXPECT_GT(midiRun.getFrameInterval(), 0.0);
}

TEST_F(Playback, PlayViewRunsTheNowLineAcrossAStillPicture) {
    Timeline song;
    song.on(0.0, 0, 60).off(0.3, 0, 60);
    ASSERT_TRUE(load(song.smf));
    scopeManager.setScopeDuration(0.4);
    scopeManager.setStaticScope(); // 0.2 s either side of the first note: starts before the song
    double mid = scopeManager.scopeMidTime();
    modeManager.set(ModeManager::PLAYVIEW);
    // The picture spans -0.2 to 0.2 s, but the now line starts with the song, not at the left
    // edge.
    EXPECT_EQ(midiRun.getSongTime(), kivData.getSongStart());
    double end = clockSeconds() + 60.0; // a deadline, generous for a loaded machine
    while (modeManager.get() != ModeManager::COMMAND && clockSeconds() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        midiRun.update();
        // Unlike in play mode, the middle of the scope must stay where it was on every frame.
        EXPECT_EQ(scopeManager.scopeMidTime(), mid);
    }
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_GT(midiRun.getSongTime(), scopeManager.scopeEndTime());
}

// The stream's clock runs at a quarter of the run clock's pace: a feeder and stream that
// fall behind, as on a loaded machine where the stream thread or its start is kept waiting.
class LatePlayback : public MidiPlayTest {
protected:
    LatePlayback() : MidiPlayTest(0.25) {}
};

TEST_F(LatePlayback, ARunThatEndsWhileTheFeederIsLateStillSendsEveryEventUpToTheEnd) {
    Timeline song;
    for (int i = 0; i < 40; ++i) { // far more than two buffers hold, to the last moment
        for (uint8_t ch = 0; ch < 8; ++ch)
            song.on(0.005 * i, ch, uint8_t(40 + i));
        for (uint8_t ch = 0; ch < 8; ++ch)
            song.off(0.005 * i + 0.004, ch, uint8_t(40 + i));
    }
    ASSERT_TRUE(load(song.smf));
    midiRun.setPlayLimit(0.1);
    scopeManager.setMidTime(0.0);
    modeManager.set(ModeManager::PLAY);
    const double end = clockSeconds() + 60.0; // a deadline, generous for a loaded machine
    while (modeManager.get() != ModeManager::COMMAND && clockSeconds() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        midiRun.update();
    }
    ASSERT_EQ(modeManager.get(), ModeManager::COMMAND);
    size_t struck = 0, released = 0;
    for (const Sent& m : songMessages()) {
        EXPECT_LE(m.dueMs, 100.0 + 1e-6) << "nothing past the limit";
        struck += (m.status & 0xF0) == 0x90 && m.data2 > 0;
        released += (m.status & 0xF0) == 0x80;
    }
    EXPECT_EQ(struck, 8u * 20u) << "every note before the limit struck";
    EXPECT_EQ(released, 8u * 20u) << "and released, by the song or the stop";
}

class PlaybackWithoutOutput : public MidiPlayTest {
protected:
    // The empty braces leave the test without an output device.
    PlaybackWithoutOutput() : MidiPlayTest(1.0, {}) {}
};

TEST_F(PlaybackWithoutOutput, PlaysSilentlyToTheEnd) {
    Timeline song;
    song.on(0.0, 0, 60).off(0.05, 0, 60);
    ASSERT_TRUE(load(song.smf));
    modeManager.set(ModeManager::PLAY);
    // The failed output is logged, yet the mode still changes: the run clock can carry on without
    // a stream.
    EXPECT_EQ(modeManager.get(), ModeManager::PLAY);
    EXPECT_TRUE(logHas("ERROR: MidiPlayback::startMidiOutFeed() failed"));
    // The sleep outlasts the 50 ms song, so a single update is enough to reach the end.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    midiRun.update();
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_FALSE(appState.isFatalError());
}

TEST_F(Playback, ASilentRunStepsWithTheSimulatedClockAndSendsNothing) {
    Timeline song;
    song.on(0.0, 0, 60).off(1.0, 0, 60);
    ASSERT_TRUE(load(song.smf));
    scopeManager.setMidTime(0.0);
    SimulatedClock clock(app.clock, 50.0);
    midiRun.setSilent(true);
    modeManager.set(ModeManager::PLAY);
    EXPECT_EQ(midiPlayback.getFeedEvents(), 0u); // no buffer was filled
    for (int frame = 0; frame < 30; ++frame) {
        clock.advance(0.01);
        midiRun.update();
    }
    EXPECT_NEAR(scopeManager.scopeMidTime(), 0.3, 1e-9);
    EXPECT_NEAR(midiRun.getFrameInterval(), 0.01, 1e-9);
    modeManager.set(ModeManager::COMMAND);
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(logHas("ERROR"));
}

TEST_F(Playback, AStackOfItsOwnPlaysThroughTheObjectsItWasGiven) {
    Timeline song;
    song.on(0.0, 0, 60).off(0.25, 0, 60);
    ASSERT_TRUE(load(song.smf));
    scopeManager.setMidTime(0.0);
    OwnMidiStack own(kivData, playerPlaybackView, midiInputHandOver, app.clock);
    int checks = 0;
    own.hooks.modeChanged = [&] { ++checks; };
    ScopedMidiDevices devices(own.midi, {}, {"Recorder"});
    devices.devices().setTimeScale(timeScale_);
    ASSERT_TRUE(own.midi.setOut(0, true));
    own.modes.set(ModeManager::PLAY);
    ASSERT_EQ(own.modes.get(), ModeManager::PLAY);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);

    const double end = clockSeconds() + 60.0; // a deadline, generous for a loaded machine
    while (!(own.playback.fedToEnd() && own.midi.segmentsDone()) && clockSeconds() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<Sent> m; // the notes our own output played
    for (const Sent& sent : devices.devices().recorder()->messages())
        if (sent.status == 0x90 || sent.status == 0x80) m.push_back(sent);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_TRUE(same(m[0], 0x90, 60, 100));
    EXPECT_EQ(m[1].data1, 60);
    EXPECT_EQ(midiPlayback.getFeedEvents(), 0u) << "the program's feeder stays idle";
    own.modes.set(ModeManager::COMMAND);
}

namespace {

// Plays the messages through a model of the receiver: what is sounding after each one,
// with all-notes-off ending every note of its channel.
struct Sounding {
    int notes[16][128] = {};
    void play(const Sent& m) {
        const int ch = m.status & 0x0F;
        const int kind = m.status & 0xF0;
        if (kind == 0x90 && m.data2 > 0)
            ++notes[ch][m.data1];
        else if ((kind == 0x80 || kind == 0x90) && notes[ch][m.data1] > 0)
            --notes[ch][m.data1];
        else if (kind == 0xB0 && m.data1 == 123)
            for (int& n : notes[ch])
                n = 0;
    }
    int count() const {
        int total = 0;
        for (const auto& channel : notes)
            for (int n : channel)
                total += n;
        return total;
    }
};

bool waitFor(const std::function<bool()>& done) {
    for (double end = clockSeconds() + 60.0; !done() && clockSeconds() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// The position of the message after the n-th all-notes-off block (16 in a row) from `from`.
size_t afterSilence(const std::vector<Sent>& m, size_t from) {
    int run = 0;
    for (size_t i = from; i < m.size(); ++i) {
        run = (m[i].status & 0xF0) == 0xB0 && m[i].data1 == 123 ? run + 1 : 0;
        if (run == 16) return i + 1;
    }
    return m.size();
}

} // namespace

// A seek while playing ends what sounds at once, sends the song's state at the new moment
// first and strikes the notes held there, as a stop and a start would; nothing is left
// sounding, after the seek nor at the end.
TEST_F(Playback, ASeekWhilePlayingGoesOnFromTheNewMomentWithNoNoteLeftSounding) {
    Timeline song;
    song.program(0.0, 0, 5).cc(0.0, 0, 7, 90).cc(0.0, 0, 10, 30).cc(0.0, 0, 64, 127);
    song.on(0.0, 0, 60).cc(1.0, 0, 7, 50).program(1.0, 0, 7).on(1.5, 0, 64);
    song.off(3.0, 0, 64).off(4.0, 0, 60);
    ASSERT_TRUE(load(song.smf));
    transport.seekTo(0.0);
    ASSERT_EQ(transport.play(), Transport::Outcome::Done);
    auto sentNote = [this](uint8_t key, size_t from) {
        return [this, key, from] {
            const std::vector<Sent> m = sent();
            for (size_t i = from; i < m.size(); ++i)
                if (same(m[i], 0x90, key, 100)) return true;
            return false;
        };
    };
    ASSERT_TRUE(waitFor(sentNote(60, 0)));

    const size_t before = sent().size();
    transport.seekTo(2.0);
    EXPECT_EQ(transport.mode(), ModeManager::PLAY) << "playback goes on";
    EXPECT_DOUBLE_EQ(midiRun.getSongTime(), 2.0);
    ASSERT_TRUE(waitFor(sentNote(64, before)));
    ASSERT_TRUE(waitFor(sentNote(60, afterSilence(sent(), before))));

    std::vector<Sent> m = sent();
    const size_t restart = afterSilence(m, before);
    ASSERT_LT(restart, m.size());
    Sounding sounding;
    for (size_t i = 0; i < restart; ++i)
        sounding.play(m[i]);
    EXPECT_EQ(sounding.count(), 0) << "the seek leaves nothing sounding";
    EXPECT_TRUE(same(m[restart - 17], 0x80, 60, 0)) << "the held note is ended first";

    // The state at 2 s, then the notes held there struck again.
    auto sentBeforeFirstNote = [&](uint8_t status, uint8_t d1, uint8_t d2) {
        for (size_t i = restart; i < m.size() && (m[i].status & 0xF0) != 0x90; ++i)
            if (same(m[i], status, d1, d2)) return true;
        return false;
    };
    EXPECT_TRUE(sentBeforeFirstNote(0xC0, 7, 0)) << "program";
    EXPECT_TRUE(sentBeforeFirstNote(0xB0, 7, 50)) << "volume";
    EXPECT_TRUE(sentBeforeFirstNote(0xB0, 10, 30)) << "pan";
    EXPECT_TRUE(sentBeforeFirstNote(0xB0, 64, 127)) << "sustain";
    EXPECT_EQ(m[restart].dueMs, 0.0) << "from the new moment at once";

    ASSERT_TRUE(waitFor([this] { return midiPlayback.fedToEnd() && midiObject.segmentsDone(); }));
    Sounding atEnd;
    for (const Sent& x : sent())
        atEnd.play(x);
    EXPECT_EQ(atEnd.count(), 0) << "every note struck after the seek is ended";
}

namespace {

// Notes inside 2..4 s, a volume change within the stretch and a note held over its end.
Timeline loopSong() {
    Timeline song;
    song.program(0.5, 0, 12).cc(1.0, 0, 7, 80);
    song.on(2.1, 0, 60).off(2.3, 0, 60).on(2.5, 0, 62).off(3.0, 0, 62).cc(3.0, 0, 7, 60);
    song.on(3.2, 0, 64).off(3.5, 0, 64).on(3.8, 0, 67).off(4.5, 0, 67).on(5.0, 0, 69);
    song.off(5.5, 0, 69);
    return song;
}

bool isNoteOff(const Sent& m) {
    return (m.status & 0xF0) == 0x80 || ((m.status & 0xF0) == 0x90 && m.data2 == 0);
}

} // namespace

// Three passes of 2..4 s: each the same messages exactly 2 s after the one before, the
// state at 2 s sent again at every start and nothing left sounding between passes.
TEST_F(Playback, ALoopPlaysItsStretchPassAfterPassWithNoGapNorDrift) {
    ASSERT_TRUE(load(loopSong().smf));
    transport.setLoop(2.0, 4.0, 3);
    transport.seekTo(2.0);
    ASSERT_EQ(transport.play(), Transport::Outcome::Done);
    ASSERT_TRUE(waitFor([this] { return midiPlayback.fedToEnd() && midiObject.segmentsDone(); }));
    const std::vector<Sent> all = songMessages();

    std::vector<Sent> passes[3];
    Sounding sounding;
    int boundaryOffs = 0;
    for (const Sent& m : all) {
        const int pass = static_cast<int>(m.dueMs / 2000.0);
        ASSERT_LT(pass, 3) << "nothing after the third pass";
        const bool boundary = pass > 0 && m.dueMs == pass * 2000.0;
        if (boundary && isNoteOff(m)) { // ends the pass before
            EXPECT_TRUE(same(m, 0x80, 67, 0)) << "the note held over the end";
            ++boundaryOffs;
            sounding.play(m);
            continue;
        }
        if (boundary && passes[pass].empty()) {
            EXPECT_EQ(sounding.count(), 0) << "nothing sounds into pass " << pass;
        }
        sounding.play(m);
        passes[pass].push_back(m);
    }
    EXPECT_EQ(boundaryOffs, 2);
    ASSERT_EQ(passes[0].size(), 10u) << "the state at 2 s, then the stretch's 8 messages";
    EXPECT_TRUE(same(passes[0][0], 0xB0, 7, 80));
    EXPECT_TRUE(same(passes[0][1], 0xC0, 12, 0));
    for (int k = 1; k < 3; ++k) {
        ASSERT_EQ(passes[k].size(), passes[0].size()) << "pass " << k;
        for (size_t i = 0; i < passes[0].size(); ++i) {
            EXPECT_TRUE(
                same(passes[k][i], passes[0][i].status, passes[0][i].data1, passes[0][i].data2))
                << "pass " << k << " message " << i;
            EXPECT_DOUBLE_EQ(passes[k][i].dueMs, passes[0][i].dueMs + k * 2000.0)
                << "pass " << k << " message " << i;
        }
    }
}

// At half speed every due time is twice as far from the start, the same messages in the
// same order; at 1.5 two thirds as far.
TEST_F(Playback, TheSpeedScalesEveryDueTime) {
    ASSERT_TRUE(load(loopSong().smf));
    auto playAt = [this](double speed) {
        transport.stop();
        transport.setSpeedFactor(speed);
        const size_t before = sent().size();
        transport.seekTo(0.0);
        EXPECT_EQ(transport.play(), Transport::Outcome::Done);
        EXPECT_TRUE(
            waitFor([this] { return midiPlayback.fedToEnd() && midiObject.segmentsDone(); }));
        std::vector<Sent> run;
        size_t seen = 0;
        for (const Sent& x : sent()) {
            if (seen++ < before) continue;
            if (x.status != 0xFE && !((x.status & 0xF0) == 0xB0 && x.data1 == 123))
                run.push_back(x);
        }
        return run;
    };
    const std::vector<Sent> normal = playAt(1.0);
    for (double speed : {0.5, 1.5}) {
        const std::vector<Sent> scaled = playAt(speed);
        ASSERT_EQ(scaled.size(), normal.size()) << speed;
        for (size_t i = 0; i < normal.size(); ++i) {
            EXPECT_TRUE(same(scaled[i], normal[i].status, normal[i].data1, normal[i].data2));
            EXPECT_NEAR(scaled[i].dueMs, normal[i].dueMs / speed, 1.0) << speed << " " << i;
        }
    }
    EXPECT_EQ(transport.speedPercent(), 150);
}

// The metronome over a loop of 2..4 s (a song without time signatures: 4/4 at 120 bpm) at
// half speed: a count-in of one bar, then every beat of every pass, the bar's first
// accented, each click ended before the next; the song's notes come after the count-in.
TEST_F(Playback, TheMetronomeCountsInAndClicksEveryBeatOfEveryPass) {
    ASSERT_TRUE(load(loopSong().smf));
    transport.setSpeedFactor(0.5);
    transport.setMetronomeVolume(90);
    transport.setMetronome(true);
    transport.setLoop(2.0, 4.0, 2);
    transport.seekTo(2.0);
    ASSERT_EQ(transport.play(), Transport::Outcome::Done);
    ASSERT_TRUE(waitFor([this] { return midiPlayback.fedToEnd() && midiObject.segmentsDone(); }));

    std::vector<Sent> clicks;
    std::vector<Sent> notes;
    Sounding sounding;
    for (const Sent& m : songMessages()) {
        if ((m.status & 0x0F) == ClickTrack::CHANNEL) {
            sounding.play(m);
            if (m.status == 0x99) clicks.push_back(m);
            EXPECT_LE(sounding.count(), 1) << "a click ends before the next at " << m.dueMs;
        } else if (m.status == 0x90) {
            notes.push_back(m);
        }
    }
    // Stream seconds at half speed: the count-in's bar, then two passes of four beats.
    const int beats = 4 + 2 * 4;
    ASSERT_EQ(clicks.size(), size_t(beats));
    for (int i = 0; i < beats; ++i) {
        const bool accent = i % 4 == 0;
        EXPECT_DOUBLE_EQ(clicks[i].dueMs, i * 1000.0) << i;
        EXPECT_EQ(clicks[i].data1, accent ? ClickTrack::ACCENT_KEY : ClickTrack::BEAT_KEY) << i;
        EXPECT_EQ(clicks[i].data2, accent ? 90 : 72) << i;
    }
    ASSERT_FALSE(notes.empty());
    EXPECT_NEAR(notes[0].dueMs, 4000.0 + 0.1 * 2000.0, 1.0) << "2.1 s, after the count-in";
    EXPECT_EQ(midiRun.getCountIn(), 2.0);
}

namespace {

// A key pressed: before the moment, when the song reaches `early` seconds before it
// (negative), or while the run holds there (0).
struct Key {
    double early;
    uint8_t pitch;
};

struct WaitCase {
    const char* name;
    std::vector<uint8_t> due; // the chord of the part the user plays, at 1 s
    std::vector<Key> keys;
    bool holds; // after the keys
    int right, wrong;
};

} // namespace

// The waiting rule, case by case: the run holds at the moment of the user's part (the
// other part's note sustaining) until every pitch of it is played; an octave off is
// wrong, a key early by less than WaitForMe::EARLY counts for the moment, an earlier one
// is wrong, an extra pitch is wrong and a repeated one counts once.
TEST_F(Playback, WaitForMeHoldsAtEachMomentUntilItsPitchesArePlayed) {
    const WaitCase cases[] = {
        {"a chord waits for all its notes", {60, 64, 67}, {{0, 60}, {0, 64}}, true, 2, 0},
        {"a chord played in any order", {60, 64, 67}, {{0, 67}, {0, 60}, {0, 64}}, false, 3, 0},
        {"octave errors are wrong", {60}, {{0, 72}, {0, 48}}, true, 0, 2},
        {"an early note counts", {60}, {{-0.2, 60}}, false, 1, 0},
        {"a note far too early is wrong", {60}, {{-0.5, 60}}, true, 0, 1},
        {"extra notes are wrong, repeats count once",
         {60, 64},
         {{0, 60}, {0, 62}, {0, 60}, {0, 64}},
         false,
         2,
         1},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        transport.stop();
        Timeline song;
        song.on(0.5, 0, 48);
        for (uint8_t pitch : c.due)
            song.on(1.0, 1, pitch);
        for (uint8_t pitch : c.due)
            song.off(1.5, 1, pitch);
        song.off(2.5, 0, 48);
        ASSERT_TRUE(load(song.smf));
        int mine = -1;
        for (size_t i = 0; i < kivData.size(); ++i)
            if (kivData.at(i)->isNoteOn() && kivData.at(i)->channel == 1)
                mine = kivData.at(i)->part;
        ASSERT_TRUE(transport.mutePart(mine, true)); // a muted part is the user's
        transport.setWaitForMe(true);

        SimulatedClock clock(app.clock, 100.0);
        const size_t before = sent().size();
        transport.seekTo(0.0);
        ASSERT_EQ(transport.play(), Transport::Outcome::Done);
        EXPECT_DOUBLE_EQ(midiRun.getCountIn(), 2.0) << "a bar of 4/4 at 120 bpm";
        auto frame = [&] {
            clock.advance(0.01);
            midiRun.update();
        };
        auto press = [&](uint8_t pitch) { modeManager.midiIn(0x90, pitch, 100, clock.now()); };
        for (const Key& key : c.keys) {
            if (key.early >= 0) continue;
            while (midiRun.getSongTime() < 1.0 + key.early)
                frame();
            press(key.pitch);
        }
        // To the moment, and a little beyond it when nothing holds the run there.
        for (int i = 0; i < 400 && !midiRun.isHolding() && midiRun.getSongTime() < 1.2; ++i) {
            frame();
            // The stream runs on its own clock: the feed reaches the moment in its time.
            if (midiRun.getSongTime() >= 1.0)
                waitFor([&] { return !midiPlayback.holdsAtOrBefore(1.1) || midiRun.isHolding(); });
        }
        for (const Key& key : c.keys)
            if (key.early >= 0) press(key.pitch);
        for (int i = 0; i < 20; ++i) {
            waitFor(
                [&] { return !midiPlayback.holdsAtOrBefore(1.1) || !midiRun.waitRule().played(); });
            frame();
        }

        EXPECT_EQ(midiRun.isHolding(), c.holds);
        EXPECT_EQ(midiRun.waitRule().right(), c.right);
        EXPECT_EQ(midiRun.waitRule().wrong(), c.wrong);
        if (c.holds) {
            EXPECT_DOUBLE_EQ(midiRun.getSongTime(), 1.0);
        } else {
            EXPECT_GT(midiRun.getSongTime(), 1.0);
        }
        auto endedLow = [&] {
            const std::vector<Sent> m = sent();
            for (size_t i = before; i < m.size(); ++i)
                if (isNoteOff(m[i]) && m[i].data1 == 48) return true;
            return false;
        };
        if (c.holds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(endedLow()) << "the other part's note sustains while the run holds";
        } else {
            EXPECT_TRUE(waitFor(endedLow)) << "the song goes on";
        }
        for (size_t i = before; i < sent().size(); ++i)
            EXPECT_NE(sent()[i].status, 0x91) << "the muted part is not sent";
    }
}
