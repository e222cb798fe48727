/*
 * Holds the view settings and keeps them in step with the configuration. load fills the fields at
 * the start; most setters then change the field, store it under its key and call the redraw hook.
 * Colouring and note height exist twice, as the value in use and the user's own: a song's settings
 * change only the first, and endSongSettings copies the second back over it.
 */
#include "render/ViewManager.h"

#include "core/Configuration.h"
#include "core/Hook.h"
#include "core/Log.h"
#include "render/ViewHooks.h"

#include <algorithm>
#include <cmath>

namespace {

// The keys under which settings are found again: with a changed key, the stored value is no longer
// read and the default is written under the new one.
constexpr const char* SHOW_NOW_LINE = "viewManager.showNowLine";
constexpr const char* NOTE_HEIGHT = "viewManager.noteHeight";
constexpr const char* SHOW_DIAGNOSTIC_WINDOW = "viewManager.showDiagnosticWindow";
constexpr const char* SHOW_SONG_TIME = "viewManager.showSongTime";
constexpr const char* SHOW_LABELS = "viewManager.showLabels";
constexpr const char* SHOW_MIDI_KEYBOARD_MENU = "viewManager.showMidiKeyboardMenu";
constexpr const char* COLORING_MODE = "viewManager.coloringMode";
constexpr const char* DISPLAY_TYPE = "viewManager.displayType";
constexpr const char* START_LINES = "viewManager.startLines";

// `value` comes in holding the default, which is what gets stored when the key is missing.
void loadBool(Configuration& config, const char* key, bool& value) {
    if (!config.getBool(key, value)) config.setBool(key, value);
}

void loadInt(Configuration& config, const char* key, int& value) {
    if (!config.getInt(key, value)) config.setInt(key, value);
}

void loadDouble(Configuration& config, const char* key, double& value) {
    if (!config.getDouble(key, value)) config.setDouble(key, value);
}

void repaint(ViewHooks& calls) {
    upcall(calls.redraw);
}

} // namespace

void ViewManager::load() {
    loadBool(configuration_, SHOW_NOW_LINE, showNowLine_);
    loadDouble(configuration_, NOTE_HEIGHT, noteHeight_);
    userNoteHeight_ = noteHeight_;
    loadBool(configuration_, SHOW_DIAGNOSTIC_WINDOW, showDiagnosticWindow_);
    loadBool(configuration_, SHOW_SONG_TIME, showSongTime_);
    loadBool(configuration_, SHOW_LABELS, showLabels_);
    loadBool(configuration_, SHOW_MIDI_KEYBOARD_MENU, showMidiKeyboardMenu_);
    int coloring = static_cast<int>(coloringMode_);
    loadInt(configuration_, COLORING_MODE, coloring);
    // Both copies are set, so no song setting appears to be in force after loading.
    coloringMode_ = userColoringMode_ = static_cast<ColoringMode>(coloring);
    loadInt(configuration_, DISPLAY_TYPE, displayTypeNumber_);
    // The number is kept beside the type, so one that names no display can still be reported.
    displayType_ = displayTypeFromNumber(displayTypeNumber_);
    int lines = static_cast<int>(startLines_);
    loadInt(configuration_, START_LINES, lines);
    startLines_ = static_cast<StartLines>(lines);
}

// The reference members rule out assigning the whole object, so the fields are copied one by one
// from a newly constructed manager; a new setting needs its line here. Nothing is stored and no
// repaint is asked for.
void ViewManager::reset() {
    const ViewManager fresh(configuration_, hooks_);
    showNowLine_ = fresh.showNowLine_;
    showMidiKeyboardMenu_ = fresh.showMidiKeyboardMenu_;
    showDiagnosticWindow_ = fresh.showDiagnosticWindow_;
    showSongTime_ = fresh.showSongTime_;
    showLabels_ = fresh.showLabels_;
    noteHeight_ = fresh.noteHeight_;
    userNoteHeight_ = fresh.userNoteHeight_;
    coloringMode_ = fresh.coloringMode_;
    userColoringMode_ = fresh.userColoringMode_;
    displayType_ = fresh.displayType_;
    displayTypeNumber_ = fresh.displayTypeNumber_;
    startLines_ = fresh.startLines_;
}

