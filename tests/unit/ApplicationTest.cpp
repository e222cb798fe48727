#include "core/AppState.h"
#include "core/Log.h"
#include "support/AppTest.h"

#include <gtest/gtest.h>

#include <filesystem>

class ApplicationTest : public AppTest {};

TEST_F(ApplicationTest, AcceptsPlayerAndEditorModesOnly) {
    EXPECT_EQ(appState.getMode(), 0);
    appState.setMode(1);
    EXPECT_EQ(appState.getMode(), 1);
    EXPECT_FALSE(appState.isFatalError());
    appState.setMode(3);
    EXPECT_EQ(appState.getMode(), 1);
    EXPECT_TRUE(appState.isFatalError());
    EXPECT_EQ(kivLog.copyLines().back(), "invalid application mode 3");
    EXPECT_EQ(appState.getStartingDirectory(), std::filesystem::current_path().string());
}

// Each program logs into its own log; the newest one built is the one dprintf reaches,
// and the one before takes over again when it goes.
TEST_F(ApplicationTest, LinesGoToTheNewestProgramUntilItGoes) {
    dprintf("outer before");
    {
        Application inner;
        dprintf("inner");
        EXPECT_EQ(inner.kivLog.copyLines().back(), "inner");
        EXPECT_EQ(logged("inner"), 0);
        EXPECT_EQ(Log::installed(), &inner.kivLog);
    }
    dprintf("outer after");
    EXPECT_EQ(logged("outer before"), 1);
    EXPECT_EQ(logged("outer after"), 1);
    EXPECT_EQ(Log::installed(), &kivLog);
}

// Without a program, a line goes to standard error instead of nowhere.
TEST(ApplicationLog, WithoutAProgramLinesGoToStandardError) {
    Log* installed = Log::install(nullptr);
    testing::internal::CaptureStderr();
    dprintf("no program %d", 7);
    const std::string printed = testing::internal::GetCapturedStderr();
    Log::install(installed);
    EXPECT_EQ(printed, "no program 7\n");
}
