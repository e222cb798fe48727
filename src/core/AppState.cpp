/*
 * Takes the program's directories at construction and again on reset, and guards the application
 * mode, which picks the program's name.
 */
#include "core/AppState.h"

#include "core/Log.h"
#include "core/XdgPaths.h"

#include <filesystem>
#include <system_error>

namespace {

std::string currentDirectory() {
    // The error_code form does not throw when the directory is gone; the result is then empty.
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

} // namespace

AppState::AppState()
    : startingDirectory(currentDirectory()),
      configDirectory((xdg::configHome() / "orvanel").string()),
      stateDirectory((xdg::stateHome() / "orvanel").string()) {}

void AppState::setMode(int mode) {
    if (mode != 1 && mode != 2) {
        // The return keeps the old mode, since fatal may come back.
        fatal("invalid application mode %d", mode);
        return;
    }
    applicationMode = mode;
}

void AppState::reset() {
    fatalError = false;
    requestExit = false;
    startingDirectory = currentDirectory();
    configDirectory = (xdg::configHome() / "orvanel").string();
    stateDirectory = (xdg::stateHome() / "orvanel").string();
    applicationMode = 0;
}

const char* AppState::programName() const {
    switch (applicationMode) {
    case 1:
        return "Orvanel Player";
    case 2:
        return "Orvanel Editor";
    default:
        return "???";
    }
}
