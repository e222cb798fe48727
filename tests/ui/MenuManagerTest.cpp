/*
 * Sends menu commands to a real main window and checks that each one changes the setting it stands
 * for and the menu that shows it. The tests send an item id with command(), then read the state
 * from its owner (viewManager, appState, the log or the scripted platform) and, where the item has
 * one, its check mark. Other tests change the file state directly or walk the menu tree. Since
 * commands act on shared managers, the steps inside a test build on each other.
 */
#include "support/PlayerFixture.h"

#include "core/AppState.h"
#include "platform/Menu.h"
#include "platform/ResourceIds.h"
#include "render/ViewManager.h"
#include "resources/Resources.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class MenuManagerTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        createMainWindow();
    }
    bool checked(uint32_t id) const { return menuManager.getMenu()->isChecked(id); }
    bool enabled(uint32_t id) const { return menuManager.getMenu()->isEnabled(id); }
};

TEST_F(MenuManagerTest, DeviceSubmenusLoseTheirPlaceholders) {
    Menu* midi = menuManager.getMenu()->subMenu(MenuManager::midiMenuPosition);
    ASSERT_NE(midi, nullptr);
    ASSERT_NE(midi->subMenu(MenuManager::midiInPosition), nullptr);
    ASSERT_NE(midi->subMenu(MenuManager::midiOutPosition), nullptr);
    EXPECT_EQ(menuManager.getMenu()->findItem(IDM_MIDI_IN_NONE), nullptr);
    EXPECT_EQ(menuManager.getMenu()->findItem(IDM_MIDI_OUT_NONE), nullptr);
    // Device items are numbered from 201, inputs first, one per device found.
    std::vector<uint32_t> ids = menuManager.getInIds();
    // The outputs are appended to a copy of the input ids, because numbering runs on across both
    // lists: with two inputs and one output, the output must be 203.
    ids.insert(ids.end(), menuManager.getOutIds().begin(), menuManager.getOutIds().end());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], IDM_FIRST_DEVICE + i);
    EXPECT_EQ(midi->subMenu(MenuManager::midiInPosition)->count(),
              static_cast<int>(menuManager.getInIds().size()));
    EXPECT_EQ(midi->subMenu(MenuManager::midiOutPosition)->count(),
              static_cast<int>(menuManager.getOutIds().size()));
}

TEST_F(MenuManagerTest, DisplayTypeItemsFollowTheMenuOrder) {
    // The index is the display type and the value its item id. The ids do not rise with the type
    // (type 3 is item 177, type 4 is 176), so the table cannot be replaced by an offset.
    const uint32_t itemOfType[12] = {170, 172, 171, 177, 176, 174, 173, 178, 175, 193, 194, 195};
    for (int type = 0; type < 12; ++type) {
        SCOPED_TRACE(type);
        command(itemOfType[type]);
        EXPECT_EQ(viewManager.displayType(), displayTypeFromNumber(type));
        // All twelve items are read after each command, so a mark left on the previous type fails
        // too.
        for (int other = 0; other < 12; ++other)
            EXPECT_EQ(checked(itemOfType[other]), other == type);
    }
}

TEST_F(MenuManagerTest, ViewCommandsToggleSettingsAndCheckMarks) {
    // At start-up the check marks show the defaults.
    EXPECT_TRUE(checked(IDM_NOW_LINE));
    EXPECT_FALSE(checked(IDM_SONG_TIME));
    EXPECT_TRUE(checked(IDM_COLOR_BY_PART));
    EXPECT_TRUE(checked(IDM_START_LINES_NONE));
    EXPECT_TRUE(checked(IDM_DISPLAY_PIANO_ROLL));

    command(IDM_NOW_LINE);
    EXPECT_FALSE(viewManager.showNowLine());
    EXPECT_FALSE(checked(IDM_NOW_LINE));
    command(IDM_SONG_TIME);
    EXPECT_TRUE(viewManager.showSongTime());
    EXPECT_TRUE(checked(IDM_SONG_TIME));
    command(IDM_MIDI_KEYBOARD_MENU);
    EXPECT_TRUE(viewManager.showMidiKeyboardMenu());
    EXPECT_TRUE(checked(IDM_MIDI_KEYBOARD_MENU));
    command(IDM_DIAGNOSTIC_WINDOW);
    EXPECT_TRUE(viewManager.showDiagnosticWindow());
    EXPECT_TRUE(checked(IDM_DIAGNOSTIC_WINDOW));

    command(IDM_COLOR_BY_PITCH_CLASS);
    EXPECT_EQ(viewManager.coloringMode(), ViewManager::ColoringMode::BY_PITCH_CLASS);
    EXPECT_FALSE(checked(IDM_COLOR_BY_PART));
    EXPECT_TRUE(checked(IDM_COLOR_BY_PITCH_CLASS));

    // The item ids must run in the order of the StartLines values, as both are reached from the
    // same number. The first pass chooses the item that is already checked, which must stay
    // checked instead of toggling off.
    for (int lines = 0; lines < 3; ++lines) {
        command(IDM_START_LINES_NONE + lines);
        EXPECT_EQ(viewManager.startLines(), ViewManager::StartLines(lines));
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(checked(IDM_START_LINES_NONE + other), other == lines);
    }
}

