// orvanel-tool devices: the MIDI inputs and outputs the player would offer now, one line
// each: "in" or "out", the MIDI system (or "-" for the program's own), the name as the
// MIDI menus and --device show it.
#include "app/Application.h"
#include "midi/MidiObject.h"
#include "platform/midi/MidiPlatform.h"
#include "platform/midi/RealMidiPlatform.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <cstdio>
#include <memory>
#include <string>

int runDevices(Application& app, QCommandLineParser&, const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        std::fprintf(stderr, "usage: orvanel-tool devices\n");
        return 2;
    }
    app.midiObject.setDevices(std::make_unique<RealMidiPlatform>());
    app.midiObject.init();
    auto line = [](const char* kind, const std::string& api, const char* name) {
        std::printf("%s\t%s\t%s\n", kind, api.empty() ? "-" : api.c_str(), name);
    };
    for (uint32_t i = 0; i < app.midiObject.getNumInDevices(); ++i)
        line("in", app.midiObject.inApi(i), app.midiObject.inName(i));
    for (uint32_t i = 0; i < app.midiObject.getNumOutDevices(); ++i)
        line("out", app.midiObject.outApi(i), app.midiObject.outName(i));
    std::fflush(stdout);
    app.midiObject.reset();
    ToolSession::afterOperation(app);
    return 0;
}
