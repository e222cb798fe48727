#include "ui/MenuManager.h"

#include "core/Log.h"
#include "core/AppState.h"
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

namespace {

const char* const noInputText =
    "Live Play needs a MIDI input device, and none is open. Connect a MIDI keyboard, choose it "
    "under MIDI > MIDI In, and choose Live Play again.";

// The display type of each "Display type ..." item follows the items' order in the
// menu, not their ids.
constexpr uint32_t displayTypeCommands[ViewManager::DISPLAY_TYPES] = {
    IDM_DISPLAY_PIANO_ROLL,     IDM_DISPLAY_PITCH_WHEEL,  IDM_DISPLAY_INTERVALS,
    IDM_DISPLAY_INTERVAL_PITCH, IDM_DISPLAY_SHAPES,       IDM_DISPLAY_STAFF,
    IDM_DISPLAY_COMPASS,        IDM_DISPLAY_COMPASS_BARS, IDM_DISPLAY_TRIADS,
    IDM_DISPLAY_PART_LINES,     IDM_DISPLAY_PART_BALLS,   IDM_DISPLAY_PART_WEDGES,
};

} // namespace

uint32_t MenuManager::displayTypeCommand(int type) {
    if (type < 0 || type >= ViewManager::DISPLAY_TYPES) return 0;
    return displayTypeCommands[type];
}

int MenuManager::displayTypeOf(uint32_t command) {
    for (int type = 0; type < ViewManager::DISPLAY_TYPES; ++type)
        if (displayTypeCommands[type] == command) return type;
    return -1;
}

void MenuManager::reset() {
    menu = nullptr;
    inIds.clear();
    outIds.clear();
}

NoteHit MenuManager::noteUnder(double pointerX, double pointerY) {
    const DisplayExtents& e = mainWindow.getExtents();
    return scopeManager.nearestNote(pointerX, pointerY, e.pitchTop, e.yTop, e.pitchBottom,
                                    e.yBottom);
}

MenuHandle MenuManager::deviceMenu(int position) const {
    Platform& p = platform();
    MenuHandle midi = menu ? p.getSubMenu(menu, midiMenuPosition) : nullptr;
    return midi ? p.getSubMenu(midi, position) : nullptr;
}

void MenuManager::attach(WindowHandle window) {
    menu = platform().getMenu(window);
    fillDeviceMenus();
    updateEnables();
    updateChecks();
}

void MenuManager::fillDeviceMenus() {
    Platform& p = platform();
    inIds.clear();
    outIds.clear();
    uint32_t nextId = IDM_FIRST_DEVICE;
    // The resource holds a "None" placeholder in each device submenu; a machine without
    // devices of a kind shows that submenu empty.
    if (MenuHandle in = deviceMenu(midiInPosition)) {
        while (p.getMenuItemCount(in) > 0)
            p.removeMenu(in, 0, MF_BYPOSITION);
        for (uint32_t i = 0; i < midiObject.getNumInDevices(); ++i) {
            p.appendMenu(in, MF_STRING, nextId, midiObject.inName(i));
            inIds.push_back(nextId++);
        }
    }
    if (MenuHandle out = deviceMenu(midiOutPosition)) {
        while (p.getMenuItemCount(out) > 0)
            p.removeMenu(out, 0, MF_BYPOSITION);
        for (uint32_t i = 0; i < midiObject.getNumOutDevices(); ++i) {
            p.appendMenu(out, MF_STRING, nextId, midiObject.outName(i));
            outIds.push_back(nextId++);
        }
    }
}

void MenuManager::menuOpening(MenuHandle popup) {
    MenuHandle midi = menu ? platform().getSubMenu(menu, midiMenuPosition) : nullptr;
    if (!popup || popup != midi) return;
    midiManager.refreshDevices();
    fillDeviceMenus();
    updateEnables();
    updateChecks();
}