void ViewManager::setShowNowLine(bool value) {
    showNowLine_ = value;
    configuration_.setBool(SHOW_NOW_LINE, value);
    repaint(hooks_);
}

void ViewManager::setShowSongTime(bool value) {
    showSongTime_ = value;
    configuration_.setBool(SHOW_SONG_TIME, value);
    repaint(hooks_);
}

void ViewManager::setShowLabels(bool value) {
    showLabels_ = value;
    configuration_.setBool(SHOW_LABELS, value);
    repaint(hooks_);
}

void ViewManager::setShowMidiKeyboardMenu(bool value) {
    showMidiKeyboardMenu_ = value;
    configuration_.setBool(SHOW_MIDI_KEYBOARD_MENU, value);
    repaint(hooks_);
}

void ViewManager::setShowDiagnosticWindow(bool value) {
    showDiagnosticWindow_ = value;
    configuration_.setBool(SHOW_DIAGNOSTIC_WINDOW, value);
    upcall(hooks_.showDiagnostics, value);
    upcall(hooks_.diagnosticsChanged);
}

void ViewManager::setDisplayType(DisplayType value) {
    // Converting to a number and back yields none for a value outside the named types. The old
    // type then stays in force.
    if (!displayTypeFromNumber(displayTypeToNumber(value))) {
        fatal("ViewManager::setDisplayType() invalid mode");
        return;
    }
    displayType_ = value;
    displayTypeNumber_ = displayTypeToNumber(value);
    configuration_.setInt(DISPLAY_TYPE, displayTypeNumber_);
    repaint(hooks_);
}

void ViewManager::setColoringMode(ColoringMode value) {
    if (value != ColoringMode::BY_PART && value != ColoringMode::BY_PITCH_CLASS) {
        fatal("ViewManager::setColoringMode() invalid mode");
        return;
    }
    coloringMode_ = userColoringMode_ = value;
    configuration_.setInt(COLORING_MODE, static_cast<int>(value));
    repaint(hooks_);
}

// The value comes from a song file, so an unknown mode is ignored here instead of being fatal.
// userColoringMode_ stays as it is for endSongSettings.
void ViewManager::setSongColoringMode(ColoringMode value) {
    if (value != ColoringMode::BY_PART && value != ColoringMode::BY_PITCH_CLASS) return;
    coloringMode_ = value;
    repaint(hooks_);
}

void ViewManager::endSongSettings() {
    // Without a difference there is nothing to undo, and the repaint is spared.
    if (coloringMode_ == userColoringMode_ && noteHeight_ == userNoteHeight_) return;
    coloringMode_ = userColoringMode_;
    noteHeight_ = userNoteHeight_;
    repaint(hooks_);
}

void ViewManager::setStartLines(StartLines value) {
    // The range test relies on the kinds being numbered without gaps from NONE to GLOBAL.
    if (value < StartLines::NONE || value > StartLines::GLOBAL) {
        fatal("ViewManager::setStartLines() invalid lines");
        return;
    }
    startLines_ = value;
    configuration_.setInt(START_LINES, static_cast<int>(value));
    repaint(hooks_);
}

void ViewManager::scaleNoteHeight(double factor) {
    double height = factor * noteHeight_;
    // Must come before the clamp, which would let NaN through.
    if (!std::isfinite(height)) return;
    // 1.5 times 4 gives 6, kept at 4. Scaling starts from the height in use, so a song's own
    // height of 8 also drops to 4, and the result becomes the user's height that outlasts the
    // song.
    noteHeight_ = userNoteHeight_ = std::clamp(height, 1.0, 4.0);
    repaint(hooks_);
}

// Leaves userNoteHeight_ alone, so endSongSettings can go back to it.
void ViewManager::setNoteHeight(double value) {
    noteHeight_ = value;
    repaint(hooks_);
}
