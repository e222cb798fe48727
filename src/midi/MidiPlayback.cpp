/*
 * Feeds a song to the MIDI output in short buffers: the count-in clicks, the state the song has
 * reached at the start, then events and clicks in time order. startMidiOutFeed sends the first
 * buffers, and each one the stream hands back calls outDone, where feedLocked fills the next.
 * feedLock_ guards the feed's fields, since the stream thread feeds as well as the caller's. Song
 * times are in seconds and become millisecond deltas in deltaTo, measured against fedMilliseconds.
 * Loops restart through wrap, and in waiting mode the feed holds at the player's own notes until
 * release.
 */
#include "midi/MidiPlayback.h"
#include "core/MidiConstants.h"

#include "core/Log.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"
#include "midi/PartStates.h"
#include "midi/PlaybackView.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int CHASE_PROGRAM = FIRST_CHANNEL_MODE_CONTROLLER;
constexpr int CHASE_BEND = FIRST_CHANNEL_MODE_CONTROLLER + 1;
// Channel mode messages (120-127) are commands, not state, and are not chased.
constexpr int CHASED_CONTROLLERS = FIRST_CHANNEL_MODE_CONTROLLER;

} // namespace

// The listener goes first, then closing the output joins the stream thread, so no outDone call can
// reach a destroyed object. Index 0 has no meaning when closing.
MidiPlayback::~MidiPlayback() {
    midiObject_.setOutDoneListener(nullptr);
    midiObject_.setOut(0, false);
}

bool MidiPlayback::feedingMode() const {
    ModeManager::Mode mode = modeManager_.get();
    return mode == ModeManager::PLAY || mode == ModeManager::PLAYVIEW;
}

void MidiPlayback::reset() {
    MutexLock lock(feedLock_);
    ++runNumber_;
    feedStartTime_ = feedTime_ = feedEndTime_ = 0.0;
    feedEvents = 0;
    nextMeToPlay = nullptr;
    fedMilliseconds = 0;
    preambleCount_ = preambleNext_ = 0;
    overflowed_ = false;
    waiting_ = holding_ = false;
    holdingMs_ = heldMs_ = 0.0;
}

// Must be called before startMidiOutFeed, which feeds from this event without looking it up. Null
// is logged but kept, and then no song events are fed unless a loop wraps.
void MidiPlayback::setNextMeToPlay(const KivEvent* event) {
    if (!event) dprintf("ERROR: MidiPlayback::setNextMeToPlay(NULL)");
    MutexLock lock(feedLock_);
    nextMeToPlay = event;
}

// feedLock_ is held throughout, so a buffer coming back early waits in outDone until the setup and
// both first feeds are done. Two buffers are sent so that one plays while the other is refilled.
void MidiPlayback::startMidiOutFeed(double startTime, double endTime, double speed,
                                    const PlayLoop& loop, const ClickTrack::Plan& clicks,
                                    bool waitForMe) {
    MutexLock lock(feedLock_);
    waiting_ = waitForMe;
    releasedUntil_ = -std::numeric_limits<double>::infinity();
    holding_ = false;
    holdingMs_ = heldMs_ = 0.0;
    midiObject_.setSendTag(++runNumber_);
    feedStartTime_ = startTime;
    // The stream's time begins with the count-in.
    feedTime_ = startTime - clicks.countIn.length();
    feedEndTime_ = endTime;
    speed_ = speed > 0.0 ? speed : 1.0;
    // Together these map song time to stream time: passStart_ is the song time at which the
    // current pass begins, passBaseMs_ the stream milliseconds before it.
    passBaseMs_ = 0.0;
    passStart_ = feedTime_;
    clicks_.start(clicks.beats ? &kivData_.beats() : nullptr, startTime, clicks.countIn,
                  clicks.volume);
    std::memset(sounding_, 0, sizeof sounding_);
    looping_ = loop.active() && startTime < loop.end;
    loopPreambleCount_ = 0;
    if (looping_) {
        loopStart_ = loop.start;
        loopEnd_ = loop.end;
        feedEndTime_ = loop.end;
        // Counts wraps, not passes: 3 passes need 2 wraps. Zero passes gives -1, which wrap does
        // not count down, so the loop runs on.
        wrapsLeft_ = loop.passes > 0 ? loop.passes - 1 : -1;
        loopFirst_ = kivData_.firstEventAtOrAfter(loopStart_);
        buildLoopPreamble();
    }
    fedMilliseconds = 0;
    preambleCount_ = preambleNext_ = 0;
    overflowed_ = false;
    midiObject_.setOutDoneListener(this);
    if (!feedLocked(true)) {
        dprintf("ERROR: MidiPlayback::startMidiOutFeed() failed");
        return;
    }
    // The result is ignored because false can simply mean the first buffer already reached the
    // end.
    feedLocked(false);
}

