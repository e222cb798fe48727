// A song that fails to load tells the user why in a message box, from File > Open and
// from the command line, and the program goes on without the song.
#include "support/PlayerFixture.h"
#include "support/TempDir.h"

#include "app/DiagnosticWindow.h"
#include "app/KivApp.h"
#include "platform/ResourceIds.h"
#include "song/KivData.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs inside a fresh starting directory, where start-up and shut-down write their files.
class LoadFailureMessageTest : public PlayerFixture {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        PlayerFixture::SetUp();
    }
    void TearDown() override {
        PlayerFixture::TearDown();
        std::filesystem::current_path(previous);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    const std::vector<ScriptedPlatform::ShownMessageBox>& boxes() const {
        return scripted().messageBoxes();
    }

    TempDir dir;
    std::filesystem::path previous;
};

TEST_F(LoadFailureMessageTest, FailedOpenShowsTheReasonAndAGoodOpenShowsNothing) {
    std::string garbage = write("garbage.mid", "this is not a MIDI file at all");
    std::string missing = dir.file("gone.mid");
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {garbage, "ERROR: Song::load() first chunk wasn't a header"},
        {missing, "ERROR KivData::loadMidi unable to open " + missing + " for reading"},
        {dir.file("gone.kivx"),
         "ERROR: KivData::loadKivx() unable to open " + dir.file("gone.kivx") + " for reading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        resetEverything();
        createMainWindow();
        // An earlier error is not this load's reason.
        dprintf("ERROR: something before the open");
        scripted().answerFileDialog(c.path);
        command(IDM_OPEN);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, "Could not open " + c.path + ":\n" + c.reason);
        EXPECT_EQ(boxes()[0].caption, "Orvanel Player");
        EXPECT_EQ(boxes()[0].type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(boxes()[0].owner, window());
        EXPECT_TRUE(platform().isWindow(window()));
        EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEmpty);
    }

    resetEverything();
    createMainWindow();
    loadSong();
    std::string good = songPath();
    scripted().answerFileDialog(good);
    command(IDM_OPEN);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(kivData.fileName, good);
    std::remove(good.c_str());
}

TEST_F(LoadFailureMessageTest, TheStartUpSongReportsOnceTheLoopRuns) {
    kivApp.setMode(1);
    std::string garbage = write("start.mid", "MThd but not really");
    kivApp.init(nullptr, SW_SHOW, garbage.c_str());
    EXPECT_TRUE(boxes().empty()); // not before the window is up
    scripted().pump();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text.rfind("Could not open " + garbage + ":\nERROR: ", 0), 0u)
        << boxes()[0].text;
    EXPECT_EQ(boxes()[0].owner, mainWindow.hwnd);
    EXPECT_TRUE(platform().isWindow(mainWindow.hwnd));
    kivApp.close();

    resetEverything();
    kivApp.setMode(1);
    loadSong();
    std::string good = songPath();
    kivApp.init(nullptr, SW_SHOW, good.c_str());
    scripted().pump();
    EXPECT_TRUE(boxes().empty());
    kivApp.close();
    std::remove(good.c_str());
}

} // namespace
