/*
 * Holds the process's one MIDI platform, making the scripted one on demand, and compares device
 * names with or without an API prefix.
 */
#include "platform/midi/MidiPlatform.h"

#include "platform/midi/ScriptedMidiPlatform.h"

namespace {
std::unique_ptr<MidiPlatform>& current() {
    static std::unique_ptr<MidiPlatform> platform;
    return platform;
}
} // namespace

MidiPlatform& midiPlatform() {
    if (!current()) current() = std::make_unique<ScriptedMidiPlatform>();
    return *current();
}

void installMidiPlatform(std::unique_ptr<MidiPlatform> platform) {
    // The previous platform is destroyed here, ending references from midiPlatform(); installing
    // null brings a new scripted one at next use.
    current() = std::move(platform);
}

std::string MidiPlatform::shownName(const std::string& api, const std::string& name) {
    return api + ": " + name;
}

bool MidiPlatform::nameMatches(const std::string& shown, const std::string& wanted) {
    if (shown == wanted) return true;
    for (const char* api : {"ALSA", "JACK"})
        if (shown == shownName(api, wanted)) return true;
    return false;
}
