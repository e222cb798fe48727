#pragma once

#include "platform/midi/MidiInputPort.h"
#include "platform/midi/MidiOutputSink.h"
#include "platform/midi/SystemPort.h"

#include <memory>
#include <string>
#include <vector>

class MidiInputHandOver;

// The system's MIDI ports through RtMidi, every compiled API on its own (the ALSA
// sequencer), so an API that cannot start hides no other. JACK has a client of our own
// (JackPorts), placed on the frame; RtMidi's JACK API is left out.
// RtMidi reports failures by throwing: every call is caught here, so a machine without
// a sequencer or a server simply has no ports of that kind.
class RtMidiPorts {
public:
    // The label of an API in device lists: "ALSA".
    static const char* apiLabel(int api);

    static std::vector<SystemPort> inputs();
    static std::vector<SystemPort> outputs();
    // Opened by name, so a list read a while ago still opens the port it showed.
    static std::unique_ptr<MidiOutputSink> openOutput(const SystemPort& port);
    static std::unique_ptr<MidiInputPort> openInput(const SystemPort& port,
                                                    MidiInputHandOver& handOver);
};
