#pragma once

#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// A fresh directory made the current one while the object lives, with the XDG config
// and state homes inside it. As a base listed before the one that holds the program, it
// is the program's starting directory, and its config/ and state/ hold the settings and
// the log that start-up reads and shut-down writes; the directory and the variables
// before are back once the program has gone.
class StartingDirectory {
protected:
    StartingDirectory()
        : previous(std::filesystem::current_path()), previousConfig(variable("XDG_CONFIG_HOME")),
          previousState(variable("XDG_STATE_HOME")) {
        std::filesystem::current_path(dir.path());
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    }
    ~StartingDirectory() {
        std::filesystem::current_path(previous);
        restore("XDG_CONFIG_HOME", previousConfig);
        restore("XDG_STATE_HOME", previousState);
    }

    // Where the program keeps its settings and its log.
    std::string settingsFile() const { return dir.file("config/orvanel/kivcfg.txt"); }
    std::string logFile() const { return dir.file("state/orvanel/kivlog.txt"); }

    TempDir dir;
    std::filesystem::path previous;

private:
    static std::optional<std::string> variable(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> previousConfig;
    std::optional<std::string> previousState;
};
