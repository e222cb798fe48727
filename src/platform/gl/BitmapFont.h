#pragma once

#include <array>
#include <memory>
#include <string>

// A window font whose glyphs become OpenGL bitmap display lists, one per character code
// (Latin-1), and whose text extents are measured in the same pixels. The constructor only
// records the request; Qt's font machinery is reached at first use, which needs a
// QGuiApplication (see OffscreenSurface::ensureGuiApplication for programs without a window).
class BitmapFont {
public:
    struct Extent {
        int cx = 0;
        int cy = 0;
    };

    // height is the cell height in pixels (ascent plus descent), weight 400 normal, 700 bold.
    BitmapFont(std::string family, int height, int weight);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Compiles glBitmap lists base + first .. base + first + count - 1 in the current context.
    bool buildDisplayLists(unsigned first, unsigned count, unsigned base);
    Extent textExtent(const char* text, int length);
    int height();
    // Pixel advance of one character code, as the display lists move the raster position.
    int advance(unsigned char code);

private:
    struct Glyphs;
    bool load();

    std::string family_;
    int height_;
    int weight_;
    std::unique_ptr<Glyphs> glyphs_;
};
