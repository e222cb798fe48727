#pragma once

#include "render/displays/DisplayType.h"

#include <optional>

class Configuration;
struct ViewHooks;

// The user's view settings: display type, colouring, overlays, note height and start
// lines. Each is persisted under "viewManager.<name>" and a change repaints the main
// window. Window thread only.
class ViewManager {
public:
    ViewManager(Configuration& config, ViewHooks& calls) : configuration_(config), hooks_(calls) {}

    // The stored numbers are those of kivcfg.txt and the .kivx COLORMODE record; a
    // hand-edited setting may hold another, which draws in the default colours.
    enum class ColoringMode : int { BY_PART = 0, BY_PITCH_CLASS = 1 };
    enum class StartLines : int { NONE = 0, LOCAL = 1, GLOBAL = 2 };

    // Takes each setting from the configuration when its key is present (unchecked),
    // otherwise stores the default under the key.
    void load();

    bool showNowLine() const { return showNowLine_; }
    bool showMidiKeyboardMenu() const { return showMidiKeyboardMenu_; }
    bool showDiagnosticWindow() const { return showDiagnosticWindow_; }
    bool showSongTime() const { return showSongTime_; }
    // Names, numbers and legends in the pictures.
    bool showLabels() const { return showLabels_; }
    double noteHeight() const { return noteHeight_; }
    ColoringMode coloringMode() const { return coloringMode_; }
    // None when the stored number names no display type: then only the background is drawn.
    std::optional<DisplayType> displayType() const { return displayType_; }
    // The number stored for the display type, also one that names none.
    int displayTypeNumber() const { return displayTypeNumber_; }
    StartLines startLines() const { return startLines_; }

    void setShowNowLine(bool value);
    void setShowSongTime(bool value);
    void setShowLabels(bool value);
    void setShowMidiKeyboardMenu(bool value);
    // Also shows or hides the log window.
    void setShowDiagnosticWindow(bool value);
    // Anything but the named types is a fatal error.
    void setDisplayType(DisplayType value);
    // The user's choice, kept in the settings. Anything but the named modes is a fatal
    // error.
    void setColoringMode(ColoringMode value);
    // A song file's colouring: shown while that song is loaded, never written to the
    // settings, and undone by endSongSettings.
    void setSongColoringMode(ColoringMode value);
    // The song is gone: back to the colouring the user chose.
    void endSongSettings();
    // Anything but the named kinds is a fatal error.
    void setStartLines(StartLines value);
    // noteHeight times factor, kept within 1 .. 4, for this and later songs; the key is
    // not written.
    void scaleNoteHeight(double factor);
    // A song file's setting, without limits, for that song only (until endSongSettings).
    void setNoteHeight(double value);

    // Back to the constructed settings.
    void reset();

private:
    Configuration& configuration_;
    ViewHooks& hooks_;
    bool showNowLine_ = true;
    bool showMidiKeyboardMenu_ = false;
    bool showDiagnosticWindow_ = false;
    bool showSongTime_ = false;
    bool showLabels_ = true;
    double noteHeight_ = 1.0;
    double userNoteHeight_ = 1.0; // what noteHeight_ goes back to after a song's own
    ColoringMode coloringMode_ = ColoringMode::BY_PART;
    ColoringMode userColoringMode_ = ColoringMode::BY_PART;
    std::optional<DisplayType> displayType_ = DisplayType::PIANO_ROLL;
    int displayTypeNumber_ = 0;
    StartLines startLines_ = StartLines::NONE;
};
