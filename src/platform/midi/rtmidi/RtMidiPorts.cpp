#include "platform/midi/rtmidi/RtMidiPorts.h"

#include "app/Clock.h"
#include "app/DiagnosticWindow.h"
#include "platform/midi/MidiInputHandOver.h"

#include <exception>
#include <rtmidi/RtMidi.h>

namespace {

const char* kClientName = "Orvanel Player";

// RtMidi prints its warnings to stderr unless given a callback; ours logs them.
void rtmidiError(RtMidiError::Type type, const std::string& text, void*) { // any thread
    dprintf("RtMidi: %s", text.c_str());
}

template <typename Port> std::vector<std::string> listPorts(const char* what) {
    std::vector<std::string> names;
    try {
        Port port(RtMidi::UNSPECIFIED, kClientName);
        port.setErrorCallback(rtmidiError, nullptr);
        unsigned count = port.getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.push_back(port.getPortName(i));
    } catch (const std::exception& e) {
        dprintf("RtMidi: no MIDI %s ports (%s)", what, e.what());
        names.clear();
    } catch (...) {
        dprintf("RtMidi: no MIDI %s ports", what);
        names.clear();
    }
    return names;
}

class RtMidiOutputSink : public MidiOutputSink {
public:
    explicit RtMidiOutputSink(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {}
    ~RtMidiOutputSink() override {
        try {
            out_->closePort();
        } catch (...) {
        }
    }
    void sendShort(uint8_t status, uint8_t data1, uint8_t data2, double,
                   double) override { // stream thread
        unsigned char bytes[3] = {status, data1, data2};
        size_t size = 3;
        uint8_t kind = status & 0xF0;
        if (kind == 0xC0 || kind == 0xD0 || status == 0xF1 || status == 0xF3)
            size = 2;
        else if (status >= 0xF4 || status == 0xF0)
            size = 1;
        try {
            out_->sendMessage(bytes, size);
        } catch (...) {
        }
    }

private:
    std::unique_ptr<RtMidiOut> out_;
};

class RtMidiInputPort : public MidiInputPort {
public:
    explicit RtMidiInputPort(std::unique_ptr<RtMidiIn> in) : in_(std::move(in)) {}
    ~RtMidiInputPort() override {
        try {
            in_->cancelCallback();
            in_->closePort();
        } catch (...) {
        }
    }
    static void receive(double, std::vector<unsigned char>* message, void*) { // input thread
        double arrival = clockSeconds();
        if (!message || message->empty() || (*message)[0] < 0x80) return;
        uint8_t status = (*message)[0];
        uint8_t data1 = message->size() > 1 ? (*message)[1] & 0x7F : 0;
        uint8_t data2 = message->size() > 2 ? (*message)[2] & 0x7F : 0;
        midiInputHandOver.push(status, data1, data2, arrival);
    }

private:
    std::unique_ptr<RtMidiIn> in_;
};

} // namespace

std::vector<std::string> RtMidiPorts::inputNames() {
    return listPorts<RtMidiIn>("input");
}

std::vector<std::string> RtMidiPorts::outputNames() {
    return listPorts<RtMidiOut>("output");
}

std::unique_ptr<MidiOutputSink> RtMidiPorts::openOutput(unsigned port) {
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::UNSPECIFIED, kClientName);
        out->setErrorCallback(rtmidiError, nullptr);
        out->openPort(port, "Orvanel Out");
        if (!out->isPortOpen()) return nullptr;
        return std::make_unique<RtMidiOutputSink>(std::move(out));
    } catch (const std::exception& e) {
        dprintf("RtMidi: cannot open output port %u (%s)", port, e.what());
    } catch (...) {
        dprintf("RtMidi: cannot open output port %u", port);
    }
    return nullptr;
}

std::unique_ptr<MidiInputPort> RtMidiPorts::openInput(unsigned port) {
    try {
        auto in = std::make_unique<RtMidiIn>(RtMidi::UNSPECIFIED, kClientName);
        in->setErrorCallback(rtmidiError, nullptr);
        // Short messages only: no system exclusive, clock or active sensing.
        in->ignoreTypes(true, true, true);
        in->setCallback(&RtMidiInputPort::receive, nullptr);
        in->openPort(port, "Orvanel In");
        if (!in->isPortOpen()) return nullptr;
        return std::make_unique<RtMidiInputPort>(std::move(in));
    } catch (const std::exception& e) {
        dprintf("RtMidi: cannot open input port %u (%s)", port, e.what());
    } catch (...) {
        dprintf("RtMidi: cannot open input port %u", port);
    }
    return nullptr;
}
