// A MIDI file read in the background: the song on screen stays until the new one is read
// whole, the last open wins, a file that cannot be read leaves the song as it was, and
// closing while a song is read leaves nothing of it behind.
#include "support/PlayerFixture.h"
#include "support/SmfBuilder.h"
#include "support/StartingDirectory.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "platform/Messages.h"
#include "song/KivData.h"
#include "song/PartManager.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

class BackgroundLoadingTest : public StartingDirectory, public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        fileStateManager.setBackgroundLoading(true);
    }

    // A song of `notes` notes on one track named `name`.
    std::string writeSong(const std::string& file, const std::string& name, int notes) {
        SmfBuilder smf(1, 96);
        smf.track().text(0, 0x03, name);
        for (int i = 0; i < notes; ++i)
            smf.noteOn(i == 0 ? 0 : 12, 0, uint8_t(48 + i % 24), 90)
                .noteOff(12, 0, uint8_t(48 + i % 24));
        std::string path = dir.file(file);
        EXPECT_TRUE(smf.write(path));
        return path;
    }

    // Runs the message loop until the load under way has been taken, or 20 s went by.
    void pumpUntilLoaded() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (fileStateManager.isLoading() && std::chrono::steady_clock::now() < deadline) {
            scripted().pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(fileStateManager.isLoading());
    }

    std::string trackName() const {
        const std::string* text = partManager.getTrackText(0);
        return text ? *text : "";
    }
    std::string title() const { return platform.windowText(mainWindow.hwnd); }
};

TEST_F(BackgroundLoadingTest, TheSongShownStaysUntilTheNewOneIsReadWhole) {
    createMainWindow();
    const std::string first = writeSong("first.mid", "First", 40);
    const std::string second = writeSong("second.mid", "Second", 20000);
    fileStateManager.openSong(first, FileStateManager::Opening::Chosen);
    pumpUntilLoaded();
    ASSERT_EQ(kivData.getFileName(), first);

    fileStateManager.openSong(second, FileStateManager::Opening::Chosen);
    // Until the loop takes it, the window draws the first song, whole.
    EXPECT_TRUE(fileStateManager.isLoading());
    EXPECT_EQ(kivData.getFileName(), first);
    EXPECT_EQ(kivData.size(), 80u);
    EXPECT_EQ(trackName(), "First");
    pumpUntilLoaded();
    EXPECT_EQ(kivData.getFileName(), second);
    EXPECT_EQ(kivData.size(), 40000u);
    EXPECT_EQ(trackName(), "Second");
    EXPECT_EQ(title(), "Orvanel Player -- " + second);
    EXPECT_EQ(fileStateManager.recentFiles().files().front(), second);
    EXPECT_TRUE(scripted().messageBoxes().empty());
}

TEST_F(BackgroundLoadingTest, AnOpenWhileASongIsReadReplacesIt) {
    createMainWindow();
    const std::string big = writeSong("big.mid", "Big", 50000);
    const std::string small = writeSong("small.mid", "Small", 10);
    fileStateManager.openSong(big, FileStateManager::Opening::Chosen);
    fileStateManager.openSong(small, FileStateManager::Opening::Chosen);
    pumpUntilLoaded();
    // What the first load told the loop must not bring its song back.
    for (int i = 0; i < 5; ++i)
        scripted().pump();
    EXPECT_EQ(kivData.getFileName(), small);
    EXPECT_EQ(kivData.size(), 20u);
    EXPECT_EQ(trackName(), "Small");
    EXPECT_EQ(partManager.size(), 1u);
    EXPECT_EQ(fileStateManager.recentFiles().files().size(), 1u);
}

TEST_F(BackgroundLoadingTest, AFileThatCannotBeReadLeavesTheSongAsItWas) {
    createMainWindow();
    const std::string good = writeSong("good.mid", "Good", 40);
    const std::string bad = dir.file("bad.mid");
    std::ofstream(bad, std::ios::binary) << "MThd but not really";
    fileStateManager.openSong(good, FileStateManager::Opening::Chosen);
    pumpUntilLoaded();
    const KivEvent* firstEvent = kivData.first();

    fileStateManager.openSong(bad, FileStateManager::Opening::Chosen);
    pumpUntilLoaded();
    ASSERT_EQ(scripted().messageBoxes().size(), 1u);
    EXPECT_EQ(scripted().messageBoxes()[0].text,
              "bad.mid is damaged or cut short: Orvanel cannot read it.");
    // Not read again: the very same events.
    EXPECT_EQ(kivData.first(), firstEvent);
    EXPECT_EQ(kivData.getFileName(), good);
    EXPECT_EQ(title(), "Orvanel Player -- " + good);
    EXPECT_EQ(logged("Reopening"), 0);
}

TEST_F(BackgroundLoadingTest, TheCommandLineSongIsTakenFromTheLoopAndItsFailureToldThere) {
    appState.setMode(1);
    const std::string bad = dir.file("start.mid");
    std::ofstream(bad, std::ios::binary) << "not a song";
    app.init(nullptr, SW_SHOW, bad.c_str());
    EXPECT_TRUE(fileStateManager.isLoadingAtStart());
    pumpUntilLoaded();
    scripted().pump();
    EXPECT_EQ(logged("ERROR: unable to load " + bad), 1);
    ASSERT_EQ(scripted().messageBoxes().size(), 1u);
    EXPECT_EQ(scripted().messageBoxes()[0].owner, mainWindow.hwnd);
    EXPECT_EQ(kivData.size(), 0u);

    const std::string good = writeSong("good.mid", "Good", 40);
    fileStateManager.openSong(good, FileStateManager::Opening::CommandLine);
    EXPECT_TRUE(fileStateManager.isLoadingAtStart());
    pumpUntilLoaded();
    EXPECT_FALSE(fileStateManager.isLoadingAtStart());
    EXPECT_EQ(title(), "Orvanel Player -- " + good);
    app.close();
}

TEST_F(BackgroundLoadingTest, ClosingWhileASongIsReadLeavesNothingOfIt) {
    createMainWindow();
    const std::string big = writeSong("big.mid", "Big", 50000);
    // File > Close: the song being read does not come after it.
    fileStateManager.openSong(big, FileStateManager::Opening::Chosen);
    EXPECT_TRUE(fileStateManager.closeFile());
    EXPECT_FALSE(fileStateManager.isLoading());
    for (int i = 0; i < 5; ++i)
        scripted().pump();
    EXPECT_EQ(kivData.size(), 0u);
    EXPECT_EQ(title(), "Orvanel Player");

    // The program closing: its threads end, the song is dropped.
    appState.setMode(1);
    app.init(nullptr, SW_SHOW, big.c_str());
    app.close();
    EXPECT_FALSE(fileStateManager.isLoading());
    scripted().pump();
    EXPECT_EQ(kivData.size(), 0u);
}

} // namespace
