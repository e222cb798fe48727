// The transport's rules: what each command does in each mode, as one table, and the
// position it keeps.
#include "render/Transport.h"
#include "core/Clock.h"
#include "midi/MidiManager.h"
#include "midi/MidiObject.h"
#include "midi/MidiRun.h"
#include "render/ScopeManager.h"
#include "song/KivData.h"
#include "support/MidiTestSupport.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using Mode = ModeManager::Mode;
using Outcome = Transport::Outcome;
using Seek = Transport::Seek;

constexpr double kSongEnd = 5.0;

class TransportTest : public MidiPlayTest {
protected:
    void loadSong() {
        SmfBuilder smf(1, 96);
        // 960 ticks at 96 to the quarter are ten quarters, half a second each at the default
        // tempo, since the track sets none.
        smf.track().noteOn(0, 0, 60, 100).noteOff(960, 0, 60); // 5 s
        ASSERT_TRUE(load(smf));
    }
    // A failed ASSERT in a helper such as this leaves only the helper; the test that called it
    // goes on.
    void openInput() { ASSERT_TRUE(midiObject.setIn(0, midiManager.inputHandler())); }
};

// Where each case starts.
enum class Start { EmptyIdle, Idle, NoInput, Playing, PlayingView, Live, LivePaused };

const char* startName(Start s) {
    switch (s) {
    case Start::EmptyIdle:
        return "idle without a song";
    case Start::Idle:
        return "idle with a song";
    case Start::NoInput:
        return "idle with a song, no input open";
    case Start::Playing:
        return "playing";
    case Start::PlayingView:
        return "playing the view";
    case Start::Live:
        return "live play";
    case Start::LivePaused:
        return "live play paused";
    }
    return "?";
}

// The name serves the failure messages and also tells commands apart in the test, since two
// std::function objects cannot be compared with each other.
struct Command {
    const char* name;
    std::function<Outcome(Transport&)> run;
};

const Command play{"play", [](Transport& t) { return t.play(); }};
const Command playView{"play view", [](Transport& t) { return t.playView(); }};
// stop() and the seeks are not asked for an outcome: the comma expression runs them and then
// reports Done. For these rows of the table only the mode says something about the transport.
const Command stop{"stop", [](Transport& t) { return t.stop(), Outcome::Done; }};
const Command playPause{"play/pause", [](Transport& t) { return t.playPause(); }};
const Command pauseResume{"pause/resume", [](Transport& t) { return t.pauseResume(); }};
const Command livePlay{"live play", [](Transport& t) { return t.livePlay(); }};
const Command seekEnd{"seek to the end",
                      [](Transport& t) { return t.seek(Seek::End), Outcome::Done; }};
const Command seekMiddle{"seek to the middle",
                         [](Transport& t) { return t.seekTo(2.5), Outcome::Done; }};

struct Case {
    Start start;
    // A reference to one of the commands above. They are defined before the table in the same
    // file, so they are initialized first and outlive it.
    const Command& command;
    Mode mode;       // after the command
    Outcome outcome; // what the command said
};

constexpr Mode COMMAND = ModeManager::COMMAND;
constexpr Mode PLAY = ModeManager::PLAY;
constexpr Mode PLAYVIEW = ModeManager::PLAYVIEW;
constexpr Mode LIVE = ModeManager::LIVEPLAY;
constexpr Mode PAUSED = ModeManager::LIVEPLAYPAUSE;
constexpr Outcome DONE = Outcome::Done;
constexpr Outcome IGNORED = Outcome::Ignored;

