#include "render/SongTimeLabel.h"

#include "render/GraphicsContext.h"

#include <charconv>

void SongTimeLabel::draw(GraphicsContext& canvas, double seconds, std::uint32_t color) {
    char text[32];
    // Two decimals, never a decimal comma whatever the user's locale.
    auto [end, error] =
        std::to_chars(text, text + sizeof text - 1, seconds, std::chars_format::fixed, 2);
    if (error != std::errc()) return;
    *end = '\0';
    canvas.drawLabel(Rect{0, 0, 80, 18}, text, color);
}
