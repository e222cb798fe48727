/*
 * Turns transport commands into calls on the mode manager, the run clock and the scope, with the
 * current mode deciding what each command may do. Position moves pass through moveBy, which shifts
 * the scope before playback restarts from it. Loop and speed changes are handed to the run clock
 * first and then restart a running PLAY, so the restart finds the new values. The speed percentage
 * is the one value kept here; position, loop and metronome state are read back from the run clock.
 */
#include "render/Transport.h"

#include "core/Log.h"
#include "midi/MidiObject.h"
#include "midi/MidiRun.h"
#include "midi/PartStates.h"
#include "render/ScopeManager.h"

#include <algorithm>
#include <cmath>

namespace {

using Mode = ModeManager::Mode;
using Outcome = Transport::Outcome;

// The mode manager refuses what does not apply (and logs an empty song); whether the
// mode became the one asked for tells the caller what happened.
Outcome changeTo(ModeManager& modes, Mode target) {
    modes.set(target);
    return modes.get() == target ? Outcome::Done : Outcome::Ignored;
}

void moveScope(ScopeManager& scope, Transport::Seek where) {
    using Seek = Transport::Seek;
    switch (where) {
    case Seek::Start:
        scope.gotoStart();
        break;
    case Seek::End:
        scope.gotoEnd();
        break;
    case Seek::PageBack:
        scope.pageBack();
        break;
    case Seek::PageForward:
        scope.pageForward();
        break;
    case Seek::PreviousNote:
        scope.gotoPreviousNote();
        break;
    case Seek::NextNote:
        scope.gotoNextNote();
        break;
    }
}

} // namespace

bool Transport::isPlaying() const {
    const Mode m = mode();
    return m == ModeManager::PLAY || m == ModeManager::PLAYVIEW;
}

double Transport::position() const {
    return midiRun_.currentTime();
}

Outcome Transport::play() {
    // changeTo compares just the resulting mode, so without this test a call during PLAY could
    // come back as Done though nothing started.
    if (mode() != ModeManager::COMMAND) return Outcome::Ignored;
    return changeTo(modeManager_, ModeManager::PLAY);
}

Outcome Transport::playView() {
    if (mode() != ModeManager::COMMAND) return Outcome::Ignored;
    return changeTo(modeManager_, ModeManager::PLAYVIEW);
}

void Transport::stop() {
    modeManager_.set(ModeManager::COMMAND);
}

Outcome Transport::playPause() {
    switch (mode()) {
    case ModeManager::COMMAND:
        return play();
    // Paused live play lands here too: it is ended, not resumed, which is where this differs from
    // pauseResume.
    default:
        stop();
        return Outcome::Done;
    }
}

Outcome Transport::pauseResume() {
    switch (mode()) {
    case ModeManager::LIVEPLAY:
        // A take ends in one press: what was played is at once a song to look at.
        stop();
        return Outcome::Done;
    case ModeManager::LIVEPLAYPAUSE:
        return changeTo(modeManager_, ModeManager::LIVEPLAY);
    // During PLAY and PLAYVIEW play() answers Ignored, so only COMMAND starts a play from here.
    default:
        return play();
    }
}

Outcome Transport::livePlay() {
    if (!isFree()) return Outcome::Ignored;
    // Live play shows and records what an input plays: without one it would only drop
    // the song on screen.
    if (mode() == ModeManager::COMMAND && !midiObject_.isInOpen()) {
        dprintf("Live Play: no MIDI input device is open");
        return Outcome::NoInput;
    }
    return changeTo(modeManager_, ModeManager::LIVEPLAY);
}

// In PLAYVIEW and LIVEPLAY the move itself is dropped: the first seek only stops, and the scope is
// not moved by it.
void Transport::moveBy(const std::function<void(ScopeManager&)>& move) {
    switch (mode()) {
    case ModeManager::COMMAND:
    case ModeManager::LIVEPLAYPAUSE:
        move(scopeManager_);
        break;
    case ModeManager::PLAY:
        move(scopeManager_);
        // Must follow the move, since playback resumes from the place the scope now has.
        midiRun_.restartAtScope();
        break;
    default:
        stop();
        break;
    }
}

void Transport::seek(Seek where) {
    moveBy([where](ScopeManager& scope) { moveScope(scope, where); });
}

