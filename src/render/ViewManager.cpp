#include "render/ViewManager.h"

#include "core/Configuration.h"
#include "core/Log.h"
#include "core/Upcalls.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* SHOW_NOW_LINE = "viewManager.showNowLine";
constexpr const char* NOTE_HEIGHT = "viewManager.noteHeight";
constexpr const char* SHOW_DIAGNOSTIC_WINDOW = "viewManager.showDiagnosticWindow";
constexpr const char* SHOW_SONG_TIME = "viewManager.showSongTime";
constexpr const char* SHOW_MIDI_KEYBOARD_MENU = "viewManager.showMidiKeyboardMenu";
constexpr const char* COLORING_MODE = "viewManager.coloringMode";
constexpr const char* DISPLAY_TYPE = "viewManager.displayType";
constexpr const char* START_LINES = "viewManager.startLines";

void loadBool(const char* key, bool& value) {
    if (!configuration.getBool(key, value)) configuration.setBool(key, value);
}

void loadInt(const char* key, int& value) {
    if (!configuration.getInt(key, value)) configuration.setInt(key, value);
}

void loadDouble(const char* key, double& value) {
    if (!configuration.getDouble(key, value)) configuration.setDouble(key, value);
}

void repaint() {
    upcall(upcalls.invalidateAll);
}

} // namespace

void ViewManager::load() {
    loadBool(SHOW_NOW_LINE, showNowLine_);
    loadDouble(NOTE_HEIGHT, noteHeight_);
    loadBool(SHOW_DIAGNOSTIC_WINDOW, showDiagnosticWindow_);
    loadBool(SHOW_SONG_TIME, showSongTime_);
    loadBool(SHOW_MIDI_KEYBOARD_MENU, showMidiKeyboardMenu_);
    int coloring = static_cast<int>(coloringMode_);
    loadInt(COLORING_MODE, coloring);
    coloringMode_ = static_cast<ColoringMode>(coloring);
    loadInt(DISPLAY_TYPE, displayTypeNumber_);
    displayType_ = displayTypeFromNumber(displayTypeNumber_);
    int lines = static_cast<int>(startLines_);
    loadInt(START_LINES, lines);
    startLines_ = static_cast<StartLines>(lines);
}

void ViewManager::setShowNowLine(bool value) {
    showNowLine_ = value;
    configuration.setBool(SHOW_NOW_LINE, value);
    repaint();
}

void ViewManager::setShowSongTime(bool value) {
    showSongTime_ = value;
    configuration.setBool(SHOW_SONG_TIME, value);
    repaint();
}

void ViewManager::setShowMidiKeyboardMenu(bool value) {
    showMidiKeyboardMenu_ = value;
    configuration.setBool(SHOW_MIDI_KEYBOARD_MENU, value);
    repaint();
}

void ViewManager::setShowDiagnosticWindow(bool value) {
    showDiagnosticWindow_ = value;
    configuration.setBool(SHOW_DIAGNOSTIC_WINDOW, value);
    upcall(upcalls.showLog, value);
    upcall(upcalls.invalidateLog);
}

void ViewManager::setDisplayType(DisplayType value) {
    if (!displayTypeFromNumber(displayTypeToNumber(value))) {
        fatal("ViewManager::setDisplayType() invalid mode");
        return;
    }
    displayType_ = value;
    displayTypeNumber_ = displayTypeToNumber(value);
    configuration.setInt(DISPLAY_TYPE, displayTypeNumber_);
    repaint();
}

void ViewManager::setColoringMode(ColoringMode value) {
    if (value != ColoringMode::BY_PART && value != ColoringMode::BY_PITCH_CLASS) {
        fatal("ViewManager::setColoringMode() invalid mode");
        return;
    }
    coloringMode_ = value;
    configuration.setInt(COLORING_MODE, static_cast<int>(value));
    repaint();
}

void ViewManager::setStartLines(StartLines value) {
    if (value < StartLines::NONE || value > StartLines::GLOBAL) {
        fatal("ViewManager::setStartLines() invalid lines");
        return;
    }
    startLines_ = value;
    configuration.setInt(START_LINES, static_cast<int>(value));
    repaint();
}

void ViewManager::scaleNoteHeight(double factor) {
    double height = factor * noteHeight_;
    if (!std::isfinite(height)) return;
    noteHeight_ = std::clamp(height, 1.0, 4.0);
    repaint();
}

void ViewManager::setNoteHeight(double value) {
    noteHeight_ = value;
    repaint();
}
