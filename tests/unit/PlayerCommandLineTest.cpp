// The player's command line: help and version answer, stray arguments are refused, and
// an unquoted name with blanks opens when the joined name is a file.
#include "app/PlayerCommandLine.h"

#include <gtest/gtest.h>

#include <set>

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
    };
    for (const Case& c : cases) {
        const PlayerCommandLine line = PlayerCommandLine::parse(c.arguments, exists);
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.fileName, c.fileName);
        EXPECT_EQ(line.dumpFolder, c.dumpFolder);
        EXPECT_EQ(line.problem.empty(), c.action != Action::Usage);
    }
}

} // namespace
