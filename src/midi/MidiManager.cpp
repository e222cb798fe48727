/*
 * Opens one MIDI input and one output through midiObject_, stores each successfully opened device
 * by name, and passes input messages to modeManager_. init restores the stored choices; later
 * changes go through selectIn and selectOut. Device indices hold only until the next rescan, so
 * refreshDevices finds the open devices again by name. A lost input is noted in returningIn, which
 * a later refresh uses to reopen it.
 */
#include "midi/MidiManager.h"

#include "core/Configuration.h"
#include "core/Log.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"
#include "platform/midi/MidiPlatform.h"
#include "platform/midi/synth/SynthOutputSink.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {
const char* KEY_IN = "midiManager.inDevice";
const char* KEY_OUT = "midiManager.outDevice";
const char* KEY_FORCE = "midiManager.forceChannelOnePlayback";
const char* KEY_SOUND_FONT = "midiManager.soundFont";

bool isYoke(const char* name) {
    return std::strstr(name, "Yoke") != nullptr;
}
} // namespace

// A successful selectIn or selectOut writes the name it opened, so falling back to device 0 also
// replaces the stored choice. With an empty list nothing is selected and the stored name stays.
void MidiManager::init() {
    if (midiObject_.getNumInDevices() > 0) {
        uint32_t index = 0;
        const char* stored = configuration_.getString(KEY_IN);
        if (!stored || !midiObject_.findIn(stored, index)) index = 0;
        inDevice = index;
        selectIn(inDevice);
    }
    // Before the output opens: the synthesizer loads it as it starts.
    if (const char* soundFont = configuration_.getString(KEY_SOUND_FONT); soundFont && *soundFont) {
        std::string why;
        if (SynthOutputSink::canUseSoundFont(soundFont, why))
            midiObject_.devices().setSoundFont(soundFont);
        else
            dprintf("Built-in Synthesizer: %s The system's sound font is used.", why.c_str());
    }
    if (midiObject_.getNumOutDevices() > 0) {
        uint32_t index = 0;
        const char* stored = configuration_.getString(KEY_OUT);
        // PREFERRED_OUT is tried only when no name is stored; a stored name that is not in the
        // list falls back to device 0 instead.
        if (stored) {
            if (!midiObject_.findOut(stored, index)) index = 0;
        } else if (!midiObject_.findOut(PREFERRED_OUT, index)) {
            index = 0;
        }
        outDevice = index;
        selectOut(outDevice);
    }
    bool force = false;
    if (!configuration_.getBool(KEY_FORCE, force)) configuration_.setBool(KEY_FORCE, false);
    forceChannelOnePlayback = force;
    midiObject_.setForceChannelOne(force);
}

std::vector<std::string> MidiManager::refreshDevices() {
    std::vector<std::string> told;
    const char* in = inOpen ? midiObject_.inName(inDevice) : nullptr;
    const char* out = outOpen && outDevice < midiObject_.getNumOutDevices()
                          ? midiObject_.outName(outDevice)
                          : nullptr;
    // Copied before rescan, which replaces the strings that in and out point into. Afterwards the
    // two pointers are only tested for null.
    std::string inName = in ? in : "", outName = out ? out : "";
    midiObject_.rescan();
    uint32_t index = 0;
    // An input that came back is reopened only while no other is open. The name is cleared whether
    // or not the open succeeds, so one return gives one attempt.
    if (!in && !returningIn.empty() && midiObject_.findIn(returningIn.c_str(), index)) {
        dprintf("MIDI In device %s is back; opened", returningIn.c_str());
        returningIn.clear();
        selectIn(index);
    } else if (in) {
        if (midiObject_.findIn(inName.c_str(), index)) {
            inDevice = index;
        } else {
            dprintf("MIDI In device %s is gone; closed", inName.c_str());
            told.push_back("MIDI In " + inName + " closed: the device is gone");
            returningIn = inName;
            midiObject_.setIn(0, nullptr);
            inOpen = 0;
            inDevice = NO_DEVICE;
        }
    }
    if (out) {
        if (midiObject_.findOut(outName.c_str(), index)) {
            outDevice = index;
        } else {
            dprintf("MIDI Out device %s is gone; closed", outName.c_str());
            told.push_back("MIDI Out " + outName + " closed: the device is gone");
            // The stream keeps running on a null sink here, so its done calls go on and a song
            // being fed keeps its pace; closeLostDevices closes the stream instead.
            midiObject_.silenceOutput();
            outOpen = 0;
            outDevice = NO_DEVICE;
        }
    }
    return told;
}

std::vector<std::string> MidiManager::closeLostDevices() {
    std::vector<std::string> told;
    auto close = [&](const char* side, const char* name, const char* why) {
        std::string device = name ? name : "";
        dprintf("MIDI %s device %s: %s; closed", side, device.c_str(), why);
        told.push_back(std::string("MIDI ") + side + " " + device + " closed: " + why);
    };
    if (outOpen)
        if (const char* why = midiObject_.outputLost()) {
            // The name and reason are used before setOut, which destroys the stream whose sink
            // gave the reason. The range test is needed because outName is fatal for an index such
            // as NO_DEVICE.
            close("Out",
                  outDevice < midiObject_.getNumOutDevices() ? midiObject_.outName(outDevice)
                                                             : nullptr,
                  why);
            midiObject_.setOut(outDevice, false);
            outOpen = 0;
            outDevice = NO_DEVICE;
        }
    if (inOpen)
        if (const char* why = midiObject_.inputLost()) {
            const char* name = midiObject_.inName(inDevice);
            // Remembered for refreshDevices. The port is closed with setIn rather than through
            // selectIn, which would forget the name.
            returningIn = name ? name : "";
            close("In", name, why);
            midiObject_.setIn(0, nullptr);
            inOpen = 0;
            inDevice = NO_DEVICE;
        }
    return told;
}

