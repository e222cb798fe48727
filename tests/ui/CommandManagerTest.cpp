// The computer keyboard's commands and the MIDI keyboard menu: pages, their labels and
// colours, and the commands of the white keys, through the window and the mode manager as
// the program delivers them.
#include "support/PlayerFixture.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "midi/ModeManager.h"
#include "platform/ResourceIds.h"
#include "render/Transport.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "ui/CommandManager.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t W = KeyboardMenuPage::white;
constexpr uint32_t R = KeyboardMenuPage::red;
constexpr uint32_t G = KeyboardMenuPage::grey;
constexpr uint32_t B = KeyboardMenuPage::black;

class CommandManagerTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        createMainWindow();
        loadSong();
    }
    void TearDown() override {
        modeManager.set(ModeManager::COMMAND);
        PlayerFixture::TearDown();
    }
    // A typed character as the window receives it.
    void type(int code) { send(WM_CHAR, static_cast<WParam>(code)); }
    // A key of the MIDI keyboard, in any octave, as the input hand-over delivers it.
    void midiKey(int pitch) { modeManager.midiIn(0x90, static_cast<uint8_t>(pitch), 100, 0); }
    bool checked(uint32_t id) const { return menuManager.getMenu()->isChecked(id); }
};

TEST_F(CommandManagerTest, TypedCharacters) {
    type('t');
    EXPECT_TRUE(viewManager.showSongTime());
    EXPECT_TRUE(checked(IDM_SONG_TIME));
    type('T');
    EXPECT_FALSE(viewManager.showSongTime());
    EXPECT_FALSE(checked(IDM_SONG_TIME));

    type(26);
    EXPECT_EQ(logged("CommandManager::asciiKeyboardCommand(Undo)"), 1);
    type(25);
    EXPECT_EQ(logged("CommandManager::asciiKeyboardCommand(Redo)"), 1);
    type('x');
    EXPECT_EQ(logged("CommandManager::asciiKeyboardCommand(00000078)"), 1);

    type('p');
    EXPECT_EQ(modeManager.get(), ModeManager::PLAYVIEW);
    // During playback a character only stops it.
    type('t');
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_FALSE(viewManager.showSongTime());

    type(' ');
    EXPECT_EQ(modeManager.get(), ModeManager::PLAY);
    type(' ');
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
}

TEST_F(CommandManagerTest, ControlKeysRunTheFileCommands) {
    // Ctrl+S on an unchanged .mid offers Save As; cancelled, nothing changes.
    type(19);
    ASSERT_EQ(scripted().fileDialogs().size(), 1u);
    EXPECT_FALSE(scripted().fileDialogs()[0].mustExist);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImported);

    type(15);
    ASSERT_EQ(scripted().fileDialogs().size(), 2u);
    EXPECT_TRUE(scripted().fileDialogs()[1].mustExist);

    type(23);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEmpty);
    EXPECT_EQ(kivData.size(), 0u);
}

TEST_F(CommandManagerTest, BlackKeysChoosePagesInAnyOctave) {
    EXPECT_EQ(commandManager.getCurrentClass(), CommandManager::cmdClassFile);
    int before = scripted().invalidations(window());
    midiKey(66 + 24); // an F sharp two octaves up
    EXPECT_EQ(commandManager.getCurrentClass(), CommandManager::cmdClassEdit);
    EXPECT_GT(scripted().invalidations(window()), before);
    midiKey(60 + 4);
    EXPECT_EQ(logged("CommandManager::midiKeyboardCommand(cmdClassEdit, 4)"), 1);
    // Note-offs and note-ons of velocity 0 are no key presses.
    modeManager.midiIn(0x90, 61, 0, 0);
    modeManager.midiIn(0x80, 61, 64, 0);
    EXPECT_EQ(commandManager.getCurrentClass(), CommandManager::cmdClassEdit);
}

