/*
 * Appends text and rectangle calls to lists in call order, while an accepted gradient replaces the
 * one stored before it.
 */
#include "platform/RecordingPaintContext.h"

FontHandle RecordingPaintContext::selectFont(FontHandle font) {
    FontHandle previous = font_;
    font_ = font;
    return previous;
}

void RecordingPaintContext::textOut(int x, int y, const char* text, int length) {
    if (!text || length < 0) return;
    // The font is stored with the text because a later selectFont changes font_.
    texts_.push_back({x, y, std::string(text, static_cast<size_t>(length)), font_});
}

void RecordingPaintContext::fillRect(const Rect& rect, uint32_t color) {
    fills_.push_back({rect, color, false});
}

void RecordingPaintContext::frameRect(const Rect& rect, uint32_t color) {
    fills_.push_back({rect, color, true});
}

bool RecordingPaintContext::gradientFill(const GradientVertex* vertices, int vertexCount,
                                         const GradientTriangle* triangles, int triangleCount) {
    if (!vertices || !triangles || vertexCount <= 0 || triangleCount <= 0) return false;
    // Indices are checked for the whole batch before anything is stored, so a refused gradient
    // leaves the former one in place; with 4 vertices, index 4 is refused.
    for (int i = 0; i < triangleCount; ++i) {
        const GradientTriangle& t = triangles[i];
        if (t.vertex0 >= static_cast<uint32_t>(vertexCount) ||
            t.vertex1 >= static_cast<uint32_t>(vertexCount) ||
            t.vertex2 >= static_cast<uint32_t>(vertexCount))
            return false;
    }
    gradient_.assign(vertices, vertices + vertexCount);
    return true;
}
