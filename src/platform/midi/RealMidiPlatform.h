#pragma once

#include "platform/midi/MidiPlatform.h"

#include <optional>

// The machine's MIDI devices: RtMidi's input and output ports under the names it
// gives, and the built-in synthesizer as the last output. The lists are read once.
//
// For end-to-end runs two stand-in devices can be added from the environment:
// ORVANEL_MIDI_RECORD=FILE lists the output "Recording Device", which writes what it
// was sent to FILE when closed; ORVANEL_MIDI_INPUT_FIFO=PATH lists the input "Scripted
// Input", which reads "status data1 data2" lines (hex) from that named pipe.
class RealMidiPlatform : public MidiPlatform {
public:
    static constexpr const char* kRecorderName = "Recording Device";
    static constexpr const char* kScriptedInputName = "Scripted Input";

    std::vector<std::string> inputNames() override;
    std::vector<std::string> outputNames() override;
    std::unique_ptr<MidiOutputSink> openOutput(unsigned index) override;
    std::unique_ptr<MidiInputPort> openInput(unsigned index) override;

private:
    void readLists();

    bool read_ = false;
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
    size_t portInputs_ = 0;
    size_t portOutputs_ = 0;
};