TEST_F(CommandManagerTest, GotoPageMovesThroughTheSong) {
    midiKey(61);
    struct Case {
        int key;
        double from;
        double to;
    } cases[] = {
        {0, 5.0, 4.75},  // C: previous note
        {2, 5.0, 5.25},  // D: next note
        {4, 2.0, 7.0},   // E: a page (half the 10 s scope) forward
        {5, 5.0, 0.0},   // F: start
        {7, 0.0, 9.875}, // G: the end of the song
        {9, 0.0, 9.875}, // A: the end
        {11, 7.0, 2.0},  // B: a page back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        scopeManager.gotoFraction(0.0);
        scopeManager.setMidTime(c.from);
        int before = scripted().invalidations(window());
        midiKey(c.key);
        EXPECT_NEAR(scopeManager.scopeMidTime(), c.to, 1e-6);
        EXPECT_GT(scripted().invalidations(window()), before);
    }
}

TEST_F(CommandManagerTest, ShowAndPlayPages) {
    midiKey(63);
    midiKey(71); // B: the keyboard menu
    EXPECT_TRUE(viewManager.showMidiKeyboardMenu());
    EXPECT_TRUE(checked(IDM_MIDI_KEYBOARD_MENU));
    midiKey(60); // a key without a command does nothing and logs nothing
    EXPECT_EQ(logged("CommandManager::midiKeyboardCommand"), 0);

    midiKey(68);
    midiKey(60);
    EXPECT_EQ(logged("CommandManager::midiKeyboardCommand(cmdClassRun, 0)"), 1);
    midiKey(67); // G: Play
    EXPECT_EQ(modeManager.get(), ModeManager::PLAY);
    // A key while playing stops, it is no command.
    midiKey(67);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
}

TEST_F(CommandManagerTest, FilePageSavesOnlyWhatNeedsIt) {
    // A fresh .mid needs saving as .kivx.
    midiKey(71);
    ASSERT_EQ(scripted().fileDialogs().size(), 1u);
    EXPECT_EQ(scripted().fileDialogs()[0].title, "Save KIV file (*.kivx)");

    // A fresh .kivx does not.
    std::string kivx = songPath() + ".kivx";
    scripted().answerFileDialog(kivx);
    midiKey(71);
    ASSERT_EQ(fileStateManager.getState(), FileStateManager::fileStateSaved);
    midiKey(71);
    EXPECT_EQ(scripted().fileDialogs().size(), 2u);

    // An edited one is saved under its name, with no dialog.
    fileStateManager.setEdited();
    midiKey(71);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateSaved);
    EXPECT_EQ(scripted().fileDialogs().size(), 2u);

    midiKey(60);
    EXPECT_EQ(logged("CommandManager::midiKeyboardCommand(cmdClassFile, 0)"), 1);
    midiKey(69); // A: Load, cancelled
    EXPECT_EQ(scripted().fileDialogs().size(), 3u);
    EXPECT_TRUE(scripted().fileDialogs()[2].mustExist);
    midiKey(62); // D: Close, asked and confirmed
    midiKey(62);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEmpty);
    midiKey(65); // F: Exit, asked and confirmed
    midiKey(65);
    EXPECT_FALSE(platform.isWindow(window()));
    std::remove(kivx.c_str());
}