void MidiPlayback::release(double until) {
    MutexLock lock(feedLock_);
    releasedUntil_ = std::max(releasedUntil_, until);
}

// Counts finished holds only; the one in progress is added when it is released.
double MidiPlayback::heldSeconds() const {
    MutexLock lock(feedLock_);
    return heldMs_ / MILLISECONDS;
}

bool MidiPlayback::holdsAtOrBefore(double t) const {
    MutexLock lock(feedLock_);
    return holding_ && holdAt_ <= t;
}

// A note-on with velocity 0 ends a note, so it is not waited for. An event exactly at
// releasedUntil_ has been released.
bool MidiPlayback::holdsAt(const KivEvent* e) const {
    return waiting_ && e->time > releasedUntil_ && e->isNoteOn() && e->velocity > 0 &&
           partStates_.isPlayedByMe(e->part);
}

bool MidiPlayback::feedMidiOut(bool first) {
    MutexLock lock(feedLock_);
    return feedLocked(first);
}

void MidiPlayback::outDone(uint32_t tag) { // stream thread
    MutexLock lock(feedLock_);
    // A buffer of a stopped or restarted run is not fed.
    if (tag != runNumber_) return;
    feedLocked(false);
}

// After an overflow feedTime_ can already stand at the end while events still wait for a buffer.
bool MidiPlayback::fedToEnd() const {
    MutexLock lock(feedLock_);
    return feedTime_ >= feedEndTime_ && !overflowed_;
}

bool MidiPlayback::playedOut() const {
    return midiObject_.isStreamIdle();
}

double MidiPlayback::getFeedStartTime() const {
    MutexLock lock(feedLock_);
    return feedStartTime_;
}

double MidiPlayback::getFeedTime() const {
    MutexLock lock(feedLock_);
    return feedTime_;
}

double MidiPlayback::getFeedEndTime() const {
    MutexLock lock(feedLock_);
    return feedEndTime_;
}

uint32_t MidiPlayback::getFeedEvents() const {
    MutexLock lock(feedLock_);
    return feedEvents;
}

uint32_t MidiPlayback::getFedMilliseconds() const {
    MutexLock lock(feedLock_);
    return fedMilliseconds;
}

const KivEvent* MidiPlayback::getNextMeToPlay() const {
    MutexLock lock(feedLock_);
    return nextMeToPlay;
}

void MidiPlayback::stop() {
    {
        // Waits for a feed under way; later returns carry an old run number.
        MutexLock lock(feedLock_);
        ++runNumber_;
    }
    midiObject_.stop();
}