// Each start meets all eight commands, except NoInput, which matters only to live play. Live play
// needs an input but no song, while play and playView need a song and start only from idle. A seek
// to the end stops whatever runs; a seek to the middle lets normal play go on but ends a played
// view or a live take. A paused take stays paused through both seeks.
const Case cases[] = {
    {Start::EmptyIdle, play, COMMAND, IGNORED},
    {Start::EmptyIdle, playView, COMMAND, IGNORED},
    {Start::EmptyIdle, stop, COMMAND, DONE},
    {Start::EmptyIdle, playPause, COMMAND, IGNORED},
    {Start::EmptyIdle, pauseResume, COMMAND, IGNORED},
    {Start::EmptyIdle, livePlay, LIVE, DONE},
    {Start::EmptyIdle, seekEnd, COMMAND, DONE},
    {Start::EmptyIdle, seekMiddle, COMMAND, DONE},

    {Start::Idle, play, PLAY, DONE},
    {Start::Idle, playView, PLAYVIEW, DONE},
    {Start::Idle, stop, COMMAND, DONE},
    {Start::Idle, playPause, PLAY, DONE},
    {Start::Idle, pauseResume, PLAY, DONE},
    {Start::Idle, livePlay, LIVE, DONE},
    {Start::Idle, seekEnd, COMMAND, DONE},
    {Start::Idle, seekMiddle, COMMAND, DONE},
    {Start::NoInput, livePlay, COMMAND, Outcome::NoInput},

    {Start::Playing, play, PLAY, IGNORED},
    {Start::Playing, playView, PLAY, IGNORED},
    {Start::Playing, stop, COMMAND, DONE},
    {Start::Playing, playPause, COMMAND, DONE},
    {Start::Playing, pauseResume, PLAY, IGNORED},
    {Start::Playing, livePlay, PLAY, IGNORED},
    {Start::Playing, seekEnd, COMMAND, DONE},
    {Start::Playing, seekMiddle, PLAY, DONE},

    {Start::PlayingView, play, PLAYVIEW, IGNORED},
    {Start::PlayingView, playView, PLAYVIEW, IGNORED},
    {Start::PlayingView, stop, COMMAND, DONE},
    {Start::PlayingView, playPause, COMMAND, DONE},
    {Start::PlayingView, pauseResume, PLAYVIEW, IGNORED},
    {Start::PlayingView, livePlay, PLAYVIEW, IGNORED},
    {Start::PlayingView, seekEnd, COMMAND, DONE},
    {Start::PlayingView, seekMiddle, COMMAND, DONE},

    {Start::Live, play, LIVE, IGNORED},
    {Start::Live, playView, LIVE, IGNORED},
    {Start::Live, stop, COMMAND, DONE},
    {Start::Live, playPause, COMMAND, DONE},
    {Start::Live, pauseResume, COMMAND, DONE},
    {Start::Live, livePlay, LIVE, IGNORED},
    {Start::Live, seekEnd, COMMAND, DONE},
    {Start::Live, seekMiddle, COMMAND, DONE},

    {Start::LivePaused, play, PAUSED, IGNORED},
    {Start::LivePaused, playView, PAUSED, IGNORED},
    {Start::LivePaused, stop, COMMAND, DONE},
    {Start::LivePaused, playPause, COMMAND, DONE},
    {Start::LivePaused, pauseResume, LIVE, DONE},
    {Start::LivePaused, livePlay, LIVE, DONE},
    {Start::LivePaused, seekEnd, PAUSED, DONE},
    {Start::LivePaused, seekMiddle, PAUSED, DONE},
};

} // namespace

TEST_F(TransportTest, EveryCommandInEveryMode) {
    for (const Case& c : cases) {
        const std::string what = std::string(c.command.name) + " when " + startName(c.start);
        // Each case on fresh devices and an empty store, from idle.
        TearDown();
        kivData.reset();
        // Googletest sets up the fixture once for the whole test, so each row first tears down
        // what is there and then sets up again. The last row's setup is left for googletest's own
        // TearDown().
        SetUp();
        if (c.start != Start::EmptyIdle) loadSong();
        // NoInput still gets its song, so a refused live play there can only be due to the missing
        // input.
        if (c.start != Start::NoInput) openInput();
        switch (c.start) {
        case Start::Playing:
            ASSERT_EQ(transport.play(), DONE) << what;
            break;
        case Start::PlayingView:
            ASSERT_EQ(transport.playView(), DONE) << what;
            break;
        case Start::Live:
            ASSERT_EQ(transport.livePlay(), DONE) << what;
            break;
        case Start::LivePaused:
            ASSERT_EQ(transport.livePlay(), DONE) << what;
            modeManager.set(ModeManager::LIVEPLAYPAUSE); // no key pauses a take any more
            break;
        default:
            break;
        }
        // Clears what the preparation logged, so that the messages looked for below can only come
        // from the command.
        kivLog.reset();
        EXPECT_EQ(c.command.run(transport), c.outcome) << what;
        EXPECT_EQ(transport.mode(), c.mode) << what;
        // isPlaying() and isFree() are not opposites: running live play is neither, and a paused
        // take counts as free.
        EXPECT_EQ(transport.isPlaying(), c.mode == PLAY || c.mode == PLAYVIEW) << what;
        EXPECT_EQ(transport.isFree(), c.mode == COMMAND || c.mode == PAUSED) << what;
        if (c.outcome == Outcome::NoInput) {
            EXPECT_TRUE(logHas("Live Play: no MIDI input device is open")) << what;
        }
        // This compares pointers and not text, which works because c.command refers to the
        // seekMiddle object itself. The mode check leaves out the starts where the seek ends the
        // run or finds nothing playing.
        if (c.mode == PLAY && c.command.name == seekMiddle.name) {
            EXPECT_DOUBLE_EQ(transport.position(), 2.5) << what << ": playback goes on from there";
        }
        if (c.start == Start::EmptyIdle && c.command.name == play.name) {
            EXPECT_TRUE(logHas("ERROR: ModeManager::set(play) nothing to play")) << what;
        }
    }
}

