// A song that fails to load tells the user why in a message box, from File > Open and
// from the command line, with the reader's line as the detail; the program goes on with
// the song it had.
#include "support/PlayerFixture.h"
#include "support/StartingDirectory.h"

#include "core/AppState.h"
#include "core/Log.h"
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
class LoadFailureMessageTest : public StartingDirectory, public PlayerFixture {
protected:
    // Creates a file in the starting directory and returns its full path. Binary mode keeps the
    // bytes as given, and the temporary stream closes before the return, so the file is complete
    // when the program opens it.
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The list grows over a whole test, so a test with several opens notes the size first and
    // expects one more.
    const std::vector<ScriptedPlatform::ShownMessageBox>& boxes() const {
        return scripted().messageBoxes();
    }
};

TEST_F(LoadFailureMessageTest, FailedOpenShowsTheReasonAndAGoodOpenShowsNothing) {
    std::string garbage = write("garbage.mid", "this is not a MIDI file at all");
    // Only the path is made; no file is written, which gives the not-found case.
    std::string missing = dir.file("gone.mid");
    struct Case {
        std::string path;
        std::string sentence;
        // The reader's own log lines, joined by a newline when there are several.
        std::string detail;
    } cases[] = {
        {garbage, "garbage.mid is not a MIDI file: it does not start with a MIDI header.",
         "ERROR: Song::load() first chunk wasn't a header"},
        {missing, "gone.mid was not found. Check the file's name and folder.",
         "ERROR KivData::loadMidi unable to open " + missing +
             " for reading\nSystem: No such file or directory"},
        {write("song.midi.txt", "x"),
         "song.midi.txt: Orvanel opens .mid, .midi, .kivx and .kivdat files.",
         "ERROR: extension is '.txt'\nERROR: KivData::load(" + dir.file("song.midi.txt") + ")"},
    };
    // No song is loaded yet, so the state after each failure must still be empty.
    createMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const size_t shown = boxes().size();
        scripted().answerFileDialog(c.path);
        command(IDM_OPEN);
        ASSERT_EQ(boxes().size(), shown + 1);
        EXPECT_EQ(boxes().back().text, c.sentence);
        EXPECT_EQ(boxes().back().detail, c.detail);
        EXPECT_EQ(boxes().back().caption, "Orvanel Player");
        EXPECT_EQ(boxes().back().type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(boxes().back().owner, window());
        EXPECT_TRUE(platform.isWindow(window()));
        EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEmpty);
    }

    const size_t shown = boxes().size();
    loadSong();
    std::string good = songPath();
    scripted().answerFileDialog(good);
    command(IDM_OPEN);
    EXPECT_EQ(boxes().size(), shown);
    EXPECT_EQ(kivData.getFileName(), good);
    // Kept to show that the failed open below leaves the song's events alone, not just its name.
    const size_t events = kivData.size();

    // The song on screen stays when the next one cannot be opened, with its title also
    // while the message is up.
    scripted().answerFileDialog(garbage);
    command(IDM_OPEN);
    ASSERT_EQ(boxes().size(), shown + 1);
    EXPECT_EQ(boxes().back().ownerTitle, "Orvanel Player -- " + good);
    EXPECT_EQ(platform.windowText(window()), "Orvanel Player -- " + good);
    EXPECT_EQ(kivData.getFileName(), good);
    EXPECT_EQ(kivData.size(), events);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImported);
    // This fixture has no TearDown of its own, so the file that loadSong wrote is removed here.
    std::remove(good.c_str());
}

TEST_F(LoadFailureMessageTest, APartlyReadSongOpensWithAWarning) {
    createMainWindow();
    // The first line announces three events, but the third breaks off after "7"; the two complete
    // ones, a note-on and note-off of key 3c, are kept.
    std::string path = write("short.kivx", "EVENTS 3\n0 4 0 90 3c 64\n10 4 0 80 3c 00\n7");
    scripted().answerFileDialog(path);
    command(IDM_OPEN);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].type, MB_OK | MB_ICONWARNING);
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // text begins.
    EXPECT_EQ(boxes()[0].text.rfind("short.kivx was read only in part", 0), 0u) << boxes()[0].text;
    EXPECT_EQ(kivData.getFileName(), path);
    EXPECT_EQ(kivData.size(), 2u);
}

TEST_F(LoadFailureMessageTest, TheStartUpSongReportsOnceTheLoopRuns) {
    appState.setMode(1);
    // These bytes do begin with the MIDI tag MThd, so the user is told of a damaged file and not
    // of a wrong kind of file, although the detail is the same line as for garbage.mid.
    std::string garbage = write("start.mid", "MThd but not really");
    app.init(nullptr, SW_SHOW, garbage.c_str());
    EXPECT_TRUE(boxes().empty()); // not before the window is up
    // The failed load happened during init, but its message waits for the message loop, which runs
    // here.
    scripted().pump();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "start.mid is damaged or cut short: Orvanel cannot read it.");
    EXPECT_EQ(boxes()[0].detail, "ERROR: Song::load() first chunk wasn't a header");
    EXPECT_EQ(boxes()[0].owner, mainWindow.hwnd);
    EXPECT_TRUE(platform.isWindow(mainWindow.hwnd));
    app.close();
}

TEST_F(LoadFailureMessageTest, AGoodStartUpSongShowsNothing) {
    appState.setMode(1);
    // Called for the file it writes, which init is then given as the start-up song.
    loadSong();
    std::string good = songPath();
    app.init(nullptr, SW_SHOW, good.c_str());
    // Without this the empty list would prove nothing, because a start-up failure is shown only
    // once the loop runs.
    scripted().pump();
    EXPECT_TRUE(boxes().empty());
    app.close();
    std::remove(good.c_str());
}

} // namespace
