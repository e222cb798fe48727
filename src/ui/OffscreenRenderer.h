#pragma once

#include "platform/gl/OffscreenSurface.h"

class ColorManager;
class GraphicsContext;
class MainWindow;

// Draws frames of the main window's displays into memory, with the same frame steps and
// painters as the window in command mode: the background, then the selected display and
// its overlays. Used by `orvanel-tool render`, the drawing tests and the benchmarks.
class OffscreenRenderer {
public:
    OffscreenRenderer(GraphicsContext& canvas, MainWindow& window, const ColorManager& colors)
        : graphics_(canvas), mainWindow_(window), colorManager_(colors) {}

    // Prepares a frame of this size and fills the background; false when no offscreen
    // context can be had.
    bool begin(int width, int height);
    // begin, then the display selected in the view settings; the frame is finished and
    // ready to read.
    bool drawFrame(int width, int height);
    // The same for a frame of a run (playback on a simulated clock): the run clock's
    // step first, as the window's paced frames take it.
    bool drawRunFrame(int width, int height);
    OffscreenSurface::Image read() { return surface_.read(); }
    OffscreenSurface& surface() { return surface_; }

private:
    GraphicsContext& graphics_;
    MainWindow& mainWindow_;
    const ColorManager& colorManager_;
    OffscreenSurface surface_;
};
