#pragma once

#include "core/WriteResult.h"
#include "platform/gl/GlSurface.h"

#include <cstdint>
#include <string>
#include <vector>

// An OpenGL compatibility context drawing into an EGL pbuffer on Mesa's surfaceless
// platform: no X server or GPU needed. Tests and `orvanel-tool render` draw frames here
// with the same GraphicsContext and painters as the window, then read the pixels back.
class OffscreenSurface : public GlSurface {
public:
    // Pixels read back, top row first, each as 0x00BBGGRR like the program's colours.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
        uint32_t at(int x, int y) const {
            return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
        }
        // Written through ReplacingFile: the old file stays unless the new one is whole.
        WriteResult writePng(const std::string& path) const;
    };

    OffscreenSurface() = default;
    ~OffscreenSurface() override;
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    // Makes the context (once) and a pbuffer of this size; false, logged, when EGL refuses.
    bool create(int width, int height);
    bool makeCurrent() override;
    void swapBuffers() override;
    uint64_t contextId() const override { return contextId_; }
    int pixelWidth() const override { return width_; }
    int pixelHeight() const override { return height_; }
    unsigned lastError() const override { return lastError_; }

    // The finished frame; empty when nothing could be read.
    Image read();
    // The finished frame as OpenGL keeps it: RGBA bytes, bottom row first; false when
    // it could not be read.
    bool readRgba(std::vector<uint8_t>& rgba);

    // Fonts need a Qt GUI application; a program without a window gets one on Qt's
    // offscreen platform. False when another kind of Qt application already runs.
    static bool ensureGuiApplication();

private:
    void destroySurface();

    void* display_ = nullptr;
    void* config_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    uint64_t contextId_ = 0;
    int width_ = 0;
    int height_ = 0;
    unsigned lastError_ = 0;
};
