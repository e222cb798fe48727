/*
 * Drives the whole program from init through run to close on the scripted platform and checks the
 * windows, threads, log and settings it leaves. StartingDirectory is the first base, so the
 * current directory and the XDG variables are in place before the program is constructed. A test
 * queues messages, keys or UI tasks first and then calls run to have them handled. The settings
 * and log files are read back only after close, which completes them. The last test goes on to
 * start further programs in the same directories, to see what one run hands to the next.
 */
#include "support/PlayerFixture.h"
#include "support/StartingDirectory.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

#include "core/AppState.h"
#include "core/LibraryLog.h"
#include "core/Log.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"
#include "platform/ResourceIds.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ViewManager.h"
#include "support/MidiTestSupport.h"
#include "ui/DiagnosticWindow.h"
#include "ui/MainWindow.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the program's start-up, loop and shut-down inside a fresh starting directory.
class ApplicationLifecycleTest : public StartingDirectory, public PlayerFixture {
protected:
    // The mode is set here because these tests leave the main window to init and do not call
    // createMainWindow, which would otherwise set it.
    void SetUp() override {
        PlayerFixture::SetUp();
        appState.setMode(1);
    }
    // Call this before init, which reads the file. The folders are made first because an ofstream
    // does not create them, and the temporary stream has closed the file by the end of its
    // statement.
    void writeConfig(const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(settingsFile()).parent_path());
        std::ofstream(settingsFile()) << text;
    }
    // What the starting directory holds besides the XDG homes of the test.
    std::vector<std::string> startFolderFiles() const {
        // A directory iterator gives names in no set order, so comparing the result with a list is
        // reliable only up to one name.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::string name = entry.path().filename().string();
            if (name != "config" && name != "state") names.push_back(name);
        }
        return names;
    }
};

