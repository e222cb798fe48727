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
    current() = std::move(platform);
}
