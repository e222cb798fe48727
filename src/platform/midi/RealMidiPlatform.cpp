/*
 * Lists the machine's MIDI devices and opens the one at a given index. The lists are read once and
 * kept; the calls for names, systems and opening read them first if need be, so an index holds
 * only until the next rescan(). System ports come first in both lists, ALSA before JACK, and our
 * own devices follow. Opening relies on that order to tell a system port from a device of our own.
 */
#include "platform/midi/RealMidiPlatform.h"
#include "core/MidiConstants.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "platform/midi/MidiInputHandOver.h"
#include "platform/midi/jack/JackPorts.h"
#include "platform/midi/recorder/RecorderFileSink.h"
#include "platform/midi/rtmidi/RtMidiPorts.h"
#include "platform/midi/synth/SynthOutputSink.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/select.h>
#include <thread>
#include <unistd.h>

namespace {

const char* envPath(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value && *value ? value : nullptr;
}

// Reads hex "status data1 data2" lines from a named pipe, blocking on the pipe.
class FifoInputPort : public MidiInputPort {
public:
    FifoInputPort(std::string path, MidiInputHandOver& handOver)
        : path_(std::move(path)), handOver_(handOver) {
        // A byte written to this pipe ends the thread's select(), which would otherwise sleep
        // until the named pipe has data.
        if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { run(); });
    }
    ~FifoInputPort() override {
        // Set before the wake-up byte, so the thread finds it when select() returns. The pipe is
        // closed only after the join, as the thread waits on it until then.
        stop_ = true;
        if (wake_[1] >= 0 && write(wake_[1], "x", 1) < 0) {
        }
        thread_.join();
        if (wake_[0] >= 0) ::close(wake_[0]);
        if (wake_[1] >= 0) ::close(wake_[1]);
    }

private:
    void run() { // input thread
        // O_RDWR keeps the pipe open between writers, so reads block instead of ending.
        int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            dprintf("ERROR: Scripted Input: cannot open %s", path_.c_str());
            return;
        }
        char line[64];
        size_t used = 0;
        while (!stop_) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            if (wake_[0] >= 0) FD_SET(wake_[0], &set);
            int top = std::max(fd, wake_[0]) + 1;
            if (select(top, &set, nullptr, nullptr, nullptr) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // Checked before the named pipe is read, since read() would block when only the
            // wake-up pipe is ready.
            if (stop_ || (wake_[0] >= 0 && FD_ISSET(wake_[0], &set))) break;
            char chunk[256];
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) {
                if (chunk[i] != '\n') {
                    // A line may arrive over several reads, so line and used outlive the chunk.
                    // The first 63 characters are kept and the rest up to the newline dropped,
                    // which leaves room for the terminating zero.
                    if (used + 1 < sizeof line) line[used++] = chunk[i];
                    continue;
                }
                line[used] = 0;
                used = 0;
                // Missing data bytes stay 0: "C0 5" pushes C0 05 00. A line that does not begin
                // with a hex status byte is ignored.
                unsigned s = 0, d1 = 0, d2 = 0;
                if (std::sscanf(line, "%x %x %x", &s, &d1, &d2) >= 1 && s >= STATUS_BIT &&
                    s <= 0xFF)
                    handOver_.push(s, d1 & DATA_MASK, d2 & DATA_MASK, clockSeconds());
            }
        }
        ::close(fd);
    }

    std::string path_;
    MidiInputHandOver& handOver_;
    std::atomic<bool> stop_{false};
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

// The ALSA ports, then the JACK ones.
std::vector<SystemPort> allPorts(std::vector<SystemPort> ports,
                                 const std::vector<std::string>& jackNames) {
    for (const std::string& name : jackNames)
        ports.push_back({JackPorts::kApiLabel, name});
    return ports;
}

} // namespace

std::vector<std::string> RealMidiPlatform::shownNames(const std::vector<SystemPort>& ports) {
    std::vector<std::string> names;
    for (const SystemPort& port : ports) {
        // Only the same name in another system counts: "Synth" from both ALSA and JACK becomes
        // "ALSA: Synth" and "JACK: Synth", while two ALSA ports of one name both stay plain.
        bool shared = std::any_of(ports.begin(), ports.end(), [&](const SystemPort& other) {
            return other.api != port.api && other.name == port.name;
        });
        names.push_back(shared ? shownName(port.api, port.name) : port.name);
    }
    return names;
}

void RealMidiPlatform::readLists() {
    if (read_) return;
    read_ = true;
    // The shown names keep the order of the ports, so one index serves both lists; our own devices
    // are added to the names only, after the ports.
    portInputs_ = allPorts(RtMidiPorts::inputs(), JackPorts::inputs());
    inputs_ = shownNames(portInputs_);
    if (envPath("ORVANEL_MIDI_INPUT_FIFO")) inputs_.push_back(kScriptedInputName);
    portOutputs_ = allPorts(RtMidiPorts::outputs(), JackPorts::outputs());
    outputs_ = shownNames(portOutputs_);
    outputs_.push_back(SynthOutputSink::kDeviceName);
    if (envPath("ORVANEL_MIDI_RECORD")) outputs_.push_back(kRecorderName);
}

void RealMidiPlatform::rescan() {
    read_ = false;
    readLists();
}

std::vector<std::string> RealMidiPlatform::inputNames() {
    readLists();
    return inputs_;
}

std::vector<std::string> RealMidiPlatform::outputNames() {
    readLists();
    return outputs_;
}

std::string RealMidiPlatform::inputApi(unsigned index) {
    readLists();
    // An index past the ports is one of our own devices or out of range; both give an empty
    // string.
    return index < portInputs_.size() ? portInputs_[index].api : "";
}

std::string RealMidiPlatform::outputApi(unsigned index) {
    readLists();
    return index < portOutputs_.size() ? portOutputs_[index].api : "";
}

std::unique_ptr<MidiOutputSink> RealMidiPlatform::openOutput(unsigned index) {
    readLists();
    if (index < portOutputs_.size()) {
        const SystemPort& port = portOutputs_[index];
        if (port.api == JackPorts::kApiLabel)
            return JackPorts::openOutput(port.name, deviceLostHandler());
        return RtMidiPorts::openOutput(port);
    }
    // With two ALSA ports and one JACK port, indices 0 to 2 are ports, 3 is the synthesizer and 4
    // the recorder, if it is listed.
    if (index == portOutputs_.size()) {
        auto synth = std::make_unique<SynthOutputSink>(SynthOutputSink::Mode::Live);
        if (!synth->open(soundFont())) return nullptr;
        return synth;
    }
    if (index < outputs_.size() && outputs_[index] == kRecorderName) {
        auto recorder = std::make_unique<RecorderFileSink>(envPath("ORVANEL_MIDI_RECORD"));
        if (!recorder->isOpen()) return nullptr;
        return recorder;
    }
    return nullptr;
}

std::unique_ptr<MidiInputPort> RealMidiPlatform::openInput(unsigned index,
                                                           MidiInputHandOver& handOver) {
    readLists();
    if (index < portInputs_.size()) {
        const SystemPort& port = portInputs_[index];
        if (port.api == JackPorts::kApiLabel)
            return JackPorts::openInput(port.name, handOver, deviceLostHandler());
        return RtMidiPorts::openInput(port, handOver);
    }
    if (index < inputs_.size() && inputs_[index] == kScriptedInputName)
        return std::make_unique<FifoInputPort>(envPath("ORVANEL_MIDI_INPUT_FIFO"), handOver);
    return nullptr;
}