// Exit and Close run only when their note comes twice within two seconds; any other note
// in between cancels and is no command itself.
TEST_F(CommandManagerTest, ExitAndCloseNotesAskFirst) {
    SimulatedClock clock(app.clock, 100.0);
    const auto status = [&] { return platform.statusText(window()); };
    midiKey(70);

    midiKey(65);
    EXPECT_TRUE(platform.isWindow(window()));
    EXPECT_EQ(status(), "Press Exit again to exit");
    midiKey(64);
    EXPECT_EQ(status(), "Exit cancelled");
    EXPECT_EQ(logged("CommandManager::midiKeyboardCommand(cmdClassFile, 4)"), 0);
    midiKey(65 + 12);
    clock.advance(2.5);
    midiKey(65); // too late: asks again
    EXPECT_TRUE(platform.isWindow(window()));
    EXPECT_EQ(status(), "Press Exit again to exit");
    midiKey(61); // a page key cancels too, and stays on this page
    EXPECT_EQ(status(), "Exit cancelled");
    EXPECT_EQ(commandManager.getCurrentClass(), CommandManager::cmdClassFile);

    midiKey(62);
    EXPECT_EQ(status(), "Press Close again to close the song");
    midiKey(65); // another command's note cancels
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImported);
    EXPECT_TRUE(platform.isWindow(window()));
    midiKey(62);
    clock.advance(1.9);
    midiKey(62);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEmpty);

    // With no song there is nothing to close or play: refused at once, logged once.
    midiKey(62);
    EXPECT_EQ(logged("CommandManager: Close refused: no song is open"), 1);
    EXPECT_EQ(status(), "Close: no song is open");
    midiKey(68);
    midiKey(67);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_EQ(logged("refused"), 1);
    EXPECT_EQ(logged("nothing to play"), 1);
    EXPECT_EQ(status(), "Play: no song is open");

    midiKey(70);
    midiKey(65);
    clock.advance(1.9);
    midiKey(65);
    EXPECT_FALSE(platform.isWindow(window()));
}

// Escape, or any other key of the computer keyboard, cancels a menu note waiting for its
// second press: the same note after it asks again, and Escape itself is no command.
TEST_F(CommandManagerTest, AKeyCancelsANoteWaitingForItsSecondPress) {
    const auto status = [&] { return platform.statusText(window()); };
    // As the platform delivers them: the key, then the character it types.
    const auto key = [&](int virtualKey, int character, uint8_t held = 0) {
        scripted().pressKey(window(), virtualKey, held, character);
        scripted().pump();
    };
    midiKey(70);
    midiKey(65); // Exit
    key(VK_ESCAPE, 27);
    EXPECT_EQ(status(), "Exit cancelled");
    midiKey(65);
    EXPECT_TRUE(platform.isWindow(window())) << "the note after Escape asks again";
    EXPECT_EQ(status(), "Press Exit again to exit");
    key(VK_ESCAPE, 27);
    midiKey(62);      // Close
    key(VK_HOME, -1); // another key cancels and does what it always does
    EXPECT_EQ(status(), "Close cancelled");
    midiKey(62);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImported);
    key(VK_MENU, -1, KEYS_ALT); // Alt, on the way to the menu bar
    midiKey(62);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImported);
    EXPECT_EQ(logged("asciiKeyboardCommand(0000001b)"), 0) << "Escape types no command";
    EXPECT_EQ(logged("wmId:1b"), 0) << "Escape is a known key";
    key(VK_ESCAPE, 27);
    EXPECT_EQ(status(), "Close cancelled");
}

TEST_F(CommandManagerTest, OnScreenKeysRunTheSamePath) {
    viewManager.setShowMidiKeyboardMenu(true);
    Rect client;
    ASSERT_TRUE(platform.getClientRect(window(), client));
    mainWindow.layoutKeyboard(client);
    auto click = [&](const Rect& key) {
        send(WM_LBUTTONDOWN, 0, makeLParam(key.left + 1, key.bottom - 1));
    };
    click(mainWindow.blackKeyRects[0]);
    EXPECT_EQ(commandManager.getCurrentClass(), CommandManager::cmdClassGoto);
    scopeManager.setMidTime(5.0);
    click(mainWindow.whiteKeyRects[3]); // F: start
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);
    click(mainWindow.whiteKeyRects[6]); // B: a page back
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.0);
    click(mainWindow.whiteKeyRects[1]); // D: next note
    EXPECT_EQ(scopeManager.scopeMidTime(), 0.25);
}

