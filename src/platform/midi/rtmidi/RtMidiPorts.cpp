/*
 * Lists and opens MIDI ports through RtMidi and wraps the opened devices as the program's own sink
 * and input port. A port is known by its API label and name, never by an index: opening turns the
 * label back into an API, probes it, makes a device and looks the name up again. Received bytes
 * arrive on RtMidi's input thread, pass through a parser and go into the hand-over. Exceptions
 * from RtMidi are caught here, so callers see an empty list or null instead.
 */
#include "platform/midi/rtmidi/RtMidiPorts.h"
#include "core/MidiConstants.h"

#include "core/Clock.h"
#include "core/LibraryLog.h"
#include "core/Log.h"
#include "platform/midi/MidiInputHandOver.h"
#include "platform/midi/MidiInputParser.h"
#include "platform/midi/rtmidi/SystemMidiLog.h"

#include <alsa/asoundlib.h>
#include <exception>
#include <mutex>
#include <rtmidi/RtMidi.h>

namespace {

const char* kClientName = "Orvanel Player";

// RtMidi prints its warnings to stderr unless given a callback; ours logs them.
void rtmidiError(RtMidiError::Type, const std::string& text, void*) { // any thread
    logLibraryMessage("RtMidi", text.c_str());
}

// RtMidi's constructors write to stderr and throw when their system is missing, before
// a callback can be set; so each system is tried first here, quietly, with its messages
// routed into the log. One line says when a system's state changes.
bool available(RtMidi::Api api) {
    static std::mutex mutex;
    // One entry per API: 0 before the first probe, 1 available, 2 missing. Starting at 0 makes the
    // first probe log its result whichever way it goes.
    static int lastState[RtMidi::NUM_APIS] = {};
    SystemMidiLog::install();
    bool ok = false;
    const char* why = "";
    if (api == RtMidi::LINUX_ALSA) {
        snd_seq_t* seq = nullptr;
        int error = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
        ok = error >= 0;
        if (ok)
            snd_seq_close(seq);
        else
            why = "no ALSA sequencer";
    } else {
        // Only ALSA is probed; for another API a failure shows up when its device is constructed,
        // inside the callers' try blocks.
        ok = true;
    }
    // The probe itself runs unlocked; the lock covers only the state table, so two threads do not
    // both report the same change.
    std::lock_guard lock(mutex);
    int state = ok ? 1 : 2;
    if (lastState[api] != state) {
        lastState[api] = state;
        if (ok)
            dprintf("MIDI: %s ports available", RtMidiPorts::apiLabel(api));
        else
            dprintf("MIDI: no %s ports (%s)", RtMidiPorts::apiLabel(api), why);
    }
    return ok;
}

// The compiled APIs this class serves: not the dummy, not JACK (ours is JackPorts).
std::vector<RtMidi::Api> compiledApis() {
    std::vector<RtMidi::Api> compiled, apis;
    RtMidi::getCompiledApi(compiled);
    for (RtMidi::Api api : compiled)
        if (api != RtMidi::RTMIDI_DUMMY && api != RtMidi::UNIX_JACK) apis.push_back(api);
    return apis;
}

// The API of a listed port, found by its label.
RtMidi::Api apiOf(const SystemPort& port) {
    for (RtMidi::Api api : compiledApis())
        if (port.api == RtMidiPorts::apiLabel(api)) return api;
    // compiledApis never returns the dummy, so it can stand for "not found"; the open functions
    // test for it.
    return RtMidi::RTMIDI_DUMMY;
}

template <typename Device> std::vector<SystemPort> listPorts() {
    std::vector<SystemPort> ports;
    for (RtMidi::Api api : compiledApis()) {
        if (!available(api)) continue;
        // Each API has its own try block, so one that throws does not cost the ports of the
        // others, and names already collected from it stay in the list.
        try {
            Device device(api, kClientName);
            device.setErrorCallback(rtmidiError, nullptr);
            unsigned count = device.getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                std::string name = device.getPortName(i);
                if (!name.empty()) ports.push_back({RtMidiPorts::apiLabel(api), name});
            }
        } catch (const std::exception& e) {
            dprintf("RtMidi: %s ports not listed (%s)", RtMidiPorts::apiLabel(api), e.what());
        } catch (...) {
            dprintf("RtMidi: %s ports not listed", RtMidiPorts::apiLabel(api));
        }
    }
    return ports;
}

// The index of the named port in a freshly made device of that API, or -1.
template <typename Device> int findPort(Device& device, const std::string& name) {
    unsigned count = device.getPortCount();
    for (unsigned i = 0; i < count; ++i)
        if (device.getPortName(i) == name) return static_cast<int>(i);
    return -1;
}

