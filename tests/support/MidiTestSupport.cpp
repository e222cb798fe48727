#include "support/MidiTestSupport.h"

#include "app/DiagnosticWindow.h"
#include "midi/MidiObject.h"
#include "platform/Platform.h"
#include "platform/ScriptedPlatform.h"
#include "platform/midi/MidiInputHandOver.h"

#include <memory>

ScopedMidiDevices::ScopedMidiDevices(std::vector<std::string> inputs,
                                     std::vector<std::string> outputs) {
    midiObject.reset();
    midiInputHandOver.reset();
    diagnosticWindow.reset();
    auto p = std::make_unique<ScriptedMidiPlatform>();
    p->setDevices(std::move(inputs), std::move(outputs));
    platform_ = p.get();
    installMidiPlatform(std::move(p));
    midiObject.init();
}

ScopedMidiDevices::~ScopedMidiDevices() {
    midiObject.reset();
    midiInputHandOver.reset();
    installMidiPlatform(nullptr);
}

bool logHas(const std::string& text) {
    for (const std::string& line : diagnosticWindow.copyLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void pumpUi() {
    if (auto* scripted = dynamic_cast<ScriptedPlatform*>(&platform())) scripted->pump();
}
