/*
 * Fills the device and recent-file submenus, ticks and greys the items, and passes menu commands
 * on to commands_. attach comes first: it takes the menu handle, without which updateChecks and
 * updateEnables return at once. fillDeviceMenus gives the device items their ids and records them
 * in inIds and outIds, which the two update methods then walk, so a refill is followed by both. A
 * command that commands_ does not finish ends in the platform's default procedure.
 */
#include "ui/MenuManager.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "midi/MidiManager.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"
#include "platform/Platform.h"
#include "platform/ResourceIds.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/Transport.h"
#include "render/ViewManager.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"
#include "ui/ColorAdjuster.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuCommands.h"

namespace {

// The display type of each "Display type ..." item, by type number, follows the items'
// order in the menu, not their ids.
constexpr uint32_t displayTypeCommands[DISPLAY_TYPE_COUNT] = {
    IDM_DISPLAY_PIANO_ROLL,     IDM_DISPLAY_PITCH_WHEEL,  IDM_DISPLAY_INTERVALS,
    IDM_DISPLAY_INTERVAL_PITCH, IDM_DISPLAY_SHAPES,       IDM_DISPLAY_STAFF,
    IDM_DISPLAY_COMPASS,        IDM_DISPLAY_COMPASS_BARS, IDM_DISPLAY_TRIADS,
    IDM_DISPLAY_PART_LINES,     IDM_DISPLAY_PART_BALLS,   IDM_DISPLAY_PART_WEDGES,
};

} // namespace

// commands_ is the first member declared, so it is built before the references below it and gets
// *this while this object is still incomplete. Its constructor may keep that reference but must
// not call through it.
MenuManager::MenuManager(AppState& app, ColorAdjuster& adjuster, ColorManager& colors,
                         FileStateManager& fileState, MainWindow& window, MidiManager& midi,
                         MidiObject& devices, ModeManager& modes, PartManager& parts,
                         Platform& platform, ScopeManager& scope, Transport& transport,
                         ViewManager& view)
    : commands_({app, adjuster, colors, fileState, window, *this, midi, parts, platform, scope,
                 transport, view}),
      colorManager_(colors), fileStateManager_(fileState), mainWindow_(window), midiManager_(midi),
      midiObject_(devices), platform_(platform), modeManager_(modes), transport_(transport),
      viewManager_(view) {}

// The type's number indexes the table unchecked, so it must lie between 0 and DISPLAY_TYPE_COUNT -
// 1. Number 0 gives IDM_DISPLAY_PIANO_ROLL.
uint32_t MenuManager::displayTypeCommand(DisplayType type) {
    return displayTypeCommands[displayTypeToNumber(type)];
}

// Searches through displayTypeCommand instead of a second table, so the two directions cannot
// disagree. An id that is not in the table gives nullopt.
std::optional<DisplayType> MenuManager::displayTypeOf(uint32_t command) {
    for (DisplayType type : ALL_DISPLAY_TYPES)
        if (displayTypeCommand(type) == command) return type;
    return std::nullopt;
}

// With the handle null, deviceMenu gives null and the update methods do nothing until attach runs
// again.
void MenuManager::reset() {
    menu = nullptr;
    inIds.clear();
    outIds.clear();
}

// Goes down from the bar to the MIDI popup and then to the submenu at position. Without a menu or
// a MIDI popup the result is null, which fillDeviceMenus takes as nothing to fill.
MenuHandle MenuManager::deviceMenu(int position) const {
    Platform& p = platform_;
    MenuHandle midi = menu ? p.getSubMenu(menu, midiMenuPosition) : nullptr;
    return midi ? p.getSubMenu(midi, position) : nullptr;
}

void MenuManager::attach(WindowHandle window) {
    menu = platform_.getMenu(window);
    // Before the two updates, because they set the device items through the ids recorded here.
    fillDeviceMenus();
    fillRecentFiles();
    updateEnables();
    updateChecks();
}