void Transport::seekTo(double songTime) {
    moveBy([songTime](ScopeManager& scope) { scope.setMidTime(songTime); });
}

void Transport::seekFraction(double fraction) {
    moveBy([fraction](ScopeManager& scope) { scope.gotoFraction(fraction); });
}

void Transport::seekScopeFraction(int32_t numerator, int32_t denominator) {
    moveBy([numerator, denominator](ScopeManager& scope) {
        scope.gotoScopeFraction(numerator, denominator);
    });
}

void Transport::setPlayLimit(double songTime) {
    midiRun_.setPlayLimit(songTime);
}

const PlayLoop& Transport::loop() const {
    return midiRun_.getLoop();
}

void Transport::changeLoop(const PlayLoop& loop) {
    midiRun_.setLoop(loop);
    // Outside PLAY the loop is just stored; play-view goes on without a restart.
    if (mode() == ModeManager::PLAY) midiRun_.restartAtScope();
}

Outcome Transport::setLoopStart() {
    PlayLoop l = loop();
    // With a loop from 4 to 8, a position of 6 gives 6 to 8 and leaves it on or off as it was; a
    // position of 9 gives 9 to 9, switched off, and toggleLoop then refuses until a later end is
    // set.
    l.start = position();
    // An end before the new start no longer bounds anything.
    if (l.end <= l.start) {
        l.end = l.start;
        l.on = false;
    }
    changeLoop(l);
    return Outcome::Done;
}

Outcome Transport::setLoopEnd() {
    PlayLoop l = loop();
    if (position() <= l.start) return Outcome::Ignored;
    l.end = position();
    l.on = true;
    changeLoop(l);
    return Outcome::Done;
}

Outcome Transport::toggleLoop() {
    PlayLoop l = loop();
    // The negated form refuses an empty loop and also one with a NaN bound.
    if (!(l.end > l.start)) return Outcome::Ignored;
    l.on = !l.on;
    changeLoop(l);
    return Outcome::Done;
}

void Transport::clearLoop() {
    changeLoop(PlayLoop());
}

void Transport::setLoop(double start, double end, int passes) {
    changeLoop(PlayLoop{true, start, end, passes});
}

void Transport::setSpeedPercent(int percent) {
    speedPercent_ = std::clamp(percent, MIN_SPEED, MAX_SPEED);
    applySpeed(speedPercent_ / 100.0);
}

void Transport::setSpeedFactor(double factor) {
    factor = std::clamp(factor, MIN_SPEED / 100.0, MAX_SPEED / 100.0);
    // Only the displayed percentage is rounded: a factor of 0.333 shows 33 while the run clock
    // gets 0.333, and faster() then steps from 33 to 38.
    speedPercent_ = static_cast<int>(std::lround(factor * 100.0));
    applySpeed(factor);
}

void Transport::applySpeed(double factor) {
    // Setting the speed already in force must not interrupt playback, as when slower() at 25 is
    // clamped back to 25.
    if (factor == midiRun_.getSpeed()) return;
    midiRun_.setSpeed(factor);
    // A play under way goes on at the new speed from where it is.
    if (mode() == ModeManager::PLAY) midiRun_.restartAtScope();
}

bool Transport::mutePart(int part, bool on) {
    // Compared before setMuted overwrites the old state; a repeated request still returns true but
    // causes no restart.
    const bool changed = partStates_.isMuted(part) != on;
    if (!partStates_.setMuted(part, on)) return false;
    if (changed) midiRun_.restartHere();
    return true;
}

bool Transport::soloPart(int part, bool on) {
    const bool changed = partStates_.isSoloed(part) != on;
    if (!partStates_.setSoloed(part, on)) return false;
    if (changed) midiRun_.restartHere();
    return true;
}

bool Transport::metronome() const {
    return midiRun_.getMetronome();
}

void Transport::setMetronome(bool on) {
    // Returning early keeps an unchanged setting from restarting playback.
    if (on == metronome()) return;
    midiRun_.setMetronome(on);
    midiRun_.restartHere();
}

void Transport::setMetronomeVolume(int volume) {
    midiRun_.setMetronomeVolume(volume);
}

bool Transport::waitForMe() const {
    return midiRun_.getWaitForMe();
}

void Transport::setWaitForMe(bool on) {
    if (on == waitForMe()) return;
    midiRun_.setWaitForMe(on);
    midiRun_.restartHere();
}
