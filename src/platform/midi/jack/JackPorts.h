#pragma once

#include "platform/midi/MidiInputPort.h"
#include "platform/midi/MidiOutputSink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MidiInputHandOver;

// The MIDI ports of the JACK server that runs for this user, through our own clients
// (JackOutputSink, JackInputPort). Without a server there are simply no ports; one line
// in the log says when that changes.
class JackPorts {
public:
    static constexpr const char* kApiLabel = "JACK";

    // The full names ("client:port") of the ports we can receive from and send to.
    static std::vector<std::string> inputs();
    static std::vector<std::string> outputs();
    // onLost is called on a JACK thread when the server stops.
    static std::unique_ptr<MidiOutputSink> openOutput(const std::string& name,
                                                      std::function<void()> onLost);
    static std::unique_ptr<MidiInputPort>
    openInput(const std::string& name, MidiInputHandOver& handOver, std::function<void()> onLost);
};
