#include "app/PlayerCommandLine.h"

PlayerCommandLine PlayerCommandLine::parse(const std::vector<std::string>& arguments,
                                           const std::function<bool(const std::string&)>& exists) {
    PlayerCommandLine result;
    std::vector<std::string> names;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            result.action = Action::Help;
            return result;
        } else if (!optionsEnded && (argument == "--version" || argument == "-v")) {
            result.action = Action::Version;
            return result;
        } else if (!optionsEnded && argument == "--dumps") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                result.action = Action::Usage;
                result.problem = "--dumps needs a folder";
                return result;
            }
            result.dumpFolder = arguments[++i];
        } else if (!optionsEnded && argument.rfind("--dumps=", 0) == 0 && argument.size() > 8) {
            result.dumpFolder = argument.substr(8);
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            result.action = Action::Usage;
            result.problem = "unknown option '" + argument + "'";
            return result;
        } else {
            names.push_back(argument);
        }
    }
    if (names.size() <= 1) {
        if (!names.empty()) result.fileName = names[0];
        return result;
    }
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    if (exists(joined)) {
        result.fileName = joined;
        return result;
    }
    result.action = Action::Usage;
    result.problem = "one song at a time, please (" + std::to_string(names.size()) +
                     " names given; quote a name that has blanks)";
    return result;
}

const char* PlayerCommandLine::usageLine() {
    return "usage: orvanel [--help] [--version] [--dumps DIR] [FILE]";
}

const char* PlayerCommandLine::versionLine() {
    return "Orvanel Player 1.0";
}

std::string PlayerCommandLine::helpText() {
    return std::string(usageLine()) +
           "\n\n"
           "Shows a song as a moving picture while it plays.\n\n"
           "  FILE          a song to open: .mid or .midi (Standard MIDI File), .kivx\n"
           "                (Orvanel's own format) or .kivdat (legacy)\n"
           "  --dumps DIR   write the loader's event lists (dump.*.txt) into DIR\n"
           "  -h, --help    show this text and end\n"
           "  -v, --version show the version and end\n\n"
           "The settings are kept in $XDG_CONFIG_HOME/orvanel/kivcfg.txt (~/.config/...)\n"
           "and the log in $XDG_STATE_HOME/orvanel/kivlog.txt (~/.local/state/...).\n";
}
