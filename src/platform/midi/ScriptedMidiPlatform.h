#pragma once

#include "platform/midi/MidiPlatform.h"
#include "platform/midi/recorder/RecorderOutputSink.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The MIDI devices of a test or a tool: the names it sets, outputs that record what
// they are sent, inputs that deliver what the script injects as a device thread would.
class ScriptedMidiPlatform : public MidiPlatform {
public:
    std::vector<std::string> inputNames() override { return inputs_; }
    std::vector<std::string> outputNames() override { return outputs_; }
    std::unique_ptr<MidiOutputSink> openOutput(unsigned index) override;
    std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputHandOver& handOver) override;

    void setDevices(std::vector<std::string> inputs, std::vector<std::string> outputs);
    // Names whose opening fails.
    void setFailing(std::vector<std::string> names) { failing_ = std::move(names); }

    // Outputs opened from now on play this many times faster than real time.
    void setTimeScale(double scale) { timeScale_ = scale; }

    // The recorder behind the output opened last (it outlives the stream).
    std::shared_ptr<RecorderOutputSink> recorder() const { return recorder_; }
    int openInputs() const { return openInputs_; }

    // Delivers one message as the open input's device thread would; any thread.
    // Ignored while no input is open.
    bool inject(uint8_t status, uint8_t data1, uint8_t data2, double arrival);
    // The open devices stop working as when their JACK server stops, and the
    // device-lost handler is told; devices opened later work. Any thread.
    void loseOpenDevices();

private:
    class Input;
    class Output;
    bool fails(const std::string& name) const;

    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
    std::vector<std::string> failing_;
    std::shared_ptr<RecorderOutputSink> recorder_;
    double timeScale_ = 1.0;
    std::atomic<int> openInputs_{0};
    // Shared with the devices opened since the last loseOpenDevices().
    std::shared_ptr<std::atomic<bool>> lost_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<MidiInputHandOver*> handOver_{nullptr}; // of the input opened last
};