TEST_F(MenuManagerTest, UnknownCommandsAreLoggedAndEditCommandsPassSilently) {
    for (uint32_t id : {144u, 150u, 151u, 152u, 153u})
        command(id);
    EXPECT_EQ(logged("???"), 0);
    command(160);
    // The id appears as eight hex digits, so 160 is logged as 000000a0.
    EXPECT_EQ(logged("MainWindow::proc(WM_COMMAND, wParam:000000a0 lParam:00000000) ???"), 1);
    // The first id after the last device: with two inputs and one output it is 201 + 3 = 204. It
    // is reported by MenuManager, not by MainWindow as above.
    uint32_t beyond = IDM_FIRST_DEVICE + static_cast<uint32_t>(menuManager.getInIds().size() +
                                                               menuManager.getOutIds().size());
    command(beyond);
    EXPECT_EQ(logged("MenuManager::procWM_COMMAND(" + std::to_string(beyond) + ") ???"), 1);
}

TEST_F(MenuManagerTest, AboutAndExit) {
    command(IDM_ABOUT);
    ASSERT_EQ(scripted().dialogs().size(), 1u);
    EXPECT_EQ(scripted().dialogs()[0].resourceId, IDD_ABOUT);
    EXPECT_EQ(scripted().dialogs()[0].owner, window());

    // Exit comes last because it destroys the window that the About checks need as owner.
    command(IDM_EXIT);
    EXPECT_FALSE(platform.isWindow(window()));
    EXPECT_TRUE(appState.isRequestExit());
}

TEST_F(MenuManagerTest, AltQuestionMarkOrSlashOpensAbout) {
    const AcceleratorTable* table = Resources::accelerators(IDR_ACCELERATORS);
    // The same key is pressed with and without Shift, and each press is pumped through the
    // accelerator table; the two dialogs are counted together at the end.
    scripted().pressKey(window(), VK_OEM_2, KEYS_ALT | KEYS_SHIFT, '?');
    scripted().pump(table);
    scripted().pressKey(window(), VK_OEM_2, KEYS_ALT, '/');
    scripted().pump(table);
    EXPECT_EQ(scripted().dialogs().size(), 2u);
}

TEST_F(MenuManagerTest, FileItemsFollowTheFileState) {
    EXPECT_TRUE(enabled(IDM_OPEN));
    for (uint32_t id : {IDM_SAVE, IDM_SAVE_AS, IDM_CLOSE, IDM_CUT})
        EXPECT_FALSE(enabled(id)) << id;

    fileStateManager.setImported();
    EXPECT_FALSE(enabled(IDM_SAVE));
    EXPECT_TRUE(enabled(IDM_SAVE_AS));
    EXPECT_TRUE(enabled(IDM_CLOSE));

    fileStateManager.setOwnFormat();
    fileStateManager.setEdited();
    EXPECT_TRUE(enabled(IDM_SAVE));

    // Read-only wins over the edited state set just before: Save is greyed, while Save As stays
    // available.
    fileStateManager.setReadOnly();
    EXPECT_FALSE(enabled(IDM_SAVE));
    EXPECT_TRUE(enabled(IDM_SAVE_AS));
}

// The player edits no songs: its menu bar has no Edit items that could never act.
TEST_F(MenuManagerTest, NoEditItemsThatCouldNeverAct) {
    fileStateManager.setOwnFormat(); // a song that could be written
    // Looks the items up instead of asking whether they are enabled, since a greyed item would
    // also read as not enabled.
    for (uint32_t id : {IDM_SELECT_ALL, IDM_CUT, IDM_COPY, IDM_PASTE})
        EXPECT_EQ(menuManager.getMenu()->findItem(id), nullptr) << id;
}

// Every menu and item of the menu bar has a mnemonic ("&"), but for the device items the
// MIDI system names and the recent files, which are numbered.
TEST_F(MenuManagerTest, EveryMenuAndItemHasAMnemonic) {
    // A std::function, captured by reference, lets the lambda call itself for nested menus.
    std::function<void(const Menu&)> visit = [&](const Menu& m) {
        for (int i = 0; i < m.count(); ++i) {
            const Menu::Item* item = m.item(i);
            // A popup is never skipped for a high id, so its title is checked and its items are
            // visited.
            if (item->separator() || (item->id >= IDM_FIRST_DEVICE && !item->popup)) continue;
            if (item->id >= IDM_RECENT_FIRST && item->id <= IDM_RECENT_LAST) continue;
            if (item->id == IDM_MIDI_IN_NONE || item->id == IDM_MIDI_OUT_NONE) continue;
            EXPECT_NE(item->text.find('&'), std::string::npos) << item->text;
            if (item->popup) visit(*item->popup);
        }
    };
    visit(*menuManager.getMenu());
}

} // namespace
