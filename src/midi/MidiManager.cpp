#include "midi/MidiManager.h"

#include "core/Configuration.h"
#include "core/Log.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"

#include <cstring>
#include <string>

namespace {
const char* KEY_IN = "midiManager.inDevice";
const char* KEY_OUT = "midiManager.outDevice";
const char* KEY_FORCE = "midiManager.forceChannelOnePlayback";

bool isYoke(const char* name) {
    return std::strstr(name, "Yoke") != nullptr;
}
} // namespace

void MidiManager::init() {
    if (midiObject.getNumInDevices() > 0) {
        uint32_t index = 0;
        const char* stored = configuration.getString(KEY_IN);
        if (!stored || !midiObject.findIn(stored, index)) index = 0;
        inDevice = index;
        selectIn(inDevice);
    }
    if (midiObject.getNumOutDevices() > 0) {
        uint32_t index = 0;
        const char* stored = configuration.getString(KEY_OUT);
        if (stored) {
            if (!midiObject.findOut(stored, index)) index = 0;
        } else if (!midiObject.findOut(PREFERRED_OUT, index)) {
            index = 0;
        }
        outDevice = index;
        selectOut(outDevice);
    }
    bool force = false;
    if (!configuration.getBool(KEY_FORCE, force)) configuration.setBool(KEY_FORCE, false);
    forceChannelOnePlayback = force;
    midiObject.setForceChannelOne(force);
}

void MidiManager::refreshDevices() {
    const char* in = inOpen ? midiObject.inName(inDevice) : nullptr;
    const char* out = outOpen && outDevice < midiObject.getNumOutDevices()
                          ? midiObject.outName(outDevice)
                          : nullptr;
    std::string inName = in ? in : "", outName = out ? out : "";
    midiObject.rescan();
    uint32_t index = 0;
    if (in) {
        if (midiObject.findIn(inName.c_str(), index)) {
            inDevice = index;
        } else {
            dprintf("MIDI In device %s is gone; closed", inName.c_str());
            midiObject.setIn(0, nullptr);
            inOpen = 0;
            inDevice = NO_DEVICE;
        }
    }
    if (out) {
        if (midiObject.findOut(outName.c_str(), index)) {
            outDevice = index;
        } else {
            dprintf("MIDI Out device %s is gone; closed", outName.c_str());
            midiObject.silenceOutput();
            outOpen = 0;
            outDevice = NO_DEVICE;
        }
    }
}

void MidiManager::selectIn(uint32_t index) {
    midiObject.setIn(0, nullptr);
    const char* name = midiObject.inName(index);
    if (!name) {
        inOpen = 0;
        return;
    }
    if (isYoke(name)) {
        dprintf("Sorry, we do not open Yoke devices");
        inOpen = 0;
        return;
    }
    inDevice = index;
    if (midiObject.setIn(index, &MidiManager::midiInHandler)) {
        configuration.setString(KEY_IN, name);
        inOpen = 1;
    } else {
        dprintf("unable to open MIDI In device %s (%d)", name, static_cast<int>(index));
        inOpen = 0;
    }
}

void MidiManager::selectOut(uint32_t index) {
    midiObject.setOut(outDevice, false);
    // Checked here: outName treats an index out of range as fatal.
    if (index >= midiObject.getNumOutDevices()) {
        outOpen = 0;
        return;
    }
    const char* name = midiObject.outName(index);
    if (!name) {
        outOpen = 0;
        return;
    }
    if (isYoke(name)) {
        dprintf("Sorry, we do not open Yoke devices");
        outOpen = 0;
        return;
    }
    outDevice = index;
    if (midiObject.setOut(index, true)) {
        configuration.setString(KEY_OUT, name);
        outOpen = 1;
    } else {
        dprintf("unable to open MIDI Out device %s (%d)", name, static_cast<int>(index));
        outOpen = 0;
    }
}

void MidiManager::setForceChannelOnePlayback(bool value) {
    forceChannelOnePlayback = value;
    configuration.setBool(KEY_FORCE, value);
    midiObject.setForceChannelOne(value);
}

void MidiManager::midiInHandler(uint8_t status, uint8_t data1, uint8_t data2, double arrival) {
    modeManager.midiIn(status, data1, data2, arrival);
}
