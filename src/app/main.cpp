// The player: build/orvanel [FILE]. The arguments are joined with single spaces into
// one file name, so a path with blanks needs no quoting.

#include "app/KivApp.h"
#include "platform/Messages.h"
#include "platform/Platform.h"
#include "platform/midi/MidiPlatform.h"
#include "platform/midi/RealMidiPlatform.h"
#include "platform/qt/QtPlatform.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }

    // Qt ends the process with an abort when it finds no display; say so plainly instead.
    auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return !value || !*value;
    };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "orvanel: no display to open a window on (DISPLAY is not set; "
                             "try xvfb-run -a orvanel FILE)\n");
        return 1;
    }

    QtPlatform qt;
    if (!qt.init(argc, argv)) {
        std::fprintf(stderr, "orvanel: cannot open a window (no display?)\n");
        return 1;
    }
    setPlatform(&qt);
    installMidiPlatform(std::make_unique<RealMidiPlatform>());

    kivApp.setMode(1);
    kivApp.init(nullptr, SW_SHOWDEFAULT, commandLine.c_str());
    int exitCode = kivApp.run();
    kivApp.close();

    // The windows are gone; nothing may reach the Qt platform past this point.
    setPlatform(nullptr);
    return kivApp.isFatalError() ? 1 : exitCode;
}