TEST_F(CommandManagerTest, StrayCommandsAreLoggedNotFatal) {
    commandManager.command(CommandManager::commandTypeMouse, 0);
    EXPECT_EQ(logged("CommandManager::command commandTypeMouse UNIMPLEMENTED"), 1);
    commandManager.command(7, 0);
    EXPECT_EQ(logged("CommandManager::command(type==7)"), 1);
    commandManager.midiKeyboardCommand(4, 0);
    EXPECT_EQ(logged("CommandManager::midiKeyboardCommand(4, 0)"), 1);
    commandManager.midiKeyboardCommand(CommandManager::cmdClassGoto, 1);
    EXPECT_EQ(logged("CommandManager::midiKeyboardCommand(cmdClassGoto, 1)"), 1);
    commandManager.midiKeyboardCommand(CommandManager::cmdClassView, 13);
    EXPECT_EQ(logged("CommandManager::midiKeyboardCommand(cmdClassView, 13)"), 1);
    EXPECT_EQ(commandManager.page(2), nullptr);
    EXPECT_EQ(logged("UNIMPLEMENTED"), 2);
    EXPECT_FALSE(appState.isFatalError());
}

std::vector<uint32_t> colors(KeyboardMenuPage* page) {
    page->update();
    std::vector<uint32_t> c;
    c.reserve(12);
    for (int k = 0; k < 12; ++k)
        c.push_back(page->item(k).color);
    return c;
}

std::vector<std::string> labels(KeyboardMenuPage* page) {
    std::vector<std::string> l;
    l.reserve(12);
    for (int k = 0; k < 12; ++k)
        l.push_back(page->item(k).label);
    return l;
}

TEST_F(CommandManagerTest, PageLabelsAndTheirColoursInThePlayer) {
    struct Case {
        int cmdClass;
        std::vector<std::string> labels; // C# D# F# G# A#, then C D E F G A B
        std::vector<uint32_t> colors;
    } cases[] = {
        {1,
         {"Goto", "Show", "Edit", "Play", "File", "<--- Note", "---> Note", "---> Page", "Home", "",
          "End", "<--- Page"},
         {R, W, W, W, W, B, B, B, B, B, B, B}},
        {3,
         {"Goto", "Show", "Edit", "Play", "File", "", "Time Divide", "Note Starts", "Full Screen",
          "Grand Staff", "Local Dynmc", "Keybd Menu"},
         {W, R, W, W, W, B, G, W, G, G, G, B}},
        {6,
         {"Goto", "Show", "Edit", "Play", "File", "Add Note", "Del Note", "", "Add Time",
          "Del Time", "", ""},
         {W, W, G, W, W, W, W, W, W, W, W, W}},
        {8,
         {"Goto", "Show", "Edit", "Play", "File", "Dub Drop", "Dub Keep", "Rec Drop", "Rec Keep",
          "Play", "Play Along", "Tapper"},
         {W, W, G, R, W, W, W, W, W, B, W, W}},
        // A .mid just loaded: Close available, nothing to save under its name.
        {10,
         {"Goto", "Show", "Edit", "Play", "File", "", "Close", "", "Exit", "", "Load", "Save"},
         {W, W, W, W, R, B, B, B, B, B, B, G}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmdClass);
        KeyboardMenuPage* page = commandManager.page(c.cmdClass);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(labels(page), c.labels);
        EXPECT_EQ(colors(page), c.colors);
    }
}