TEST_F(ApplicationLifecycleTest, StartsWithoutASongAndClosesWritingBothFiles) {
    app.init(nullptr, SW_SHOW, "");
    EXPECT_EQ(logged("ERROR: unable to load"), 0);
    EXPECT_EQ(logged("Starting directory: " + dir.path()), 1);
    EXPECT_TRUE(realTimeRenderingThread.isRunning());
    // isRunning tells that the thread exists, while the running member turns true only once
    // playback starts, as the test of shut-down during playback shows.
    EXPECT_FALSE(realTimeRenderingThread.running);
    // The log window first, then the main window.
    ASSERT_EQ(windowRegistry.windows().size(), 2u);
    EXPECT_EQ(windowRegistry.windows()[1], &mainWindow);
    EXPECT_EQ(platform.windowText(mainWindow.hwnd), "Orvanel Player");

    // The close is queued before run, so the loop finds it as soon as it starts. The thread
    // outlives the loop and ends in close.
    platform.postMessage(mainWindow.hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(appState.isRequestExit());
    app.close();
    EXPECT_FALSE(realTimeRenderingThread.isRunning());

    std::vector<std::string> log = readLines(logFile());
    ASSERT_GE(log.size(), 3u);
    // The day is matched as two characters, the first a space or a digit, because the compiler's
    // __DATE__ pads a day below 10 with a space.
    EXPECT_TRUE(std::regex_match(
        log.front(),
        std::regex(
            R"(Orvanel Player  \d\d:\d\d:\d\d starting \(built \w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d\))")))
        << log.front();
    EXPECT_TRUE(std::regex_match(log.back(), std::regex(R"(\d\d:\d\d:\d\d  Orvanel closing)")))
        << log.back();

    std::string config = readText(settingsFile());
    // The first two entries check default values too. The window edges stop at the type, so any
    // position is accepted.
    for (const char* key : {"viewManager.showNowLine tBool 1", "viewManager.displayType tInt 0",
                            "mainWindow.top tInt", "mainWindow.right tInt",
                            "diagnosticWindow.left tInt", "diagnosticWindow.bottom tInt"})
        EXPECT_NE(config.find(key), std::string::npos) << key;
}

TEST_F(ApplicationLifecycleTest, ReopensTheMainWindowWhereItWas) {
    writeConfig("mainWindow.top tInt 40\nmainWindow.left tInt 30\n"
                "mainWindow.bottom tInt 440\nmainWindow.right tInt 630\n");
    app.init(nullptr, SW_SHOW, "");
    WindowPlacement placement;
    ASSERT_TRUE(platform.getWindowPlacement(mainWindow.hwnd, placement));
    // Rect takes left, top, right, bottom, whereas the settings above are written top, left,
    // bottom, right.
    EXPECT_EQ(placement.normal, (Rect{30, 40, 630, 440}));
    app.close();
    EXPECT_NE(readText(settingsFile()).find("mainWindow.right tInt 630"), std::string::npos);
}

TEST_F(ApplicationLifecycleTest, RemembersWhereTheLogWindowWasMovedTo) {
    // The log window is hidden by default, so it is switched on before init creates the windows.
    viewManager.setShowDiagnosticWindow(true);
    app.init(nullptr, SW_SHOW, "");
    // A move alone does not repaint the log window.
    scripted().move(diagnosticWindow.hwnd, 300, 200);
    // run is not called between the move and close, so the saved position cannot depend on the
    // loop having handled anything.
    app.close();
    std::string config = readText(settingsFile());
    EXPECT_NE(config.find("diagnosticWindow.left tInt 300"), std::string::npos) << config;
    EXPECT_NE(config.find("diagnosticWindow.top tInt 200"), std::string::npos);
}

TEST_F(ApplicationLifecycleTest, ShutDownDuringPlaybackLeavesNoDeviceOrThreadRunning) {
    // The devices must be in place before init, which opens the input that isInOpen checks below.
    ScopedMidiDevices midi(midiObject, {"Keys"}, {"Recorder"});
    // This is called for the file it writes at songPath(), which init then loads as the
    // command-line song.
    loadSong();
    app.init(nullptr, SW_SHOW, songPath().c_str());
    ASSERT_TRUE(midiObject.isInOpen());
    modeManager.set(ModeManager::PLAY);
    // Asserted so that the checks after close really concern a program that was playing when the
    // close was queued.
    ASSERT_TRUE(realTimeRenderingThread.running);
    platform.postMessage(mainWindow.hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.run(), 0);
    app.close();
    EXPECT_FALSE(realTimeRenderingThread.isRunning());
    EXPECT_FALSE(midiObject.isInOpen());
    EXPECT_FALSE(midiObject.isOutOpen());
    // The scripted devices keep their own count of open inputs, so this does not rest on
    // midiObject's flags alone.
    EXPECT_EQ(midi.devices().openInputs(), 0);
}

TEST_F(ApplicationLifecycleTest, AcceleratorsOpenAboutOnlyFromTheMainWindow) {
    app.init(nullptr, SW_SHOW, "");
    // pressKey only queues the key, so each press needs its own run before the dialogs are looked
    // at. This run returns with the main window still open, which lets the second press follow.
    scripted().pressKey(diagnosticWindow.hwnd, VK_OEM_2, KEYS_ALT | KEYS_SHIFT, '?');
    app.run();
    EXPECT_TRUE(scripted().dialogs().empty());
    scripted().pressKey(mainWindow.hwnd, VK_OEM_2, KEYS_ALT, '/');
    app.run();
    // The list holds the dialogs of the whole test, so a size of 1 also shows that the first press
    // opened none later.
    ASSERT_EQ(scripted().dialogs().size(), 1u);
    EXPECT_EQ(scripted().dialogs()[0].resourceId, IDD_ABOUT);
    app.close();
}

TEST_F(ApplicationLifecycleTest, LoadsTheCommandLineSong) {
    // loadSong fills kivData as well as writing the file, so the song's presence in the store
    // would prove nothing here; the log and the title are checked instead.
    loadSong();
    app.init(nullptr, SW_SHOW, songPath().c_str());
    EXPECT_EQ(logged("ERROR: unable to load"), 0);
    EXPECT_EQ(platform.windowText(mainWindow.hwnd), "Orvanel Player -- " + songPath());
    app.close();
}

TEST_F(ApplicationLifecycleTest, SaysWhyTheCommandLineSongDidNotLoad) {
    // The spaces in the name check that the command line is taken as one path and not split into
    // words.
    std::string missing = dir.file("no such song.mid");
    app.init(nullptr, SW_SHOW, missing.c_str());
    EXPECT_EQ(logged("ERROR: unable to load " + missing), 1);
    EXPECT_TRUE(platform.isWindow(mainWindow.hwnd));
    app.close();
}

TEST_F(ApplicationLifecycleTest, FatalErrorAtStartEndsTheLoopWithFailureAndStillWritesFiles) {
    app.init(nullptr, SW_SHOW, "");
    fatal("raised during start-up");
    EXPECT_TRUE(platform.isWindow(mainWindow.hwnd));
    // The first message is handled, then the loop ends without waiting for a quit.
    platform.postMessage(mainWindow.hwnd, WM_COMMAND, IDM_NOW_LINE, 0);
    // Each command flips the now line, which starts shown. One handled command leaves it hidden,
    // while two would show it again, so the check below proves that the second was not handled.
    platform.postMessage(mainWindow.hwnd, WM_COMMAND, IDM_NOW_LINE, 0);
    EXPECT_NE(app.run(), 0);
    EXPECT_FALSE(viewManager.showNowLine());

    // Whatever folder a file dialog moved to, the files land in the XDG folders.
    TempDir elsewhere;
    // StartingDirectory's destructor puts the earlier current directory back, so the test need not
    // do so itself.
    std::filesystem::current_path(elsewhere.path());
    app.close();
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    EXPECT_TRUE(startFolderFiles().empty());
    std::vector<std::string> log = readLines(logFile());
    ASSERT_GE(log.size(), 3u);
    EXPECT_NE(std::find(log.begin(), log.end(), "*** FATAL ERROR ***"), log.end());
    EXPECT_NE(log.back().find("Orvanel closing"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(settingsFile()));
}

// An older set-up's kivcfg.txt in the starting directory is still read, after the
// program's own settings, and is left as it was; the start folder gets nothing new.
TEST_F(ApplicationLifecycleTest, ReadsAStartFolderSettingsFileButWritesOnlyItsOwn) {
    // The start folder's file is read later and wins where both have a key: displayType goes from
    // 3 to 5. It has no noteHeight, so that stays 2, and close writes both merged values to the
    // program's own file.
    writeConfig("viewManager.displayType tInt 3\nviewManager.noteHeight tDouble 2\n");
    const std::string local = "viewManager.displayType tInt 5\n";
    std::ofstream(dir.file("kivcfg.txt")) << local;
    app.init(nullptr, SW_SHOW, "");
    EXPECT_EQ(viewManager.displayTypeNumber(), 5);
    EXPECT_EQ(logged("Settings also read from " + dir.file("kivcfg.txt")), 1);
    app.close();
    EXPECT_EQ(readText(dir.file("kivcfg.txt")), local);
    EXPECT_EQ(startFolderFiles(), std::vector<std::string>{"kivcfg.txt"});
    const std::string own = readText(settingsFile());
    EXPECT_NE(own.find("viewManager.noteHeight tDouble 2"), std::string::npos) << own;
    EXPECT_NE(own.find("viewManager.displayType tInt 5"), std::string::npos) << own;
}

// The log window stays hidden, so nothing paints it: the loop itself keeps the pool
// full, a library's flood costs one line and a count, and kivlog.txt ends with the
// closing line, saying how many lines a single burst beyond the pool lost.
TEST_F(ApplicationLifecycleTest, TheLogKeepsTheWholeRunWithTheLogWindowHidden) {
    // Clears the library messages counted so far, so that the repeat count below covers this
    // test's alone.
    kivLog.library().reset();
    app.init(nullptr, SW_SHOW, "");
    ASSERT_FALSE(viewManager.showDiagnosticWindow());
    // Four separate tasks let the loop empty the pool between batches. They give 4 x 150 = 600
    // numbered lines and 4 x 1000 = 4000 equal library messages.
    for (int batch = 0; batch < 4; ++batch)
        platform.runOnUiThread([batch] {
            for (int i = 0; i < 150; ++i)
                dprintf("batch %d line %d", batch, i);
            for (int i = 0; i < 1000; ++i)
                logLibraryMessage("FluidSynth", "fluid_synth_noteon: Ringbuffer full\n");
        });
    // One task cannot be interrupted by the loop, so the pool fills and the last 50 lines find no
    // room. The count is exactly 50 only if the earlier batches have left the pool by then.
    platform.runOnUiThread([] {
        for (int i = 0; i < Log::POOL_SIZE + 50; ++i)
            dprintf("burst %d", i);
    });
    platform.postMessage(mainWindow.hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.run(), 0);
    app.close();

    std::vector<std::string> log = readLines(logFile());
    // Counts the lines that contain part, not its occurrences.
    auto count = [&](const std::string& part) {
        return std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    };
    EXPECT_EQ(count("batch 3 line 149"), 1);
    // The trailing space matters: it keeps "(50 log lines dropped)" out of the 600.
    EXPECT_EQ(count("line "), 600);
    // The text matches two lines, the first message itself and the summary of the other 3999. The
    // numbered lines between the batches do not start a new count.
    EXPECT_EQ(count("FluidSynth: fluid_synth_noteon: Ringbuffer full"), 2);
    EXPECT_EQ(count("FluidSynth: fluid_synth_noteon: Ringbuffer full (repeated 3999 times)"), 1);
    EXPECT_EQ(count("(50 log lines dropped)"), 1);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("Orvanel closing"), std::string::npos) << log.back();
}

} // namespace

