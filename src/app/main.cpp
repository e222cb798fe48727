// The player: build/orvanel [--help | --version] [--dumps DIR] [--live [INPUT]] [--display N]
// [FILE].

#include "app/Application.h"
#include "app/PlayerCommandLine.h"
#include "core/XdgPaths.h"
#include "platform/Messages.h"
#include "platform/midi/RealMidiPlatform.h"
#include "platform/qt/QtExportDialogs.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtTerminationSignals.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    const PlayerCommandLine line =
        PlayerCommandLine::parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                 [](const std::string& name) {
                                     std::error_code error;
                                     return std::filesystem::exists(name, error);
                                 });
    switch (line.action) {
    case PlayerCommandLine::Action::Help:
        std::printf("%s", PlayerCommandLine::helpText().c_str());
        return 0;
    case PlayerCommandLine::Action::Version:
        std::printf("%s\n", PlayerCommandLine::versionLine());
        return 0;
    case PlayerCommandLine::Action::Usage:
        std::fprintf(stderr, "orvanel: %s\n%s\n", line.problem.c_str(),
                     PlayerCommandLine::usageLine());
        return 2;
    case PlayerCommandLine::Action::Run:
        break;
    }
    const std::string& commandLine = line.fileName;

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

    xdg::ensureRuntimeDirectory();
    // Qt gets only the program's name: every argument has been read above.
    int qtArgc = argc > 0 ? 1 : 0;
    auto qt = std::make_unique<QtPlatform>();
    if (!qt->init(qtArgc, argv)) {
        std::fprintf(stderr, "orvanel: cannot open a window (no display?)\n");
        return 1;
    }
    Application app(std::move(qt), std::make_unique<QtExportDialogs>());
    // Logout, Ctrl+C and a service manager's stop end the program in order.
    QtTerminationSignals endRequests([&app](int signal) { app.endOnRequest(signal); });
    app.midiObject.setDevices(std::make_unique<RealMidiPlatform>());
    app.requestDumps(line.dumpFolder);
    // Songs are read while the window starts and draws.
    app.fileStateManager.setBackgroundLoading(true);
    app.appState.setMode(1);
    app.init(nullptr, SW_SHOWDEFAULT, commandLine.c_str());
    auto tell = [](const std::string& told) {
        if (!told.empty()) std::fprintf(stderr, "orvanel: %s\n", told.c_str());
    };
    // The first picture already shows the display asked for.
    if (line.display) tell(app.startOnDisplay(*line.display));
    // From the message loop, after any question the start left for it.
    if (line.live)
        app.platform.runOnUiThread(
            [&app, &line, tell] { tell(app.startLivePlay(line.liveInput)); });
    int exitCode = app.run();
    app.close();
    if (app.appState.isFatalError()) exitCode = 1;
    return exitCode;
}
