#include "midi/MidiRun.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "midi/MidiPlayback.h"
#include "midi/ModeManager.h"
#include "midi/PlaybackView.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

#include <algorithm>
#include <limits>

void MidiRun::reset() {
    startClock = startSongTime = endSongTime = songTime = 0.0;
    lastUpdateClock = frameInterval = 0.0;
    playLimit = std::numeric_limits<double>::infinity();
    silent = false;
    speed = runSpeed = 1.0;
    loop = runLoop = PlayLoop();
    wraps = 0;
    takeStarted = false;
    metronome = false;
    metronomeVolume = ClickTrack::DEFAULT_VOLUME;
    countInNext = false;
    countIn = 0.0;
    waitForMe = runWaiting = waited = holding = false;
    heldSeconds = 0.0;
}

void MidiRun::setMetronomeVolume(int volume) {
    metronomeVolume = std::clamp(volume, 1, 127);
}

void MidiRun::setWaitForMe(bool on) {
    if (on == waitForMe) return;
    waitForMe = on;
    // Turned on while a song plays, it counts from there.
    wait_.start(songTime);
    heldSeconds = 0.0;
}

void MidiRun::begin(double start, double end, bool withCountIn) {
    startSongTime = start;
    songTime = start;
    playEnd = end;
    runSpeed = speed > 0.0 ? speed : 1.0;
    runLoop = loop;
    runLoop.on = modeManager_.get() == ModeManager::PLAY && loopFits() && start < loop.end;
    wraps = 0;
    endSongTime = runLoop.on ? loop.end : end;
    frameInterval = 0.0;
    // A silent run has no one to wait for.
    runWaiting = waitForMe && !silent && modeManager_.get() == ModeManager::PLAY;
    holding = false;
    if (runWaiting) wait_.seek(start);
    // The first event fed is the store's first of any kind at or after the start, so
    // controllers and program changes before the first note are not skipped.
    if (!silent) midiPlayback_.setNextMeToPlay(kivData_.firstEventAtOrAfter(start));
    view_.resetNoteHistory(start);
    ClickTrack::Plan clicks{metronome, metronomeVolume, {}};
    // A silent run has no one to count in.
    if (withCountIn && !silent) clicks.countIn = ClickTrack::countInAt(kivData_.beats(), start);
    countIn = clicks.countIn.length();
    // The song's time starts once the count-in is over.
    lastUpdateClock = clock_.seconds();
    startClock = lastUpdateClock + countIn / runSpeed;
    view_.startRendering();
    if (!silent)
        midiPlayback_.startMidiOutFeed(start, endSongTime, runSpeed, runLoop, clicks, runWaiting);
}

bool MidiRun::loopFits() const {
    // A loop set on another song may lie past this one's end: it is not played.
    return loop.active() && loop.start >= 0.0 && loop.end <= kivData_.getSongEnd();
}

void MidiRun::startPlay() {
    if (kivData_.size() == 0) return;
    // Outside an active loop play starts at the loop's start; at the end nothing is left
    // to play: Play plays the song again from its start.
    const double at = view_.scopeMidTime();
    if (loopFits() && (at < loop.start || at >= loop.end))
        view_.setMidTime(loop.start);
    else if (at >= std::min(view_.songEndTime(), playLimit))
        view_.gotoStart();
    const bool withCountIn = metronome || countInNext || waitForMe;
    waited = false;
    countInNext = false;
    // Counted afresh for each play.
    wait_.start(view_.scopeMidTime());
    heldSeconds = 0.0;
    begin(view_.scopeMidTime(), std::min(view_.songEndTime(), playLimit), withCountIn);
}

void MidiRun::startPlayView() {
    if (kivData_.size() == 0) return;
    begin(std::max(view_.scopeStartTime(), view_.songStartTime()),
          std::min(view_.scopeEndTime(), playLimit));
}

void MidiRun::startLive() {
    liveCount = LiveCount();
    view_.configureLiveDecay();
    kivData_.clear();
    view_.colorByPitchClass();
    startClock = lastUpdateClock = clock_.seconds();
    startSongTime = songTime = 0.0;
    takeStarted = false;
    // A live take runs on the clock itself, with no loop.
    runSpeed = 1.0;
    runLoop = PlayLoop();
    view_.setDynamicScope(0.0);
    view_.resetNoteHistory(0.0);
    endSongTime = LIVE_END;
    frameInterval = 0.0;
    view_.startRendering();
}

void MidiRun::resumeLive() {
    startClock = lastUpdateClock = clock_.seconds();
    startSongTime = songTime;
    runSpeed = 1.0;
    runLoop = PlayLoop();
    view_.colorByPitchClass();
    // The keys held through the pause sound on from where it began.
    kivData_.updatePendingNoteOffs(startSongTime);
    view_.resetNoteHistory(startSongTime);
    endSongTime = LIVE_END;
    frameInterval = 0.0;
    view_.startRendering();
}

void MidiRun::stop() {
    view_.stopRendering();
    if (runWaiting) {
        runWaiting = holding = false;
        waited = true;
        dprintf("Wait for me: %s", wait_.counts(heldSeconds).c_str());
    }
    ModeManager::Mode mode = modeManager_.get();
    // A pause keeps the song time of its own moment, not that of the last frame.
    if (mode == ModeManager::LIVEPLAYPAUSE)
        songTime = clock_.seconds() - startClock + startSongTime;
    if (mode != ModeManager::LIVEPLAY && mode != ModeManager::LIVEPLAYPAUSE) midiPlayback_.stop();
}