TEST_F(TransportTest, SeeksMoveThePositionWhenIdle) {
    loadSong();
    struct Move {
        std::function<void()> run;
        double position;
    };
    // The moves form a chain, each starting where the one before ended, so their order matters.
    // From 2.0 a page forward would pass the end and stops at 5.0; from 2.5 a page back is held at
    // 0.0. The previous note is then sought from the song's end and found at 0.0, where the only
    // note begins.
    const Move moves[] = {
        {[this] { transport.seek(Seek::End); }, kSongEnd},
        {[this] { transport.seek(Seek::Start); }, 0.0},
        {[this] { transport.seekTo(2.0); }, 2.0},
        // A page is half the scope (10 s for this song), kept within the song.
        {[this] { transport.seek(Seek::PageForward); }, kSongEnd},
        {[this] { transport.seekFraction(0.5); }, 2.5},
        {[this] { transport.seek(Seek::PageBack); }, 0.0},
        {[this] { transport.seekTo(99.0); }, kSongEnd},
        {[this] { transport.seek(Seek::PreviousNote); }, 0.0},
        {[this] { transport.seek(Seek::NextNote); }, 0.0}, // no note after the only one
    };
    for (const Move& m : moves) {
        m.run();
        EXPECT_DOUBLE_EQ(transport.position(), m.position);
        EXPECT_EQ(transport.mode(), COMMAND);
    }
}

TEST_F(TransportTest, PlayAtTheLimitStartsOverAndEndsThere) {
    loadSong();
    transport.setPlayLimit(2.0);
    transport.seekTo(3.0);
    ASSERT_EQ(transport.play(), DONE);
    EXPECT_DOUBLE_EQ(transport.position(), 0.0) << "past the limit, play starts over";
    // The limit takes the place of the song's own end at 5.0 for this run.
    EXPECT_DOUBLE_EQ(midiRun.getEndSongTime(), 2.0);
}

// The run clock follows the loop and the speed: past the loop's end it goes on from its
// start, and after the last pass it ends at the end; at half speed it runs half as fast.
TEST_F(TransportTest, TheRunClockLoopsAndKeepsTheSpeed) {
    loadSong();
    // Stands in for the application's clock and moves only by advance(), so the positions below
    // can be compared exactly.
    SimulatedClock clock(app.clock, 0.0);
    // A stretch of 2 s, played twice in all.
    transport.setLoop(1.0, 3.0, 2);
    transport.seekTo(0.5);
    ASSERT_EQ(transport.play(), DONE);
    EXPECT_DOUBLE_EQ(transport.position(), 1.0) << "outside the loop, play starts at its start";
    // Play begins at 1.0. After 1.5 s it is at 2.5; another 1.0 s would make 3.5, which is 0.5
    // past the loop's end and so becomes 1.5 in the second pass. The last 2.0 s would reach 3.5
    // again, but no pass is left and the position stays at 3.0.
    const double steps[][3] = {
        // advance, position after, playing
        {1.5, 2.5, 1},
        {1.0, 1.5, 1}, // the second pass
        {2.0, 3.0, 0}, // the two passes are over
    };
    for (const auto& step : steps) {
        clock.advance(step[0]);
        midiRun.update();
        // The run ends once the stream, on its own real clock, has played to the end too.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Entered only for the step that should end the run. Nothing advances the simulated clock
        // here, so waiting for the stream does not move the position.
        while (!step[2] && transport.isPlaying() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            midiRun.update();
        }
        EXPECT_DOUBLE_EQ(transport.position(), step[1]);
        EXPECT_EQ(transport.isPlaying(), step[2] != 0);
    }

    transport.clearLoop();
    // At half speed the 2.0 s advanced below are 1.0 s of song, from 1.0 to 2.0, and the frame
    // interval is likewise 1.0 and not 2.0. The loop is cleared first so that it has no part in
    // this.
    transport.setSpeedPercent(50);
    transport.seekTo(1.0);
    ASSERT_EQ(transport.play(), DONE);
    clock.advance(2.0);
    midiRun.update();
    EXPECT_DOUBLE_EQ(transport.position(), 2.0);
    EXPECT_NEAR(midiRun.getFrameInterval(), 1.0, 1e-9) << "in song time";
}

