/*
 * Rasterises a fixed set of characters into one alpha texture and turns UTF-8 strings into
 * textured quads. build fills the metrics, the glyph map and the texture together, and it has to
 * run before text can be measured or laid out: until then lookups give a blank glyph with no
 * advance. width and layout walk a string the same way, decoding with nextCodePoint and looking up
 * with glyph, so a measured width matches the distance the pen travels.
 */
#include "platform/gl/GlyphAtlas.h"

#include <GL/gl.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kAtlasWidth = 512;
constexpr char32_t kSharp = 0x266F;
constexpr char32_t kFlat = 0x266D;

// Leaves out the control codes 0x7F to 0x9F. The set must keep '?', which glyph falls back on.
std::vector<char32_t> coveredCodes() {
    std::vector<char32_t> codes;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        codes.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        codes.push_back(c);
    codes.push_back(kSharp);
    codes.push_back(kFlat);
    return codes;
}

} // namespace

// Needs i < text.size() and moves i on by at least one byte, so loops over a text end. The bytes
// C3 A9 give 0x03, then 0x03 << 6 | 0x29 = 0xE9, and i grows by 2.
char32_t nextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    int extra = 0;
    char32_t code = b;
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        code = b & 0x07;
    }
    // Plain ASCII leaves here too, as does a sequence cut off by the end of the text.
    if (extra == 0 || i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return b;
    }
    // Checked before anything is consumed: C3 41 yields 0xC3 and then 'A', not a swallowed letter.
    for (int k = 1; k <= extra; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return b;
        }
    for (int k = 1; k <= extra; ++k)
        code = (code << 6) | (byte(i + k) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    return code;
}

GlyphAtlas::GlyphAtlas(int pixelSize) : pixelSize_(std::max(pixelSize, 1)) {}

GlyphAtlas::~GlyphAtlas() = default;

// Replaces texture_ without deleting the old one, so release comes before a second call.
bool GlyphAtlas::build() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize_);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetrics fm(font);
    ascent_ = fm.ascent();
    descent_ = fm.descent();

    // Shelf packing: glyphs left to right, a new row when one is full.
    struct Placed {
        char32_t code;
        QRect box;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = 0, y = 0, rowHeight = 0;
    for (char32_t code : coveredCodes()) {
        const QString text = QString::fromUcs4(&code, 1);
        Glyph g;
        g.advance = fm.horizontalAdvance(text);
        // Relative to the pen on the baseline, so y is negative for ink above it. An empty box
        // takes no room in the texture, but its advance is still stored.
        const QRect box = fm.boundingRect(text);
        if (!box.isEmpty()) {
            // A pixel of margin all round: the tight box can clip antialiased edges.
            const int w = box.width() + 2, h = box.height() + 2;
            // At x = 500 a cell 12 wide still fits, one 14 wide starts a new row below the tallest
            // cell of this one.
            if (x + w > kAtlasWidth) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            placed.push_back({code, box, x, y});
            x += w;
            rowHeight = std::max(rowHeight, h);
        }
        glyphs_[code] = g;
    }
    // The next power of two: 70 rows of glyphs give 128, and none at all still gives 1.
    int height = 1;
    while (height < y + rowHeight)
        height *= 2;

    QImage image(kAtlasWidth, height, QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (const Placed& p : placed) {
            // Undoes the box's own offset: with p.x = 10 and box.x() = -1 the pen is at 12 and the
            // ink starts at 11, inside the margin.
            painter.drawText(QPoint(p.x + 1 - p.box.x(), p.y + 1 - p.box.y()),
                             QString::fromUcs4(&p.code, 1));
            Glyph& g = glyphs_[p.code];
            const float w = static_cast<float>(p.box.width() + 2);
            const float h = static_cast<float>(p.box.height() + 2);
            const float left = static_cast<float>(p.box.x() - 1);
            const float top = static_cast<float>(p.box.y() - 1);
            // The quad has exactly its cell's size, margin included, so one texel falls on one
            // pixel. Texture coordinates need the final height, hence this second pass.
            g.quad = {left,
                      top,
                      left + w,
                      top + h,
                      static_cast<float>(p.x) / kAtlasWidth,
                      static_cast<float>(p.y) / static_cast<float>(height),
                      (static_cast<float>(p.x) + w) / kAtlasWidth,
                      (static_cast<float>(p.y) + h) / static_cast<float>(height)};
            g.visible = true;
        }
    }

    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Glyphs are drawn at their own size on whole pixels: nearest keeps them crisp.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    std::vector<unsigned char> rows(static_cast<size_t>(kAtlasWidth) * height);
    for (int row = 0; row < height; ++row)
        std::copy_n(image.constScanLine(row), kAtlasWidth,
                    rows.data() + static_cast<size_t>(row) * kAtlasWidth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kAtlasWidth, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 rows.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    texture_ = texture;
    return true;
}

// Does nothing when there is no texture. Metrics and glyphs stay, so width still works afterwards.
void GlyphAtlas::release() {
    if (!texture_) return;
    const GLuint texture = texture_;
    glDeleteTextures(1, &texture);
    texture_ = 0;
}

// Tries the code, then '?', then a shared blank. A newline is not covered, so it too becomes '?'.
const GlyphAtlas::Glyph& GlyphAtlas::glyph(char32_t code) const {
    if (auto it = glyphs_.find(code); it != glyphs_.end()) return it->second;
    static const Glyph none;
    auto q = glyphs_.find(U'?');
    return q != glyphs_.end() ? q->second : none;
}

int GlyphAtlas::width(std::string_view text) const {
    int w = 0;
    for (size_t i = 0; i < text.size();)
        w += glyph(nextCodePoint(text, i)).advance;
    return w;
}

// Adds to out without clearing it. Blank glyphs add no quad but still move the pen.
void GlyphAtlas::layout(std::string_view text, float x, float baseline,
                        std::vector<Quad>& out) const {
    for (size_t i = 0; i < text.size();) {
        const Glyph& g = glyph(nextCodePoint(text, i));
        if (g.visible)
            out.push_back({x + g.quad.x0, baseline + g.quad.y0, x + g.quad.x1, baseline + g.quad.y1,
                           g.quad.u0, g.quad.v0, g.quad.u1, g.quad.v1});
        x += static_cast<float>(g.advance);
    }
}
