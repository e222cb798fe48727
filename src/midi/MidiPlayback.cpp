/*
 * Feeds a run of song events to the open output in buffers, each covering up to FEED_WINDOW
 * seconds. startMidiOutFeed sends the first two after setNextMeToPlay has set where to begin, and
 * from then on outDone feeds another when a buffer of the current run comes back. feedLocked does
 * the work for both: preamble, then events, then a filler up to the window's end. The feed
 * position, next event and run number are shared with the stream thread under feedLock_.
 */
#include "midi/MidiPlayback.h"
#include "core/MidiConstants.h"

#include "core/Log.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"
#include "midi/PlaybackView.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

#include <algorithm>
#include <cmath>

namespace {

// Slots 120 and 121 of a channel's chase_ row hold program and pitch bend, after controllers 0 to
// 119.
constexpr int CHASE_PROGRAM = FIRST_CHANNEL_MODE_CONTROLLER;
constexpr int CHASE_BEND = FIRST_CHANNEL_MODE_CONTROLLER + 1;
// Channel mode messages (120-127) are commands, not state, and are not chased.
constexpr int CHASED_CONTROLLERS = FIRST_CHANNEL_MODE_CONTROLLER;

} // namespace

MidiPlayback::~MidiPlayback() {
    // First no new calls, then closing joins the stream thread, so a call under way ends before
    // the members go. feedLock_ is not held, since that call may be waiting for it.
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
}

void MidiPlayback::setNextMeToPlay(KivEvent* event) {
    if (!event) dprintf("ERROR: MidiPlayback::setNextMeToPlay(NULL)");
    MutexLock lock(feedLock_);
    nextMeToPlay = event;
}

void MidiPlayback::startMidiOutFeed(double startTime, double endTime) {
    MutexLock lock(feedLock_);
    midiObject_.setSendTag(++runNumber_);
    feedStartTime_ = feedTime_ = startTime;
    feedEndTime_ = endTime;
    fedMilliseconds = 0;
    preambleCount_ = preambleNext_ = 0;
    overflowed_ = false;
    // Set before the first send, as a buffer may come back at once; its outDone then waits for
    // feedLock_.
    midiObject_.setOutDoneListener(this);
    if (!feedLocked(true)) {
        dprintf("ERROR: MidiPlayback::startMidiOutFeed() failed");
        return;
    }
    // The second buffer keeps the device playing while the first is refilled. A run of 0.05 s can
    // fit whole in the first, and then nothing is fed here.
    feedLocked(false);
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

bool MidiPlayback::fedToEnd() const {
    MutexLock lock(feedLock_);
    // feedTime_ can reach the end through an event exactly there while later ones still wait for
    // room, hence the second test.
    return feedTime_ >= feedEndTime_ && !overflowed_;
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
        // Raised before the stream stops, so buffers handed back by the stop are not refilled.
        ++runNumber_;
    }
    midiObject_.stop();
}

