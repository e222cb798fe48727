#pragma once

#include "core/MidiConstants.h"

#include <array>
#include <cstdint>
#include <mutex>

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

class MidiPlayback {
public:
    static constexpr double FEED_WINDOW = 0.1;
    static constexpr double MILLISECONDS = 1000.0;

    // view: the scope whose sounding notes a run strikes again at its start.
    explicit MidiPlayback(PlaybackView& view) : view_(view) {}
    // The stream thread calls into the feeder: its stream is closed first.
    ~MidiPlayback();

    void setNextMeToPlay(KivEvent* event);
    void startMidiOutFeed(double startTime, double endTime);
    bool feedMidiOut(bool first);              // any thread
    static void midiOutCallback(uint32_t tag); // stream thread
    void stop();
    void reset();

    // True once the song has been fed to the end of the run; any thread.
    bool fedToEnd();

    double getFeedStartTime() const { return feedStartTime_; }
    double getFeedTime() const { return feedTime_; }
    double getFeedEndTime() const { return feedEndTime_; }
    uint32_t getFeedEvents() const { return feedEvents; }
    uint32_t getFedMilliseconds() const { return fedMilliseconds; }
    const KivEvent* getNextMeToPlay() const { return nextMeToPlay; }

private:
    PlaybackView& view_;
    struct Message {
        uint8_t status, data1, data2;
    };
    static constexpr size_t PREAMBLE_SIZE = 16 * 122 + 4096;

    bool feedLocked(bool first);
    void buildPreamble(double startTime);
    uint32_t deltaTo(double time) const;

    std::mutex feedLock_;
    uint32_t runNumber_ = 0;
    double feedStartTime_ = 0.0;
    double feedTime_ = 0.0;
    double feedEndTime_ = 0.0;
    uint32_t feedEvents = 0;
    KivEvent* nextMeToPlay = nullptr;
    uint32_t fedMilliseconds = 0;
    bool overflowed_ = false; // the last buffer filled up before its window's end

    std::array<Message, PREAMBLE_SIZE> preamble_{};
    size_t preambleCount_ = 0;
    size_t preambleNext_ = 0;
    // Controllers 0-119, program, pitch bend.
    int16_t chase_[CHANNELS][FIRST_CHANNEL_MODE_CONTROLLER + 2] = {};
};

extern MidiPlayback midiPlayback;
