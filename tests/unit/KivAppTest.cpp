/*
 * Checks that an unknown mode is logged and flagged as fatal while the previous mode stays in
 * force, and that the starting directory is the one the process runs in.
 */
#include "core/AppState.h"
#include "core/Log.h"
#include "support/AppTest.h"

#include <gtest/gtest.h>

#include <filesystem>

class KivAppTest : public AppTest {};

TEST_F(KivAppTest, AcceptsPlayerAndEditorModesOnly) {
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
