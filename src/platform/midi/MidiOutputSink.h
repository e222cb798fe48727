#pragma once

#include <cstdint>

// Where a MidiStream sends its messages: a port, the built-in synthesizer, a recorder,
// or nothing. Times are seconds since the stream started playing.
class MidiOutputSink {
public:
    virtual ~MidiOutputSink() = default;

    // stream thread
    virtual void sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                           double sentSeconds) = 0;

    // How many times faster than real time the stream plays into this sink. Only a
    // recorder under test runs fast; times passed to sendShort are always stream time.
    virtual double timeScale() const { return 1.0; }

    // A sink that renders into a file takes the messages as fast as they come: its
    // stream does not wait for their due times (the due times still say where they go).
    virtual bool offline() const { return false; }

    // How long before its due time a message may be handed over. A sink that places each
    // message on its own time itself takes messages early, so that a stream thread that
    // wakes late on a busy machine still hands them over in time.
    virtual double lookAheadSeconds() const { return 0.0; }

    // Why the device stopped working by itself ("the JACK server stopped"), or null while
    // it works. Any thread.
    virtual const char* lostReason() const { return nullptr; }
};