// Collects the last value of each controller, program and bend before startTime, so a start in
// mid-song has the settings it would have had from the top. The scan stops at stopAt, since events
// from there on are fed themselves, and relies on the store being in time order.
size_t MidiPlayback::buildState(double startTime, const KivEvent* stopAt, bool notesFromStore,
                                std::array<Message, PREAMBLE_SIZE>& out) {
    size_t n = 0;
    for (auto& channel : chase_)
        for (int16_t& v : channel)
            v = -1;
    for (const KivEvent* e = kivData_.first(); e && e != stopAt && e->time < startTime;
         e = kivData_.next(e)) {
        if (e->kivType != KT_CHANNEL || e->channel >= CHANNELS) continue;
        int16_t* c = chase_[e->channel];
        switch (e->noteType) {
        case CONTROLLER:
            if (e->pitch < CHASED_CONTROLLERS) c[e->pitch] = e->velocity & DATA_MASK;
            break;
        case PROGRAM_CHANGE:
            c[CHASE_PROGRAM] = e->pitch & DATA_MASK;
            break;
        case PITCH_BEND:
            // The bend's low seven bits come in pitch, the high seven in velocity: 0 and 64 make
            // 8192, the centre, and are split again below.
            c[CHASE_BEND] =
                static_cast<int16_t>((e->pitch & DATA_MASK) | (e->velocity & DATA_MASK) << 7);
            break;
        default:
            break;
        }
    }
    // These writes do not test the size, so PREAMBLE_SIZE must allow CHASED_CONTROLLERS + 2
    // messages on each channel; only strike checks for room.
    for (uint8_t ch = 0; ch < CHANNELS; ++ch) {
        const int16_t* c = chase_[ch];
        // Controllers first: a bank select must come before its program change.
        for (int k = 0; k < CHASED_CONTROLLERS; ++k)
            if (c[k] >= 0)
                out[n++] = {static_cast<uint8_t>(CONTROLLER | ch), static_cast<uint8_t>(k),
                            static_cast<uint8_t>(c[k])};
        if (c[CHASE_PROGRAM] >= 0)
            out[n++] = {static_cast<uint8_t>(PROGRAM_CHANGE | ch),
                        static_cast<uint8_t>(c[CHASE_PROGRAM]), 0};
        if (c[CHASE_BEND] >= 0)
            out[n++] = {static_cast<uint8_t>(PITCH_BEND | ch),
                        static_cast<uint8_t>(c[CHASE_BEND] & DATA_MASK),
                        static_cast<uint8_t>(c[CHASE_BEND] >> 7)};
    }
    // The notes already sounding at the start are struck again: found in the scope when
    // the run starts there, in the store for a loop's start.
    auto strike = [&](const KivEvent* e) {
        // With startTime 2.0, a note from 1.0 to 3.0 is struck, one ending at 2.0 is not, and one
        // beginning at 2.0 is left to the normal feed.
        if (n < PREAMBLE_SIZE && e->isNoteOn() && e->other && e->time < startTime &&
            e->other->time > startTime && sends(e))
            out[n++] = {static_cast<uint8_t>(e->noteType | (e->channel & CHANNEL_MASK)), e->pitch,
                        e->velocity};
    };
    if (notesFromStore) {
        for (const KivEvent* e = kivData_.first(); e && e != stopAt && e->time < startTime;
             e = kivData_.next(e))
            strike(e);
    } else {
        for (const KivEvent* e = view_.firstInScope(); e; e = view_.nextInScope(e))
            strike(e);
    }
    return n;
}

void MidiPlayback::buildPreamble(double startTime) {
    preambleCount_ = buildState(startTime, nextMeToPlay, false, preamble_);
}

void MidiPlayback::buildLoopPreamble() {
    loopPreambleCount_ = buildState(loopStart_, loopFirst_, true, loopPreamble_);
}

// Keeps how many strikes of each key are still open, so wrap can end them. The cap at 255 stops
// the byte from wrapping round to 0.
void MidiPlayback::count(uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t kind = status & KIND_MASK;
    if (kind != NOTE_ON && kind != NOTE_OFF) return;
    uint8_t& n = sounding_[status & CHANNEL_MASK][data1 & DATA_MASK];
    if (kind == NOTE_ON && data2 > 0) {
        if (n < 255) ++n;
    } else if (n > 0) {
        --n;
    }
}

bool MidiPlayback::sends(const KivEvent* e) const {
    const uint8_t kind = e->noteType & KIND_MASK;
    if (kind != NOTE_ON && kind != NOTE_OFF && kind != NOTE_AFTERTOUCH) return true;
    return partStates_.isSent(e->part);
}

