#include "platform/gl/BitmapFont.h"

#include <GL/gl.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <vector>

namespace {

constexpr int kCodes = 256;

struct Glyph {
    int width = 0;
    int height = 0;
    float xorig = 0;
    float yorig = 0;
    std::vector<unsigned char> bits; // rows bottom to top, MSB first, byte aligned
};

bool isControl(int code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

} // namespace

// Only plain data is kept: the font lives in a global, which may outlive Qt's
// application and its font caches.
struct BitmapFont::Glyphs {
    int height = 0;
    std::array<int, kCodes> advances{};
    std::array<Glyph, kCodes> glyphs;
};

BitmapFont::BitmapFont(std::string family, int height, int weight)
    : family_(std::move(family)), height_(height), weight_(weight) {}

BitmapFont::~BitmapFont() = default;

bool BitmapFont::load() {
    if (glyphs_) return true;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;

    auto g = std::make_unique<Glyphs>();
    QFont font;
    // Arial is rarely installed on Linux; fall back to the metric-compatible and the common
    // sans faces so the glyph sizes stay close to what the layout was made for.
    font.setFamilies({QString::fromStdString(family_), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
    font.setWeight(weight_ >= 600 ? QFont::Bold : QFont::Normal);
    // One-bit glyphs: antialiased edges would only be thresholded away.
    font.setStyleStrategy(QFont::NoAntialias);
    // The requested height is the cell height, as for a Windows font; take the largest
    // pixel size whose ascent plus descent fits in it.
    int pixelSize = height_ > 0 ? height_ : 1;
    for (; pixelSize > 1; --pixelSize) {
        font.setPixelSize(pixelSize);
        if (QFontMetrics(font).height() <= height_) break;
    }
    font.setPixelSize(pixelSize);
    QFontMetrics fm(font);
    g->height = fm.height();

    for (int code = 0; code < kCodes; ++code) {
        if (isControl(code)) continue;
        const QChar ch(static_cast<char16_t>(code));
        g->advances[code] = fm.horizontalAdvance(ch);
        const QRect box = fm.boundingRect(ch);
        if (box.isEmpty()) continue;
        // A pixel of margin on each side: the tight box can clip a pixel of some glyphs.
        const int w = box.width() + 2;
        const int h = box.height() + 2;
        QImage image(w, h, QImage::Format_Grayscale8);
        image.fill(0);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QPoint(1 - box.x(), 1 - box.y()), QString(ch));
        }
        Glyph& glyph = g->glyphs[code];
        glyph.width = w;
        glyph.height = h;
        // The raster position is the glyph's origin on the baseline.
        glyph.xorig = static_cast<float>(1 - box.x());
        glyph.yorig = static_cast<float>(box.y() - 1 + h);
        const int rowBytes = (w + 7) / 8;
        glyph.bits.assign(static_cast<size_t>(rowBytes) * h, 0);
        for (int row = 0; row < h; ++row) {
            const uchar* src = image.constScanLine(h - 1 - row);
            unsigned char* dst = glyph.bits.data() + static_cast<size_t>(row) * rowBytes;
            for (int x = 0; x < w; ++x)
                if (src[x] >= 128) dst[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
    glyphs_ = std::move(g);
    return true;
}

bool BitmapFont::buildDisplayLists(unsigned first, unsigned count, unsigned base) {
    if (!load()) return false;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Mesa refuses a null bitmap inside a display list, so empty glyphs get a blank byte.
    static const unsigned char blank = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned code = first + i;
        glNewList(base + code, GL_COMPILE);
        if (code < kCodes) {
            const Glyph& glyph = glyphs_->glyphs[code];
            const float move = static_cast<float>(glyphs_->advances[code]);
            if (glyph.bits.empty())
                glBitmap(0, 0, 0, 0, move, 0, &blank);
            else
                glBitmap(glyph.width, glyph.height, glyph.xorig, glyph.yorig, move, 0,
                         glyph.bits.data());
        }
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return true;
}

BitmapFont::Extent BitmapFont::textExtent(const char* text, int length) {
    Extent extent;
    if (!load()) return extent;
    extent.cy = glyphs_->height;
    // Summed per character, exactly as the display lists advance, so measured and drawn
    // text agree (no kerning).
    for (int i = 0; text && i < length; ++i)
        extent.cx += glyphs_->advances[static_cast<unsigned char>(text[i])];
    return extent;
}

int BitmapFont::height() {
    return load() ? glyphs_->height : 0;
}

int BitmapFont::advance(unsigned char code) {
    return load() ? glyphs_->advances[code] : 0;
}
