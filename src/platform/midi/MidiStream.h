#pragma once

#include "core/MidiConstants.h"
#include "platform/midi/MidiOutputSink.h"
#include "platform/midi/MidiStreamHeader.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// A stream of timed short messages: buffers are played in order by one thread that
// sleeps to each event's absolute deadline on the steady clock, so lateness never adds
// up. Each finished buffer is handed back through the done callback while the next one
// plays. stop() hands back every queued buffer at once and silences the sink.
class MidiStream {
public:
    using DoneCallback = void (*)(void* context, MidiStreamHeader* header); // stream thread

    MidiStream(std::unique_ptr<MidiOutputSink> sink, DoneCallback done, void* context);
    ~MidiStream();
    MidiStream(const MidiStream&) = delete;
    MidiStream& operator=(const MidiStream&) = delete;

    // Queues a buffer behind the others; the stream starts paused until restart().
    uint32_t out(MidiStreamHeader* header); // any thread
    // Starts the stream clock if it is paused; a running stream is left alone.
    uint32_t restart(); // any thread
    // Hands back every queued buffer (MHDR_DONE set, no callback), sends what was
    // already due, then note-offs for what sounds and all notes off on every channel.
    uint32_t stop(); // any thread

    // Nothing queued, no done callback and no silencing under way: the stream has
    // played everything it was given. Any thread.
    bool isIdle();

    MidiOutputSink& sink() { return *sink_; }
    // Puts another sink in place of the current one, which is destroyed: for a device
    // that went away, so the stream plays on into nothing. Any thread.
    void replaceSink(std::unique_ptr<MidiOutputSink> sink);

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        uint32_t event;
        double dueSeconds;
    };
    static constexpr size_t kQueueSize = 16;
    static constexpr size_t kFlushSize = 1024;

    void run();
    void send(uint32_t event, double dueSeconds, Clock::time_point t0);
    void silence(double atSeconds);
    static double secondsSince(Clock::time_point t0);
    Clock::duration toDuration(uint64_t ms) const;

    std::unique_ptr<MidiOutputSink> sink_;
    std::mutex sinkMutex_; // held around each send, so the sink can be replaced
    double scale_ = 1.0;
    bool offline_ = false;               // no waiting for due times
    std::atomic<double> lookAhead_{0.0}; // the sink's: events go out this much early
    DoneCallback done_;
    void* context_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::array<MidiStreamHeader*, kQueueSize> queue_{};
    size_t queueHead_ = 0;
    size_t queueCount_ = 0;
    uint32_t offset_ = 0;     // read position in the front buffer
    uint64_t positionMs_ = 0; // stream time of the last event read
    uint64_t generation_ = 0; // bumped by stop()
    bool running_ = false;
    bool closing_ = false;
    bool silencePending_ = false;
    bool inCallback_ = false;
    bool silencing_ = false;
    Clock::time_point t0_{};
    std::array<Pending, kFlushSize> flush_{};
    size_t flushCount_ = 0;
    double stopSeconds_ = 0;
    Clock::time_point stopT0_{};

    uint8_t sounding_[CHANNELS][KEYS] = {}; // stream thread only
    std::thread thread_;
};