class RtMidiOutputSink : public MidiOutputSink {
public:
    explicit RtMidiOutputSink(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {}
    ~RtMidiOutputSink() override {
        // A destructor must not let an exception out, or the program would terminate; the same
        // block in the input port is there for this too.
        try {
            out_->closePort();
        } catch (...) {
        }
    }
    void sendShort(uint8_t status, uint8_t data1, uint8_t data2, double,
                   double) override { // stream thread
        // Three bytes are always filled in, but the length taken from the status decides how many
        // are sent, so an unused data byte stays behind.
        unsigned char bytes[3] = {status, data1, data2};
        try {
            out_->sendMessage(bytes, shortMessageLength(status));
        } catch (...) {
        }
    }

private:
    std::unique_ptr<RtMidiOut> out_;
};

// What RtMidi's callback needs: where messages go and the parser of this input.
struct RtMidiReceiver {
    explicit RtMidiReceiver(MidiInputHandOver& to) : handOver(to) {}
    MidiInputHandOver& handOver;
    MidiInputParser parser; // input thread
};

class RtMidiInputPort : public MidiInputPort {
public:
    RtMidiInputPort(std::unique_ptr<RtMidiIn> in, std::unique_ptr<RtMidiReceiver> receiver)
        : receiver_(std::move(receiver)), in_(std::move(in)) {}
    ~RtMidiInputPort() override {
        try {
            // The callback is detached before the port is closed, while the receiver it points to
            // still exists.
            in_->cancelCallback();
            in_->closePort();
        } catch (...) {
        }
    }
    // receiver: the user data RtMidi passes back.
    static void receive(double, std::vector<unsigned char>* message,
                        void* receiver) { // input thread
        // Read before anything else so that parsing time does not count. Messages completed by the
        // same call share this one time.
        const double arrival = clockSeconds();
        if (!message) return;
        auto& to = *static_cast<RtMidiReceiver*>(receiver);
        MidiInputParser::Message m;
        // feed returns true only when a byte completes a message, so one call can push none, one
        // or several. The parser lives in the receiver and keeps its state from one call to the
        // next.
        for (unsigned char byte : *message)
            if (to.parser.feed(byte, m)) to.handOver.push(m.status, m.data1, m.data2, arrival);
        to.parser.endEvent();
        if (const MidiInputParser::Skipped skipped = to.parser.takeSkipped(); skipped.any())
            to.handOver.countSkipped(skipped.strayBytes, skipped.truncatedMessages);
    }

private:
    // Members are destroyed in reverse order of declaration, so in_ goes first. Swapping these two
    // lines would free the receiver while the device could still hold a pointer to it.
    std::unique_ptr<RtMidiReceiver> receiver_; // outlives in_, whose thread uses it
    std::unique_ptr<RtMidiIn> in_;
};

} // namespace

const char* RtMidiPorts::apiLabel(int api) {
    switch (api) {
    case RtMidi::LINUX_ALSA:
        return "ALSA";
    default:
        return "MIDI";
    }
}

std::vector<SystemPort> RtMidiPorts::inputs() {
    return listPorts<RtMidiIn>();
}

std::vector<SystemPort> RtMidiPorts::outputs() {
    return listPorts<RtMidiOut>();
}

std::unique_ptr<MidiOutputSink> RtMidiPorts::openOutput(const SystemPort& port) {
    try {
        RtMidi::Api api = apiOf(port);
        // The probe has to come before the constructor below, which would otherwise print to
        // stderr and throw when the system is missing.
        if (api == RtMidi::RTMIDI_DUMMY || !available(api)) return nullptr;
        auto out = std::make_unique<RtMidiOut>(api, kClientName);
        out->setErrorCallback(rtmidiError, nullptr);
        int index = findPort(*out, port.name);
        if (index < 0) {
            dprintf("RtMidi: output port %s is gone", port.name.c_str());
            return nullptr;
        }
        out->openPort(index, "Orvanel Out");
        // With an error callback set, RtMidi reports a failed open to that callback instead of
        // throwing, so the port's state has to be asked for.
        if (!out->isPortOpen()) return nullptr;
        return std::make_unique<RtMidiOutputSink>(std::move(out));
    } catch (const std::exception& e) {
        dprintf("RtMidi: cannot open output port %s (%s)", port.name.c_str(), e.what());
    } catch (...) {
        dprintf("RtMidi: cannot open output port %s", port.name.c_str());
    }
    return nullptr;
}

std::unique_ptr<MidiInputPort> RtMidiPorts::openInput(const SystemPort& port,
                                                      MidiInputHandOver& handOver) {
    try {
        RtMidi::Api api = apiOf(port);
        if (api == RtMidi::RTMIDI_DUMMY || !available(api)) return nullptr;
        auto in = std::make_unique<RtMidiIn>(api, kClientName);
        in->setErrorCallback(rtmidiError, nullptr);
        int index = findPort(*in, port.name);
        if (index < 0) {
            dprintf("RtMidi: input port %s is gone", port.name.c_str());
            return nullptr;
        }
        // Short messages only: no system exclusive, clock or active sensing.
        in->ignoreTypes(true, true, true);
        // On the heap, because RtMidi keeps the raw pointer: moving the unique_ptr into the port
        // object later leaves the address unchanged.
        auto receiver = std::make_unique<RtMidiReceiver>(handOver);
        // Set before the port is opened, so the first messages go to the callback rather than into
        // RtMidi's own queue, which nothing here reads.
        in->setCallback(&RtMidiInputPort::receive, receiver.get());
        in->openPort(index, "Orvanel In");
        if (!in->isPortOpen()) return nullptr;
        return std::make_unique<RtMidiInputPort>(std::move(in), std::move(receiver));
    } catch (const std::exception& e) {
        dprintf("RtMidi: cannot open input port %s (%s)", port.name.c_str(), e.what());
    } catch (...) {
        dprintf("RtMidi: cannot open input port %s", port.name.c_str());
    }
    return nullptr;
}
