#pragma once

#include "midi/PlayLoop.h"

#include <cstdint>

class GraphicsContext;

// The transport's state over the picture: the speed when it is not the song's own and
// the loop when one is on, at the top right, and the loop's stretch of the time in view
// as a bar along the top edge.
class TransportLabel {
public:
    static void draw(GraphicsContext& canvas, int width, int speedPercent, const PlayLoop& loop,
                     double scopeStart, double scopeEnd, std::uint32_t color);
};
