// A song read incompletely says so in the title, and saving asks before it replaces the
// file the song came from, from Save and from "Save changes?" alike.
#include "support/PlayerFixture.h"

#include "platform/ResourceIds.h"
#include "song/KivData.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"
#include "ui/FileStateManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class IncompleteSongTest : public PlayerFixture {
protected:
    std::string title() const { return platform.windowText(window()); }
    TempDir dir;
};

} // namespace

TEST_F(IncompleteSongTest, SaveAsksBeforeReplacingTheFile) {
    createMainWindow();
    loadSong();
    const size_t events = kivData.size();
    const std::string path = dir.file("song.kivx");
    ASSERT_TRUE(kivData.saveKivxAs(path));
    std::string damaged = readText(path);
    const size_t width = damaged.find("WIDTH 1 10\n");
    ASSERT_NE(width, std::string::npos);
    damaged.replace(width, 10, "WIDTH 1 0,5");
    std::ofstream(path, std::ios::binary) << damaged;

    scripted().answerFileDialog(path);
    command(IDM_OPEN);
    EXPECT_EQ(kivData.size(), events);
    EXPECT_TRUE(kivData.isIncomplete());
    EXPECT_EQ(title().substr(title().size() - 13), " [incomplete]");

    // Opening it said so already; the question comes on top of that.
    const size_t opened = scripted().messageBoxes().size();
    command(IDM_INVERT);
    const std::string question = "This song was read incompletely from " + path +
                                 "; saving will replace the file with what was read.";
    scripted().answerMessageBox(IDCANCEL);
    command(IDM_SAVE);
    ASSERT_EQ(scripted().messageBoxes().size(), opened + 1);
    EXPECT_EQ(scripted().messageBoxes()[opened].text, question);
    EXPECT_EQ(scripted().messageBoxes()[opened].type, MB_OKCANCEL | MB_ICONWARNING);
    EXPECT_EQ(readText(path), damaged);

    // "Save changes?" answered Save, then the question answered Cancel: nothing closes.
    scripted().answerDialog(IDOK, IDD_SAVE_CHANGES);
    scripted().answerMessageBox(IDCANCEL);
    command(IDM_CLOSE);
    EXPECT_EQ(scripted().messageBoxes().size(), opened + 2);
    EXPECT_EQ(kivData.size(), events);
    EXPECT_EQ(readText(path), damaged);

    scripted().answerMessageBox(IDOK);
    command(IDM_SAVE);
    EXPECT_EQ(scripted().messageBoxes().size(), opened + 3);
    EXPECT_NE(readText(path).find("WIDTH 1 10\n"), std::string::npos);
    EXPECT_FALSE(kivData.isIncomplete());
    EXPECT_EQ(title().find("[incomplete]"), std::string::npos);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateSaved);
}
