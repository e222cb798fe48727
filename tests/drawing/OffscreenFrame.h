#pragma once

#include "platform/Font.h"
#include "platform/gl/OffscreenSurface.h"
#include "render/GraphicsContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// One offscreen frame of a given size drawn through a program's graphics context with the
// main window's kind of font; read() gives the pixels. Each frame has its own OpenGL
// context, so no state leaks from one test into the next.
class OffscreenFrame {
public:
    OffscreenFrame(GraphicsContext& graphics, int width, int height) : graphics_(graphics) {
        OffscreenSurface::ensureGuiApplication();
        graphics_.reset();
        ok_ = surface_.create(width, height) &&
              graphics_.beginFrame(&surface_, &font_, 0, 0, width, height);
        // A new pbuffer holds whatever memory it was given.
        if (ok_) graphics_.fillRect(GlRect{-1, -1, 1, 1}, 0x000000);
    }
    ~OffscreenFrame() { graphics_.reset(); }

    bool ok() const { return ok_; }
    OffscreenSurface& surface() { return surface_; }
    const Font* font() const { return &font_; }

    OffscreenSurface::Image read() {
        graphics_.swap();
        OffscreenSurface::Image image = surface_.read();
        // ORVANEL_DRAWING_DIR=dir keeps each frame as a PNG to look at.
        if (const char* dir = std::getenv("ORVANEL_DRAWING_DIR")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = info ? std::string(info->test_suite_name()) + "." + info->name()
                                    : std::string("frame");
            for (char& c : name)
                if (c == '/') c = '_';
            image.writePng(std::string(dir) + "/" + name + ".png");
        }
        return image;
    }

private:
    GraphicsContext& graphics_;
    OffscreenSurface surface_;
    Font font_{"Arial", 20, 700};
    bool ok_ = false;
};

// Colours read back from OpenGL differ from the requested ones by a level or two
// (channels travel as 7-bit signed bytes).
inline bool nearColor(uint32_t a, uint32_t b, int tolerance = 3) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (ca - cb > tolerance || cb - ca > tolerance) return false;
    }
    return true;
}

// Bounding box of the pixels that match a colour; empty (right < left) when none.
struct PixelBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    bool empty() const { return count == 0; }
};

inline PixelBox findColor(const OffscreenSurface::Image& image, uint32_t color, int tolerance = 3) {
    PixelBox box;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (nearColor(image.at(x, y), color, tolerance)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}