// Closes the current input first, since MidiObject::setIn refuses a new handler while one is set.
// A missing name or a Yoke device leaves no input open and inDevice as it was; a failed open still
// moves inDevice to index. The setting changes only on success.
void MidiManager::selectIn(uint32_t index) {
    // The user's choice replaces one waiting to come back.
    returningIn.clear();
    midiObject_.setIn(0, nullptr);
    const char* name = midiObject_.inName(index);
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
    if (midiObject_.setIn(index, inputHandler())) {
        configuration_.setString(KEY_IN, name);
        inOpen = 1;
    } else {
        dprintf("unable to open MIDI In device %s (%d)", name, static_cast<int>(index));
        inOpen = 0;
    }
}

// An exact find wins over partial ones: with inputs 'Piano' and 'Piano 2', 'Piano' opens the
// first, while 'pia' matches both and is refused with their names. An empty name is kept out of
// the partial search, because every string contains it.
bool MidiManager::selectInNamed(const std::string& name, std::string& why) {
    auto lowered = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string wanted = lowered(name);
    std::vector<uint32_t> matches;
    std::string all;
    uint32_t index = 0;
    const bool exact = midiObject_.findIn(name.c_str(), index);
    for (uint32_t i = 0; i < midiObject_.getNumInDevices(); ++i) {
        const char* in = midiObject_.inName(i);
        if (!in) continue;
        all += all.empty() ? "" : ", ";
        all += in;
        if (!exact && !wanted.empty() && lowered(in).find(wanted) != std::string::npos)
            matches.push_back(i);
    }
    if (exact) matches.assign(1, index);
    if (matches.size() > 1) {
        why = "'" + name + "' names several MIDI inputs:";
        for (uint32_t i : matches) {
            why += i == matches.front() ? " " : ", ";
            why += midiObject_.inName(i);
        }
        return false;
    }
    if (matches.empty()) {
        why = "no MIDI input named '" + name + "' ";
        why += all.empty() ? "(there are none)" : "(MIDI In lists " + all + ")";
        return false;
    }
    selectIn(matches[0]);
    if (isInOpen()) return true;
    why = "MIDI input ";
    why += midiObject_.inName(matches[0]);
    why += " cannot be opened";
    return false;
}

// The old output is closed in any case, but outDevice moves only once the index and name have
// passed the tests. Closing ignores the index, so outDevice may be NO_DEVICE in that call.
void MidiManager::selectOut(uint32_t index) {
    midiObject_.setOut(outDevice, false);
    // Checked here: outName treats an index out of range as fatal.
    if (index >= midiObject_.getNumOutDevices()) {
        outOpen = 0;
        return;
    }
    const char* name = midiObject_.outName(index);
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
    if (midiObject_.setOut(index, true)) {
        configuration_.setString(KEY_OUT, name);
        outOpen = 1;
    } else {
        dprintf("unable to open MIDI Out device %s (%d)", name, static_cast<int>(index));
        outOpen = 0;
    }
}

// Takes effect at once, also over a song's own choice, and becomes the value endSongSettings goes
// back to.
void MidiManager::setForceChannelOnePlayback(bool value) {
    forceChannelOnePlayback = value;
    configuration_.setBool(KEY_FORCE, value);
    midiObject_.setForceChannelOne(value);
}

void MidiManager::setSongForceChannelOne(bool value) {
    midiObject_.setForceChannelOne(value);
}

void MidiManager::endSongSettings() {
    midiObject_.setForceChannelOne(forceChannelOnePlayback);
}

// The check comes before any change, so a refused file leaves the font, the setting and the output
// as they were. The new path must be set before selectOut, since the synthesizer reads it while
// starting.
bool MidiManager::setSoundFont(const std::string& path, std::string& why) {
    if (!SynthOutputSink::canUseSoundFont(path, why)) {
        dprintf("Built-in Synthesizer: %s", why.c_str());
        return false;
    }
    midiObject_.devices().setSoundFont(path);
    configuration_.setString(KEY_SOUND_FONT, path.c_str());
    // The synthesizer in use starts again with it.
    const char* out = outOpen && outDevice < midiObject_.getNumOutDevices()
                          ? midiObject_.outName(outDevice)
                          : nullptr;
    if (out && std::strcmp(out, SynthOutputSink::kDeviceName) == 0) selectOut(outDevice);
    return true;
}

const std::string& MidiManager::getSoundFont() const {
    return midiObject_.devices().soundFont();
}

// The handler captures this, and MidiObject keeps a copy until the input is closed, so the manager
// must live at least that long.
MidiObject::InHandler MidiManager::inputHandler() {
    return [this](uint8_t status, uint8_t data1, uint8_t data2, double arrival) {
        modeManager_.midiIn(status, data1, data2, arrival);
    };
}

// Puts back the fields and the sound font only: the stored settings stay, and closing the devices
// belongs to MidiObject::reset.
void MidiManager::reset() {
    inOpen = outOpen = 0;
    inDevice = outDevice = 0;
    returningIn.clear();
    forceChannelOnePlayback = false;
    midiObject_.devices().setSoundFont("");
}
