/*
 * Drives the shared log through dprintf and fatal, then checks what it holds, whom it tells and
 * what it writes out. Records come from a fixed pool: a line takes one, an empty pool drops lines,
 * and refill makes room again. Text from dprintf is stored padded with blanks or cut to 199
 * characters, which withLines shows, while copyLines gives it without the padding. A fatal call
 * also raises a flag in appState, so the tests look at both the log and that flag.
 */
#include "core/Log.h"
#include "core/AppState.h"
#include "support/AppTest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

class LogTest : public AppTest {
protected:
    // Copies the text inside the callback, so no pointer to a log record is kept afterwards. An
    // index past the last line gives an empty string.
    std::string rawLine(size_t i) const {
        std::string text;
        kivLog.withLines([&](const std::vector<const LogLine*>& lines) {
            if (i < lines.size()) text = lines[i]->text;
        });
        return text;
    }
};

TEST_F(LogTest, PadsShortLinesAndCutsLongOnesWithoutEndingTheProgram) {
    struct Case {
        size_t length;
        size_t storedLength;
    } cases[] = {{0, 199}, {198, 199}, {199, 199}, {200, 199}, {5000, 199}};
    for (const Case& c : cases) {
        kivLog.reset();
        std::string message(c.length, 'x');
        dprintf("%s", message.c_str());
        ASSERT_EQ(kivLog.lineCount(), 1u) << c.length;
        std::string raw = rawLine(0);
        EXPECT_EQ(raw.size(), c.storedLength) << c.length;
        // For length 5000, kept is 199 and the search for non-blanks starts at the end of the
        // text; for length 0, kept is 0 and all 199 characters must be blanks.
        size_t kept = std::min<size_t>(c.length, 199);
        EXPECT_EQ(raw.substr(0, kept), std::string(kept, 'x'));
        EXPECT_EQ(raw.find_first_not_of(' ', kept), std::string::npos);
    }
    EXPECT_FALSE(appState.isFatalError());
}

TEST_F(LogTest, RefusesAFormatStringOf200Bytes) {
    std::string ok(199, 'f');
    dprintf(ok.c_str(), 0);
    EXPECT_FALSE(appState.isFatalError());
    // The limit applies to the format string itself. A 5000-character %s argument is merely cut,
    // but a 200-byte format is fatal and its own text is not stored.
    std::string tooLong(200, 'f');
    dprintf(tooLong.c_str(), 0);
    EXPECT_TRUE(appState.isFatalError());
    std::vector<std::string> lines = kivLog.copyLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], ok);
    EXPECT_EQ(lines[1], "*** FATAL ERROR ***");
    EXPECT_EQ(lines[2], "dprintf input too long");
}

TEST_F(LogTest, FatalAppendsMarkerAndMessageAndRaisesTheFlag) {
    dprintf("before");
    fatal("bad thing %d", 42);
    EXPECT_TRUE(appState.isFatalError());
    EXPECT_EQ(kivLog.copyLines(),
              (std::vector<std::string>{"before", "*** FATAL ERROR ***", "bad thing 42"}));
    // The fatal lines carry no padding.
    EXPECT_EQ(rawLine(2), "bad thing 42");
}

TEST_F(LogTest, EmptyPoolDropsLinesUntilRefillAndReportsTheLoss) {
    for (int i = 0; i < Log::POOL_SIZE + 5; ++i)
        dprintf("line %d", i);
    // Of the 205 calls, the first 200 keep their records and the newest five are lost.
    EXPECT_EQ(kivLog.lineCount(), size_t(Log::POOL_SIZE));
    EXPECT_EQ(kivLog.copyLines().back(), "line 199");

    // A fatal call with no record left still ends the program.
    fatal("lost");
    EXPECT_TRUE(appState.isFatalError());

    kivLog.refill();
    dprintf("after refill");
    std::vector<std::string> lines = kivLog.copyLines();
    ASSERT_EQ(lines.size(), size_t(Log::POOL_SIZE + 2));
    // Five dprintf calls and one fatal call make six: the fatal call counts once, though it would
    // have added two lines.
    EXPECT_EQ(lines[200], "(6 log lines dropped)");
    EXPECT_EQ(lines[201], "after refill");
}

