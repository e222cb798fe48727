/*
 * Draws the text, rectangles and triangle gradients of one paint through a QPainter that lives as
 * long as the context. The painter begins on the device in the constructor and ends in the
 * destructor. Without a device it stays inactive, and the drawing methods then return without
 * drawing.
 */
#include "platform/qt/QtPaintContext.h"

#include "platform/Font.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// Red sits in the lowest byte and the top byte is ignored: 0x00FF8000 gives red 0, green 128, blue
// 255.
QColor toQColor(uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

} // namespace

QtPaintContext::QtPaintContext(QPaintDevice* device, Rect client, GlSurface* surface)
    : client_(client), surface_(surface) {
    if (device) painter_.begin(device);
}

QtPaintContext::~QtPaintContext() {
    if (painter_.isActive()) painter_.end();
}

QFont QtPaintContext::qtFont(const Font& font) {
    QFont f(QString::fromStdString(font.face));
    if (font.fixedPitch) {
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
        // The families are tried in order, so the requested face wins where it is installed.
        f.setFamilies({QString::fromStdString(font.face), "DejaVu Sans Mono", "Liberation Mono",
                       "monospace"});
    } else {
        f.setStyleHint(QFont::SansSerif);
    }
    // A height of zero or less leaves Qt's default size in place.
    if (font.height > 0) f.setPixelSize(font.height);
    if (font.weight >= 600) f.setBold(true);
    return f;
}

// Returns the font selected before, so that a caller can put it back. A null handle selects Qt's
// default font.
FontHandle QtPaintContext::selectFont(FontHandle font) {
    FontHandle previous = font_;
    font_ = font;
    if (painter_.isActive()) painter_.setFont(font ? qtFont(*font) : QFont());
    return previous;
}

void QtPaintContext::textOut(int x, int y, const char* text, int length) {
    if (!painter_.isActive() || !text || length <= 0) return;
    painter_.setPen(Qt::black);
    QFontMetrics metrics(painter_.font());
    // drawText wants the baseline, while y is the top of the text: y 10 with an ascent of 12 draws
    // at 22.
    painter_.drawText(x, y + metrics.ascent(), QString::fromLatin1(text, length));
}

void QtPaintContext::fillRect(const Rect& rect, uint32_t color) {
    if (!painter_.isActive() || rect.width() <= 0 || rect.height() <= 0) return;
    painter_.fillRect(QRect(rect.left, rect.top, rect.width(), rect.height()), toQColor(color));
}

void QtPaintContext::frameRect(const Rect& rect, uint32_t color) {
    if (!painter_.isActive() || rect.width() <= 0 || rect.height() <= 0) return;
    QColor c = toQColor(color);
    // Four strips one pixel thick, all inside the rectangle. Right and bottom are exclusive, so a
    // rectangle from 0 to 10 has its last column at 9.
    painter_.fillRect(QRect(rect.left, rect.top, rect.width(), 1), c);
    painter_.fillRect(QRect(rect.left, rect.bottom - 1, rect.width(), 1), c);
    painter_.fillRect(QRect(rect.left, rect.top, 1, rect.height()), c);
    painter_.fillRect(QRect(rect.right - 1, rect.top, 1, rect.height()), c);
}

// Each triangle is rasterised with its corner colours blended by barycentric weights.
bool QtPaintContext::gradientFill(const GradientVertex* vertices, int vertexCount,
                                  const GradientTriangle* triangles, int triangleCount) {
    if (!vertices || !triangles || vertexCount <= 0 || triangleCount <= 0) return false;
    // All indices are checked before the first triangle is drawn, so a bad one never leaves half a
    // gradient behind.
    for (int t = 0; t < triangleCount; ++t) {
        const GradientTriangle& tri = triangles[t];
        uint32_t n = static_cast<uint32_t>(vertexCount);
        if (tri.vertex0 >= n || tri.vertex1 >= n || tri.vertex2 >= n) return false;
    }
    if (!painter_.isActive()) return true;
    for (int t = 0; t < triangleCount; ++t) {
        const GradientVertex& a = vertices[triangles[t].vertex0];
        const GradientVertex& b = vertices[triangles[t].vertex1];
        const GradientVertex& c = vertices[triangles[t].vertex2];
        int left = std::max({std::min({a.x, b.x, c.x}), client_.left});
        int right = std::min({std::max({a.x, b.x, c.x}), client_.right});
        int top = std::max({std::min({a.y, b.y, c.y}), client_.top});
        int bottom = std::min({std::max({a.y, b.y, c.y}), client_.bottom});
        if (right <= left || bottom <= top) continue;
        // Twice the signed area: corners (0,0), (10,0), (0,10) give 100, and -100 with the last
        // two swapped. Dividing by it makes the weights inside positive for either winding. Zero
        // means the corners lie on one line, and there is nothing to divide by.
        double area = double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y);
        if (area == 0) continue;
        QImage image(right - left, bottom - top, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = top; y < bottom; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y - top));
            for (int x = left; x < right; ++x) {
                double px = x + 0.5, py = y + 0.5;
                double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
                double wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
                double wc = 1.0 - wa - wb;
                // A tiny negative weight is rounding error; without this margin, pixel centres on
                // an edge shared by two triangles could be left out of both.
                const double eps = -1e-9;
                if (wa < eps || wb < eps || wc < eps) continue;
                auto mix = [&](uint16_t va, uint16_t vb, uint16_t vc) {
                    // Channels have 16 bits: 0x8000 becomes 128, while 0xFFFF rounds to 256 and
                    // needs the clamp to 255.
                    double v = (wa * va + wb * vb + wc * vc) / 256.0;
                    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
                };
                row[x - left] = qRgb(mix(a.red, b.red, c.red), mix(a.green, b.green, c.green),
                                     mix(a.blue, b.blue, c.blue));
            }
        }
        painter_.drawImage(left, top, image);
    }
    return true;
}
