#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <memory>

class BitmapFont;
class GlSurface;

using COLORREF = std::uint32_t;

// A point in OpenGL's normalised coordinates: -1..1 over the client area, y up.
struct GlPoint {
    double x = 0;
    double y = 0;
};

// Two opposite corners in normalised coordinates.
struct GlRect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
};

// The OpenGL context of the main window and the primitives every display is drawn with.
// The projection is the identity and the model-view matrix is never touched, so all
// drawing is in normalised coordinates. Window thread only.
class GraphicsContext {
public:
    static constexpr unsigned FONT_LIST_BASE = 1000;
    static constexpr unsigned FONT_LIST_COUNT = 255;
    // The lists of the smaller font drawLabelToFit falls back on.
    static constexpr unsigned SMALL_FONT_LIST_BASE = FONT_LIST_BASE + 256;

    // Makes the surface's context current, sets the projection and turns the font into
    // display lists. Called by beginFrame when the surface's context is new.
    bool create(GlSurface* dc, FontHandle font);
    // Starts a frame on the surface with the window's font and the client rectangle.
    // False (draw nothing) without a surface, without a context, or for an empty client area.
    bool beginFrame(GlSurface* dc, FontHandle font, int x, int y, int width, int height);
    void swap();

    void fillRect(const GlRect& r, COLORREF color);
    void frameRect(const GlRect& r, COLORREF color);
    void fillPixelRect(const Rect& r, COLORREF color);
    void fillQuad(const GlPoint& a, const GlPoint& b, const GlPoint& c, const GlPoint& d,
                  COLORREF color);
    void frameQuad(const GlPoint& a, const GlPoint& b, const GlPoint& c, const GlPoint& d,
                   COLORREF color);
    void line(const GlPoint& a, const GlPoint& b);
    void lineColor(const GlPoint& a, const GlPoint& b, COLORREF color);
    // A circle of n segments whose radius r is equal in pixels both ways; the first point
    // is straight above the centre. The line width stays set.
    void ellipse(const GlPoint& centre, double r, double width, int n, COLORREF color);
    void setColor(COLORREF color);
    void setColorAlpha(COLORREF color, double alpha);
    // Line smoothing with alpha blending, the state displays put OpenGL in before lines.
    void setSmoothLines(double width);

    // The text's baseline starts at (x, y).
    void drawText(double x, double y, const char* text, int length);
    Size textExtent(const char* text, int length) const;
    // Centred one-line label, or two lines split at the first space; a '*' greys it.
    void drawLabel(const Rect& r, const char* text, COLORREF color);
    // drawLabel in a smaller font when a line of it is wider than r in the window's font.
    void drawLabelToFit(const Rect& r, const char* text, COLORREF color);

    GlRect pixelRectToGl(const Rect& r) const;
    GlPoint pixelToGl(int px, int py) const;
    GlPoint pixelSizeToGl(const Size& s) const;

    int viewportWidth() const { return viewportWidth_; }
    int viewportHeight() const { return viewportHeight_; }

    GraphicsContext();
    ~GraphicsContext();
    GraphicsContext& operator=(GraphicsContext&&);

    void reset();

private:
    void drawLine(int left, int bottom, const char* text, int length, COLORREF color);
    // mode: GL_QUADS or GL_LINE_LOOP.
    void drawQuad(unsigned mode, const GlPoint& a, const GlPoint& b, const GlPoint& c,
                  const GlPoint& d, COLORREF color);

    uint64_t glContext_ = 0; // the surface context the font lists were made in
    FontHandle font_ = nullptr;
    std::unique_ptr<BitmapFont> glyphs_;      // the font's display lists and metrics
    std::unique_ptr<BitmapFont> smallGlyphs_; // the same face, smaller, for labels
    int viewportX_ = 0;
    int viewportY_ = 0;
    int viewportWidth_ = 0;
    int viewportHeight_ = 0;
    GlSurface* dc_ = nullptr;
};

// y0 + (y1 - y0) * (x - x0) / (x1 - x0): x0 maps to y0 and x1 to y1.
double mapLinear(double x1, double x, double x0, double y1, double y0);
// The same with the differences formed in integers.
double mapLinearInt(int32_t x1, int32_t x, int32_t x0, double y1, double y0);

extern GraphicsContext graphics;
