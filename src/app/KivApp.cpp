/*
 * Records the current directory at construction and again on reset, and accepts 1 or 2 as the
 * mode.
 */
#include "app/KivApp.h"

#include "app/DiagnosticWindow.h"

#include <filesystem>
#include <system_error>

namespace {

// An unreadable directory gives an empty string, not an exception, because the error_code overload
// reports the failure.
std::string currentDirectory() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

} // namespace

KivApp::KivApp() : startingDirectory(currentDirectory()) {}

void KivApp::setMode(int mode) {
    if (mode != 1 && mode != 2) {
        fatal("invalid application mode %d", mode);
        return;
    }
    applicationMode = mode;
}

void KivApp::reset() {
    fatalError = false;
    requestExit = false;
    startingDirectory = currentDirectory();
    applicationMode = 0;
}