void MenuManager::check(uint32_t id, bool on) {
    platform().checkMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void MenuManager::enable(uint32_t id, bool on) {
    platform().enableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

LResult MenuManager::procWM_COMMAND(WindowHandle window, WParam wParam, LParam lParam,
                                    double pointerX, double pointerY) {
    Platform& p = platform();
    uint32_t id = loWord(wParam);

    int type = displayTypeOf(id);
    if (type >= 0) {
        viewManager.setDisplayType(type);
        updateChecks();
        return 0;
    }

    switch (id) {
    case IDM_ABOUT:
        mainWindow.showAbout();
        return 0;
    case IDM_EXIT:
        fileStateManager.exitProgram();
        return 0;
    case IDM_OPEN:
        fileStateManager.openFile();
        return 0;
    case IDM_SAVE:
        fileStateManager.saveFile();
        return 0;
    case IDM_SAVE_AS:
        fileStateManager.saveFileAs();
        return 0;
    case IDM_CLOSE:
        fileStateManager.closeFile();
        return 0;
    case IDM_ADJUST_COLOR:
        colorAdjuster.open(noteUnder(pointerX, pointerY));
        return 0;
    case IDM_SET_AS_TONIC: {
        NoteHit hit = noteUnder(pointerX, pointerY);
        if (hit.note && hit.distance == 0.0) colorManager.setTonic(hit.note->pitch);
        updateChecks();
        return 0;
    }
    case IDM_INVERT:
        colorManager.invert();
        if (fileStateManager.hasSong() && partManager.size() > 0) fileStateManager.setEdited();
        mainWindow.invalidateAll();
        return 0;
    case IDM_NOW_LINE:
        viewManager.setShowNowLine(!viewManager.showNowLine());
        updateChecks();
        return 0;
    case IDM_COLOR_BY_PART:
        viewManager.setColoringMode(0);
        updateChecks();
        return 0;
    case IDM_COLOR_BY_PITCH_CLASS:
        viewManager.setColoringMode(1);
        updateChecks();
        return 0;
    case IDM_MIDI_KEYBOARD_MENU:
        viewManager.setShowMidiKeyboardMenu(!viewManager.showMidiKeyboardMenu());
        updateChecks();
        return 0;
    case IDM_DIAGNOSTIC_WINDOW:
        viewManager.setShowDiagnosticWindow(!viewManager.showDiagnosticWindow());
        updateChecks();
        return 0;
    case IDM_SONG_TIME:
        viewManager.setShowSongTime(!viewManager.showSongTime());
        updateChecks();
        return 0;
    case IDM_START_LINES_NONE:
    case IDM_START_LINES_LOCAL:
    case IDM_START_LINES_GLOBAL:
        viewManager.setStartLines(static_cast<int>(id - IDM_START_LINES_NONE));
        updateChecks();
        return 0;

    case IDM_FORCE_CHANNEL_1:
        midiManager.setForceChannelOnePlayback(!midiManager.getForceChannelOnePlayback());
        updateChecks();
        return 0;
    case IDM_PLAY_PAUSE: // the mode manager refreshes the menus itself
        if (modeManager.get() == ModeManager::COMMAND)
            modeManager.set(ModeManager::PLAY);
        else if (modeManager.get() == ModeManager::LIVEPLAY)
            modeManager.set(ModeManager::LIVEPLAYPAUSE);
        else
            modeManager.set(ModeManager::COMMAND);
        return 0;
    case IDM_LIVE_PLAY:
        if (!modeManager.isFree()) return 0;
        // Live play shows and records what an input plays: without one it would only
        // drop the song on screen.
        if (modeManager.get() == ModeManager::COMMAND && !midiObject.isInOpen()) {
            dprintf("Live Play: no MIDI input device is open");
            p.messageBox(window, noInputText, appState.title(), MB_OK | MB_ICONWARNING);
            return 0;
        }
        modeManager.set(ModeManager::LIVEPLAY);
        return 0;

    case IDM_UNUSED_144:
    case IDM_SELECT_ALL:
    case IDM_CUT:
    case IDM_COPY:
    case IDM_PASTE:
        return p.defWindowProc(window, WM_COMMAND, wParam, lParam);
    default:
        break;
    }

    if (id >= IDM_TONIC_C && id <= IDM_TONIC_B) {
        colorManager.setTonic(static_cast<int>(id - IDM_TONIC_C));
        updateChecks();
        return 0;
    }

    if (id >= IDM_FIRST_DEVICE) {
        for (size_t i = 0; i < inIds.size(); ++i)
            if (inIds[i] == id) {
                midiManager.selectIn(static_cast<uint32_t>(i));
                updateChecks();
                return 0;
            }
        for (size_t i = 0; i < outIds.size(); ++i)
            if (outIds[i] == id) {
                midiManager.selectOut(static_cast<uint32_t>(i));
                updateChecks();
                return 0;
            }
        dprintf("MenuManager::procWM_COMMAND(%u) ???", id);
        return p.defWindowProc(window, WM_COMMAND, wParam, lParam);
    }
    dprintf("MainWindow::proc(WM_COMMAND, wParam:%08x lParam:%08x) ???",
            static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
    return p.defWindowProc(window, WM_COMMAND, wParam, lParam);
}

void MenuManager::updateChecks() {
    if (!menu) return;
    check(IDM_NOW_LINE, viewManager.showNowLine());
    check(IDM_MIDI_KEYBOARD_MENU, viewManager.showMidiKeyboardMenu());
    check(IDM_DIAGNOSTIC_WINDOW, viewManager.showDiagnosticWindow());
    check(IDM_SONG_TIME, viewManager.showSongTime());
    check(IDM_LIVE_PLAY, modeManager.get() == ModeManager::LIVEPLAY);
    check(IDM_COLOR_BY_PART, viewManager.coloringMode() == 0);
    check(IDM_COLOR_BY_PITCH_CLASS, viewManager.coloringMode() == 1);
    for (int lines = 0; lines < 3; ++lines)
        check(IDM_START_LINES_NONE + lines, viewManager.startLines() == lines);
    for (int type = 0; type < ViewManager::DISPLAY_TYPES; ++type)
        check(displayTypeCommand(type), viewManager.displayType() == type);
    for (size_t i = 0; i < inIds.size(); ++i)
        check(inIds[i], i == midiManager.getInDevice());
    for (size_t i = 0; i < outIds.size(); ++i)
        check(outIds[i], i == midiManager.getOutDevice());
    check(IDM_FORCE_CHANNEL_1, midiManager.getForceChannelOnePlayback());
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        check(IDM_TONIC_C + pitchClass, colorManager.tonic() == pitchClass);
}

void MenuManager::updateEnables() {
    if (!menu) return;
    bool free = modeManager.isFree();
    for (uint32_t id : inIds)
        enable(id, free);
    for (uint32_t id : outIds)
        enable(id, free);
    enable(IDM_OPEN, free);
    enable(IDM_MIDI_KEYBOARD_MENU, free);
    enable(IDM_FORCE_CHANNEL_1, free);
    enable(IDM_LIVE_PLAY, free);
    enable(IDM_SAVE, free && fileStateManager.canSave());
    enable(IDM_SAVE_AS, free && fileStateManager.hasSong());
    enable(IDM_CLOSE, free && fileStateManager.hasSong());
    // The player does not edit songs: these would do nothing, so they say so by being grey.
    for (uint32_t id : {IDM_SELECT_ALL, IDM_CUT, IDM_COPY, IDM_PASTE})
        enable(id, false);
}