void MidiRun::endLive(bool wasPaused) {
    const double end =
        wasPaused || !takeStarted ? songTime : clockSeconds() - startClock + startSongTime;
    kivData_.endHeldNotes(end);
    songTime = end;
    const double played = end > 0.0 ? end : 0.0;
    dprintf("Live Play: %zu messages in %.3f s; %zu frames (%.0f a second), at most %.0f ms "
            "apart",
            liveCount.messages, played, liveCount.frames,
            played > 0.0 ? static_cast<double>(liveCount.frames) / played : 0.0,
            liveCount.longestFrameGap * 1000.0);
    view_.setMidTime(std::max(0.0, end));
}

void MidiRun::restartAtScope() {
    if (modeManager_.get() != ModeManager::PLAY) return;
    const double t = view_.scopeMidTime();
    if (t >= playEnd) {
        modeManager_.set(ModeManager::COMMAND);
        return;
    }
    if (!silent) midiPlayback_.stop();
    begin(t, playEnd);
}

void MidiRun::restartHere() {
    const ModeManager::Mode mode = modeManager_.get();
    if (mode == ModeManager::PLAY) {
        restartAtScope();
        return;
    }
    // Play-view keeps its still picture: the run goes on from its own moment.
    if (mode != ModeManager::PLAYVIEW || songTime >= playEnd) return;
    if (!silent) midiPlayback_.stop();
    begin(songTime, playEnd);
}

void MidiRun::update() {
    double now = clock_.seconds();
    ModeManager::Mode mode = modeManager_.get();
    // In song time: a play at half speed moves the pictures half as far per frame.
    const bool playing = mode == ModeManager::PLAY || mode == ModeManager::PLAYVIEW;
    const double sinceLastFrame = now - lastUpdateClock;
    frameInterval = sinceLastFrame * (playing ? runSpeed : 1.0);
    if (mode == ModeManager::LIVEPLAY && takeStarted) {
        ++liveCount.frames;
        liveCount.longestFrameGap = std::max(liveCount.longestFrameGap, sinceLastFrame);
    }
    lastUpdateClock = now;
    // A paused live run keeps its song time until it resumes.
    if (mode == ModeManager::LIVEPLAYPAUSE || mode == ModeManager::COMMAND) return;
    // Before a take's first message its time stands at its start.
    songTime = mode == ModeManager::LIVEPLAY && !takeStarted
                   ? startSongTime
                   : (now - startClock) * runSpeed + startSongTime;
    // During a count-in the picture waits at the start.
    songTime = std::max(songTime, startSongTime);
    if (runWaiting && mode == ModeManager::PLAY) songTime = holdAtMoment(songTime, sinceLastFrame);
    if (runLoop.on && songTime >= runLoop.end) {
        // Past the loop's end the run goes on from its start, pass after pass, as the
        // feeder does; after the last pass it ends at the loop's end.
        const int passesDone = 1 + static_cast<int>((songTime - runLoop.end) / runLoop.length());
        if (runLoop.passes > 0 && passesDone >= runLoop.passes) {
            songTime = runLoop.end;
            if (playedOut()) modeManager_.set(ModeManager::COMMAND);
            view_.setMidTime(songTime);
            return;
        }
        songTime = runLoop.start + (songTime - runLoop.end) - (passesDone - 1) * runLoop.length();
        if (passesDone != wraps) {
            wraps = passesDone;
            view_.resetNoteHistory(songTime);
            if (runWaiting) wait_.seek(runLoop.start);
        }
    }
    if (songTime <= endSongTime) {
        if (mode == ModeManager::PLAY) {
            view_.setMidTime(songTime);
        } else if (mode == ModeManager::LIVEPLAY) {
            kivData_.updatePendingNoteOffs(songTime);
            view_.setDynamicScope(songTime);
        }
        return;
    }
    if (!playedOut()) {
        // The picture waits at the end for the output to get there.
        songTime = endSongTime;
        if (mode == ModeManager::PLAY) view_.setMidTime(songTime);
        return;
    }
    modeManager_.set(ModeManager::COMMAND);
    if (mode != ModeManager::PLAYVIEW) view_.setMidTime(songTime);
}

bool MidiRun::playedOut() const {
    return silent || midiPlayback_.playedOut();
}

double MidiRun::currentTime() const {
    return modeManager_.get() == ModeManager::PLAYVIEW ? songTime : view_.scopeMidTime();
}

double MidiRun::holdAtMoment(double raw, double frameSeconds) {
    // The stream has stood still for the holds it went on from: so has the song.
    raw -= midiPlayback_.heldSeconds() * runSpeed;
    raw = std::max(raw, startSongTime);
    const bool wasHolding = holding;
    holding = false;
    const double passStart = runLoop.on ? wraps * runLoop.length() : 0.0;
    while (wait_.hasMoment() && (!runLoop.on || wait_.momentTime() < runLoop.end)) {
        const double at = wait_.momentTime() + passStart;
        if (raw < at) break;
        // Played, the run goes on once the stream has gone on from the moment.
        const bool played = wait_.played();
        if (played && !midiPlayback_.holdsAtOrBefore(wait_.momentEnd())) {
            wait_.next();
            continue;
        }
        holding = !played;
        if (holding && wasHolding) heldSeconds += frameSeconds;
        return at;
    }
    return raw;
}

void MidiRun::waitInput(uint8_t status, uint8_t data1, uint8_t data2) {
    if (!runWaiting || noteTypeOf(status, data2) != NOTE_ON) return;
    if (wait_.keyDown(data1, songTime)) midiPlayback_.release(wait_.momentEnd());
}

void MidiRun::liveInput(uint8_t status, uint8_t data1, uint8_t data2, double arrival) {
    if (!takeStarted) {
        takeStarted = true;
        startClock = arrival;
    }
    ++liveCount.messages;
    double time = arrival - startClock + startSongTime;
    kivData_.addRealTime(time, status, data1, data2);
}
