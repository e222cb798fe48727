#pragma once

#include "midi/ModeManager.h"
#include "midi/PlayLoop.h"

#include <cstdint>
#include <functional>

class MidiObject;
class MidiRun;
class PartStates;
class ScopeManager;

// The transport: the playback position and the rules of play, pause, stop, seek and live
// play. Keys, menus, the MIDI keyboard menu, the tool and the tests all call it; they only
// map their input onto its calls. The mode manager carries out the transitions it asks
// for, the run clock plays, and the scope holds the position the picture shows. UI thread.
class Transport {
public:
    // What a command did: carried out, ignored in this mode (nothing changed), or refused
    // because live play has no input to listen to (logged; the caller tells the user).
    enum class Outcome { Done, Ignored, NoInput };
    // The moves of the position that the keys, the scroll bar and the keyboard menu name.
    enum class Seek { Start, End, PageBack, PageForward, PreviousNote, NextNote };

    Transport(ModeManager& modes, MidiRun& run, ScopeManager& scope, const MidiObject& midi,
              PartStates& parts)
        : modeManager_(modes), midiRun_(run), scopeManager_(scope), midiObject_(midi),
          partStates_(parts) {}

    ModeManager::Mode mode() const { return modeManager_.get(); }
    // A song is being played (from its current moment, or the stretch in view).
    bool isPlaying() const;
    // The keyboards give commands and the position may be moved: idle, or live play paused.
    bool isFree() const { return modeManager_.isFree(); }
    // The moment of the song shown and played from.
    double position() const;

    // Plays from the position; at the song's end (or the play limit) from the start. Only
    // from idle, and only with a song.
    Outcome play();
    // Plays the stretch in view while the picture stands still.
    Outcome playView();
    // Back to idle from anything: playback, play-view, live play or its pause.
    void stop();
    // Play/Pause: plays when idle, stops anything else (live play too).
    Outcome playPause();
    // The space bar: stops live play, resumes its pause, and plays otherwise.
    Outcome pauseResume();
    // Live play, from idle (with an open input) or from its pause.
    Outcome livePlay();

    // Moves the position. Idle or in paused live play the picture moves; while a song
    // plays, playback goes on from the new moment (the notes sounding are ended first);
    // during play-view and live play the move gives control back to the user: it stops.
    void seek(Seek where);
    void seekTo(double songTime);
    // A fraction of the song (the scroll bar) or of the stretch in view (a click).
    void seekFraction(double fraction);
    void seekScopeFraction(int32_t numerator, int32_t denominator);

    // Plays end at this song time at the latest (the tool's --to); infinity by default.
    void setPlayLimit(double songTime);

    // The A-B loop. Its start and end are set at the position (an end not after the start
    // is refused; setting the end turns the loop on); a play reaching the end goes on from
    // the start. A change while playing takes effect at once, from where playback is.
    Outcome setLoopStart();
    Outcome setLoopEnd();
    Outcome toggleLoop();
    void clearLoop();
    // The tool's loop: start to end, passes times (0: until stopped).
    void setLoop(double start, double end, int passes);
    const PlayLoop& loop() const;

    // The speed in percent of the song's own, in steps of 5 from 25 to 200.
    static constexpr int MIN_SPEED = 25;
    static constexpr int MAX_SPEED = 200;
    static constexpr int SPEED_STEP = 5;
    int speedPercent() const { return speedPercent_; }
    void slower() { setSpeedPercent(speedPercent_ - SPEED_STEP); }
    void faster() { setSpeedPercent(speedPercent_ + SPEED_STEP); }
    void normalSpeed() { setSpeedPercent(100); }
    // Clamped to the range above; the tool's --speed takes any factor in it.
    void setSpeedPercent(int percent);
    void setSpeedFactor(double factor);

    // Mutes or solos a part (see PartStates). While a song plays, the change is heard at
    // once: the notes of a part no longer sent end there, those of a part sent again
    // start. False for a part number no song can have.
    bool mutePart(int part, bool on);
    bool soloPart(int part, bool on);
    const PartStates& partStates() const { return partStates_; }

    // The metronome: a click on every beat, accented on each bar's first, and a count-in
    // of one bar before a play. Turned on or off while a song plays, it goes on from
    // where playback is, with the clicks or without them.
    bool metronome() const;
    void setMetronome(bool on);
    void toggleMetronome() { setMetronome(!metronome()); }
    // The accent's velocity, 1 to 127 (the other beats a little softer).
    void setMetronomeVolume(int volume);

    // Wait for me (see MidiRun): plays hold at each moment of the parts the user plays
    // until he has played it on the input. Turned on or off while a song plays, it goes
    // on from where playback is.
    bool waitForMe() const;
    void setWaitForMe(bool on);
    void toggleWaitForMe() { setWaitForMe(!waitForMe()); }

private:
    void moveBy(const std::function<void(ScopeManager&)>& move);
    void changeLoop(const PlayLoop& loop);
    void applySpeed(double factor);

    ModeManager& modeManager_;
    MidiRun& midiRun_;
    ScopeManager& scopeManager_;
    const MidiObject& midiObject_;
    PartStates& partStates_;
    int speedPercent_ = 100;
};
