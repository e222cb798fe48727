#pragma once

#include "platform/Messages.h"
#include "platform/gl/GlyphAtlas.h"
#include "platform/gl/MarkBatch.h"
#include "render/VertexBatch.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
//
// Primitives are collected into vertex arrays (VertexBatch) and drawn a run at a time;
// text and the end of the frame flush them. The line width, line smoothing and blending
// a display sets stay set, for the rest of the frame and for the frames after, as they
// would in OpenGL itself; opaque fills are drawn with blending off, which looks the same
// and costs the software rasteriser far less.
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
    // Draws what is queued without showing it: a frame rehearsed before there is
    // anything to show, so that the first one shown finds its shaders made.
    void finishUnshown();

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
    // The pieces of that state one at a time; each stays set for what follows.
    void setLineWidth(double width);
    void setLineSmooth(bool on);
    // Alpha blending (source alpha over the picture).
    void setBlending(bool on);

    // Off: what is drawn goes through the pipeline but reaches no pixel, for frames that
    // only carry the displays' state forward and are never seen.
    void setRasterizing(bool on);

    // The line state and colour the painters set, kept from frame to frame like
    // OpenGL's own: one caller drawing several displays into one context gives each
    // the state its own last frame left, as in a window of its own.
    struct PainterState {
        VertexBatch::State lines;
        VertexBatch::Color color;
    };
    PainterState painterState() const { return {state_, color_}; }
    void setPainterState(const PainterState& state) {
        state_ = state.lines;
        color_ = state.color;
    }

    // Shapes of several points. alpha below 1 shows only while blending is on.
    // A convex polygon, filled.
    void fillPolygon(std::span<const GlPoint> points, COLORREF color, double alpha = 1.0);
    // A fan of triangles around the first point: fills shapes that are not convex but are
    // seen whole from that point (stars from their centre).
    void fillFan(std::span<const GlPoint> points, COLORREF color, double alpha = 1.0);
    // The closed outline through the points.
    void framePolygon(std::span<const GlPoint> points, COLORREF color, double alpha = 1.0);
    void lineColorAlpha(const GlPoint& a, const GlPoint& b, COLORREF color, double alpha);

    // An image with one column per pixel column of the viewport: `rows` rows of `width`
    // RGBA pixels (rowPixel's colours; alpha 0 leaves the picture as it was), row r from
    // top - r * rowHeight down to rowHeight below that (normalised y). Drawn at once, over
    // what was collected before, from a texture kept from frame to frame.
    void drawRowImage(double top, double rowHeight, int width, int rows, const uint32_t* pixels);
    // A colour as drawRowImage takes it: the same value a fill of that colour gives.
    static uint32_t rowPixel(COLORREF color);

    // Many marks (discs, diamonds, stars: see MarkBatch) in one call, in their order over
    // everything drawn before: filled as fillPolygon fills (blended only while blending is
    // on and the mark is translucent), or outlined as framePolygon draws with the current
    // line width and blending.
    void drawMarks(std::span<const MarkBatch::Mark> marks);
    // A mark of this shape centred at centre, reaching half.x and half.y from it.
    static MarkBatch::Mark mark(MarkBatch::Shape shape, bool outline, GlPoint centre, GlPoint half,
                                COLORREF color, double alpha = 1.0);

    // Many lines in one call, in their order over everything drawn before, as lineColor
    // draws them with the current line state.
    void drawLines(std::span<const MarkBatch::Segment> lines);
    // A line from a to b as drawLines takes it.
    static MarkBatch::Segment lineSegment(GlPoint a, GlPoint b, COLORREF color);

    // The text's baseline starts at (x, y).
    void drawText(double x, double y, const char* text, int length);
    void drawText(const GlPoint& at, const char* text, int length, COLORREF color);
    Size textExtent(const char* text, int length) const;
    // Centred one-line label, or two lines split at the first space; a '*' greys it.
    void drawLabel(const Rect& r, const char* text, COLORREF color);
    // drawLabel in a smaller font when a line of it is wider than r in the window's font.
    void drawLabelToFit(const Rect& r, const char* text, COLORREF color);

    // Labels in the pictures: DejaVu Sans from a glyph atlas made once per size and
    // context, drawn as textured quads over what was drawn before.
    enum class Align { Start, Centre, End };
    // 16 px at 1280x720, scaled with the square root of the window's area.
    int labelPixelSize() const;
    // Advance and line height (ascent plus descent) of label text, in pixels.
    Size labelExtent(std::string_view text);
    // The same in normalised units.
    GlPoint labelSize(std::string_view text);
    // Draws label text with its box placed at `at` by the alignments: Start puts the left
    // edge (x) or the top edge (y) at `at`, End the right or the bottom edge.
    void drawLabelText(GlPoint at, std::string_view text, COLORREF color, Align x = Align::Start,
                       Align y = Align::Start);

    // Every label drawn from now on, with its box in normalised units, is appended to the
    // log (null: none is kept). For tests that look for a label where it belongs.
    struct DrawnLabel {
        std::string text;
        GlRect box; // (x0, y0) top left, (x1, y1) bottom right
    };
    void setLabelLog(std::vector<DrawnLabel>* log) { labelLog_ = log; }

    GlRect pixelRectToGl(const Rect& r) const;
    GlPoint pixelToGl(int px, int py) const;
    GlPoint pixelSizeToGl(const Size& s) const;

    // Draws what has been collected so far.
    void flush() { batch_.flush(); }
    VertexBatch& batch() { return batch_; }

    int viewportWidth() const { return viewportWidth_; }
    int viewportHeight() const { return viewportHeight_; }

    GraphicsContext();
    ~GraphicsContext();
    GraphicsContext& operator=(GraphicsContext&&) noexcept;

    void reset();

