#pragma once

#include <cstdint>

// Chooses the MIDI input and output devices, opens them through midiObject, remembers
// the choice by name in the settings, and holds the force-channel-1 setting.
class MidiManager {
public:
    static constexpr const char* PREFERRED_OUT = "Built-in Synthesizer";
    // The device index when the chosen device is gone from the lists.
    static constexpr uint32_t NO_DEVICE = 0xFFFFFFFFu;

    void init();
    // Reads the device lists again (a device plugged in since shows up); the open
    // devices stay open under their new indices, and one that is gone is closed.
    void refreshDevices();
    void selectIn(uint32_t index);
    void selectOut(uint32_t index);
    uint32_t getInDevice() const { return inDevice; }
    uint32_t getOutDevice() const { return outDevice; }
    bool isInOpen() const { return inOpen != 0; }
    bool isOutOpen() const { return outOpen != 0; }
    bool getForceChannelOnePlayback() const { return forceChannelOnePlayback; }
    void setForceChannelOnePlayback(bool value);

    // Given to midiObject for every input message; UI thread.
    static void midiInHandler(uint8_t status, uint8_t data1, uint8_t data2, double arrival);

    void reset() { *this = MidiManager(); }

private:
    int32_t inOpen = 0;
    uint32_t inDevice = 0;
    int32_t outOpen = 0;
    uint32_t outDevice = 0;
    bool forceChannelOnePlayback = false;
};

extern MidiManager midiManager;
