/*
 * Carries out one menu or accelerator command: run() finds a handler for the id, and the handler
 * calls the subsystem that owns the setting or action, then refreshes what displays it where
 * needed. The handlers keep no state; what they act on comes through the Subsystems references and
 * the MenuCommand. Display types are looked up first, then the command table from top to bottom,
 * ending in an open range for MIDI devices, so the order of the lookup matters. The Outcome tells
 * the caller whether the command was carried out, is left to the platform or is unknown.
 */
#include "ui/MenuCommands.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "midi/MidiManager.h"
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
#include "ui/MenuManager.h"

#include <iterator>
#include <limits>
#include <optional>
#include <string>

namespace {

using Outcome = MenuCommands::Outcome;
using Subsystems = MenuCommands::Subsystems;

const char* const noInputText =
    "Live Play needs a MIDI input device, and none is open. Connect a MIDI keyboard, choose it "
    "under MIDI > MIDI In, and choose Live Play again.";

// The note nearest the pointer in the display last painted.
NoteHit noteUnder(const Subsystems& s, const MenuCommand& c) {
    // The pointer is given in fractions of the client area, so the search also needs the pitches
    // and heights at the painted display's top and bottom to relate it to the notes.
    const DisplayExtents& e = s.mainWindow.getExtents();
    return s.scopeManager.nearestNote(c.pointerX, c.pointerY, e.pitchTop, e.yTop, e.pitchBottom,
                                      e.yBottom);
}

// A setting changed: its check mark follows, and the parts panel's colours.
Outcome checked(const Subsystems& s) {
    // Call this after the setter, since the refresh is handed no new value. It runs even if the
    // setting kept its old value, so handlers need not compare.
    s.menuManager.updateChecks();
    s.mainWindow.partsDock().refresh();
    return Outcome::Done;
}

// The loop or the speed changed: the Loop item's mark and the picture's label follow.
Outcome transportChanged(const Subsystems& s) {
    // checked() does not call invalidateAll(), and the loop bar and the speed text are brought up
    // to date only while painting, so a repaint must be requested here.
    s.mainWindow.invalidateAll();
    return checked(s);
}

// Called by run() directly, not through the table, because it takes a DisplayType instead of the
// MenuCommand.
Outcome displayType(const Subsystems& s, DisplayType type) {
    s.viewManager.setDisplayType(type);
    return checked(s);
}

Outcome setAsTonic(const Subsystems& s, const MenuCommand& c) {
    NoteHit hit = noteUnder(s, c);
    // The nearest note may lie beside the pointer, so only a distance of exactly zero counts: a
    // miss by 0.01 leaves the tonic alone. The note pointer is tested first because there may be
    // no note to find. setTonic() gets the note's pitch here, but an offset from IDM_TONIC_C from
    // the tonic items.
    if (hit.note && hit.distance == 0.0) s.colorManager.setTonic(hit.note->pitch);
    return checked(s);
}

Outcome invert(const Subsystems& s, const MenuCommand&) {
    s.colorManager.invert();
    // The inversion counts as an edit only when a song with at least one part is loaded. Otherwise
    // the colours still invert, but nothing is marked as changed.
    if (s.fileStateManager.hasSong() && s.partManager.size() > 0) s.fileStateManager.setEdited();
    s.mainWindow.invalidateAll();
    return checked(s);
}

Outcome playPause(const Subsystems& s, const MenuCommand&) {
    // The mode manager refreshes the menus itself.
    s.transport.playPause();
    return Outcome::Done;
}

Outcome livePlay(const Subsystems& s, const MenuCommand& c) {
    // Only a missing input is explained to the user. The command counts as handled either way, so
    // the result is Done even then.
    if (s.transport.livePlay() == Transport::Outcome::NoInput)
        s.platform.messageBox(c.window, noInputText, s.appState.programName(),
                              MB_OK | MB_ICONWARNING);
    return Outcome::Done;
}

Outcome soundFont(const Subsystems& s, const MenuCommand& c) {
    const std::optional<std::string> path = s.mainWindow.getFileName(
        true, {"Sound fonts (*.sf2 *.sf3)", "*.sf2;*.sf3"},
        "Choose the built-in synthesizer's sound font", s.midiManager.getSoundFont());
    // Without a path nothing has changed, so the refresh is skipped.
    if (!path) return Outcome::Done;
    std::string why;
    // On failure the reason comes back in why and opens the message, so it should read as a full
    // sentence. The joined string is a temporary that lives until messageBox() returns, which
    // keeps its c_str() valid for the call.
    if (!s.midiManager.setSoundFont(*path, why))
        s.platform.messageBox(c.window, (why + " The sound font in use stays.").c_str(),
                              "Sound font not changed", MB_OK | MB_ICONWARNING);
    return checked(s);
}

Outcome device(const Subsystems& s, const MenuCommand& c) {
    // A device's position in its id list is the index the MIDI manager takes: with input ids {900,
    // 901}, command 901 calls selectIn(1). The lists must therefore stay in the manager's device
    // order. Inputs are searched first, so an id in both lists would select the input.
    const std::vector<uint32_t>& inIds = s.menuManager.getInIds();
    const std::vector<uint32_t>& outIds = s.menuManager.getOutIds();
    for (size_t i = 0; i < inIds.size(); ++i)
        if (inIds[i] == c.id) {
            s.midiManager.selectIn(static_cast<uint32_t>(i));
            return checked(s);
        }
    for (size_t i = 0; i < outIds.size(); ++i)
        if (outIds[i] == c.id) {
            s.midiManager.selectOut(static_cast<uint32_t>(i));
            return checked(s);
        }
    // An id in the device range that matches no listed device ends here and goes to the platform,
    // not back as Unknown.
    dprintf("MenuManager::procWM_COMMAND(%u) ???", c.id);
    return Outcome::Default;
}

// Gives ids a table entry that does nothing, so that run() returns Default for them instead of
// Unknown.
Outcome leaveToPlatform(const Subsystems&, const MenuCommand&) {
    return Outcome::Default;
}

// Both ends of the range are inclusive, and a single command has first equal to last. The handler
// is a plain function pointer, so the lambdas in the table cannot capture anything and work from
// their two arguments alone.
struct Entry {
    uint32_t first;
    uint32_t last;
    Outcome (*run)(const Subsystems& s, const MenuCommand& c);
};

constexpr uint32_t LAST_ID = std::numeric_limits<uint32_t>::max();

// The first matching entry wins. The device entry must stay last: it reaches up to LAST_ID, so an
// entry after it with an id from IDM_FIRST_DEVICE upwards would never run.
const Entry commands[] = {
    {IDM_ABOUT, IDM_ABOUT,
     [](const Subsystems& s, const MenuCommand&) {
         // The comma expression makes the call, drops any result and yields Done. Entries written
         // this way refresh no check marks here.
         return s.mainWindow.showAbout(), Outcome::Done;
     }},
    {IDM_EXIT, IDM_EXIT,
     [](const Subsystems& s, const MenuCommand&) {
         return s.fileStateManager.exitProgram(), Outcome::Done;
     }},
    {IDM_OPEN, IDM_OPEN,
     [](const Subsystems& s, const MenuCommand&) {
         return s.fileStateManager.openFile(), Outcome::Done;
     }},
    {IDM_SAVE, IDM_SAVE,
     [](const Subsystems& s, const MenuCommand&) {
         return s.fileStateManager.saveFile(), Outcome::Done;
     }},
    {IDM_SAVE_AS, IDM_SAVE_AS,
     [](const Subsystems& s, const MenuCommand&) {
         return s.fileStateManager.saveFileAs(), Outcome::Done;
     }},
    {IDM_CLOSE, IDM_CLOSE,
     [](const Subsystems& s, const MenuCommand&) {
         return s.fileStateManager.closeFile(), Outcome::Done;
     }},
    {IDM_EXPORT_MIDI, IDM_EXPORT_MIDI,
     [](const Subsystems& s, const MenuCommand&) {
         return s.fileStateManager.exportMidi(), Outcome::Done;
     }},
    {IDM_EXPORT_VIDEO, IDM_EXPORT_VIDEO,
     [](const Subsystems& s, const MenuCommand&) {
         return s.mainWindow.exportVideo(), Outcome::Done;
     }},
    {IDM_ADJUST_COLOR, IDM_ADJUST_COLOR,
     [](const Subsystems& s, const MenuCommand& c) {
         // The hit is passed on unfiltered, even when the note is some distance away or absent,
         // whereas setAsTonic() insists on a direct hit.
         s.colorAdjuster.open(noteUnder(s, c));
         s.mainWindow.partsDock().refresh();
         return Outcome::Done;
     }},
    {IDM_SET_AS_TONIC, IDM_SET_AS_TONIC, setAsTonic},
    {IDM_INVERT, IDM_INVERT, invert},
    {IDM_NOW_LINE, IDM_NOW_LINE,
     [](const Subsystems& s, const MenuCommand&) {
         // Toggles read the present value from its owner and write back the opposite, so no second
         // copy can drift out of step.
         s.viewManager.setShowNowLine(!s.viewManager.showNowLine());
         return checked(s);
     }},
    {IDM_LABELS, IDM_LABELS,
     [](const Subsystems& s, const MenuCommand&) {
         s.viewManager.setShowLabels(!s.viewManager.showLabels());
         return checked(s);
     }},
    {IDM_COLOR_BY_PART, IDM_COLOR_BY_PART,
     [](const Subsystems& s, const MenuCommand&) {
         s.viewManager.setColoringMode(ViewManager::ColoringMode::BY_PART);
         return checked(s);
     }},
    {IDM_COLOR_BY_PITCH_CLASS, IDM_COLOR_BY_PITCH_CLASS,
     [](const Subsystems& s, const MenuCommand&) {
         s.viewManager.setColoringMode(ViewManager::ColoringMode::BY_PITCH_CLASS);
         return checked(s);
     }},
    {IDM_MIDI_KEYBOARD_MENU, IDM_MIDI_KEYBOARD_MENU,
     [](const Subsystems& s, const MenuCommand&) {
         s.viewManager.setShowMidiKeyboardMenu(!s.viewManager.showMidiKeyboardMenu());
         return checked(s);
     }},
    {IDM_PARTS, IDM_PARTS,
     [](const Subsystems& s, const MenuCommand&) {
         PartsDock& dock = s.mainWindow.partsDock();
         dock.setShown(!dock.isShown());
         return checked(s);
     }},
    {IDM_DIAGNOSTIC_WINDOW, IDM_DIAGNOSTIC_WINDOW,
     [](const Subsystems& s, const MenuCommand&) {
         s.viewManager.setShowDiagnosticWindow(!s.viewManager.showDiagnosticWindow());
         return checked(s);
     }},
    {IDM_SONG_TIME, IDM_SONG_TIME,
     [](const Subsystems& s, const MenuCommand&) {
         s.viewManager.setShowSongTime(!s.viewManager.showSongTime());
         return checked(s);
     }},
    {IDM_START_LINES_NONE, IDM_START_LINES_GLOBAL,
     [](const Subsystems& s, const MenuCommand& c) {
         // The offset from the first id becomes the enumerator, IDM_START_LINES_NONE giving 0, so
         // the ids must be consecutive and in the order of StartLines.
         s.viewManager.setStartLines(
             static_cast<ViewManager::StartLines>(c.id - IDM_START_LINES_NONE));
         return checked(s);
     }},
    {IDM_FORCE_CHANNEL_1, IDM_FORCE_CHANNEL_1,
     [](const Subsystems& s, const MenuCommand&) {
         s.midiManager.setForceChannelOnePlayback(!s.midiManager.getForceChannelOnePlayback());
         return checked(s);
     }},
    {IDM_SOUND_FONT, IDM_SOUND_FONT, soundFont},
    {IDM_FULL_SCREEN, IDM_FULL_SCREEN,
     [](const Subsystems& s, const MenuCommand&) {
         s.mainWindow.setFullScreen(!s.mainWindow.isFullScreen());
         return checked(s);
     }},
    {IDM_RECENT_FIRST, IDM_RECENT_LAST,
     [](const Subsystems& s, const MenuCommand& c) {
         // The table's range check ensures the id is at least IDM_RECENT_FIRST, so this unsigned
         // subtraction cannot wrap; the first item gives 0.
         return s.fileStateManager.openRecent(c.id - IDM_RECENT_FIRST), Outcome::Done;
     }},
    {IDM_PLAY_PAUSE, IDM_PLAY_PAUSE, playPause},
    {IDM_LOOP_START, IDM_LOOP_START,
     [](const Subsystems& s, const MenuCommand&) {
         s.transport.setLoopStart();
         return transportChanged(s);
     }},
    {IDM_LOOP_END, IDM_LOOP_END,
     [](const Subsystems& s, const MenuCommand&) {
         s.transport.setLoopEnd();
         return transportChanged(s);
     }},
    {IDM_LOOP, IDM_LOOP,
     [](const Subsystems& s, const MenuCommand&) {
         s.transport.toggleLoop();
         return transportChanged(s);
     }},
    {IDM_CLEAR_LOOP, IDM_CLEAR_LOOP,
     [](const Subsystems& s, const MenuCommand&) {
         s.transport.clearLoop();
         return transportChanged(s);
     }},
    {IDM_SLOWER, IDM_SLOWER,
     [](const Subsystems& s, const MenuCommand&) {
         s.transport.slower();
         return transportChanged(s);
     }},
    {IDM_FASTER, IDM_FASTER,
     [](const Subsystems& s, const MenuCommand&) {
         s.transport.faster();
         return transportChanged(s);
     }},
    {IDM_NORMAL_SPEED, IDM_NORMAL_SPEED,
     [](const Subsystems& s, const MenuCommand&) {
         s.transport.normalSpeed();
         return transportChanged(s);
     }},
    {IDM_METRONOME, IDM_METRONOME,
     [](const Subsystems& s, const MenuCommand&) {
         // The status text is built from speed and loop alone, so the metronome needs only
         // checked(), not transportChanged().
         s.transport.toggleMetronome();
         return checked(s);
     }},
    {IDM_WAIT_FOR_ME, IDM_WAIT_FOR_ME,
     [](const Subsystems& s, const MenuCommand&) {
         s.transport.toggleWaitForMe();
         return checked(s);
     }},
    {IDM_LIVE_PLAY, IDM_LIVE_PLAY, livePlay},
    {IDM_TONIC_C, IDM_TONIC_B,
     [](const Subsystems& s, const MenuCommand& c) {
         // IDM_TONIC_C gives 0 and each following id one more, so the ids must run in semitone
         // order for B to give 11.
         s.colorManager.setTonic(static_cast<int>(c.id - IDM_TONIC_C));
         return checked(s);
     }},
    // Items of the editor that the player leaves to the platform.
    {IDM_SELECT_ALL, IDM_SELECT_ALL, leaveToPlatform},
    {IDM_CUT, IDM_CUT, leaveToPlatform},
    {IDM_COPY, IDM_COPY, leaveToPlatform},
    {IDM_PASTE, IDM_PASTE, leaveToPlatform},
    {IDM_FIRST_DEVICE, LAST_ID, device},
};

} // namespace

MenuCommands::Outcome MenuCommands::run(const MenuCommand& command) const {
    // The display types come first: their items are spread over the id range.
    if (const std::optional<DisplayType> type = MenuManager::displayTypeOf(command.id))
        return displayType(subsystems_, *type);
    for (const Entry& entry : commands)
        if (command.id >= entry.first && command.id <= entry.last)
            return entry.run(subsystems_, command);
    // Reached only by ids below IDM_FIRST_DEVICE that are neither a display type nor in the table,
    // since the last entry takes everything above.
    return Outcome::Unknown;
}
