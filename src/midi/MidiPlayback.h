#pragma once

#include "core/MidiConstants.h"
#include "core/Mutex.h"
#include "midi/MidiObject.h"

#include <array>
#include <cstdint>

class KivData;
class ModeManager;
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

    // midi: the output fed; modes: feeding stops outside the playing modes; song: the
    // store walked; view: the scope whose sounding notes a run strikes again at its start.
    MidiPlayback(MidiObject& midi, ModeManager& modes, KivData& song, PlaybackView& view)
        : midiObject_(midi), modeManager_(modes), kivData_(song), view_(view) {}
    // The stream thread calls into the feeder: its stream is closed first.
    ~MidiPlayback();

    void setNextMeToPlay(KivEvent* event) EXCLUDES(feedLock_);
    void startMidiOutFeed(double startTime, double endTime) EXCLUDES(feedLock_);
    bool feedMidiOut(bool first) EXCLUDES(feedLock_); // any thread
    void stop() EXCLUDES(feedLock_);
    void reset() EXCLUDES(feedLock_);

    // True once the song has been fed to the end of the run; any thread.
    bool fedToEnd() const EXCLUDES(feedLock_);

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
    void buildPreamble(double startTime) REQUIRES(feedLock_);
    uint32_t deltaTo(double time) const REQUIRES(feedLock_);

    MidiObject& midiObject_;
    ModeManager& modeManager_;
    KivData& kivData_;
    PlaybackView& view_;

    mutable Mutex feedLock_;
    uint32_t runNumber_ GUARDED_BY(feedLock_) = 0;
    double feedStartTime_ GUARDED_BY(feedLock_) = 0.0;
    double feedTime_ GUARDED_BY(feedLock_) = 0.0;
    double feedEndTime_ GUARDED_BY(feedLock_) = 0.0;
    uint32_t feedEvents GUARDED_BY(feedLock_) = 0;
    KivEvent* nextMeToPlay GUARDED_BY(feedLock_) = nullptr;
    uint32_t fedMilliseconds GUARDED_BY(feedLock_) = 0;
    // The last buffer filled up before its window's end.
    bool overflowed_ GUARDED_BY(feedLock_) = false;

    std::array<Message, PREAMBLE_SIZE> preamble_ GUARDED_BY(feedLock_){};
    size_t preambleCount_ GUARDED_BY(feedLock_) = 0;
    size_t preambleNext_ GUARDED_BY(feedLock_) = 0;
    // Controllers 0-119, program, pitch bend.
    int16_t chase_[CHANNELS][FIRST_CHANNEL_MODE_CONTROLLER + 2] GUARDED_BY(feedLock_) = {};
};
