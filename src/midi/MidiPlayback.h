#pragma once

#include "core/MidiConstants.h"
#include "core/Mutex.h"
#include "midi/ClickTrack.h"
#include "midi/MidiObject.h"
#include "midi/PlayLoop.h"

#include <array>
#include <cstdint>

class KivData;
class ModeManager;
class PartStates;
struct KivEvent;

// The feeder: walks the song store and turns its events into stream buffers of about
// 100 ms each. Two buffers are sent at the start; each buffer the device hands back
// (MOM_DONE) has the next 100 ms fed into it. Before the song's own events it sends,
// at delta 0, the song's state at the start (controllers, program, pitch bend of each
// channel) and the notes already sounding there.
//
// Feeding allocates nothing; one lock serialises feeds with starting and stopping, and
// a run number makes the late returns of a stopped run harmless.
class PlaybackView;

class MidiPlayback : private MidiObject::OutDoneListener {
public:
    static constexpr double FEED_WINDOW = 0.1;
    static constexpr double MILLISECONDS = 1000.0;
    // A holding feed's buffers are this short, so the song goes on soon after its release.
    static constexpr uint32_t HOLD_MS = 20;

    // midi: the output fed; modes: feeding stops outside the playing modes; song: the
    // store walked; view: the scope whose sounding notes a run strikes again at its start;
    // parts: whose notes are sent (read at every event, so a change holds from the next
    // event fed; a run restarts to end what sounds).
    MidiPlayback(MidiObject& midi, ModeManager& modes, const KivData& song, PlaybackView& view,
                 const PartStates& parts)
        : midiObject_(midi), modeManager_(modes), kivData_(song), view_(view), partStates_(parts) {}
    // The stream thread calls into the feeder: its stream is closed first.
    ~MidiPlayback();

    void setNextMeToPlay(const KivEvent* event) EXCLUDES(feedLock_);
    // Feeds from startTime to endTime, at speed times the song's own pace; with an active
    // loop whose end comes after startTime, the feed goes on from the loop's start at its
    // end (what sounds is ended there and the state at the start sent first), with no gap
    // in the stream's time, until the loop's passes are played. The metronome's clicks
    // go in among the song's events; a count-in comes before startTime, so the song's
    // first moment is sent that much later.
    // With waitForMe, the feed holds at each note-on of a part the user plays (see
    // PartStates) that comes after what release let through: fillers keep the stream
    // going, so what sounds sustains, until release lets the moment through.
    void startMidiOutFeed(double startTime, double endTime, double speed = 1.0,
                          const PlayLoop& loop = {}, const ClickTrack::Plan& clicks = {},
                          bool waitForMe = false) EXCLUDES(feedLock_);
    // Lets the feed go on through every note-on up to song time until (in this pass of
    // a loop). UI thread.
    void release(double until) EXCLUDES(feedLock_);
    // The stream's seconds of the holds the feed has gone on from; any thread.
    double heldSeconds() const EXCLUDES(feedLock_);
    // The feed holds at a moment at or before song time t; any thread.
    bool holdsAtOrBefore(double t) const EXCLUDES(feedLock_);
    bool feedMidiOut(bool first) EXCLUDES(feedLock_); // any thread
    void stop() EXCLUDES(feedLock_);
    void reset() EXCLUDES(feedLock_);

    // True once the song has been fed to the end of the run; any thread.
    bool fedToEnd() const EXCLUDES(feedLock_);
    // The stream has nothing left to play: everything fed has been sent and the feeder
    // has nothing more to give (it feeds each returned buffer before the stream goes on,
    // so the stream is idle only once the feed is over). Any thread.
    bool playedOut() const;

    // Any thread.
    double getFeedStartTime() const EXCLUDES(feedLock_);
    double getFeedTime() const EXCLUDES(feedLock_);
    double getFeedEndTime() const EXCLUDES(feedLock_);
    uint32_t getFeedEvents() const EXCLUDES(feedLock_);
    uint32_t getFedMilliseconds() const EXCLUDES(feedLock_);
    const KivEvent* getNextMeToPlay() const EXCLUDES(feedLock_);

private:
    struct Message {
        uint8_t status, data1, data2;
    };
    static constexpr size_t PREAMBLE_SIZE = 16 * 122 + 4096;

