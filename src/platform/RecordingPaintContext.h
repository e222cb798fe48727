/*
 * Collects paint calls into vectors that are read back through const accessors. Texts and fills go
 * to separate lists, so the order between a text and a fill is not recorded.
 */
#pragma once

#include "platform/PaintContext.h"

#include <string>
#include <vector>

// A paint context that draws nothing and remembers every call, for tests of what a
// window paints.
class RecordingPaintContext : public PaintContext {
public:
    struct Text {
        int x;
        int y;
        std::string text;
        FontHandle font;
    };
    // fillRect and frameRect share this list, which keeps their relative order.
    struct Fill {
        Rect rect;
        uint32_t color;
        bool frame; // frameRect rather than fillRect
    };

    RecordingPaintContext(Rect client, GlSurface* surface) : client_(client), surface_(surface) {}

    Rect clientRect() const override { return client_; }
    FontHandle selectFont(FontHandle font) override;
    void textOut(int x, int y, const char* text, int length) override;
    void fillRect(const Rect& rect, uint32_t color) override;
    void frameRect(const Rect& rect, uint32_t color) override;
    bool gradientFill(const GradientVertex* vertices, int vertexCount,
                      const GradientTriangle* triangles, int triangleCount) override;
    GlSurface* glSurface() override { return surface_; }

    const std::vector<Text>& texts() const { return texts_; }
    const std::vector<Fill>& fills() const { return fills_; }
    const std::vector<GradientVertex>& gradientVertices() const { return gradient_; }
    FontHandle font() const { return font_; }

private:
    Rect client_;
    // Not owned; glSurface hands it back as given, null included.
    GlSurface* surface_;
    FontHandle font_ = nullptr;
    std::vector<Text> texts_;
    std::vector<Fill> fills_;
    // Vertices of the last accepted gradient; its triangles are checked but not kept.
    std::vector<GradientVertex> gradient_;
};
