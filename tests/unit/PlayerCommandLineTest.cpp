// The player's command line: help and version answer, stray arguments are refused, an
// unquoted name with blanks opens when the joined name is a file, and the start can be
// asked for in Live Play and on a display.
#include "app/PlayerCommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Action = PlayerCommandLine::Action;

TEST(PlayerCommandLineTest, ArgumentsGiveTheirAction) {
    const std::set<std::string> files{"my song.mid", "a.mid"};
    auto exists = [&](const std::string& name) { return files.count(name) > 0; };
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::string fileName;
        std::string dumpFolder = "";
    } cases[] = {
        {{}, Action::Run, ""},
        {{"a.mid"}, Action::Run, "a.mid"},
        {{"missing.mid"}, Action::Run, "missing.mid"}, // the load says why
        {{"my", "song.mid"}, Action::Run, "my song.mid"},
        {{"a.mid", "b.mid"}, Action::Usage, ""},
        {{"--help"}, Action::Help, ""},
        {{"a.mid", "-h"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"--bogus", "a.mid"}, Action::Usage, ""},
        {{"--", "--help"}, Action::Run, "--help"}, // a file of that name
        {{"-"}, Action::Run, "-"},
        {{"--dumps", "/tmp/d", "a.mid"}, Action::Run, "a.mid", "/tmp/d"},
        {{"a.mid", "--dumps=d"}, Action::Run, "a.mid", "d"},
        {{"a.mid", "--dumps"}, Action::Usage, ""},
        {{"--dumps="}, Action::Usage, ""},
    };
    for (const Case& c : cases) {
        const PlayerCommandLine line = PlayerCommandLine::parse(c.arguments, exists);
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.fileName, c.fileName);
        EXPECT_EQ(line.dumpFolder, c.dumpFolder);
        EXPECT_EQ(line.problem.empty(), c.action != Action::Usage);
        EXPECT_FALSE(line.live);
        EXPECT_FALSE(line.display);
    }
}

// --live takes an input name when one follows it; --display any whole number (the player
// says which displays it has), and a missing or malformed value ends with status 2.
TEST(PlayerCommandLineTest, LiveAndDisplayOptions) {
    auto none = [](const std::string&) { return false; };
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        bool live = false;
        std::string liveInput = "";
        std::optional<int> display = std::nullopt;
    } cases[] = {
        {{"--live"}, Action::Run, true},
        {{"--live", "keys:out"}, Action::Run, true, "keys:out"},
        {{"--live=Digital Piano"}, Action::Run, true, "Digital Piano"},
        {{"--live", "--display", "3"}, Action::Run, true, "", 3},
        {{"--display=11", "--live", "a2j:Keystation"}, Action::Run, true, "a2j:Keystation", 11},
        {{"--display", "0"}, Action::Run, false, "", 0},
        {{"--display", "12"}, Action::Run, false, "", 12},
        {{"--display", "-1"}, Action::Run, false, "", -1},
        {{"--display", "+4"}, Action::Run, false, "", 4},
        {{"--display"}, Action::Usage},
        {{"--display", "two"}, Action::Usage},
        {{"--display", "3x"}, Action::Usage},
        {{"--display="}, Action::Usage},
        {{"--display", "99999999999"}, Action::Usage},
        {{"--live="}, Action::Usage},
        {{"--live", "keys", "song.mid"}, Action::Usage}, // a take replaces the song at once
        {{"--live", "--", "keys"}, Action::Usage},
    };
    for (const Case& c : cases) {
        const PlayerCommandLine line = PlayerCommandLine::parse(c.arguments, none);
        std::string all;
        for (const std::string& a : c.arguments)
            all += a + " ";
        SCOPED_TRACE(all);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.problem.empty(), c.action != Action::Usage) << line.problem;
        if (c.action == Action::Usage) continue;
        EXPECT_EQ(line.live, c.live);
        EXPECT_EQ(line.liveInput, c.liveInput);
        EXPECT_EQ(line.display, c.display);
    }
    EXPECT_EQ(PlayerCommandLine::parse({"--display", "two"}, none).problem,
              "--display takes a number from 0 to 11, not 'two'");
    const std::string help = PlayerCommandLine::helpText();
    for (const char* option : {"--live [INPUT]", "--display N", "11 part trajectory"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

} // namespace
