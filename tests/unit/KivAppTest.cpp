#include "app/KivApp.h"
#include "core/AppState.h"
#include "core/Log.h"
#include "ui/DiagnosticWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(KivAppTest, AcceptsPlayerAndEditorModesOnly) {
    kivLog.reset();
    diagnosticWindow.reset();
    appState.reset();
    EXPECT_EQ(appState.getMode(), 0);
    appState.setMode(1);
    EXPECT_EQ(appState.getMode(), 1);
    EXPECT_FALSE(appState.isFatalError());
    appState.setMode(3);
    EXPECT_EQ(appState.getMode(), 1);
    EXPECT_TRUE(appState.isFatalError());
    EXPECT_EQ(kivLog.copyLines().back(), "invalid application mode 3");
    EXPECT_EQ(appState.getStartingDirectory(), std::filesystem::current_path().string());
    appState.reset();
    kivLog.reset();
    diagnosticWindow.reset();
}
