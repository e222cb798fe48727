#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The player's command line: orvanel [--help | --version] [--dumps DIR] [--live [INPUT]]
// [--display N] [FILE]. A name with blanks given unquoted arrives as several arguments;
// they are joined back into one name when a file of that name exists, and are otherwise
// several names, which the player refuses.
struct PlayerCommandLine {
    enum class Action {
        Run,     // open the window, with fileName when it is not empty
        Help,    // print helpText() and end (status 0)
        Version, // print versionLine() and end (status 0)
        Usage,   // print problem and usageLine() on standard error and end (status 2)
    };
    Action action = Action::Run;
    std::string fileName;
    std::string dumpFolder; // --dumps DIR: where the loader's dumps go
    bool live = false;      // --live: start in Live Play
    std::string liveInput;  // the input --live names; empty: the one in the settings
    // --display N: the display to start on, any number (the player says which it has);
    // none for the one in the settings.
    std::optional<int> display;
    std::string problem;

    // arguments: without the program's name. exists tells whether a file of that name is
    // there.
    static PlayerCommandLine parse(const std::vector<std::string>& arguments,
                                   const std::function<bool(const std::string&)>& exists);

    static const char* usageLine();
    static const char* versionLine();
    static std::string helpText();
};
