#pragma once

#include "platform/midi/MidiInputPort.h"
#include "platform/midi/MidiOutputSink.h"

#include <memory>
#include <string>
#include <vector>

// The system's MIDI ports through RtMidi, every compiled API on its own (ALSA
// sequencer; JACK where a server runs), so an API that cannot start hides no other.
// RtMidi reports failures by throwing: every call is caught here, so a machine without
// a sequencer or a server simply has no ports of that kind.
class RtMidiPorts {
public:
    struct Port {
        int api;          // RtMidi::Api
        std::string name; // as the API gives it
    };

    // The label of an API in device lists: "ALSA", "JACK".
    static const char* apiLabel(int api);

    static std::vector<Port> inputs();
    static std::vector<Port> outputs();
    // Opened by name, so a list read a while ago still opens the port it showed.
    static std::unique_ptr<MidiOutputSink> openOutput(const Port& port);
    static std::unique_ptr<MidiInputPort> openInput(const Port& port);
};