void MenuManager::fillDeviceMenus() {
    Platform& p = platform_;
    inIds.clear();
    outIds.clear();
    // One run of ids serves both submenus, so no input shares an id with an output. With two
    // inputs and three outputs, the inputs get IDM_FIRST_DEVICE + 0 and + 1, the outputs + 2 to +
    // 4.
    uint32_t nextId = IDM_FIRST_DEVICE;
    // The resource holds a "None" placeholder in each device submenu; a machine without
    // devices of a kind shows that submenu empty.
    if (MenuHandle in = deviceMenu(midiInPosition)) {
        // Removing position 0 moves the other items up, so the next one to remove is again at 0.
        while (p.getMenuItemCount(in) > 0)
            p.removeMenu(in, 0, MF_BYPOSITION);
        for (uint32_t i = 0; i < midiObject_.getNumInDevices(); ++i) {
            p.appendMenu(in, MF_STRING, nextId, midiObject_.inName(i));
            // An id's index in inIds is its device number; updateChecks compares it with
            // getInDevice.
            inIds.push_back(nextId++);
        }
    }
    if (MenuHandle out = deviceMenu(midiOutPosition)) {
        while (p.getMenuItemCount(out) > 0)
            p.removeMenu(out, 0, MF_BYPOSITION);
        for (uint32_t i = 0; i < midiObject_.getNumOutDevices(); ++i) {
            p.appendMenu(out, MF_STRING, nextId, midiObject_.outName(i));
            outIds.push_back(nextId++);
        }
    }
}

void MenuManager::fillRecentFiles() {
    Platform& p = platform_;
    MenuHandle file = menu ? p.getSubMenu(menu, fileMenuPosition) : nullptr;
    MenuHandle recent = file ? p.getSubMenu(file, recentFilesPosition) : nullptr;
    if (!recent) return;
    while (p.getMenuItemCount(recent) > 0)
        p.removeMenu(recent, 0, MF_BYPOSITION);
    // Newest first, so the item ids below follow the list's order and hold only until the list
    // changes.
    const std::vector<std::string>& files = fileStateManager_.recentFiles().files();
    if (files.empty()) {
        // Says why there is nothing to choose.
        p.appendMenu(recent, MF_STRING | MF_GRAYED, IDM_RECENT_FIRST, "No songs opened yet");
        return;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        // The number is the mnemonic; a "&" of the path is shown as it is.
        std::string text = "&";
        // The first nine entries get 1 to 9 and the tenth, i = 9, gets (9 + 1) % 10 = 0, so each
        // mnemonic stays a single digit.
        text += std::to_string((i + 1) % 10);
        text += "  ";
        for (char c : files[i])
            text += c == '&' ? std::string("&&") : std::string(1, c);
        p.appendMenu(recent, MF_STRING, IDM_RECENT_FIRST + static_cast<uint32_t>(i), text.c_str());
    }
}

// Only the File and MIDI popups need work here; another popup, or a null one, returns an empty
// list. The sentences for the user come from refreshDevices alone.
std::vector<std::string> MenuManager::menuOpening(MenuHandle popup) {
    if (popup && menu && popup == platform_.getSubMenu(menu, fileMenuPosition)) {
        fillRecentFiles();
        return {};
    }
    MenuHandle midi = menu ? platform_.getSubMenu(menu, midiMenuPosition) : nullptr;
    if (!popup || popup != midi) return {};
    // Read before refreshDevices, which can close the input. Only the change from open to closed
    // shows that the input was lost in this call.
    const bool wasListening = midiManager_.isInOpen();
    std::vector<std::string> told = midiManager_.refreshDevices();
    const ModeManager::Mode mode = modeManager_.get();
    if (wasListening && !midiManager_.isInOpen() &&
        (mode == ModeManager::LIVEPLAY || mode == ModeManager::LIVEPLAYPAUSE))
        transport_.stop();
    // The refill makes new items, with ids that may differ from the old ones, so the enabled
    // states and ticks are set again after it.
    fillDeviceMenus();
    updateEnables();
    updateChecks();
    return told;
}

