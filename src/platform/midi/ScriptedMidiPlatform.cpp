/*
 * Plays the part of MIDI hardware under names set by the caller. An opened output forwards each
 * message to a RecorderOutputSink shared with the platform, so the recording stays readable after
 * the sink is destroyed. An opened input only counts itself, and inject() pushes into
 * midiInputHandOver while that count is above zero.
 */
#include "platform/midi/ScriptedMidiPlatform.h"

#include "core/Log.h"
#include "platform/midi/MidiInputHandOver.h"

#include <algorithm>

// Holds a reference to the platform, so it must be destroyed before the platform is.
class ScriptedMidiPlatform::Input : public MidiInputPort {
public:
    explicit Input(ScriptedMidiPlatform& owner) : owner_(owner) { ++owner_.openInputs_; }
    ~Input() override { --owner_.openInputs_; }

private:
    ScriptedMidiPlatform& owner_;
};

class ScriptedMidiPlatform::Output : public MidiOutputSink {
public:
    explicit Output(std::shared_ptr<RecorderOutputSink> r) : recorder_(std::move(r)) {}
    void sendShort(uint8_t status, uint8_t data1, uint8_t data2, double due,
                   double sent) override { // stream thread
        recorder_->sendShort(status, data1, data2, due, sent);
    }
    double timeScale() const override { return recorder_->timeScale(); }

private:
    std::shared_ptr<RecorderOutputSink> recorder_;
};

void ScriptedMidiPlatform::setDevices(std::vector<std::string> inputs,
                                      std::vector<std::string> outputs) {
    inputs_ = std::move(inputs);
    outputs_ = std::move(outputs);
}

bool ScriptedMidiPlatform::fails(const std::string& name) const {
    return std::find(failing_.begin(), failing_.end(), name) != failing_.end();
}

std::unique_ptr<MidiOutputSink> ScriptedMidiPlatform::openOutput(unsigned index) {
    if (index >= outputs_.size() || fails(outputs_[index])) return nullptr;
    // Each successful open starts a new recorder with the time scale set at that moment; a refused
    // open leaves the previous one in recorder().
    recorder_ = std::make_shared<RecorderOutputSink>();
    recorder_->setTimeScale(timeScale_);
    return std::make_unique<Output>(recorder_);
}

std::unique_ptr<MidiInputPort> ScriptedMidiPlatform::openInput(unsigned index) {
    if (index >= inputs_.size() || fails(inputs_[index])) return nullptr;
    return std::make_unique<Input>(*this);
}

bool ScriptedMidiPlatform::inject(uint8_t status, uint8_t data1, uint8_t data2, double arrival) {
    if (openInputs_ <= 0) return false;
    midiInputHandOver.push(status, data1, data2, arrival);
    return true;
}
