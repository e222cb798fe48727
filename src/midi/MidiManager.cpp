#include "midi/MidiManager.h"

#include "app/Configuration.h"
#include "app/DiagnosticWindow.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"

#include <cstring>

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
