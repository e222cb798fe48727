#pragma once

#include "core/Clock.h"

#include "midi/ClickTrack.h"
#include "midi/PartStates.h"
#include "midi/PlayLoop.h"
#include "midi/WaitForMe.h"

#include <cstddef>
#include <cstdint>
#include <limits>

class KivData;
class MidiPlayback;
class ModeManager;
class PartStates;
class PlaybackView;

// The run clock: which moment of the song the picture shows. Song time is the program
// clock since the run started plus the song time it started at; it never asks the
// device, so sound and picture start together and each keeps its own clock.
class MidiRun {
public:
    // playback: the feeder of the output; modes: the mode the run follows; song: the
    // store played and recorded into; view: the scope the run plays and moves, and the
    // picture it paces; clock: the program clock the run keeps time on; parts: which
    // parts the user plays.
    MidiRun(MidiPlayback& playback, ModeManager& modes, KivData& song, PlaybackView& view,
            const Clock& clock, const PartStates& parts)
        : midiPlayback_(playback), modeManager_(modes), kivData_(song), view_(view), clock_(clock),
          partStates_(parts), wait_(song, parts) {}

    // Called by the mode manager after it has set the new mode.
    void startPlay();
    void startPlayView();
    void startLive();
    void resumeLive();
    void stop();
    // Live play has ended (the mode is "command" again): the keys still held are released
    // at the moment it ended. wasPaused: it ended from its pause.
    void endLive(bool wasPaused);
    // A seek while playing: the stream stops at once, so no note is left sounding, and
    // the run goes on from the scope's new moment as a new start does (the controller
    // state there first). Past the run's end the run ends there.
    void restartAtScope();
    // What is sent changed while playing (a part muted or soloed): the stream stops at
    // once, so what sounds is ended, and the run goes on from the moment it is at, the
    // notes still sent there struck again.
    void restartHere();

    // Once per frame while the mode is not "command"; UI thread.
    void update();
    // "Now" for the displays.
    double currentTime() const;
    double getFrameInterval() const { return frameInterval; }
    double getSongTime() const { return songTime; }
    double getEndSongTime() const { return endSongTime; }

    // One input message in live play, recorded at its arrival on the program clock. A
    // take's time starts at its first message: no idle lead-in.
    void liveInput(uint8_t status, uint8_t data1, uint8_t data2, double arrival);

    // Plays stop at this song time at the latest (the tool's --to); infinity by default.
    void setPlayLimit(double t) { playLimit = t; }
    // Song seconds per second of the clock; a run under way keeps its own until it starts
    // again.
    void setSpeed(double s) { speed = s; }
    double getSpeed() const { return speed; }
    // The stretch a play repeats: an active loop takes over from the song's end once the
    // play starts before the loop's end.
    void setLoop(const PlayLoop& l) { loop = l; }
    const PlayLoop& getLoop() const { return loop; }
    // The metronome: a click on every beat while a song plays, and a count-in of one bar
    // before a play starts. A run under way keeps its clicks until it starts again.
    void setMetronome(bool on) { metronome = on; }
    bool getMetronome() const { return metronome; }
    // The accent's velocity, 1 to 127.
    void setMetronomeVolume(int volume);
    int getMetronomeVolume() const { return metronomeVolume; }
    // The next play starts with a count-in, metronome or not.
    void countInNextPlay() { countInNext = true; }
    // Song seconds of the count-in of the run under way; 0 when it has none.
    double getCountIn() const { return countIn; }
    // Wait for me: a play holds at each moment of the parts the user plays (see
    // WaitForMe) until he has played it on the input, what sounds sustaining and the
    // picture standing at the moment, after a count-in of one bar. A run under way keeps
    // its rule until it starts again.
    void setWaitForMe(bool on);
    bool getWaitForMe() const { return waitForMe; }
    // The run under way waits for the user; its rule and counts, kept after it.
    bool isWaiting() const { return runWaiting; }
    // Some part is held back (muted, or others soloed): the user plays along on his
    // keyboard, so his keys are no commands to the play.
    bool userPlaysAlong() const { return !partStates_.allSent(); }
    // The last run waited for the user and has ended: its counts are its summary.
    bool hasWaitSummary() const { return waited; }
    const WaitForMe& waitRule() const { return wait_; }
    // The picture stands at a moment the user has still to play.
    bool isHolding() const { return holding; }
    // The seconds the run has stood waiting.
    double getHeldSeconds() const { return heldSeconds; }
    // A message of the input while the run waits; UI thread.
    void waitInput(uint8_t status, uint8_t data1, uint8_t data2);
    // A silent run feeds no output: offline frames (the tool's rendered pictures) take
    // every clock step of playback without a device and make no sound.
    void setSilent(bool on) { silent = on; }

    void reset();

private:
    MidiPlayback& midiPlayback_;
    ModeManager& modeManager_;
    KivData& kivData_;
    PlaybackView& view_;
    const Clock& clock_;
    static constexpr double LIVE_END = std::numeric_limits<double>::max();

    // withCountIn: the clicks of one bar come first, while the picture waits at start.
    void begin(double start, double end, bool withCountIn = false);
    bool loopFits() const;
    // The output has sent every event up to the run's end. The stream keeps its own clock,
    // which may lag this one (its start came later, or its thread was kept waiting), so
    // the run ends only once both have passed the end: stopping the stream earlier would
    // drop the events of the last moments.
    bool playedOut() const;

    // Live play's account of itself, logged when it ends: the messages it took and the
    // frames it painted meanwhile, so a flood of input shows how the window kept up.
    struct LiveCount {
        size_t messages = 0;
        size_t frames = 0;
        double longestFrameGap = 0.0; // seconds
    };
    LiveCount liveCount;

    double startClock = 0.0;
    double startSongTime = 0.0;
    double endSongTime = 0.0;
    double songTime = 0.0;
    double lastUpdateClock = 0.0;
    double frameInterval = 0.0;
    double playLimit = std::numeric_limits<double>::infinity();
    bool silent = false;
    double speed = 1.0;
    PlayLoop loop;
    // The loop this run repeats (inactive when the run goes to the song's end), and the
    // wraps it has made.
    PlayLoop runLoop;
    double playEnd = 0.0; // where the run would end without its loop
    int wraps = 0;
    double runSpeed = 1.0;
    bool takeStarted = false; // the live take has had its first message
    bool metronome = false;
    int metronomeVolume = ClickTrack::DEFAULT_VOLUME;
    bool countInNext = false;
    double countIn = 0.0;
    const PartStates& partStates_;
    WaitForMe wait_;
    bool waitForMe = false;
    bool runWaiting = false;
    bool waited = false;
    bool holding = false;
    double heldSeconds = 0.0;
    // Holds the run at its next moment while the user has still to play it, and passes
    // the moments played; raw is the song time the clock gives, in a loop's passes laid
    // end to end; frameSeconds: the clock's time since the last frame. Returns the song
    // time to show.
    double holdAtMoment(double raw, double frameSeconds);
};