// SIGTERM, SIGINT or SIGHUP (through QtTerminationSignals) during live play: the program
// ends as File > Exit without its questions, with status 0 and both files written, and
// keeps the take; the next start asks about it and opens it as a song without a name.
TEST_F(ApplicationLifecycleTest, AnEndRequestKeepsTheLiveTakeForTheNextStart) {
    app.init(nullptr, SW_SHOW, "");
    modeManager.set(ModeManager::LIVEPLAY);
    ASSERT_EQ(modeManager.get(), ModeManager::LIVEPLAY);
    // 0x90 is a MIDI note-on and 0x80 a note-off, so the take is one note from 0.5 to 1.0 s. Those
    // are the two events expected in the file and in the reopened song.
    kivData.addRealTime(0.5, 0x90, 60, 100);
    kivData.updatePendingNoteOffs(1.0);
    kivData.addRealTime(1.0, 0x80, 60, 0);
    // The request is made directly from a UI task with 15, the number of SIGTERM, so no signal is
    // raised in the test process.
    platform.runOnUiThread([this] { app.endOnRequest(15); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_TRUE(scripted().messageBoxes().empty()) << "no question on the way out";
    app.close();
    const std::string take = app.unsavedTakeFile().string();
    EXPECT_EQ(take, dir.file("state/orvanel/unsaved-take.kivx"));
    EXPECT_NE(readText(take).find("EVENTS 2\n"), std::string::npos) << readText(take);
    EXPECT_TRUE(std::filesystem::exists(settingsFile()));
    EXPECT_EQ(logged("The take that was not saved is kept in " + take), 1);
    EXPECT_NE(readText(logFile()).find("Orvanel closing"), std::string::npos);

    // Each start removes the file whatever the answer, so its content is kept here and written
    // back at the end of each pass for the next one.
    const std::string kept = readText(take);
    for (int answer : {IDNO, IDYES}) {
        Application next;
        // The new program has a platform of its own, so the answers must be given to that one and
        // not to the fixture's scripted().
        auto& asked = static_cast<ScriptedPlatform&>(next.platform);
        next.appState.setMode(1);
        next.init(nullptr, SW_SHOW, "");
        // The answer is set after init and before run, so the question has to come from the loop.
        asked.answerMessageBox(answer);
        asked.answerDialog(IDCANCEL, IDD_SAVE_CHANGES); // an opened take asks at Exit
        next.platform.postMessage(next.mainWindow.hwnd, WM_CLOSE, 0, 0);
        next.run();
        ASSERT_EQ(asked.messageBoxes().size(), 1u);
        EXPECT_EQ(asked.messageBoxes().back().text, "Open the take that was not saved?");
        EXPECT_FALSE(std::filesystem::exists(take)) << "offered once";
        EXPECT_EQ(next.kivData.size(), answer == IDYES ? 2u : 0u);
        if (answer == IDYES) {
            EXPECT_EQ(next.kivData.getFileName(), "");
            EXPECT_TRUE(next.fileStateManager.isEdited());
        }
        next.close();
        std::ofstream(take) << kept;
    }
}
