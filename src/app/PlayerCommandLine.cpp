/*
 * Turns the player's arguments into one PlayerCommandLine holding what to do and the song, folder,
 * input and display asked for. parse reads from left to right, acting on options as they come and
 * gathering the rest as names. The names are judged only after the loop, because --live allows
 * none and several of them may be one name split at its blanks. The first fault ends the parse
 * with Usage and a reason, while --help and --version end it at once. Nothing is printed here; the
 * caller acts on the result.
 */
#include "app/PlayerCommandLine.h"

#include <charconv>
#include <utility>

namespace {

// The value of an option given as "--name=value", or false for another argument.
bool valueAfter(const std::string& argument, const std::string& name, std::string& value) {
    // The equals sign is part of the prefix, so "--lively" does not match "--live", while
    // "--live=" matches with an empty value. Without a match value keeps what it had.
    const std::string prefix = name + "=";
    if (argument.rfind(prefix, 0) != 0) return false;
    value = argument.substr(prefix.size());
    return true;
}

// A whole decimal number, sign allowed; false for anything else (also too large).
bool wholeNumber(const std::string& text, int& number) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars reads a minus sign but no plus, so a plus is stepped over first. The test of end
    // refuses trailing text: "7x" stops at the x, short of last.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, number);
    return first != last && error == std::errc() && end == last;
}

} // namespace

PlayerCommandLine PlayerCommandLine::parse(const std::vector<std::string>& arguments,
                                           const std::function<bool(const std::string&)>& exists) {
    PlayerCommandLine result;
    // Hands back a copy of result, so what earlier options have set stays in it beside the
    // problem.
    auto refuse = [&result](std::string why) {
        result.action = Action::Usage;
        result.problem = std::move(why);
        return result;
    };
    std::vector<std::string> names;
    bool optionsEnded = false;
    std::string value;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as names, and so does everything after "--".
        const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        const bool followed = i + 1 < arguments.size();
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (option && (argument == "--help" || argument == "-h")) {
            result.action = Action::Help;
            return result;
        } else if (option && (argument == "--version" || argument == "-v")) {
            result.action = Action::Version;
            return result;
        } else if (option && argument == "--dumps") {
            // The next argument is the folder even when it begins with a dash.
            if (!followed || arguments[i + 1].empty()) return refuse("--dumps needs a folder");
            result.dumpFolder = arguments[++i];
        } else if (option && valueAfter(argument, "--dumps", value) && !value.empty()) {
            result.dumpFolder = value;
        } else if (option && argument == "--live") {
            // A song name straight after --live is taken as the input: "--live a.mid" gives
            // liveInput "a.mid" and leaves names empty.
            result.live = true;
            // INPUT is optional: the next argument when it is not an option.
            if (followed && !arguments[i + 1].empty() && arguments[i + 1][0] != '-')
                result.liveInput = arguments[++i];
        } else if (option && valueAfter(argument, "--live", value)) {
            if (value.empty()) return refuse("--live= needs the name of a MIDI input");
            result.live = true;
            result.liveInput = value;
        } else if (option &&
                   (argument == "--display" || valueAfter(argument, "--display", value))) {
            if (argument == "--display") {
                if (!followed) return refuse("--display needs a number from 0 to 11");
                // No test for a dash, so that "--display -1" is read as a number. The range is not
                // checked in this function.
                value = arguments[++i];
            }
            int number = 0;
            if (!wholeNumber(value, number))
                return refuse("--display takes a number from 0 to 11, not '" + value + "'");
            result.display = number;
        } else if (option) {
            return refuse("unknown option '" + argument + "'");
        } else {
            names.push_back(argument);
        }
    }
    if (result.live && !names.empty())
        return refuse("--live plays along on an empty take: give it no song to open");
    // A single name goes through without asking exists. With no name at all, fileName stays empty
    // and the action stays Run.
    if (names.size() <= 1) {
        if (!names.empty()) result.fileName = names[0];
        return result;
    }
    // "My" and "Song.mid" become "My Song.mid". One blank goes between two names, so a file name
    // with two blanks in a row is not found this way.
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) joined += ' ';
        joined += name;
    }
    if (exists(joined)) {
        result.fileName = joined;
        return result;
    }
    return refuse("one song at a time, please (" + std::to_string(names.size()) +
                  " names given; quote a name that has blanks)");
}

const char* PlayerCommandLine::usageLine() {
    return "usage: orvanel [--help] [--version] [--dumps DIR] [--live [INPUT]] [--display N] "
           "[FILE]";
}

const char* PlayerCommandLine::versionLine() {
    return "Orvanel Player 1.0";
}

std::string PlayerCommandLine::helpText() {
    // The text ends with its own newline, unlike usageLine and versionLine, to which main adds
    // one. The display range also stands in parse's messages and has to be changed there too.
    return std::string(usageLine()) +
           "\n\n"
           "Shows a song as a moving picture while it plays.\n\n"
           "  FILE            a song to open: .mid or .midi (Standard MIDI File), .kivx\n"
           "                  (Orvanel's own format) or .kivdat (legacy)\n"
           "  --live [INPUT]  start in Live Play, showing and recording what is played on\n"
           "                  the MIDI input INPUT (its name as MIDI > MIDI In lists it, or\n"
           "                  a part of that name), else on the input in the settings\n"
           "  --display N     start on display N: 0 piano roll, 1 pitch-class wheel,\n"
           "                  2 intervals, 3 interval + pitch, 4 shapes, 5 tonality staff,\n"
           "                  6 tonality compass, 7 compass + bars, 8 triads, 9 part\n"
           "                  sequence, 10 part motion, 11 part trajectory\n"
           "  --dumps DIR     write the loader's event lists (dump.*.txt) into DIR\n"
           "  -h, --help      show this text and end\n"
           "  -v, --version   show the version and end\n\n"
           "The settings are kept in $XDG_CONFIG_HOME/orvanel/kivcfg.txt (~/.config/...)\n"
           "and the log in $XDG_STATE_HOME/orvanel/kivlog.txt (~/.local/state/...).\n";
}
