#pragma once

#include "platform/midi/MidiPlatform.h"
#include "platform/midi/SystemPort.h"

#include <string>
#include <vector>

// The machine's MIDI devices: the ALSA ports through RtMidi and the JACK ports through
// our own client, under the names they give (prefixed with the system where two
// systems offer the same name), and the built-in synthesizer as the last output. The lists are read
// at first use and again by rescan().
//
// For end-to-end runs two stand-in devices can be added from the environment:
// ORVANEL_MIDI_RECORD=FILE lists the output "Recording Device", which writes what it
// is sent to FILE as it goes; ORVANEL_MIDI_INPUT_FIFO=PATH lists the input "Scripted
// Input", which reads "status data1 data2" lines (hex) from that named pipe.
class RealMidiPlatform : public MidiPlatform {
public:
    static constexpr const char* kRecorderName = "Recording Device";
    static constexpr const char* kScriptedInputName = "Scripted Input";

    std::vector<std::string> inputNames() override;
    std::vector<std::string> outputNames() override;
    std::unique_ptr<MidiOutputSink> openOutput(unsigned index) override;
    std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputHandOver& handOver) override;
    void rescan() override;
    std::string inputApi(unsigned index) override;
    std::string outputApi(unsigned index) override;

    // The names shown for these ports: a name two systems share gets its system's prefix.
    static std::vector<std::string> shownNames(const std::vector<SystemPort>& ports);

private:
    void readLists();

    bool read_ = false;
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
    std::vector<SystemPort> portInputs_;
    std::vector<SystemPort> portOutputs_;
};
