// File > "Export video...": the choice the dialog returns is exported in the background,
// playback stops first, a cancel leaves no file, and MIDI input comes back afterwards.
#include "midi/ModeManager.h"
#include "platform/ResourceIds.h"
#include "platform/video/ExportDialogs.h"
#include "support/DecodedVideo.h"
#include "support/MidiTestSupport.h"
#include "support/PlayerFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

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
    }

    ScriptedExportDialogs& dialogs = static_cast<ScriptedExportDialogs&>(app.exportDialogs);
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

// The export borrows the MIDI input from the window and gives it back however it ends.
TEST_F(ExportVideoCommandTest, MidiInputComesBackAfterACancelAndAFailure) {
    ScopedMidiDevices midi(midiObject, {"Keys"}, {});
    int heard = 0;
    ASSERT_TRUE(midiObject.setIn(0, [&](uint8_t, uint8_t, uint8_t, double) { ++heard; }));
    auto keyComesThrough = [&] {
        const int before = heard;
        midi.devices().inject(0x90, 60, 100, 0.0);
        pumpUi(platform);
        return heard == before + 1;
    };

    dialogs.cancelAfter = 5;
    command(IDM_EXPORT_VIDEO);
    ASSERT_EQ(logged("Video export cancelled"), 1);
    EXPECT_TRUE(keyComesThrough());

    dialogs.cancelAfter = 0;
    dialogs.choice.path = dir.file("no such folder/song.mp4");
    command(IDM_EXPORT_VIDEO);
    ASSERT_EQ(logged("video export failed"), 1);
    EXPECT_TRUE(keyComesThrough());
    midiObject.setIn(0, nullptr);
}

// The dialog opens as it was left, also after a cancel, and a written video ends with a
// message that offers to show its folder.
TEST_F(ExportVideoCommandTest, TheDialogOpensAsItWasLeftAndTheEndOffersTheFolder) {
    scripted().answerMessageBox(IDYES);
    command(IDM_EXPORT_VIDEO);
    ASSERT_EQ(scripted().messageBoxes().size(), 1u);
    EXPECT_EQ(scripted().messageBoxes()[0].caption, "Video exported");
    EXPECT_NE(scripted().messageBoxes()[0].text.find(dialogs.choice.path), std::string::npos);
    EXPECT_EQ(scripted().openedFolders(), std::vector<std::string>{dir.path()});

    dialogs.answer = false; // changed, then cancelled
    dialogs.choice.width = 854;
    dialogs.choice.height = 480;
    dialogs.choice.framesPerSecond = 30;
    dialogs.choice.from = 1.5;
    command(IDM_EXPORT_VIDEO);
    dialogs.edit = false; // opened and cancelled as it is
    command(IDM_EXPORT_VIDEO);
    const ExportChoice& shown = dialogs.proposed;
    EXPECT_EQ(shown.width, 854);
    EXPECT_EQ(shown.height, 480);
    EXPECT_EQ(shown.framesPerSecond, 30);
    EXPECT_EQ(shown.from, 1.5);
    EXPECT_EQ(shown.to, 2.0);
    EXPECT_EQ(std::filesystem::path(shown.path).parent_path(), dir.path()) << "the folder chosen";
    EXPECT_EQ(scripted().messageBoxes().size(), 1u) << "a cancel says nothing";
}

} // namespace
