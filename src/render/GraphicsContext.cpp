/*
 * Turns drawing calls in OpenGL coordinates or window pixels into batched vertices, and draws
 * text, row images and marks directly. beginFrame makes the surface current, rebuilds fonts and
 * textures when its context is new, and stores the viewport that the pixel conversions divide by;
 * swap or finishUnshown ends the frame. Shapes collect in batch_ under the line and blend settings
 * of state_, so code that issues its own drawing flushes the batch first to keep the order, and
 * calls forgetState afterwards where it changed blending. color_ and state_ persist from one call
 * to the next.
 */
#include "render/GraphicsContext.h"

#include "core/Log.h"
#include "platform/Font.h"
#include "platform/gl/BitmapFont.h"
#include "platform/gl/GlSurface.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// The main window's light grey, in which greyed labels are drawn.
constexpr COLORREF kGreyedLabel = 0xC8C8C8;

// Colours reach OpenGL as signed bytes: each channel halved, read as c / 127.
GLbyte channel(COLORREF color, int shift) {
    return static_cast<GLbyte>(((color >> shift) & 0xFF) >> 1);
}

} // namespace

// The end of each range comes before its start: x0 gives y0 and x1 gives y1. With x from 0 to 10
// and y from -1 to 1, x = 5 gives -1 + 2 * 5 / 10 = 0. Values outside the range extrapolate, and
// x1 must differ from x0.
double mapLinear(double x1, double x, double x0, double y1, double y0) {
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

double mapLinearInt(int32_t x1, int32_t x, int32_t x0, double y1, double y0) {
    // Formed in 64 bits so that distant arguments cannot overflow.
    const int64_t num = static_cast<int64_t>(x) - x0;
    const int64_t den = static_cast<int64_t>(x1) - x0;
    return y0 + (y1 - y0) * static_cast<double>(num) / static_cast<double>(den);
}

GraphicsContext::GraphicsContext() = default;
GraphicsContext::~GraphicsContext() = default;
GraphicsContext& GraphicsContext::operator=(GraphicsContext&&) noexcept = default;

// Sets up everything that lives in an OpenGL context. It returns false only without a surface or
// when the surface cannot be made current; a font without glyphs is logged and drawing goes on.
bool GraphicsContext::create(GlSurface* dc, FontHandle font) {
    if (!dc) return false;
    if (!dc->makeCurrent()) {
        dprintf("wglMakeCurrent Failed %x", dc->lastError());
        return false;
    }
    glContext_ = dc->contextId();
    font_ = font;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glyphs_.reset();
    smallGlyphs_.reset();
    // The textures and buffers belonged to the context that is gone.
    atlases_.clear();
    // Zero makes drawRowImage generate a new texture, and the zero sizes make it allocate storage.
    // The old number could name some other texture in the new context.
    rowTexture_ = 0;
    rowTextureWidth_ = rowTextureRows_ = 0;
    marks_.forgetContext();
    if (font) {
        glyphs_ = std::make_unique<BitmapFont>(font->face, font->height, font->weight);
        if (!glyphs_->buildDisplayLists(0, FONT_LIST_COUNT, FONT_LIST_BASE))
            dprintf("ERROR: GraphicsContext::create() no glyphs for the font");
        // A second set of glyphs at seven tenths of the height, for labels that drawLabelToFit
        // finds too wide: a height of 20 becomes 14.
        smallGlyphs_ =
            std::make_unique<BitmapFont>(font->face, font->height * 7 / 10, font->weight);
        smallGlyphs_->buildDisplayLists(0, FONT_LIST_COUNT, SMALL_FONT_LIST_BASE);
    }
    // glCallLists adds this base to each byte of the text, so a character code selects its glyph's
    // list directly.
    glListBase(FONT_LIST_BASE);
    // A new context starts with OpenGL's defaults.
    state_ = VertexBatch::State();
    batch_.forgetState();
    return true;
}

// False means there is nothing to draw into and the caller should skip the frame. The stored
// viewport is replaced only on success, so after a failure it still describes an earlier frame.
bool GraphicsContext::beginFrame(GlSurface* dc, FontHandle font, int x, int y, int width,
                                 int height) {
    // Whatever an earlier frame left is drawn into its own context first.
    batch_.flush();
    if (!dc) return false;
    // A minimised window has no pixels to draw and nothing to divide by.
    if (width <= 0 || height <= 0) return false;
    // A surface whose context is new (first frame, or the widget replaced it) has lost
    // the font lists and the projection: set them up there.
    if (!glContext_ || glContext_ != dc->contextId()) {
        if (!create(dc, font)) return false;
    }
    dc_ = dc;
    if (!dc->makeCurrent()) return false;
    glViewport(x, y, width, height);
    viewportX_ = x;
    viewportY_ = y;
    viewportWidth_ = width;
    viewportHeight_ = height;
    return true;
}

// The batch has to reach the back buffer before the buffers change places, or its shapes would
// miss this frame.
void GraphicsContext::swap() {
    batch_.flush();
    if (dc_) dc_->swapBuffers();
}

// Ends a frame whose result is not swapped to a window: glFlush sends the commands on, which a
// buffer swap would otherwise do.
void GraphicsContext::finishUnshown() {
    batch_.flush();
    glFlush();
}

VertexBatch::Color GraphicsContext::batchColor(COLORREF color, double alpha) {
    // Out-of-range alpha would overflow the byte conversion.
    if (!(alpha >= 0.0)) alpha = 0.0;
    if (alpha > 1.0) alpha = 1.0;
    // The alpha is truncated to 0..127: 0.5 gives 63, and only 1.0 gives the 127 that fillState
    // takes as opaque.
    return {channel(color, 0), channel(color, 8), channel(color, 16),
            static_cast<int8_t>(alpha * 127)};
}

VertexBatch::State GraphicsContext::fillState(const VertexBatch::Color& color) const {
    // Fills ignore line state; an opaque fill blends to itself.
    VertexBatch::State s;
    // Turning blending off for opaque fills lets them share one state whatever the caller's blend
    // setting is. When the batch flushes after each primitive there is nothing to share, and the
    // caller's settings are passed on as they are.
    s.blend = state_.blend && (color.a < 127 || batch_.flushEach());
    if (batch_.flushEach()) {
        s.lineSmooth = state_.lineSmooth;
        s.lineWidth = state_.lineWidth;
    }
    return s;
}

VertexBatch::State GraphicsContext::lineState() const {
    return state_;
}

// Called after each complete primitive. In the flush-each mode it is drawn at once; otherwise it
// stays collected until something flushes the batch.
void GraphicsContext::primitiveDone() {
    if (batch_.flushEach()) batch_.flush();
}

// Leaves primitiveDone to its callers, line and drawLines.
void GraphicsContext::segment(const GlPoint& a, const GlPoint& b, VertexBatch::Color color) {
    batch_.begin(VertexBatch::Kind::Lines, lineState());
    batch_.vertex(a.x, a.y, color);
    batch_.vertex(b.x, b.y, color);
}

// The first point is the hub of all the triangles, so the whole outline must be visible from it,
// as it is from any corner of a convex polygon. Fewer than three points cover no area and are
// dropped before a shape is opened.
void GraphicsContext::fan(std::span<const GlPoint> points, VertexBatch::Color color) {
    if (points.size() < 3) return;
    batch_.begin(VertexBatch::Kind::Fans, fillState(color));
    batch_.beginShape();
    for (const GlPoint& p : points)
        batch_.vertex(p.x, p.y, color);
    batch_.endShape();
    primitiveDone();
}

// The corners must run around the outline, in either direction; a crosswise order would give a bow
// tie.
void GraphicsContext::quad(std::span<const GlPoint, 4> corners, VertexBatch::Color color) {
    // Four vertices, where two triangles would take six: the vertex work is the part of
    // a dense frame that stays on the drawing thread.
    batch_.begin(VertexBatch::Kind::Quads, fillState(color));
    for (const GlPoint& p : corners)
        batch_.vertex(p.x, p.y, color);
    primitiveDone();
}

// Draws the closed outline, the last point joined back to the first. Unlike a fill it takes the
// full line state, so width, smoothing and blending all apply.
void GraphicsContext::loop(std::span<const GlPoint> points, VertexBatch::Color color) {
    if (points.size() < 2) return;
    batch_.begin(VertexBatch::Kind::Loops, lineState());
    batch_.beginShape();
    for (const GlPoint& p : points)
        batch_.vertex(p.x, p.y, color);
    batch_.endShape();
    primitiveDone();
}

void GraphicsContext::setColor(COLORREF color) {
    color_ = batchColor(color, 1.0);
}

void GraphicsContext::setColorAlpha(COLORREF color, double alpha) {
    color_ = batchColor(color, alpha);
}

// Blending belongs to smooth lines: OpenGL puts the coverage of an edge pixel into its alpha,
// which has no effect unless the line is blended. Both settings stay on for later lines.
void GraphicsContext::setSmoothLines(double width) {
    state_.lineSmooth = true;
    state_.blend = true;
    state_.lineWidth = static_cast<float>(width);
}

// With discard enabled, vertices are still processed but no pixels are produced. The flush comes
// first so that shapes collected so far are drawn under the setting they were issued with.
void GraphicsContext::setRasterizing(bool on) {
    batch_.flush();
    if (on)
        glDisable(GL_RASTERIZER_DISCARD);
    else
        glEnable(GL_RASTERIZER_DISCARD);
}

void GraphicsContext::setLineWidth(double width) {
    state_.lineWidth = static_cast<float>(width);
}

void GraphicsContext::setLineSmooth(bool on) {
    state_.lineSmooth = on;
}

void GraphicsContext::setBlending(bool on) {
    state_.blend = on;
}

void GraphicsContext::fillPolygon(std::span<const GlPoint> points, COLORREF color, double alpha) {
    fan(points, batchColor(color, alpha));
}

void GraphicsContext::fillFan(std::span<const GlPoint> points, COLORREF color, double alpha) {
    fan(points, batchColor(color, alpha));
}

void GraphicsContext::framePolygon(std::span<const GlPoint> points, COLORREF color, double alpha) {
    loop(points, batchColor(color, alpha));
}

// The colour and alpha stay current afterwards, also for a later line or drawText without a colour
// of its own.
void GraphicsContext::lineColorAlpha(const GlPoint& a, const GlPoint& b, COLORREF color,
                                     double alpha) {
    setColorAlpha(color, alpha);
    line(a, b);
}

// Red takes the lowest byte, the order GL_RGBA bytes have in memory on a little-endian machine. A
// channel of 200 is halved to 100 and returned as 201; 255 stays 255 and 0 becomes 1. The full
// alpha passes the alpha test in drawRowImage.
uint32_t GraphicsContext::rowPixel(COLORREF color) {
    // The unsigned bytes the vertex colours of a fill are given as (2c + 1 of the
    // halved channel), so that the image and a fill of one colour look alike.
    const auto byte = [color](int shift) {
        return static_cast<uint32_t>(2 * channel(color, shift) + 1) << shift;
    };
    return byte(0) | byte(8) | byte(16) | 0xFF000000u;
}

// Draws rows of pixels across the full width of the viewport, from top downwards, each rowHeight
// high in OpenGL coordinates. pixels holds width * rows values in the form rowPixel gives; those
// with an alpha of at most one half leave the background as it is.
void GraphicsContext::drawRowImage(double top, double rowHeight, int width, int rows,
                                   const uint32_t* pixels) {
    if (width <= 0 || rows <= 0 || !pixels || !glContext_) return;
    batch_.flush();
    if (!rowTexture_) glGenTextures(1, &rowTexture_);
    glBindTexture(GL_TEXTURE_2D, rowTexture_);
    // The width has to match exactly, because the quads span texture coordinates 0 to 1 across it.
    // Spare rows do no harm, since v is divided by the texture's own row count.
    if (width != rowTextureWidth_ || rows > rowTextureRows_) {
        // Grown, never shrunk, so that a song of a wider range of pitches after one of a
        // narrow range does not make it again.
        rowTextureWidth_ = width;
        rowTextureRows_ = std::max(rows, rowTextureRows_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rowTextureWidth_, rowTextureRows_, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete and not be applied. GL_NEAREST also keeps neighbouring pixels from mixing.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glEnable(GL_TEXTURE_2D);
    // The image's colours are taken as they are, not multiplied by the current vertex colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Pixels are either drawn or not: an alpha test, no blending.
    glDisable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    // A quad per row, each sampling its row's centre: the rows' edges fall on the pixels
    // a fill's edges would, which one quad over all rows cannot promise where an edge
    // meets a pixel's centre.
    glBegin(GL_QUADS);
    for (int r = 0; r < rows; ++r) {
        // The centre of row r in the texture: with 4 texture rows, row 1 is sampled at 1.5 / 4 =
        // 0.375, halfway between its edges at 0.25 and 0.5.
        const double v = (r + 0.5) / rowTextureRows_;
        const double y0 = top - r * rowHeight;
        const double y1 = y0 - rowHeight;
        glTexCoord2d(0.0, v);
        glVertex2d(-1.0, y0);
        glTexCoord2d(1.0, v);
        glVertex2d(1.0, y0);
        glTexCoord2d(1.0, v);
        glVertex2d(1.0, y1);
        glTexCoord2d(0.0, v);
        glVertex2d(-1.0, y1);
    }
    glEnd();
    glDisable(GL_ALPHA_TEST);
    // drawLabelText relies on this mode to tint its glyphs with the current colour, and does not
    // set it itself.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    // Blending was switched off behind the batch's back, so it must set its state afresh before
    // the next shapes.
    batch_.forgetState();
}

// Packs one mark for drawMarks without drawing it. An alpha of 1.0 becomes 127 and then 255, the
// value drawMarks tests for opacity; the corner count is raised to at least 2.
MarkBatch::Mark GraphicsContext::mark(MarkBatch::Shape shape, bool outline, GlPoint centre,
                                      GlPoint half, COLORREF color, double alpha) {
    const VertexBatch::Color c = batchColor(color, alpha);
    // As VertexBatch hands colours to OpenGL: the signed byte c read as (2c + 1) / 255.
    const auto u = [](int8_t v) { return static_cast<uint8_t>(2 * v + 1); };
    return {static_cast<float>(centre.x),
            static_cast<float>(centre.y),
            static_cast<float>(half.x),
            static_cast<float>(half.y),
            u(c.r),
            u(c.g),
            u(c.b),
            u(c.a),
            std::max<uint8_t>(shape.corners, 2),
            static_cast<uint8_t>(shape.star),
            static_cast<uint8_t>(outline),
            0};
}

// Draws the marks in one go through marks_, over everything collected before them, and falls back
// to polygons when marks_ reports that it could not draw.
void GraphicsContext::drawMarks(std::span<const MarkBatch::Mark> marks) {
    if (marks.empty()) return;
    batch_.flush();
    // An opaque fill blends to itself.
    bool blendShows = batch_.flushEach();
    // One outlined or translucent mark asks for blending for the whole set; it still takes effect
    // only if the caller has blending on.
    for (const MarkBatch::Mark& m : marks)
        blendShows = blendShows || m.outline || m.a < 255;
    if (!marks_.draw(marks, state_.lineWidth, state_.blend && blendShows, viewportWidth_,
                     viewportHeight_)) {
        drawMarksAsPolygons(marks);
        return;
    }
    // The blending set there is not what the batch believes OpenGL holds.
    batch_.forgetState();
}

// Packs an opaque line for drawLines, in the same byte form that mark uses.
MarkBatch::Segment GraphicsContext::lineSegment(GlPoint a, GlPoint b, COLORREF color) {
    const VertexBatch::Color c = batchColor(color, 1.0);
    const auto u = [](int8_t v) { return static_cast<uint8_t>(2 * v + 1); };
    return {static_cast<float>(a.x),
            static_cast<float>(a.y),
            static_cast<float>(b.x),
            static_cast<float>(b.y),
            u(c.r),
            u(c.g),
            u(c.b),
            u(c.a)};
}

void GraphicsContext::drawLines(std::span<const MarkBatch::Segment> lines) {
    if (lines.empty()) return;
    // Smooth blended lines are what the shader draws; any other state goes to OpenGL's
    // own lines.
    const auto s = [](uint8_t v) { return static_cast<int8_t>((v - 1) / 2); };
    // Undoes the packing of lineSegment for the batch: 201 goes back to 100 and 255 to 127.
    const auto color = [&](const MarkBatch::Segment& l) {
        return VertexBatch::Color{s(l.r), s(l.g), s(l.b), s(l.a)};
    };
    // As lineColor leaves it.
    color_ = color(lines.back());
    // If the shader path reports failure, control falls through to the loop below, so the lines
    // are drawn either way.
    if (state_.lineSmooth && state_.blend) {
        batch_.flush();
        if (marks_.drawSegments(lines, state_.lineWidth, viewportWidth_, viewportHeight_)) {
            batch_.forgetState();
            return;
        }
    }
    for (const MarkBatch::Segment& l : lines) {
        segment({l.x0, l.y0}, {l.x1, l.y1}, color(l));
        primitiveDone();
    }
}

// Builds each mark's outline in units of its half width and half height, starting at the top and
// going clockwise. Without the star flag, 4 corners give (0, 1), (1, 0), (0, -1) and (-1, 0), a
// diamond.
void GraphicsContext::drawMarksAsPolygons(std::span<const MarkBatch::Mark> marks) {
    // The shapes MarkBatch describes, a star's arcs in a few segments each.
    constexpr int kArcSegments = 6;
    for (const MarkBatch::Mark& m : marks) {
        const int n = std::max<int>(m.corners, 2);
        const bool star = m.star != 0, outline = m.outline != 0;
        const double step = 2.0 * std::numbers::pi / n;
        // A star's sides are arcs of circles that cross the unit circle at right angles, so the
        // centre distance squared is 1 plus the radius squared. With 4 corners the step is 90
        // degrees, the radius 1 and the distance about 1.414: the first arc is centred on (1, 1)
        // and bends inwards from (0, 1) to (1, 0).
        const double arc = std::tan(step / 2.0);
        const double arcCentre = std::sqrt(1.0 + arc * arc);
        markPoints_.clear();
        const auto put = [&](double ux, double uy) {
            markPoints_.push_back({m.x + ux * m.halfWidth, m.y + uy * m.halfHeight});
        };
        // A filled star is not convex, so its fan needs the middle as hub; from a tip the
        // triangles would spill over the curved sides. An outline must not contain this point.
        if (star && !outline) put(0.0, 0.0);
        for (int k = 0; k < n; ++k) {
            const double a = k * step;
            if (!star) {
                put(std::sin(a), std::cos(a));
                continue;
            }
            // The arc from point k to point k + 1 around its centre beyond the middle.
            const double cx = arcCentre * std::sin(a + step / 2.0);
            const double cy = arcCentre * std::cos(a + step / 2.0);
            const double from = std::atan2(std::cos(a) - cy, std::sin(a) - cx);
            const double to = std::atan2(std::cos(a + step) - cy, std::sin(a + step) - cx);
            double sweep = to - from;
            // atan2 jumps between 180 and -180 degrees, so the plain difference can run the long
            // way round the circle. From 180 to -90 degrees gives -270, which becomes the short
            // sweep of 90.
            if (sweep > std::numbers::pi) sweep -= 2.0 * std::numbers::pi;
            if (sweep < -std::numbers::pi) sweep += 2.0 * std::numbers::pi;
            // The end of an arc is left out because the next arc starts there. A 4-pointed star
            // has 4 * 6 = 24 outline points.
            for (int j = 0; j < kArcSegments; ++j) {
                const double t = from + sweep * j / kArcSegments;
                put(cx + arc * std::cos(t), cy + arc * std::sin(t));
            }
        }
        // A fan does not close by itself, so the top point is repeated to fill the last wedge; a
        // loop closes on its own.
        if (star && !outline) put(0.0, 1.0);
        // Halving takes the mark's bytes back to the batch's range: 201 gives 100, and an opaque
        // 255 gives 127.
        const VertexBatch::Color c{static_cast<int8_t>(m.r >> 1), static_cast<int8_t>(m.g >> 1),
                                   static_cast<int8_t>(m.b >> 1), static_cast<int8_t>(m.a >> 1)};
        if (outline)
            loop(markPoints_, c);
        else
            fan(markPoints_, c);
    }
}

// The colour becomes the current one, as with the other calls here that go through setColor.
void GraphicsContext::fillRect(const GlRect& r, COLORREF color) {
    const GlPoint corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    setColor(color);
    quad(corners, color_);
}

// Smoothing is switched on and stays on for later lines; width and blending remain as the caller
// set them. frameQuad leaves smoothing alone.
void GraphicsContext::frameRect(const GlRect& r, COLORREF color) {
    state_.lineSmooth = true;
    const GlPoint corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    setColor(color);
    loop(corners, color_);
}

void GraphicsContext::fillPixelRect(const Rect& r, COLORREF color) {
    fillRect(pixelRectToGl(r), color);
}

void GraphicsContext::fillQuad(const GlPoint& a, const GlPoint& b, const GlPoint& c,
                               const GlPoint& d, COLORREF color) {
    const GlPoint corners[4] = {a, b, c, d};
    setColor(color);
    quad(corners, color_);
}

void GraphicsContext::frameQuad(const GlPoint& a, const GlPoint& b, const GlPoint& c,
                                const GlPoint& d, COLORREF color) {
    const GlPoint corners[4] = {a, b, c, d};
    setColor(color);
    loop(corners, color_);
}

void GraphicsContext::line(const GlPoint& a, const GlPoint& b) {
    segment(a, b, color_);
    primitiveDone();
}

void GraphicsContext::lineColor(const GlPoint& a, const GlPoint& b, COLORREF color) {
    setColor(color);
    line(a, b);
}

// r is measured in half viewport widths, and n is the number of corners approximating the curve.
// The width and colour stay set for later calls, even when nothing is drawn.
void GraphicsContext::ellipse(const GlPoint& centre, double r, double width, int n,
                              COLORREF color) {
    state_.lineWidth = static_cast<float>(width);
    setColor(color);
    if (viewportHeight_ <= 0 || n <= 0) return;
    // The vertical radius is stretched by the aspect ratio so that the result looks round. At 1280
    // x 720, r = 0.1 gives ry of about 0.178, and both are 64 pixels.
    const double ry = r * viewportWidth_ / viewportHeight_;
    std::vector<GlPoint>& points = ellipsePoints_;
    points.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double a = k * 2.0 * std::numbers::pi / n;
        points[static_cast<size_t>(k)] = {centre.x + r * std::sin(a), centre.y + ry * std::cos(a)};
    }
    loop(points, color_);
}

void GraphicsContext::drawText(double x, double y, const char* text, int length) {
    if (!text || length <= 0) return;
    // Text is drawn at once, over everything collected before it.
    batch_.flush();
    // The colour has to come before glRasterPos2d, which latches the current colour for the
    // bitmaps that follow. A raster position outside the view is invalid, and then the whole text
    // is dropped.
    glColor4b(color_.r, color_.g, color_.b, color_.a);
    glRasterPos2d(x, y);
    glCallLists(length, GL_UNSIGNED_BYTE, text);
}

void GraphicsContext::drawText(const GlPoint& at, const char* text, int length, COLORREF color) {
    setColor(color);
    drawText(at.x, at.y, text, length);
}

// Measures with whatever font glyphs_ holds at the moment, which drawLabelToFit relies on. Without
// a font, or for null text, the size is zero.
Size GraphicsContext::textExtent(const char* text, int length) const {
    Size size{0, 0};
    if (!glyphs_ || !text || length < 0) return size;
    const BitmapFont::Extent e = glyphs_->textExtent(text, length);
    size.cx = e.cx;
    size.cy = e.cy;
    return size;
}

// Pixels count from the top left of the viewport and y is flipped. At 1280 x 720, (0, 0) gives
// (-1, 1) and (640, 360) gives (0, 0).
GlPoint GraphicsContext::pixelToGl(int px, int py) const {
    if (viewportWidth_ <= 0 || viewportHeight_ <= 0) return {};
    return {2.0 * px / viewportWidth_ - 1.0, 1.0 - 2.0 * py / viewportHeight_};
}

GlRect GraphicsContext::pixelRectToGl(const Rect& r) const {
    const GlPoint a = pixelToGl(r.left, r.top);
    const GlPoint b = pixelToGl(r.right, r.bottom);
    return {a.x, a.y, b.x, b.y};
}

// A size is scaled without the shift or the flip of pixelToGl: 64 pixels of a width of 1280 give
// 0.1.
GlPoint GraphicsContext::pixelSizeToGl(const Size& s) const {
    if (viewportWidth_ <= 0 || viewportHeight_ <= 0) return {};
    return {2.0 * s.cx / viewportWidth_, 2.0 * s.cy / viewportHeight_};
}

void GraphicsContext::drawLine(int left, int bottom, const char* text, int length, COLORREF color) {
    setColor(color);
    const GlPoint p = pixelToGl(left, bottom);
    drawText(p.x, p.y, text, length);
}

// Centres a label in a pixel rectangle, on two lines if it has a space: the split is at the first
// one, and later spaces stay in the second line. The '*' marker is looked for only in two-line
// labels and belongs at the very end, since it is the last character that gets dropped.
void GraphicsContext::drawLabel(const Rect& r, const char* text, COLORREF color) {
    if (!text || !*text) return;
    const int rectWidth = r.right - r.left;
    const int rectHeight = r.bottom - r.top;
    const char* space = std::strchr(text, ' ');
    if (!space) {
        const int length = static_cast<int>(std::strlen(text));
        const Size e = textExtent(text, length);
        const int h = e.cy - 4;
        drawLine(r.left + (rectWidth - e.cx) / 2, r.bottom - (rectHeight - h) / 2, text, length,
                 color);
        return;
    }
    const char* first = text;
    const int firstLength = static_cast<int>(space - text);
    const char* second = space + 1;
    int secondLength = static_cast<int>(std::strlen(second));
    const bool greyed = std::strchr(text, '*') != nullptr;
    if (greyed && secondLength > 0) --secondLength; // the marker is not drawn
    const COLORREF lineColor = greyed ? kGreyedLabel : color;
    const Size e1 = textExtent(first, firstLength);
    const Size e2 = textExtent(second, secondLength);
    const int height1 = e1.cy - 4;
    const int height2 = e2.cy - 4;
    // The space left over is shared between top and bottom. In a rectangle 60 high with both
    // extents 20, each line counts as 16 and v is 14, so the lines are placed at 30 and 46 below
    // the top.
    const int v = (rectHeight - height1 - height2) / 2;
    const int top1 = r.top + v;
    drawLine(r.left + (rectWidth - e1.cx) / 2, top1 + height1, first, firstLength, lineColor);
    const int top2 = r.top + v + height1;
    drawLine(r.left + (rectWidth - e2.cx) / 2, top2 + height2, second, secondLength, lineColor);
}

// Keeps the normal font when each line fits, and otherwise draws the label in the smaller one. The
// smaller font is not measured, so a very long label can still run past the rectangle.
void GraphicsContext::drawLabelToFit(const Rect& r, const char* text, COLORREF color) {
    if (!text || !*text) return;
    // The lines as drawLabel lays them out: split at the first space, the '*' not drawn.
    const char* space = std::strchr(text, ' ');
    const int firstLength = static_cast<int>(space ? space - text : std::strlen(text));
    int secondLength = space ? static_cast<int>(std::strlen(space + 1)) : 0;
    if (space && std::strchr(text, '*') && secondLength > 0) --secondLength;
    // Two pixels are held back: a rectangle 100 wide takes lines of up to 98.
    const int room = r.right - r.left - 2;
    const bool fits = textExtent(text, firstLength).cx <= room &&
                      (!space || textExtent(space + 1, secondLength).cx <= room);
    if (fits || !smallGlyphs_) {
        drawLabel(r, text, color);
        return;
    }
    // Measuring uses glyphs_ and drawing uses the list base, so both change together; with only
    // one changed, text would be centred by the widths of the other font. Both are put back
    // afterwards.
    std::swap(glyphs_, smallGlyphs_);
    glListBase(SMALL_FONT_LIST_BASE);
    drawLabel(r, text, color);
    glListBase(FONT_LIST_BASE);
    std::swap(glyphs_, smallGlyphs_);
}

// The size follows the square root of the viewport's area. 1280 x 720 gives 16 and 1920 x 1080
// gives 24; 640 x 360 would give 8 and is raised to 11, and 3840 x 2160 would give 48 and is held
// at 40.
int GraphicsContext::labelPixelSize() const {
    const double area = static_cast<double>(viewportWidth_) * viewportHeight_;
    const double size = 16.0 * std::sqrt(area / (1280.0 * 720.0));
    return std::clamp(static_cast<int>(std::lround(size)), 11, 40);
}

// Finds or builds the glyphs for the current label size. Null means there is no context yet or the
// build failed; a failure is not remembered, so the next call tries again.
GlyphAtlas* GraphicsContext::labelAtlas() {
    const int size = labelPixelSize();
    for (auto& atlas : atlases_)
        if (atlas->pixelSize() == size) return atlas.get();
    if (!dc_ || !glContext_) return nullptr;
    auto atlas = std::make_unique<GlyphAtlas>(size);
    if (!atlas->build()) return nullptr;
    constexpr size_t kKept = 3;
    // The atlas built longest ago goes first, however recently it was used. release is called
    // while the entry still exists, before erase destroys it.
    if (atlases_.size() >= kKept) {
        atlases_.front()->release();
        atlases_.erase(atlases_.begin());
    }
    atlases_.push_back(std::move(atlas));
    return atlases_.back().get();
}

// Pixel size of one line at the current label size, or zero when there is no atlas.
Size GraphicsContext::labelExtent(std::string_view text) {
    GlyphAtlas* atlas = labelAtlas();
    if (!atlas) return {0, 0};
    return {atlas->width(text), atlas->lineHeight()};
}

GlPoint GraphicsContext::labelSize(std::string_view text) {
    return pixelSizeToGl(labelExtent(text));
}

void GraphicsContext::drawLabelText(GlPoint at, std::string_view text, COLORREF color, Align x,
                                    Align y) {
    GlyphAtlas* atlas = labelAtlas();
    if (!atlas || text.empty() || viewportWidth_ <= 0 || viewportHeight_ <= 0) return;
    const double w = viewportWidth_, h = viewportHeight_;
    // How far the text's left or top edge lies before the given point: for a width of 100, Start
    // gives 0, Centre 50 and End 100.
    const auto offset = [](Align a, double size) {
        return a == Align::Start ? 0.0 : a == Align::Centre ? size * 0.5 : size;
    };
    // The pen on whole pixels, so that glyphs land on the pixels they were drawn for.
    const double left = std::round((at.x + 1.0) * 0.5 * w - offset(x, atlas->width(text)));
    // y is turned round to count from the top, so Start hangs the text below the point and End
    // sets it above. With h = 720, at.y = 0 and a line height of 20, End gives 360 - 20 = 340.
    const double top = std::round((1.0 - at.y) * 0.5 * h - offset(y, atlas->lineHeight()));
    // When a log is attached, the text and its box are recorded before layout, so even a label
    // that yields no quads is listed.
    if (labelLog_) {
        const GlPoint a = pixelToGl(static_cast<int>(left), static_cast<int>(top));
        const GlPoint b = pixelToGl(static_cast<int>(left) + atlas->width(text),
                                    static_cast<int>(top) + atlas->lineHeight());
        labelLog_->push_back({std::string(text), GlRect{a.x, a.y, b.x, b.y}});
    }
    quads_.clear();
    // layout is given the baseline, which lies the ascent below the top of the line.
    atlas->layout(text, static_cast<float>(left), static_cast<float>(top + atlas->ascent()),
                  quads_);
    if (quads_.empty()) return;

    // Shapes issued earlier must be drawn first, or they would later cover the label.
    batch_.flush();
    const VertexBatch::Color c = batchColor(color, 1.0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, atlas->texture());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4b(c.r, c.g, c.b, c.a);
    // Takes fractions of a pixel, which pixelToGl with its whole numbers cannot.
    const auto gx = [w](float px) { return 2.0f * px / static_cast<float>(w) - 1.0f; };
    const auto gy = [h](float py) { return 1.0f - 2.0f * py / static_cast<float>(h); };
    glBegin(GL_QUADS);
    for (const GlyphAtlas::Quad& q : quads_) {
        glTexCoord2f(q.u0, q.v0);
        glVertex2f(gx(q.x0), gy(q.y0));
        glTexCoord2f(q.u1, q.v0);
        glVertex2f(gx(q.x1), gy(q.y0));
        glTexCoord2f(q.u1, q.v1);
        glVertex2f(gx(q.x1), gy(q.y1));
        glTexCoord2f(q.u0, q.v1);
        glVertex2f(gx(q.x0), gy(q.y1));
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    // The blending set here is not what the batch believes OpenGL holds.
    batch_.forgetState();
}

// Assigning a new object resets every member at once, so a member added later needs no line here.
void GraphicsContext::reset() {
    *this = GraphicsContext();
}
