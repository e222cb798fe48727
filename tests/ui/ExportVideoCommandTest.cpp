// File > "Export video...": the choice the dialog returns is exported in the background,
// playback stops first, and a cancel leaves no file.
#include "midi/ModeManager.h"
#include "platform/ResourceIds.h"
#include "platform/video/ExportDialogs.h"
#include "support/DecodedVideo.h"
#include "support/PlayerFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs the menu's video export with scripted dialogs and checks what it leaves behind. SetUp fills
// in one choice, a 64 by 48 picture at 20 frames per second written into a temporary folder, and
// registers the dialogs for the command to use. One test decodes the finished file, the other
// alters the script before each command.
class ExportVideoCommandTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        createMainWindow();
        loadSong();
        dialogs.choice.width = 64;
        dialogs.choice.height = 48;
        dialogs.choice.framesPerSecond = 20;
        dialogs.choice.from = 1.0;
        dialogs.choice.to = 2.0;
        dialogs.choice.path = dir.file("song.mp4");
        setExportDialogs(&dialogs);
    }
    void TearDown() override {
        // The registered pointer refers to a member of this fixture, so it is cleared before that
        // member is destroyed.
        setExportDialogs(nullptr);
        PlayerFixture::TearDown();
    }

    ScriptedExportDialogs dialogs;
    TempDir dir;
};

TEST_F(ExportVideoCommandTest, ExportsTheChosenStretchAndStopsPlayback) {
    modeManager.set(ModeManager::PLAY);
    command(IDM_EXPORT_VIDEO);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_EQ(dialogs.settingsShown, 1);
    // From 1.0 to 2.0 at 20 frames per second makes 20 pictures.
    EXPECT_EQ(dialogs.lastDone, 20);
    const DecodedVideo video = DecodedVideo::read(dialogs.choice.path);
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ(video.width, 64);
    EXPECT_EQ(video.pictures.size(), 20u);
    EXPECT_EQ(logged("Exported video"), 1);
}

TEST_F(ExportVideoCommandTest, CancelOrAFailureLeavesNoFile) {
    dialogs.cancelAfter = 5;
    command(IDM_EXPORT_VIDEO);
    EXPECT_EQ(logged("Video export cancelled"), 1);

    dialogs.cancelAfter = 0;
    dialogs.choice.width = 63; // refused before anything is written
    command(IDM_EXPORT_VIDEO);
    // One box in total, so the cancelled export before it showed none.
    ASSERT_EQ(scripted().messageBoxes().size(), 1u);

    dialogs.answer = false;
    command(IDM_EXPORT_VIDEO);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
