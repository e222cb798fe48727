#pragma once

#include "platform/midi/MidiOutputSink.h"
#include "platform/midi/jack/JackClient.h"

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <functional>
#include <memory>
#include <string>

// A JACK MIDI output placed on the frame. The stream thread hands each message over up
// to kLookAhead before its due time, stamped with that time on the server's clock,
// through a lock-free ring into the process callback, which holds it until the cycle
// holding the frame one period after its due time and writes it there: that cycle has
// not begun when the message is handed over, even when the stream thread wakes late,
// so every message lands on its own frame. A message that does not fit into a cycle's
// buffer waits for the next cycle; none is dropped while the server runs.
class JackOutputSink : public MidiOutputSink {
public:
    // Null, logged, when the port cannot be opened and connected to peer. onLost is
    // called on a JACK thread when the server stops.
    static std::unique_ptr<JackOutputSink> open(const std::string& peer,
                                                std::function<void()> onLost);
    ~JackOutputSink() override;
    JackOutputSink(const JackOutputSink&) = delete;
    JackOutputSink& operator=(const JackOutputSink&) = delete;

    void sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                   double sentSeconds) override; // stream thread
    const char* lostReason() const override;
    double lookAheadSeconds() const override { return kLookAhead; }

    // Longer than the stream thread is held up beside a busy machine's other work, short
    // enough that what was handed over before a stop hardly sounds after it.
    static constexpr double kLookAhead = 0.03;

private:
    struct Message {
        jack_time_t due; // server microseconds
        uint8_t size;
        uint8_t bytes[3];
    };
    static constexpr size_t kRingBytes = 1 << 17; // 8,192 messages

    JackOutputSink();
    void process(JackClient& jack, jack_nframes_t frames); // JACK thread

    jack_ringbuffer_t* ring_;
    jack_time_t lastDue_ = 0; // stream thread: due times never go back, so order is kept
    std::unique_ptr<JackClient> jack_;
};
