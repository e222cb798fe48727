#include "app/KivApp.h"
#include "app/DiagnosticWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(KivAppTest, AcceptsPlayerAndEditorModesOnly) {
    diagnosticWindow.reset();
    kivApp.reset();
    EXPECT_EQ(kivApp.getMode(), 0);
    kivApp.setMode(1);
    EXPECT_EQ(kivApp.getMode(), 1);
    EXPECT_FALSE(kivApp.isFatalError());
    kivApp.setMode(3);
    EXPECT_EQ(kivApp.getMode(), 1);
    EXPECT_TRUE(kivApp.isFatalError());
    EXPECT_EQ(diagnosticWindow.copyLines().back(), "invalid application mode 3");
    EXPECT_EQ(kivApp.getStartingDirectory(), std::filesystem::current_path().string());
    kivApp.reset();
    diagnosticWindow.reset();
}