    void outDone(uint32_t tag) override EXCLUDES(feedLock_); // stream thread
    bool feedingMode() const;
    bool feedLocked(bool first) REQUIRES(feedLock_);
    // The song's state at startTime (controllers, program, bend of each channel) and the
    // notes sounding there, into out; returns how many messages.
    size_t buildState(double startTime, const KivEvent* stopAt, bool notesFromStore,
                      std::array<Message, PREAMBLE_SIZE>& out) REQUIRES(feedLock_);
    void buildPreamble(double startTime) REQUIRES(feedLock_);
    // The state at loopStart_ and the notes sounding there, for every pass after the first.
    void buildLoopPreamble() REQUIRES(feedLock_);
    // At the loop's end: what sounds is ended, the feed goes on from the loop's start.
    void wrap() REQUIRES(feedLock_);
    void count(uint8_t status, uint8_t data1, uint8_t data2) REQUIRES(feedLock_);
    bool due(double time, double windowEnd) const REQUIRES(feedLock_);
    // Queues one message at song time; false when the buffer is full.
    bool queueAt(double time, uint8_t status, uint8_t data1, uint8_t data2) REQUIRES(feedLock_);
    // Queues the click that is next in the click track and takes it off; false when the
    // buffer is full.
    bool queueClick(const ClickTrack::Click& click) REQUIRES(feedLock_);
    // The event goes to the output: it is no note of a part held back.
    bool sends(const KivEvent* e) const;
    // The event is a moment the feed waits at.
    bool holdsAt(const KivEvent* e) const REQUIRES(feedLock_);
    uint32_t deltaTo(double time) const REQUIRES(feedLock_);

    MidiObject& midiObject_;
    ModeManager& modeManager_;
    const KivData& kivData_;
    PlaybackView& view_;
    const PartStates& partStates_;

    mutable Mutex feedLock_;
    uint32_t runNumber_ GUARDED_BY(feedLock_) = 0;
    double feedStartTime_ GUARDED_BY(feedLock_) = 0.0;
    double feedTime_ GUARDED_BY(feedLock_) = 0.0;
    double feedEndTime_ GUARDED_BY(feedLock_) = 0.0;
    uint32_t feedEvents GUARDED_BY(feedLock_) = 0;
    const KivEvent* nextMeToPlay GUARDED_BY(feedLock_) = nullptr;
    uint32_t fedMilliseconds GUARDED_BY(feedLock_) = 0;
    // The last buffer filled up before its window's end.
    bool overflowed_ GUARDED_BY(feedLock_) = false;

    std::array<Message, PREAMBLE_SIZE> preamble_ GUARDED_BY(feedLock_){};
    size_t preambleCount_ GUARDED_BY(feedLock_) = 0;
    size_t preambleNext_ GUARDED_BY(feedLock_) = 0;
    // The preamble is sent at this song time (a run's start or a loop's), built there
    // first when a run starts; a count-in's clicks come before it.
    double preambleTime_ GUARDED_BY(feedLock_) = 0.0;
    bool preambleToBuild_ GUARDED_BY(feedLock_) = false;
    ClickTrack clicks_ GUARDED_BY(feedLock_);
    // Wait for me: the feed holds at holdAt_ while holding_, each filler holdingMs_ more.
    bool waiting_ GUARDED_BY(feedLock_) = false;
    double releasedUntil_ GUARDED_BY(feedLock_) = 0.0;
    bool holding_ GUARDED_BY(feedLock_) = false;
    double holdAt_ GUARDED_BY(feedLock_) = 0.0;
    double holdingMs_ GUARDED_BY(feedLock_) = 0.0;
    double heldMs_ GUARDED_BY(feedLock_) = 0.0;
    // The stream's time is passBaseMs_ at song time passStart_, and runs speed_ times
    // slower than the song's; a loop's wrap moves both, so the stream's time never jumps.
    double speed_ GUARDED_BY(feedLock_) = 1.0;
    double passBaseMs_ GUARDED_BY(feedLock_) = 0.0;
    double passStart_ GUARDED_BY(feedLock_) = 0.0;
    bool looping_ GUARDED_BY(feedLock_) = false;
    double loopStart_ GUARDED_BY(feedLock_) = 0.0;
    double loopEnd_ GUARDED_BY(feedLock_) = 0.0;
    int wrapsLeft_ GUARDED_BY(feedLock_) = 0; // negative: until stopped
    const KivEvent* loopFirst_ GUARDED_BY(feedLock_) = nullptr;
    std::array<Message, PREAMBLE_SIZE> loopPreamble_ GUARDED_BY(feedLock_){};
    size_t loopPreambleCount_ GUARDED_BY(feedLock_) = 0;
    // Note-ons sent and not yet ended, by channel and key: ended at a wrap.
    uint8_t sounding_[CHANNELS][128] GUARDED_BY(feedLock_) = {};

    // Controllers 0-119, program, pitch bend.
    int16_t chase_[CHANNELS][FIRST_CHANNEL_MODE_CONTROLLER + 2] GUARDED_BY(feedLock_) = {};
};
