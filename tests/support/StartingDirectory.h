#pragma once

#include "support/TempDir.h"

#include <filesystem>

// A fresh directory made the current one while the object lives. As a base listed before
// the one that holds the program, it is the program's starting directory, where start-up
// and shut-down write their files; the directory before is current again once the
// program has gone.
class StartingDirectory {
protected:
    StartingDirectory() : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(dir.path());
    }
    ~StartingDirectory() { std::filesystem::current_path(previous); }

    TempDir dir;
    std::filesystem::path previous;
};
