#pragma once

#include "platform/PaintContext.h"

#include <QPainter>

class QPaintDevice;

// Painting of a window or dialog with QPainter, inside its paint event; or, for the
// OpenGL client of a window, only the surface (the painter is then not used).
class QtPaintContext : public PaintContext {
public:
    // device null: an OpenGL context whose drawing goes through surface.
    QtPaintContext(QPaintDevice* device, Rect client, GlSurface* surface);
    ~QtPaintContext() override;

    Rect clientRect() const override { return client_; }
    FontHandle selectFont(FontHandle font) override;
    void textOut(int x, int y, const char* text, int length) override;
    void fillRect(const Rect& rect, uint32_t color) override;
    void frameRect(const Rect& rect, uint32_t color) override;
    bool gradientFill(const GradientVertex* vertices, int vertexCount,
                      const GradientTriangle* triangles, int triangleCount) override;
    GlSurface* glSurface() override { return surface_; }

    // The Qt font for one of ours: the face is a request the font system substitutes
    // ("Courier" becomes the machine's fixed-pitch font, "Arial" a sans serif).
    static QFont qtFont(const Font& font);

private:
    QPainter painter_;
    Rect client_;
    GlSurface* surface_;
    FontHandle font_ = nullptr;
};
