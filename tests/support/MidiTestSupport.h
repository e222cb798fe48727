#pragma once

#include "platform/midi/ScriptedMidiPlatform.h"

#include <string>
#include <vector>

// Installs a scripted MIDI platform with the given devices for one test and leaves the
// MIDI objects and the log clean afterwards.
class ScopedMidiDevices {
public:
    ScopedMidiDevices(std::vector<std::string> inputs, std::vector<std::string> outputs);
    ~ScopedMidiDevices();
    ScriptedMidiPlatform& devices() { return *platform_; }

private:
    ScriptedMidiPlatform* platform_;
};

// True when some log line contains text.
bool logHas(const std::string& text);
// Runs the scripted UI loop until nothing is queued (delivers MIDI input).
void pumpUi();
