#pragma once

#include <cstdint>

class GraphicsContext;

// The song-time overlay: the seconds with two decimals at the top left of the picture.
class SongTimeLabel {
public:
    static void draw(GraphicsContext& canvas, double seconds, std::uint32_t color);
};