private:
    void drawLine(int left, int bottom, const char* text, int length, COLORREF color);
    static VertexBatch::Color batchColor(COLORREF color, double alpha);
    VertexBatch::State fillState(const VertexBatch::Color& color) const;
    VertexBatch::State lineState() const;
    void segment(const GlPoint& a, const GlPoint& b, VertexBatch::Color color);
    void fan(std::span<const GlPoint> points, VertexBatch::Color color);
    void loop(std::span<const GlPoint> points, VertexBatch::Color color);
    void quad(std::span<const GlPoint, 4> corners, VertexBatch::Color color);
    void primitiveDone();
    void drawMarksAsPolygons(std::span<const MarkBatch::Mark> marks);
    // The atlas of the current label size, built at first use; null without Qt's fonts.
    GlyphAtlas* labelAtlas();

    uint64_t glContext_ = 0; // the surface context the font lists were made in
    FontHandle font_ = nullptr;
    std::unique_ptr<BitmapFont> glyphs_;      // the font's display lists and metrics
    std::unique_ptr<BitmapFont> smallGlyphs_; // the same face, smaller, for labels
    int viewportX_ = 0;
    int viewportY_ = 0;
    int viewportWidth_ = 0;
    int viewportHeight_ = 0;
    GlSurface* dc_ = nullptr;

    // The state the displays have set, kept from frame to frame like OpenGL's own.
    VertexBatch::State state_;
    VertexBatch::Color color_; // the current colour, for line() and text
    VertexBatch batch_;
    // A few sizes are kept, so resizing back and forth rasterises nothing again.
    std::vector<std::unique_ptr<GlyphAtlas>> atlases_;
    std::vector<GlyphAtlas::Quad> quads_; // kept to spare an allocation per label
    std::vector<GlPoint> ellipsePoints_;  // and one per ellipse
    unsigned rowTexture_ = 0;             // drawRowImage's, in the current context
    int rowTextureWidth_ = 0;
    int rowTextureRows_ = 0;
    MarkBatch marks_;
    std::vector<GlPoint> markPoints_; // one mark's outline where marks_ cannot draw
    std::vector<DrawnLabel>* labelLog_ = nullptr;
};

// y0 + (y1 - y0) * (x - x0) / (x1 - x0): x0 maps to y0 and x1 to y1.
double mapLinear(double x1, double x, double x0, double y1, double y0);
// The same with the differences formed in integers.
double mapLinearInt(int32_t x1, int32_t x, int32_t x0, double y1, double y0);
