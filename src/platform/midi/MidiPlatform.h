#pragma once

#include "platform/midi/MidiInputPort.h"
#include "platform/midi/MidiOutputSink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MidiInputHandOver;

// The MIDI devices the program can use: the names of the inputs and outputs, and
// opening them. The real implementation lists RtMidi's ports and the built-in
// synthesizer; the scripted one lists what a test asks for and records instead of
// sounding. Failures are logged and give null; nothing here throws.
class MidiPlatform {
public:
    virtual ~MidiPlatform() = default;

    virtual std::vector<std::string> inputNames() = 0;
    virtual std::vector<std::string> outputNames() = 0;
    virtual std::unique_ptr<MidiOutputSink> openOutput(unsigned index) = 0;
    // The input pushes what it receives into handOver, which outlives it.
    virtual std::unique_ptr<MidiInputPort> openInput(unsigned index,
                                                     MidiInputHandOver& handOver) = 0;

    // Reads the lists again (devices come and go); the indices above then refer to the
    // new lists.
    virtual void rescan() {}
    // The MIDI system a device belongs to ("ALSA", "JACK"), or "" for our own devices.
    virtual std::string inputApi(unsigned /*index*/) { return {}; }
    virtual std::string outputApi(unsigned /*index*/) { return {}; }

    // Where two systems offer the same port name, the lists show it as "API: NAME"; a
    // name stored before that (plain NAME) still names the device.
    static std::string shownName(const std::string& api, const std::string& name);
    static bool nameMatches(const std::string& shown, const std::string& wanted);

    // Called on a device's own thread when an open device stops working by itself (its
    // JACK server went away); the device's lostReason() then says why. Set before the
    // devices open.
    void setDeviceLostHandler(std::function<void()> handler) { deviceLost_ = std::move(handler); }

    // The sound font the built-in synthesizer loads when it is next opened; empty for
    // the system's General MIDI one.
    void setSoundFont(const std::string& path) { soundFont_ = path; }
    const std::string& soundFont() const { return soundFont_; }

protected:
    const std::function<void()>& deviceLostHandler() const { return deviceLost_; }

private:
    std::function<void()> deviceLost_;
    std::string soundFont_;
};
