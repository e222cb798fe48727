#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

// The glyphs of one pixel size of DejaVu Sans, rasterised once with Qt (antialiased) into
// an alpha texture of the current OpenGL context, and laid out as textured quads. Covers
// ASCII, Latin-1 and the sharp and flat signs; any other character is drawn as '?'.
// Needs a QGuiApplication (see OffscreenSurface::ensureGuiApplication).
class GlyphAtlas {
public:
    // One glyph placed: its pixel rectangle relative to the pen on the baseline (y down)
    // and its texture coordinates.
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };

    explicit GlyphAtlas(int pixelSize);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Rasterises the glyphs and makes the texture in the current context; false without
    // a QGuiApplication.
    bool build();
    // Deletes the texture; only while its context is current.
    void release();

    int pixelSize() const { return pixelSize_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int lineHeight() const { return ascent_ + descent_; }
    unsigned texture() const { return texture_; }

    // The advance of text (UTF-8; a byte that starts no UTF-8 sequence is taken as Latin-1).
    int width(std::string_view text) const;
    // Appends the quads of text, its pen starting at (x, baseline), in pixels.
    void layout(std::string_view text, float x, float baseline, std::vector<Quad>& out) const;

private:
    struct Glyph {
        int advance = 0;
        Quad quad{}; // empty for a blank glyph
        bool visible = false;
    };
    const Glyph& glyph(char32_t code) const;

    int pixelSize_;
    int ascent_ = 0;
    int descent_ = 0;
    unsigned texture_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// The code points of a UTF-8 text, one at a time; a byte that starts no valid sequence
// is taken as its Latin-1 character.
char32_t nextCodePoint(std::string_view text, size_t& i);