TEST_F(TransportTest, LoopPointsAndSpeedSteps) {
    loadSong();
    transport.seekTo(3.0);
    EXPECT_EQ(transport.setLoopStart(), DONE);
    transport.seekTo(2.0);
    // The refused end must leave the start at 3.0 as it was; the loop from 3.0 to 4.0 checked
    // further down relies on that.
    EXPECT_EQ(transport.setLoopEnd(), IGNORED) << "an end before the start";
    EXPECT_FALSE(transport.loop().active());
    EXPECT_EQ(transport.toggleLoop(), IGNORED) << "no stretch to loop";
    transport.seekTo(4.0);
    EXPECT_EQ(transport.setLoopEnd(), DONE);
    EXPECT_TRUE(transport.loop().active());
    EXPECT_DOUBLE_EQ(transport.loop().start, 3.0);
    EXPECT_DOUBLE_EQ(transport.loop().end, 4.0);
    // Switching off keeps the two points, so the next toggle can bring the loop back without
    // setting them again.
    EXPECT_EQ(transport.toggleLoop(), DONE);
    EXPECT_FALSE(transport.loop().active());
    EXPECT_EQ(transport.toggleLoop(), DONE);
    transport.seekTo(3.5);
    EXPECT_EQ(transport.setLoopStart(), DONE);
    EXPECT_TRUE(transport.loop().active()) << "a start before the end keeps the loop";
    transport.clearLoop();
    EXPECT_FALSE(transport.loop().active());

    // Each row goes on from the speed the one before left, beginning at 100. A step is 5 percent:
    // one slower gives 95, and twenty more would go below zero but stop at 25. One faster gives
    // 30, and after the return to 100 thirty steps would make 250 but stop at 200.
    const struct {
        void (Transport::*step)();
        int times;
        int percent;
    } speeds[] = {
        {&Transport::slower, 1, 95},   {&Transport::slower, 20, 25},
        {&Transport::faster, 1, 30},   {&Transport::normalSpeed, 1, 100},
        {&Transport::faster, 30, 200},
    };
    for (const auto& s : speeds) {
        for (int i = 0; i < s.times; ++i)
            (transport.*s.step)();
        EXPECT_EQ(transport.speedPercent(), s.percent);
        // The run must follow every change at once, as a factor and not in percent: 95 becomes
        // 0.95.
        EXPECT_DOUBLE_EQ(midiRun.getSpeed(), s.percent / 100.0);
    }
}

// A loop left from a longer song is not played on a shorter one: play runs to the end.
TEST_F(TransportTest, ALoopPastTheSongsEndIsNotPlayed) {
    loadSong();
    // Both points lie beyond the song's 5.0 s. If the loop were used, play would jump to its start
    // at 6.0, as it does for a position outside a valid loop; instead it begins at 1.0, where the
    // seek left it, and ends with the song.
    transport.setLoop(6.0, 8.0, 0);
    transport.seekTo(1.0);
    ASSERT_EQ(transport.play(), DONE);
    EXPECT_DOUBLE_EQ(transport.position(), 1.0);
    EXPECT_DOUBLE_EQ(midiRun.getEndSongTime(), kSongEnd);
}