bool MidiPlayback::due(double time, double windowEnd) const {
    // A loop's pass ends just before its end point; the next begins at its start.
    return time <= windowEnd && (!looping_ || time < loopEnd_);
}

bool MidiPlayback::queueClick(const ClickTrack::Click& click) {
    // Popped only once queued, so a full segment leaves the click for the next buffer.
    if (!queueAt(click.time, click.status, click.key, click.velocity)) return false;
    feedTime_ = std::max(feedTime_, click.time);
    clicks_.pop();
    return true;
}

bool MidiPlayback::queueAt(double time, uint8_t status, uint8_t data1, uint8_t data2) {
    const uint32_t delta = deltaTo(time);
    if (!midiObject_.queue(delta, status, data1, data2)) return false;
    fedMilliseconds += delta;
    count(status, data1, data2);
    return true;
}

void MidiPlayback::wrap() {
    preambleCount_ = preambleNext_ = 0;
    for (uint8_t ch = 0; ch < CHANNELS; ++ch)
        for (uint8_t key = 0; key < 128; ++key)
            for (int k = 0; k < sounding_[ch][key] && preambleCount_ < PREAMBLE_SIZE; ++k)
                preamble_[preambleCount_++] = {static_cast<uint8_t>(NOTE_OFF | ch), key, 0};
    std::memset(sounding_, 0, sizeof sounding_);
    for (size_t i = 0; i < loopPreambleCount_ && preambleCount_ < PREAMBLE_SIZE; ++i)
        preamble_[preambleCount_++] = loopPreamble_[i];
    // The finished pass joins the base: a pass from 2 s to a loop end at 8 s, at speed 2, adds
    // 3000 ms, and the loop's start now maps to that point.
    passBaseMs_ += (loopEnd_ - passStart_) * MILLISECONDS / speed_;
    passStart_ = loopStart_;
    feedTime_ = loopStart_;
    preambleTime_ = loopStart_;
    nextMeToPlay = loopFirst_;
    clicks_.restart(loopStart_);
    // Every moment of the new pass is waited for again.
    releasedUntil_ = -std::numeric_limits<double>::infinity();
    if (wrapsLeft_ > 0) --wrapsLeft_;
}

// With events at 0.0015 s and 0.003 s at normal speed the deltas are 1 and 2, 3 in total;
// truncating each gap alone would give 1 and 1.
uint32_t MidiPlayback::deltaTo(double time) const {
    // Measured from the sum of all deltas queued, so truncation never accumulates; the
    // tiny allowance keeps 2.5 - 2.4 from truncating to 99.
    double ms = passBaseMs_ + (time - passStart_) * MILLISECONDS / speed_ - fedMilliseconds + 1e-6;
    if (!(ms > 0.0)) return 0;
    if (ms > 4.0e9) return 4000000000u;
    return static_cast<uint32_t>(ms);
}

