#include "ui/MenuCommands.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "midi/MidiManager.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"
#include "platform/Platform.h"
#include "platform/ResourceIds.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"
#include "ui/ColorAdjuster.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"

#include <iterator>
#include <limits>
#include <optional>

namespace {

using Outcome = MenuCommands::Outcome;

const char* const noInputText =
    "Live Play needs a MIDI input device, and none is open. Connect a MIDI keyboard, choose it "
    "under MIDI > MIDI In, and choose Live Play again.";

// The note nearest the pointer in the display last painted.
NoteHit noteUnder(const MenuCommand& c) {
    const DisplayExtents& e = mainWindow.getExtents();
    return scopeManager.nearestNote(c.pointerX, c.pointerY, e.pitchTop, e.yTop, e.pitchBottom,
                                    e.yBottom);
}

// A setting changed: its check mark follows.
Outcome checked() {
    menuManager.updateChecks();
    return Outcome::Done;
}

Outcome displayType(DisplayType type) {
    viewManager.setDisplayType(type);
    return checked();
}

Outcome setAsTonic(const MenuCommand& c) {
    NoteHit hit = noteUnder(c);
    if (hit.note && hit.distance == 0.0) colorManager.setTonic(hit.note->pitch);
    return checked();
}

Outcome invert(const MenuCommand&) {
    colorManager.invert();
    if (fileStateManager.hasSong() && partManager.size() > 0) fileStateManager.setEdited();
    mainWindow.invalidateAll();
    return Outcome::Done;
}

Outcome playPause(const MenuCommand&) {
    // The mode manager refreshes the menus itself.
    if (modeManager.get() == ModeManager::COMMAND)
        modeManager.set(ModeManager::PLAY);
    else if (modeManager.get() == ModeManager::LIVEPLAY)
        modeManager.set(ModeManager::LIVEPLAYPAUSE);
    else
        modeManager.set(ModeManager::COMMAND);
    return Outcome::Done;
}

Outcome livePlay(const MenuCommand& c) {
    if (!modeManager.isFree()) return Outcome::Done;
    // Live play shows and records what an input plays: without one it would only drop
    // the song on screen.
    if (modeManager.get() == ModeManager::COMMAND && !midiObject.isInOpen()) {
        dprintf("Live Play: no MIDI input device is open");
        platform().messageBox(c.window, noInputText, appState.title(), MB_OK | MB_ICONWARNING);
        return Outcome::Done;
    }
    modeManager.set(ModeManager::LIVEPLAY);
    return Outcome::Done;
}

Outcome device(const MenuCommand& c) {
    const std::vector<uint32_t>& inIds = menuManager.getInIds();
    const std::vector<uint32_t>& outIds = menuManager.getOutIds();
    for (size_t i = 0; i < inIds.size(); ++i)
        if (inIds[i] == c.id) {
            midiManager.selectIn(static_cast<uint32_t>(i));
            return checked();
        }
    for (size_t i = 0; i < outIds.size(); ++i)
        if (outIds[i] == c.id) {
            midiManager.selectOut(static_cast<uint32_t>(i));
            return checked();
        }
    dprintf("MenuManager::procWM_COMMAND(%u) ???", c.id);
    return Outcome::Default;
}

struct Entry {
    uint32_t first;
    uint32_t last;
    Outcome (*run)(const MenuCommand&);
};

constexpr uint32_t LAST_ID = std::numeric_limits<uint32_t>::max();

const Entry commands[] = {
    {IDM_ABOUT, IDM_ABOUT,
     [](const MenuCommand&) { return mainWindow.showAbout(), Outcome::Done; }},
    {IDM_EXIT, IDM_EXIT,
     [](const MenuCommand&) { return fileStateManager.exitProgram(), Outcome::Done; }},
    {IDM_OPEN, IDM_OPEN,
     [](const MenuCommand&) { return fileStateManager.openFile(), Outcome::Done; }},
    {IDM_SAVE, IDM_SAVE,
     [](const MenuCommand&) { return fileStateManager.saveFile(), Outcome::Done; }},
    {IDM_SAVE_AS, IDM_SAVE_AS,
     [](const MenuCommand&) { return fileStateManager.saveFileAs(), Outcome::Done; }},
    {IDM_CLOSE, IDM_CLOSE,
     [](const MenuCommand&) { return fileStateManager.closeFile(), Outcome::Done; }},
    {IDM_EXPORT_VIDEO, IDM_EXPORT_VIDEO,
     [](const MenuCommand&) { return mainWindow.exportVideo(), Outcome::Done; }},
    {IDM_ADJUST_COLOR, IDM_ADJUST_COLOR,
     [](const MenuCommand& c) { return colorAdjuster.open(noteUnder(c)), Outcome::Done; }},
    {IDM_SET_AS_TONIC, IDM_SET_AS_TONIC, setAsTonic},
    {IDM_INVERT, IDM_INVERT, invert},
    {IDM_NOW_LINE, IDM_NOW_LINE,
     [](const MenuCommand&) {
         viewManager.setShowNowLine(!viewManager.showNowLine());
         return checked();
     }},
    {IDM_COLOR_BY_PART, IDM_COLOR_BY_PART,
     [](const MenuCommand&) {
         viewManager.setColoringMode(ViewManager::ColoringMode::BY_PART);
         return checked();
     }},
    {IDM_COLOR_BY_PITCH_CLASS, IDM_COLOR_BY_PITCH_CLASS,
     [](const MenuCommand&) {
         viewManager.setColoringMode(ViewManager::ColoringMode::BY_PITCH_CLASS);
         return checked();
     }},
    {IDM_MIDI_KEYBOARD_MENU, IDM_MIDI_KEYBOARD_MENU,
     [](const MenuCommand&) {
         viewManager.setShowMidiKeyboardMenu(!viewManager.showMidiKeyboardMenu());
         return checked();
     }},
    {IDM_DIAGNOSTIC_WINDOW, IDM_DIAGNOSTIC_WINDOW,
     [](const MenuCommand&) {
         viewManager.setShowDiagnosticWindow(!viewManager.showDiagnosticWindow());
         return checked();
     }},
    {IDM_SONG_TIME, IDM_SONG_TIME,
     [](const MenuCommand&) {
         viewManager.setShowSongTime(!viewManager.showSongTime());
         return checked();
     }},
    {IDM_START_LINES_NONE, IDM_START_LINES_GLOBAL,
     [](const MenuCommand& c) {
         viewManager.setStartLines(
             static_cast<ViewManager::StartLines>(c.id - IDM_START_LINES_NONE));
         return checked();
     }},
    {IDM_FORCE_CHANNEL_1, IDM_FORCE_CHANNEL_1,
     [](const MenuCommand&) {
         midiManager.setForceChannelOnePlayback(!midiManager.getForceChannelOnePlayback());
         return checked();
     }},
    {IDM_PLAY_PAUSE, IDM_PLAY_PAUSE, playPause},
    {IDM_LIVE_PLAY, IDM_LIVE_PLAY, livePlay},
    {IDM_TONIC_C, IDM_TONIC_B,
     [](const MenuCommand& c) {
         colorManager.setTonic(static_cast<int>(c.id - IDM_TONIC_C));
         return checked();
     }},
    // Items of the editor that the player leaves to the platform.
    {IDM_UNUSED_144, IDM_UNUSED_144, [](const MenuCommand&) { return Outcome::Default; }},
    {IDM_SELECT_ALL, IDM_SELECT_ALL, [](const MenuCommand&) { return Outcome::Default; }},
    {IDM_CUT, IDM_CUT, [](const MenuCommand&) { return Outcome::Default; }},
    {IDM_COPY, IDM_COPY, [](const MenuCommand&) { return Outcome::Default; }},
    {IDM_PASTE, IDM_PASTE, [](const MenuCommand&) { return Outcome::Default; }},
    {IDM_FIRST_DEVICE, LAST_ID, device},
};

} // namespace

MenuCommands::Outcome MenuCommands::run(const MenuCommand& command) {
    // The display types come first: their items are spread over the id range.
    if (const std::optional<DisplayType> type = MenuManager::displayTypeOf(command.id))
        return displayType(*type);
    for (const Entry& entry : commands)
        if (command.id >= entry.first && command.id <= entry.last) return entry.run(command);
    return Outcome::Unknown;
}