// The marker is stored before the message, so it takes the last record and the message is lost.
TEST_F(LogTest, FatalWithOneRecordLeftKeepsTheMarkerAndRaisesTheFlag) {
    for (int i = 0; i < Log::POOL_SIZE - 1; ++i)
        dprintf("x");
    fatal("message");
    EXPECT_TRUE(appState.isFatalError());
    EXPECT_EQ(kivLog.copyLines().back(), "*** FATAL ERROR ***");
}

TEST_F(LogTest, CloseWritesTrimmedLinesIntoTheStateFolderMadeOnFirstUse) {
    namespace fs = std::filesystem;
    fs::path previous = fs::current_path();
    TempDir dir; // fresh: nothing an earlier process left can pass for this one's log
    fs::path start = dir.path();
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string previousState = stateHome ? stateHome : "";
    setenv("XDG_STATE_HOME", (start / "state").c_str(), 1);
    fs::current_path(start);
    appState.reset(); // takes the state folder from the variable

    dprintf("   leading blanks");
    dprintf("number %g", 0.5);
    fatal("stop");
    kivLog.close();
    fs::current_path(previous);
    setenv("XDG_STATE_HOME", previousState.c_str(), 1);

    std::ifstream in(start / "state/orvanel/kivlog.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "leading blanks\nnumber 0.5\n*** FATAL ERROR ***\nstop\n");
    // The working directory was start while the log was written, so a file placed relative to it
    // would show up here.
    EXPECT_FALSE(fs::exists(start / "kivlog.txt"));
}

TEST_F(LogTest, WriteLinesEchoesOnlyTheNewLines) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    dprintf("one");
    // The result is the index of the first line not yet written, to be passed to the next call.
    size_t next = kivLog.writeLines(out, 0);
    dprintf("two");
    next = kivLog.writeLines(out, next);
    // Closing the stream brings buffer and size up to date. The memory then belongs to the caller,
    // hence the free below.
    std::fclose(out);
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(std::string(buffer, size), "one\ntwo\n");
    free(buffer);
}

TEST_F(LogTest, ThreadsLogConcurrentlyWithoutLosingOrMixingLines) {
    // 4 x 45 = 180 lines fit into the pool of 200, so nothing is dropped even if all the refills
    // run before the first line is logged.
    const int threads = 4, perThread = 45;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                dprintf("thread %d line %d", t, i);
        });
    for (int i = 0; i < 50; ++i)
        kivLog.refill(); // the main thread refills while they log
    for (std::thread& w : workers)
        w.join();
    std::vector<std::string> lines = kivLog.copyLines();
    ASSERT_EQ(lines.size(), size_t(threads * perThread));
    std::vector<int> next(threads, 0);
    for (const std::string& line : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < threads);
        EXPECT_EQ(i, next[t]++); // each thread's lines in its own order
    }
}

// Counts the lines it is told of.
class CountingListener : public LogListener {
public:
    void logChanged() override { ++lines; }
    int lines = 0;
};

TEST_F(LogTest, ListenerHearsEveryLineUntilItRemovesItself) {
    CountingListener listening, other;
    kivLog.setListener(&listening);
    dprintf("one");
    kivLog.removeListener(&other); // not the one listening: no change
    dprintf("two");
    // The log outlives this test and holds the address of a local object, so the listener must be
    // removed before it goes out of scope.
    kivLog.removeListener(&listening);
    dprintf("three");
    EXPECT_EQ(listening.lines, 2);
    EXPECT_EQ(other.lines, 0);
}

} // namespace