// Fills and sends one segment; the caller holds feedLock_. False means no buffer went out, for
// example because the end is reached or the stream still holds the segment.
bool MidiPlayback::feedLocked(bool first) {
    if (!feedingMode()) return false;
    if (feedTime_ >= feedEndTime_ && !overflowed_) return false;
    // The device still holds this segment: nothing may be written into it.
    if (!midiObject_.clearCurrentSegment()) return false;

    if (holding_) {
        if (releasedUntil_ < holdAt_) {
            // The song stands still; the stream goes on, so what sounds sustains.
            if (!midiObject_.queue(HOLD_MS, ACTIVE_SENSING, 0, 0)) return false;
            // Both sums grow by the same amount, so the deltas of the song events after the hold
            // come out as if no time had passed.
            fedMilliseconds += HOLD_MS;
            passBaseMs_ += HOLD_MS;
            holdingMs_ += HOLD_MS;
            feedEvents = 1;
            return midiObject_.send();
        }
        holding_ = false;
        heldMs_ += holdingMs_;
        holdingMs_ = 0.0;
    }
    // A window of the stream's time, whatever the speed.
    double windowEnd = std::min(feedTime_ + FEED_WINDOW * speed_, feedEndTime_);
    uint32_t queued = 0;
    bool full = false;

    // The state is built only when the window reaches feedStartTime_, so a long count-in can take
    // several buffers first.
    if (first) {
        preambleToBuild_ = true;
        preambleTime_ = feedStartTime_;
    }
    double holdAt = std::numeric_limits<double>::infinity();
    while (!full) {
        const KivEvent* e =
            nextMeToPlay && due(nextMeToPlay->time, windowEnd) ? nextMeToPlay : nullptr;
        if (e && holdsAt(e)) {
            // Only what comes before the moment goes out.
            holdAt = e->time;
            e = nullptr;
        }
        ClickTrack::Click click{};
        const bool clickDue =
            clicks_.peek(click) && due(click.time, windowEnd) && click.time < holdAt;
        // The count-in's clicks, then the song's state at the start, then the song.
        if (preambleToBuild_ || preambleNext_ < preambleCount_) {
            if (clickDue && click.time < preambleTime_) {
                if (!queueClick(click)) {
                    full = true;
                    break;
                }
                ++queued;
                continue;
            }
            if (preambleTime_ > windowEnd) break;
            if (preambleToBuild_) {
                buildPreamble(preambleTime_);
                preambleToBuild_ = false;
            }
            while (preambleNext_ < preambleCount_) {
                const Message& m = preamble_[preambleNext_];
                if (!queueAt(preambleTime_, m.status, m.data1, m.data2)) {
                    full = true;
                    break;
                }
                ++preambleNext_;
                ++queued;
            }
            feedTime_ = std::max(feedTime_, preambleTime_);
            continue;
        }
        if (clickDue && (!e || click.time <= e->time)) {
            if (!queueClick(click)) {
                full = true;
                break;
            }
            ++queued;
            continue;
        }
        if (!e) break;
        // A dead event's status would be a data byte.
        if (e->kivType == KT_DEAD || !sends(e)) {
            nextMeToPlay = kivData_.next(e);
            continue;
        }
        if (!queueAt(e->time, e->noteType + e->channel, e->pitch, e->velocity)) {
            // The event waits for the next buffer, which begins where this one ends.
            full = true;
            break;
        }
        feedTime_ = std::max(feedTime_, e->time);
        nextMeToPlay = kivData_.next(e);
        ++queued;
    }

    // Skipped when the segment is full, since events before the moment are still to go out.
    if (!full && holdAt <= windowEnd) {
        // This buffer ends at the moment; the next ones hold there.
        windowEnd = holdAt;
        holding_ = true;
        holdAt_ = holdAt;
        holdingMs_ = 0.0;
    }
    // Wraps once the window covers the loop's end and no event of this pass is left. A wrapsLeft_
    // of -1 keeps passing the test; at 0 the feed runs out at feedEndTime_.
    if (!full && !holding_ && looping_ && wrapsLeft_ != 0 && windowEnd >= loopEnd_ &&
        (!nextMeToPlay || nextMeToPlay->time >= loopEnd_)) {
        // wrap moves passBaseMs_ and passStart_, so the filler's deltaTo(loopStart_) below gives
        // the time left to the old loop end.
        wrap();
        // This buffer ends at the wrap; the next begins the new pass.
        windowEnd = loopStart_;
    }

    if (!full) {
        // The filler makes the buffer last until the window's end; placed on the same
        // absolute grid as the events.
        uint32_t delta = deltaTo(windowEnd);
        // If the filler does not fit, fedMilliseconds stays behind and the next delta makes up the
        // time.
        if (midiObject_.queue(delta, ACTIVE_SENSING, 0, 0)) {
            fedMilliseconds += delta;
            ++queued;
        }
    }
    overflowed_ = full;
    if (!midiObject_.send()) return false;
    // A full buffer leaves feedTime_ at the last thing queued, so the next window starts there.
    if (!full) feedTime_ = windowEnd;
    feedEvents = queued;
    return true;
}
