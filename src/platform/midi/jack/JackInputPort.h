#pragma once

#include "platform/midi/MidiInputParser.h"
#include "platform/midi/MidiInputPort.h"
#include "platform/midi/jack/JackClient.h"

#include <jack/jack.h>

#include <functional>
#include <memory>
#include <string>

class MidiInputHandOver;

// A JACK MIDI input. Each event's bytes are parsed into channel messages (a device may
// send running status, or bytes that are no message; those are counted). Each message is stamped
// with the time of its frame on the server's clock, moved onto the program clock, and pushed into
// the hand-over from the process callback.
class JackInputPort : public MidiInputPort {
public:
    // Null, logged, when the port cannot be opened and connected to peer. onLost is
    // called on a JACK thread when the server stops. A peer port that goes away (its
    // client ended, a device unplugged) is said by lostReason, for whoever asks.
    static std::unique_ptr<JackInputPort> open(const std::string& peer, MidiInputHandOver& handOver,
                                               std::function<void()> onLost);
    ~JackInputPort() override = default;
    JackInputPort(const JackInputPort&) = delete;
    JackInputPort& operator=(const JackInputPort&) = delete;

    static constexpr const char* kGoneReason = "the input's JACK client is gone";
    const char* lostReason() const override;

private:
    JackInputPort() = default;
    void process(MidiInputHandOver& handOver, JackClient& jack,
                 jack_nframes_t frames); // JACK thread

    std::string peer_;
    MidiInputParser parser_;   // JACK thread
    double clockOffset_ = 0.0; // JACK thread: our clock minus the server's, in seconds
    bool haveOffset_ = false;
    std::unique_ptr<JackClient> jack_;
};
