#pragma once

#include "core/Hsl.h"
#include "platform/Messages.h"
#include "platform/WindowEvent.h"
#include "render/ScopeManager.h"

#include <cstdint>
#include <string>

class ColorManager;
class Configuration;
class FileStateManager;
class MainWindow;
class Platform;
class ViewManager;

// The colour dialog (resource 162): edits one colour, the background or the off or on
// colour of a part or of a pitch class, with a hue scroll bar and a saturation-brightness
// square. Every change is applied at once so the main window shows it live; Cancel puts
// the starting colour back. The dialog reopens where it was last closed. UI thread.
class ColorAdjuster {
public:
    enum Kind {
        kindBackground = 0,
        kindPartOff = 1,
        kindPartOn = 2,
        kindPitchClassOff = 3,
        kindPitchClassOn = 4,
    };
    static constexpr int32_t scrollMax = 65535;
    // The square, in dialog client pixels.
    static constexpr Rect planeRect{30, 30, 286, 286};
    static constexpr uint32_t markerColor = 0x7F7F7F;

    ColorAdjuster(ColorManager& colors, Configuration& config, FileStateManager& fileState,
                  MainWindow& window, Platform& platform, const ViewManager& view);

    // Runs the dialog to its end for the note under the pointer, or for the background
    // when the pointer is not on a note.
    void open(const NoteHit& hit);
    // Sends current to the colour manager and repaints the main window.
    void apply();
    // The paint of the dialog: the square, the two swatches and the marker.
    void drawSwatch();
    // The dialog's procedure.
    std::intptr_t dialogProc(WindowHandle dialog, const WindowEvent& event);

    void reset();

    Hsl initial;
    Hsl current;
    Rect plane; // empty until the first paint
    std::string title;
    int kind = kindBackground;
    int index = 0;
    double hue = 0.0;
    bool titlePending = false;
    bool dragging = false;
    WindowHandle hDlg = nullptr;

private:
    ColorManager& colorManager_;
    Configuration& configuration_;
    FileStateManager& fileStateManager_;
    MainWindow& mainWindow_;
    Platform& platform_;
    const ViewManager& viewManager_;

    void setScrollPosition(double value);
    bool pick(int32_t x, int32_t y);
    void onScroll(const ScrollEvent& event);
    void restorePlacement();
    void savePlacement();
};