// Addresses the item by id, so the caller need not know its popup. Does not test menu itself;
// updateChecks and updateEnables do that before they call check and enable.
void MenuManager::check(uint32_t id, bool on) {
    platform_.checkMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void MenuManager::enable(uint32_t id, bool on) {
    platform_.enableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

LResult MenuManager::onCommand(WindowHandle window, const CommandEvent& command, double pointerX,
                               double pointerY) {
    // Done is the one outcome that skips defWindowProc; Unknown is logged first and then goes
    // there just like Default.
    switch (commands_.run({window, command.id, pointerX, pointerY})) {
    case MenuCommands::Outcome::Done:
        return 0;
    case MenuCommands::Outcome::Unknown: {
        // The packed words the command came in, as the log has always shown them.
        const auto word = static_cast<unsigned>(command.id | (command.notification << 16));
        // Cut to the width of unsigned to match %08x, so a 64-bit handle shows only its low half.
        const auto control =
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(command.control));
        dprintf("MainWindow::proc(WM_COMMAND, wParam:%08x lParam:%08x) ???", word, control);
        break;
    }
    case MenuCommands::Outcome::Default:
        break;
    }
    return platform_.defWindowProc(window, command);
}

void MenuManager::updateChecks() {
    if (!menu) return;
    check(IDM_NOW_LINE, viewManager_.showNowLine());
    check(IDM_MIDI_KEYBOARD_MENU, viewManager_.showMidiKeyboardMenu());
    check(IDM_DIAGNOSTIC_WINDOW, viewManager_.showDiagnosticWindow());
    check(IDM_SONG_TIME, viewManager_.showSongTime());
    check(IDM_LABELS, viewManager_.showLabels());
    // Paused live play, LIVEPLAYPAUSE, leaves the item unticked.
    check(IDM_LIVE_PLAY, modeManager_.get() == ModeManager::LIVEPLAY);
    check(IDM_LOOP, transport_.loop().active());
    check(IDM_METRONOME, transport_.metronome());
    check(IDM_WAIT_FOR_ME, transport_.waitForMe());
    check(IDM_COLOR_BY_PART, viewManager_.coloringMode() == ViewManager::ColoringMode::BY_PART);
    check(IDM_COLOR_BY_PITCH_CLASS,
          viewManager_.coloringMode() == ViewManager::ColoringMode::BY_PITCH_CLASS);
    // Counts on the three ids from IDM_START_LINES_NONE being consecutive and in the order of the
    // StartLines values 0 to 2.
    for (int lines = 0; lines < 3; ++lines)
        check(IDM_START_LINES_NONE + lines,
              viewManager_.startLines() == static_cast<ViewManager::StartLines>(lines));
    for (DisplayType type : ALL_DISPLAY_TYPES)
        check(displayTypeCommand(type), viewManager_.displayType() == type);
    // An input is ticked only while it is open; the chosen output below is ticked without asking
    // whether it is open.
    for (size_t i = 0; i < inIds.size(); ++i)
        check(inIds[i], midiManager_.isInOpen() && i == midiManager_.getInDevice());
    for (size_t i = 0; i < outIds.size(); ++i)
        check(outIds[i], i == midiManager_.getOutDevice());
    check(IDM_FORCE_CHANNEL_1, midiManager_.getForceChannelOnePlayback());
    check(IDM_INVERT, colorManager_.isLight());
    check(IDM_FULL_SCREEN, mainWindow_.isFullScreen());
    check(IDM_PARTS, mainWindow_.partsDock().isShown());
    // Needs twelve consecutive ids from IDM_TONIC_C. Tonic 7 ticks IDM_TONIC_C + 7 and clears the
    // other eleven.
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        check(IDM_TONIC_C + pitchClass, colorManager_.tonic() == pitchClass);
}

void MenuManager::updateEnables() {
    if (!menu) return;
    // Read once, so the items that depend on it agree. Video export asks for COMMAND mode itself
    // instead.
    bool free = modeManager_.isFree();
    for (uint32_t id : inIds)
        enable(id, free);
    for (uint32_t id : outIds)
        enable(id, free);
    enable(IDM_OPEN, free);
    enable(IDM_MIDI_KEYBOARD_MENU, free);
    enable(IDM_FORCE_CHANNEL_1, free);
    enable(IDM_SOUND_FONT, free);
    enable(IDM_LIVE_PLAY, free);
    enable(IDM_SAVE, free && fileStateManager_.canSave());
    enable(IDM_SAVE_AS, free && fileStateManager_.hasSong());
    enable(IDM_CLOSE, free && fileStateManager_.hasSong());
    enable(IDM_EXPORT_MIDI, free && fileStateManager_.hasSong());
    // Export plays the song through its own run: not beside a live take.
    enable(IDM_EXPORT_VIDEO,
           modeManager_.get() == ModeManager::COMMAND && fileStateManager_.hasSong());
}
