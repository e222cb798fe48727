#pragma once

#include "midi/MidiObject.h"

#include <cstdint>
#include <string>
#include <vector>

class Configuration;
class ModeManager;

// Chooses the MIDI input and output devices, opens them through the MIDI object, remembers
// the choice by name in the settings, and holds the force-channel-1 setting.
class MidiManager {
public:
    static constexpr const char* PREFERRED_OUT = "Built-in Synthesizer";
    // The device index when the chosen device is gone from the lists.
    static constexpr uint32_t NO_DEVICE = 0xFFFFFFFFu;

    // settings: where the choice is kept; midi: the devices; modes: where input goes.
    MidiManager(Configuration& settings, MidiObject& midi, ModeManager& modes)
        : configuration_(settings), midiObject_(midi), modeManager_(modes) {}

    void init();
    // Reads the device lists again (a device plugged in since shows up); the open
    // devices stay open under their new indices, and one that is gone is closed. An input
    // that was open when it went away opens again once it is back. Gives one sentence for
    // the user for each device closed.
    std::vector<std::string> refreshDevices();
    // Closes an open device that stopped working by itself (its JACK server went away):
    // no output or input until the user chooses one again. Gives one sentence for the
    // user for each device closed. UI thread.
    std::vector<std::string> closeLostDevices();
    void selectIn(uint32_t index);
    // Opens the input of that name, else the one input whose name holds it (in any case),
    // as choosing it in the MIDI menu does. False, with why in a sentence for the user,
    // when no input or several match or it cannot be opened.
    bool selectInNamed(const std::string& name, std::string& why);
    void selectOut(uint32_t index);
    uint32_t getInDevice() const { return inDevice; }
    uint32_t getOutDevice() const { return outDevice; }
    bool isInOpen() const { return inOpen != 0; }
    bool isOutOpen() const { return outOpen != 0; }
    // Channel 1 for every message, as in effect: the user's choice (kept in the
    // settings) or, while a song file that says so is open, the song's.
    bool getForceChannelOnePlayback() const { return midiObject_.getForceChannelOne(); }
    void setForceChannelOnePlayback(bool value);
    // The song's own choice, for this song only; endSongSettings goes back to the user's.
    void setSongForceChannelOne(bool value);
    void endSongSettings();
    // The built-in synthesizer's sound font: kept in the settings and loaded at once
    // when the synthesizer is the output. A file that cannot be used is refused, why
    // says so, and the sound font in use stays.
    bool setSoundFont(const std::string& path, std::string& why);
    // The chosen sound font, or empty for the system's.
    const std::string& getSoundFont() const;

    // Given to the MIDI object for every input message: hands it to the mode manager.
    MidiObject::InHandler inputHandler();

    void reset();

private:
    Configuration& configuration_;
    MidiObject& midiObject_;
    ModeManager& modeManager_;

    // An input that was open until it went away: opened again when the lists show it.
    std::string returningIn;
    int32_t inOpen = 0;
    uint32_t inDevice = 0;
    int32_t outOpen = 0;
    uint32_t outDevice = 0;
    bool forceChannelOnePlayback = false;
};