void MidiPlayback::buildPreamble(double startTime) {
    for (auto& channel : chase_)
        for (int16_t& v : channel)
            v = -1;
    // Events from nextMeToPlay on are fed themselves, so the chase ends before it.
    KivEvent* stopAt = nextMeToPlay;
    for (KivEvent* e = kivData_.first(); e && e != stopAt && e->time < startTime;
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
            // A 14-bit value with its low seven bits from pitch: pitch 0 and velocity 64 give
            // 8192, which is split into 0 and 64 again below.
            c[CHASE_BEND] =
                static_cast<int16_t>((e->pitch & DATA_MASK) | (e->velocity & DATA_MASK) << 7);
            break;
        default:
            break;
        }
    }
    // At most 16 * 122 = 1952 entries come from this loop, which preamble_ has room for without a
    // check; the notes after it are bounded by PREAMBLE_SIZE.
    for (uint8_t ch = 0; ch < CHANNELS; ++ch) {
        const int16_t* c = chase_[ch];
        // Controllers first: a bank select must come before its program change.
        for (int n = 0; n < CHASED_CONTROLLERS; ++n)
            if (c[n] >= 0)
                preamble_[preambleCount_++] = {static_cast<uint8_t>(CONTROLLER | ch),
                                               static_cast<uint8_t>(n), static_cast<uint8_t>(c[n])};
        if (c[CHASE_PROGRAM] >= 0)
            preamble_[preambleCount_++] = {static_cast<uint8_t>(PROGRAM_CHANGE | ch),
                                           static_cast<uint8_t>(c[CHASE_PROGRAM]), 0};
        if (c[CHASE_BEND] >= 0)
            preamble_[preambleCount_++] = {static_cast<uint8_t>(PITCH_BEND | ch),
                                           static_cast<uint8_t>(c[CHASE_BEND] & DATA_MASK),
                                           static_cast<uint8_t>(c[CHASE_BEND] >> 7)};
    }
    // The notes already sounding at the start are struck again.
    for (KivEvent* e = view_.firstInScope(); e && preambleCount_ < PREAMBLE_SIZE;
         e = view_.nextInScope(e)) {
        if (!e->isNoteOn() || !e->other) continue;
        // Both tests are strict: with a start at 10.0 a note from 9.5 to 10.5 is struck, one
        // ending at 10.0 is not, and one beginning at 10.0 is left to the feed itself.
        if (e->time < startTime && e->other->time > startTime)
            preamble_[preambleCount_++] = {
                static_cast<uint8_t>(e->noteType | (e->channel & CHANNEL_MASK)), e->pitch,
                e->velocity};
    }
}

// With a start of 10.0 and 100 ms already queued, an event at 10.25 gets a delta of 150.
uint32_t MidiPlayback::deltaTo(double time) const {
    // Measured from the sum of all deltas queued, so truncation never accumulates; the
    // tiny allowance keeps 2.5 - 2.4 from truncating to 99.
    double ms = (time - feedStartTime_) * MILLISECONDS - fedMilliseconds + 1e-6;
    if (!(ms > 0.0)) return 0;
    if (ms > 4.0e9) return 4000000000u;
    return static_cast<uint32_t>(ms);
}

bool MidiPlayback::feedLocked(bool first) {
    if (!feedingMode()) return false;
    if (feedTime_ >= feedEndTime_ && !overflowed_) return false;
    // The device still holds this segment: nothing may be written into it.
    if (!midiObject_.clearCurrentSegment()) return false;

    double windowEnd = std::min(feedTime_ + FEED_WINDOW, feedEndTime_);
    uint32_t queued = 0;
    bool full = false;

    if (first) buildPreamble(feedTime_);
    // What does not fit stays in preamble_, and preambleNext_ carries on with it in the next
    // buffer.
    while (preambleNext_ < preambleCount_) {
        const Message& m = preamble_[preambleNext_];
        if (!midiObject_.queue(0, m.status, m.data1, m.data2)) {
            full = true;
            break;
        }
        ++preambleNext_;
        ++queued;
    }

    while (!full && nextMeToPlay && feedTime_ <= windowEnd && nextMeToPlay->time <= windowEnd) {
        KivEvent* e = nextMeToPlay;
        if (e->kivType == KT_DEAD) { // its status would be a data byte
            nextMeToPlay = kivData_.next(e);
            continue;
        }
        uint32_t delta = deltaTo(e->time);
        if (!midiObject_.queue(delta, e->noteType + e->channel, e->pitch, e->velocity)) {
            // The event waits for the next buffer, which begins where this one ends.
            full = true;
            break;
        }
        fedMilliseconds += delta;
        feedTime_ = std::max(feedTime_, e->time);
        nextMeToPlay = kivData_.next(e);
        ++queued;
    }

    if (!full) {
        // The filler makes the buffer last until the window's end; placed on the same
        // absolute grid as the events.
        uint32_t delta = deltaTo(windowEnd);
        if (midiObject_.queue(delta, ACTIVE_SENSING, 0, 0)) {
            fedMilliseconds += delta;
            ++queued;
        }
    }
    overflowed_ = full;
    if (!midiObject_.send()) return false;
    // After an overflow feedTime_ stays at the last queued event: stopped at 0.03, the next window
    // ends at 0.13.
    if (!full) feedTime_ = windowEnd;
    feedEvents = queued;
    return true;
}
