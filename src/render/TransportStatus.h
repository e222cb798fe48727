#pragma once

#include "midi/PlayLoop.h"

#include <cstdint>
#include <string>

class GraphicsContext;

// The transport's state where the user sees it: the speed when it is not the song's own
// and the loop when one is on, as a line for the status bar, and the loop's stretch of
// the time in view as a bar along the top edge of the picture.
class TransportStatus {
public:
    // "Speed 50%  Loop 2.00-4.00"; empty at normal speed without a loop.
    static std::string text(int speedPercent, const PlayLoop& loop);
    static void drawLoopBar(GraphicsContext& canvas, int width, const PlayLoop& loop,
                            double scopeStart, double scopeEnd, std::uint32_t color);
};
