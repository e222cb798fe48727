/*
 * Plays the part of MIDI hardware: names come from the caller, outputs pass their messages to a
 * recorder, and injected input goes to the hand-over of the input opened last. Each device shares
 * the lost_ flag that was current when it opened. Losing the devices sets that flag and puts a
 * fresh one in its place, so the old devices report a reason while later ones work.
 */
#include "platform/midi/ScriptedMidiPlatform.h"

#include "core/Log.h"
#include "platform/midi/MidiInputHandOver.h"

#include <algorithm>

namespace {
const char* kLostReason = "the JACK server stopped";
}

class ScriptedMidiPlatform::Input : public MidiInputPort {
public:
    Input(ScriptedMidiPlatform& owner, std::shared_ptr<std::atomic<bool>> lost,
          MidiInputHandOver& handOver)
        : owner_(owner), lost_(std::move(lost)) {
        owner_.handOver_ = &handOver;
        ++owner_.openInputs_;
    }
    ~Input() override { --owner_.openInputs_; }
    const char* lostReason() const override { return lost_->load() ? kLostReason : nullptr; }

private:
    ScriptedMidiPlatform& owner_;
    std::shared_ptr<std::atomic<bool>> lost_;
};

class ScriptedMidiPlatform::Output : public MidiOutputSink {
public:
    Output(std::shared_ptr<RecorderOutputSink> r, std::shared_ptr<std::atomic<bool>> lost)
        : recorder_(std::move(r)), lost_(std::move(lost)) {}
    void sendShort(uint8_t status, uint8_t data1, uint8_t data2, double due,
                   double sent) override { // stream thread
        // A lost output drops its messages, while the recorder keeps what it had received.
        if (!lost_->load()) recorder_->sendShort(status, data1, data2, due, sent);
    }
    double timeScale() const override { return recorder_->timeScale(); }
    const char* lostReason() const override { return lost_->load() ? kLostReason : nullptr; }

private:
    std::shared_ptr<RecorderOutputSink> recorder_;
    std::shared_ptr<std::atomic<bool>> lost_;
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
    recorder_ = std::make_shared<RecorderOutputSink>();
    // Set before the output is handed out, because a MidiStream asks for the scale once, in its
    // constructor.
    recorder_->setTimeScale(timeScale_);
    return std::make_unique<Output>(recorder_, lost_);
}

std::unique_ptr<MidiInputPort> ScriptedMidiPlatform::openInput(unsigned index,
                                                               MidiInputHandOver& handOver) {
    if (index >= inputs_.size() || fails(inputs_[index])) return nullptr;
    return std::make_unique<Input>(*this, lost_, handOver);
}

bool ScriptedMidiPlatform::inject(uint8_t status, uint8_t data1, uint8_t data2, double arrival) {
    // handOver_ is null until an input opens and is not cleared when one closes, so the count is
    // what is checked.
    if (openInputs_ <= 0) return false;
    handOver_.load()->push(status, data1, data2, arrival);
    return true;
}

void ScriptedMidiPlatform::loseOpenDevices() {
    // The fresh flag is in place before the handler runs, on this same thread, so a device the
    // handler opens works.
    lost_->store(true);
    lost_ = std::make_shared<std::atomic<bool>>(false);
    if (deviceLostHandler()) deviceLostHandler()();
}
