#pragma once

#include "platform/midi/MidiInputPort.h"
#include "platform/midi/MidiOutputSink.h"

#include <memory>
#include <string>
#include <vector>

// The system's MIDI ports through RtMidi (ALSA sequencer; JACK where a server runs).
// RtMidi reports failures by throwing: every call is caught here, so a machine without
// a sequencer simply has no ports.
class RtMidiPorts {
public:
    static std::vector<std::string> inputNames();
    static std::vector<std::string> outputNames();
    static std::unique_ptr<MidiOutputSink> openOutput(unsigned port);
    static std::unique_ptr<MidiInputPort> openInput(unsigned port);
};
