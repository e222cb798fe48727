/*
 * Checks the settings store, which keeps one typed value per key and reads and writes lines made
 * of key, type name and value. Most tests feed text to readText(), ask for values through the
 * typed getters and compare writeText() with the exact text expected, which also proves the order
 * and the absence of extra keys. Bad input costs only its own line and leaves a message in the
 * log, without a fatal error. The rest covers files on disk, the size limit and independence from
 * the user's locale.
 */
#include "core/Configuration.h"
#include "core/AppState.h"
#include "core/Log.h"
#include "support/AppTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The logged() declared here hides the one of AppTest, which returns a count; this one only says
// whether the line is there.
class ConfigurationTest : public AppTest {
protected:
    // Empties the store and the log between the cases of one test.
    void clean() {
        configuration.reset();
        kivLog.reset();
        // A fatal error raised in one case would otherwise still be set in the next.
        appState.reset();
    }
    // Whether the log holds exactly this line.
    bool logged(const std::string& text) const {
        std::vector<std::string> lines = kivLog.copyLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // The process number keeps test programs running at the same time out of each other's files.
    // Nothing is created here, and a test that uses the path removes it itself.
    static std::filesystem::path tempPath(const char* name) {
        return std::filesystem::temp_directory_path() /
               ("orvanel-cfg-" + std::to_string(getpid()) + "-" + name);
    }
};

// String values lose the spaces around them and the carriage return, but keep those inside. A
// blank line is ignored, and a type without a value gives an empty string. The repeated
// displayType takes the later value but stays in its first position when written.
TEST_F(ConfigurationTest, ReadsAndWritesEveryTypeInTheFileFormat) {
    configuration.readText("viewManager.showNowLine tBool 1\n"
                           "viewManager.displayType tInt -3\n"
                           "viewManager.noteHeight tDouble 1\n"
                           "midiManager.outDevice tString   Built-in Synth  2  \r\n"
                           "\n"
                           "empty tString\n"
                           "viewManager.displayType tInt 7\n");
    // The starting values differ from those expected, so a getter that does not store anything is
    // noticed.
    bool b = false;
    int i = 0;
    double d = 0;
    EXPECT_TRUE(configuration.getBool("viewManager.showNowLine", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(configuration.getInt("viewManager.displayType", i));
    EXPECT_EQ(i, 7); // the later line wins
    EXPECT_TRUE(configuration.getDouble("viewManager.noteHeight", d));
    EXPECT_EQ(d, 1.0);
    EXPECT_STREQ(configuration.getString("midiManager.outDevice"), "Built-in Synth  2");
    EXPECT_STREQ(configuration.getString("empty"), "");
    // A missing key gives a null pointer, which callers must tell apart from the empty string of a
    // stored key.
    EXPECT_EQ(configuration.getString("missing"), nullptr);

    // Doubles are written with six significant digits, so a value can lose precision on its way
    // through the file: 1234567 comes back as 1234570.
    configuration.setDouble("a.small", 0.123456789);
    configuration.setDouble("a.tiny", 1e-5);
    configuration.setDouble("a.large", 1234567.0);
    EXPECT_EQ(configuration.writeText(), "viewManager.showNowLine tBool 1\n"
                                         "viewManager.displayType tInt 7\n"
                                         "viewManager.noteHeight tDouble 1\n"
                                         "midiManager.outDevice tString Built-in Synth  2\n"
                                         "empty tString \n"
                                         "a.small tDouble 0.123457\n"
                                         "a.tiny tDouble 1e-05\n"
                                         "a.large tDouble 1.23457e+06\n");
    // Duplicate keys, blank lines and empty strings are valid input and log nothing.
    EXPECT_EQ(kivLog.lineCount(), 0u);
}

// A caller can therefore put its default into the variable first and ignore a missing key.
TEST_F(ConfigurationTest, GetLeavesTheOutputAloneWhenTheKeyIsMissing) {
    int i = 42;
    EXPECT_FALSE(configuration.getInt("nothing", i));
    EXPECT_EQ(i, 42);
}

TEST_F(ConfigurationTest, SkipsABadLineAndKeepsTheSettingsAfterIt) {
    // The number 2 parses but is no boolean, so it gets another message than the word yes.
    // 99999999999 does not fit an int, and nan and inf are refused although they are
    // floating-point values.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"k tFloat 1", "ConfigurationType Configuration::identifyTypeName(tFloat)"},
        {"k tBool 2", "Configuration::readItem, boolean isn't 0/1 (2)"},
        {"k tBool yes", "ERROR: Configuration::readItem, bad tBool value for k; skipped"},
        {"k tInt 12abc", "ERROR: Configuration::readItem, bad tInt value for k; skipped"},
        {"k tInt 99999999999", "ERROR: Configuration::readItem, bad tInt value for k; skipped"},
        {"k tInt", "ERROR: Configuration::readItem, bad tInt value for k; skipped"},
        {"k tDouble 1,5", "ERROR: Configuration::readItem, bad tDouble value for k; skipped"},
        {"k tDouble nan", "ERROR: Configuration::readItem, bad tDouble value for k; skipped"},
        {"k tDouble inf", "ERROR: Configuration::readItem, bad tDouble value for k; skipped"},
        {"lonelyword", "ERROR: Configuration::readItem, line 2 has no type; skipped"},
    };
    for (const Case& c : cases) {
        clean();
        configuration.readText(std::string("before tInt 1\n") + c.line + "\nafter tInt 2\n");
        EXPECT_TRUE(logged(c.message)) << c.line;
        EXPECT_EQ(configuration.writeText(), "before tInt 1\nafter tInt 2\n") << c.line;
        EXPECT_FALSE(appState.isFatalError()) << c.line;
    }

    clean();
    // An overlong line is dropped whole, not cut to a shorter value.
    configuration.readText("k tString " + std::string(1000, 'v') + "\nafter tInt 2\n");
    EXPECT_EQ(configuration.writeText(), "after tInt 2\n");
    clean();
    // The explicit length is needed because a plain literal would end at the null character. The
    // 22 characters stop just before the last newline, so the final setting is also read without
    // one.
    configuration.readText(std::string("k tInt 1\0\nafter tInt 2\n", 22));
    EXPECT_EQ(configuration.writeText(), "after tInt 2\n");
}

// Asking with the wrong type fails like a missing key and leaves the variable alone. Storing under
// the new type then replaces the item in place: x stays ahead of y and appears only once.
TEST_F(ConfigurationTest, AKeyAskedForWithAnotherTypeGivesTheDefaultAndIsRetyped) {
    configuration.readText("x tInt 5\ny tInt 6\n");
    bool b = true;
    EXPECT_FALSE(configuration.getBool("x", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(logged("ConfigurationItem 'x' was tInt, now trying to find it as tBool"));
    configuration.setBool("x", false); // the module stores its default
    EXPECT_EQ(configuration.writeText(), "x tBool 0\ny tInt 6\n");
    EXPECT_FALSE(appState.isFatalError());
}

// A space in a key would make its second word look like the type, and a newline in a value would
// start another line. Such a key is refused, while the newline is turned into a space.
TEST_F(ConfigurationTest, RefusesKeysAndValuesTheFileCannotHold) {
    configuration.setInt("two words", 1);
    configuration.setInt("", 1);
    configuration.setString("name", "line one\nline two");
    EXPECT_EQ(configuration.writeText(), "name tString line one line two\n");
    EXPECT_TRUE(logged("ERROR: Configuration, key 'two words' can't be stored"));
}

TEST_F(ConfigurationTest, WritesAFileThatLoadsBackTheSame) {
    std::filesystem::path path = tempPath("kivcfg.txt");
    configuration.setBool("b", true);
    // The smallest int, written as a subtraction because 2147483648 alone does not fit an int.
    configuration.setInt("i", -2147483647 - 1);
    configuration.setDouble("d", -0.5);
    configuration.setString("s", "a b");
    ASSERT_TRUE(configuration.write(path.c_str()));
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    std::string written = configuration.writeText();

    // Empties the store, so that whatever is compared below must have come from the file.
    configuration.reset();
    ASSERT_TRUE(configuration.load(path.c_str()));
    EXPECT_EQ(configuration.writeText(), written);
    std::filesystem::remove(path);
}

// The directory itself does not exist, so writing fails whatever rights the user running the test
// has.
TEST_F(ConfigurationTest, MissingOrUnwritableFile) {
    EXPECT_FALSE(configuration.load("/nonexistent-dir/kivcfg.txt"));
    EXPECT_TRUE(logged("/nonexistent-dir/kivcfg.txt doesn't exist; using defaults"));
    EXPECT_EQ(configuration.size(), 0u);
    EXPECT_FALSE(appState.isFatalError());

    configuration.setInt("i", 1);
    EXPECT_FALSE(configuration.write("/nonexistent-dir/kivcfg.txt"));
    EXPECT_TRUE(logged("unable to write /nonexistent-dir/kivcfg.txt"));
}

// The 2 << 20 letters are two megabytes, so the limit falls inside that word. The piece that was
// read has no type and is dropped, and the setting after it is never reached, yet load() still
// succeeds.
TEST_F(ConfigurationTest, ReadsOnlyTheFirstMegabyteOfAHugeFile) {
    std::filesystem::path path = tempPath("huge.txt");
    {
        // The inner block closes the stream, so the data is on disk before load() opens the file.
        std::ofstream out(path, std::ios::binary);
        out << "first tInt 1\n" << std::string(2 << 20, 'x') << " tInt 2\nlast tInt 3\n";
    }
    ASSERT_TRUE(configuration.load(path.c_str()));
    EXPECT_EQ(configuration.writeText(), "first tInt 1\n");
    std::filesystem::remove(path);
}

} // namespace

namespace {

// Builds a locale that writes decimal commas, so the test can show that neither the
// settings nor the log follow the user's locale.
bool useCommaLocale(const std::filesystem::path& dir) {
    std::string command =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    // Must be set before setlocale(), which looks there for the locale just built.
    setenv("LOCPATH", dir.c_str(), 1);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) return false;
    // Formats a number to make sure the decimal comma is really in effect; otherwise the test
    // would pass without showing anything.
    char text[16];
    std::snprintf(text, sizeof text, "%g", 0.5);
    return std::string(text) == "0,5";
}

TEST_F(ConfigurationTest, NumbersIgnoreTheUserLocale) {
    std::filesystem::path dir = tempPath("locale");
    // The directory has to exist before localedef can write into it.
    std::filesystem::create_directories(dir);
    bool active = useCommaLocale(dir);
    if (active) {
        // Reading, storing and logging happen while the comma locale is active.
        configuration.readText("a tDouble 0.25\n");
        configuration.setDouble("b", 1.5);
        dprintf("time %g", 2.5);
    }
    // The locale and LOCPATH belong to the whole process, so both are put back before any check or
    // skip can leave the test. This also covers a locale that was only partly set up.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
    if (!active) GTEST_SKIP() << "no de_DE locale can be built here";
    EXPECT_EQ(configuration.writeText(), "a tDouble 0.25\nb tDouble 1.5\n");
    EXPECT_EQ(kivLog.copyLines().back(), "time 2.5");
}

} // namespace
