#pragma once

#include "platform/Messages.h"

#include <cstdint>

class GlSurface;

// A corner of a gradient-filled triangle: client pixels and 16-bit colour channels.
struct GradientVertex {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    uint16_t alpha = 0;
};

struct GradientTriangle {
    uint32_t vertex0 = 0;
    uint32_t vertex1 = 0;
    uint32_t vertex2 = 0;
};

// What a window procedure draws with between Platform::beginPaint and endPaint: text in
// the selected font, solid and framed rectangles and gradient triangles in client pixels
// (origin top left), or, for an OpenGL window, its surface. Colours are 0x00BBGGRR.
class PaintContext {
public:
    virtual ~PaintContext() = default;

    virtual Rect clientRect() const = 0;
    // Returns the font selected before.
    virtual FontHandle selectFont(FontHandle font) = 0;
    // The text's top left corner at (x, y), in the current font, black.
    virtual void textOut(int x, int y, const char* text, int length) = 0;
    virtual void fillRect(const Rect& rect, uint32_t color) = 0;
    // A one-pixel frame just inside the rectangle.
    virtual void frameRect(const Rect& rect, uint32_t color) = 0;
    // Each triangle is filled with its corners' colours blended across it.
    virtual bool gradientFill(const GradientVertex* vertices, int vertexCount,
                              const GradientTriangle* triangles, int triangleCount) = 0;
    // The OpenGL surface of a window created with an OpenGL client; null otherwise.
    virtual GlSurface* glSurface() = 0;
};