TEST_F(CommandManagerTest, ColoursFollowTheFileStateAndTheEditor) {
    KeyboardMenuPage* file = commandManager.page(CommandManager::cmdClassFile);
    fileStateManager.setOwnFormat();
    fileStateManager.setEdited();
    EXPECT_EQ(colors(file)[11], B); // Save
    kivData.clear();
    EXPECT_EQ(colors(file)[6], G); // Close
    EXPECT_EQ(colors(file)[11], G);

    appState.setMode(2);
    EXPECT_EQ(colors(commandManager.page(CommandManager::cmdClassEdit)),
              (std::vector<uint32_t>{W, W, R, W, W, G, G, G, G, G, G, G}));
    EXPECT_EQ(colors(commandManager.page(CommandManager::cmdClassRun)),
              (std::vector<uint32_t>{W, W, R, R, W, G, G, G, G, B, G, G}));
    EXPECT_EQ(colors(commandManager.page(CommandManager::cmdClassView))[7], B); // Note Starts
}

} // namespace

// The loop's keys and the Play menu's items reach the transport; the Loop item is checked
// while a loop is on.
TEST_F(CommandManagerTest, LoopAndSpeedKeysAndPlayMenuItems) {
    transport.seekTo(2.0);
    type('[');
    transport.seekTo(4.0);
    type(']');
    EXPECT_TRUE(transport.loop().active());
    EXPECT_DOUBLE_EQ(transport.loop().start, 2.0);
    EXPECT_DOUBLE_EQ(transport.loop().end, 4.0);
    EXPECT_TRUE(checked(IDM_LOOP));
    type('L');
    EXPECT_FALSE(transport.loop().active());
    EXPECT_FALSE(checked(IDM_LOOP));
    command(IDM_LOOP);
    EXPECT_TRUE(checked(IDM_LOOP));
    command(IDM_CLEAR_LOOP);
    EXPECT_FALSE(checked(IDM_LOOP));
    transport.seekTo(1.0);
    command(IDM_LOOP_START);
    transport.seekTo(3.0);
    command(IDM_LOOP_END);
    EXPECT_DOUBLE_EQ(transport.loop().start, 1.0);
    EXPECT_DOUBLE_EQ(transport.loop().end, 3.0);
    EXPECT_TRUE(checked(IDM_LOOP));

    const struct {
        int key; // a typed character, or 0 for the item
        uint32_t item;
        int percent;
    } steps[] = {
        {'-', 0, 95},        {'=', 0, 100},        {'=', 0, 105},       {'0', 0, 100},
        {0, IDM_SLOWER, 95}, {0, IDM_FASTER, 100}, {0, IDM_SLOWER, 95}, {0, IDM_NORMAL_SPEED, 100},
    };
    for (const auto& s : steps) {
        if (s.key)
            type(s.key);
        else
            command(s.item);
        EXPECT_EQ(transport.speedPercent(), s.percent) << s.key << " " << s.item;
    }
    EXPECT_EQ(logged("CommandManager::asciiKeyboardCommand"), 0);
    EXPECT_EQ(logged("MainWindow::proc(WM_COMMAND"), 0);
}

// M and W, and their Play menu items, turn the metronome and wait-for-me on and off; each
// item is checked while its setting is on.
TEST_F(CommandManagerTest, MetronomeAndWaitForMeKeysAndPlayMenuItems) {
    const struct {
        int key; // a typed character, or 0 for the item
        uint32_t item;
        bool metronome, waitForMe;
    } steps[] = {
        {'m', 0, true, false},
        {'W', 0, true, true},
        {0, IDM_METRONOME, false, true},
        {0, IDM_WAIT_FOR_ME, false, false},
    };
    for (const auto& s : steps) {
        if (s.key)
            type(s.key);
        else
            command(s.item);
        EXPECT_EQ(transport.metronome(), s.metronome) << s.key << " " << s.item;
        EXPECT_EQ(transport.waitForMe(), s.waitForMe) << s.key << " " << s.item;
        EXPECT_EQ(checked(IDM_METRONOME), s.metronome) << s.key << " " << s.item;
        EXPECT_EQ(checked(IDM_WAIT_FOR_ME), s.waitForMe) << s.key << " " << s.item;
    }
    EXPECT_EQ(logged("CommandManager::asciiKeyboardCommand"), 0);
}
