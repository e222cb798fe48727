#pragma once

#include <string>

// A font as the windows ask for it. Each user realises it with its own means: the log
// window paints text in it, the graphics context turns its glyphs into bitmap lists.
struct Font {
    std::string face; // as requested ("Courier", "Arial"); the font system substitutes
    int height = 0;   // cell height in pixels
    int weight = 0;   // 0 default, 400 normal, 700 bold
    bool fixedPitch = false;
};
