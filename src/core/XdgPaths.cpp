/*
 * Works out folders from environment variables, with defaults under the home folder. The
 * environment is read again on each call, so a changed variable changes the next answer. The
 * program's own two folders are built on the config and state lookups and created on the way,
 * while the plain lookups only compute a path.
 */
#include "core/XdgPaths.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace xdg {
namespace {

// An unset or empty HOME counts as /tmp, so the defaults still have a root.
std::filesystem::path home() {
    const char* value = std::getenv("HOME");
    return value && *value ? std::filesystem::path(value) : std::filesystem::path("/tmp");
}

// The rules ignore a relative path in the variable.
std::filesystem::path fromVariable(const char* name, const std::filesystem::path& fallback) {
    const char* value = std::getenv(name);
    if (value && *value == '/') return std::filesystem::path(value);
    return home() / fallback;
}

std::filesystem::path ensure(std::filesystem::path folder, std::string* why) {
    std::error_code error;
    // With an error_code a failure is reported rather than thrown, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error && why) *why = error.message();
    return folder;
}

} // namespace

std::filesystem::path configHome() {
    return fromVariable("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path stateHome() {
    return fromVariable("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path videosDirectory() {
    // Lines such as XDG_VIDEOS_DIR="$HOME/Videos": a path under $HOME or an absolute one.
    std::ifstream dirs(configHome() / "user-dirs.dirs");
    const std::string key = "XDG_VIDEOS_DIR=\"";
    for (std::string line; std::getline(dirs, line);) {
        // The key itself ends in a quote, so the size test keeps that one from passing as the
        // closing quote.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) {
            value.erase(0, 5);
            // Joining a path that starts with a slash would discard home(), so "$HOME/Videos" is
            // cut down to "Videos" first.
            if (!value.empty() && value.front() == '/') value.erase(0, 1);
            return home() / value;
        }
        if (!value.empty() && value.front() == '/') return value;
    }
    return home() / "Videos";
}

std::filesystem::path orvanelConfigDirectory(std::string* why) {
    return ensure(configHome() / "orvanel", why);
}

std::filesystem::path orvanelStateDirectory(std::string* why) {
    return ensure(stateHome() / "orvanel", why);
}

void ensureRuntimeDirectory() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value && *value) return;
    const std::string folder = "/tmp/orvanel-runtime-" + std::to_string(getuid());
    // The result is not tested because the folder may be left from an earlier run; the lstat below
    // decides, and it does not follow a link.
    mkdir(folder.c_str(), 0700);
    // Only a folder that is ours alone will do; Qt checks the same.
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != getuid() || (status.st_mode & 0777) != 0700)
        return;
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

} // namespace xdg
