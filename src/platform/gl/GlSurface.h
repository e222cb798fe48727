#pragma once

#include <atomic>
#include <cstdint>

// A drawable OpenGL surface with its own compatibility-profile context: the main window's
// OpenGL client window, or an offscreen EGL pbuffer for tests and the tool. GraphicsContext draws
// into whichever surface the frame hands it, so the two paths share every painter.
//
// Implementers: makeCurrent binds the context and the surface's default framebuffer on the
// calling thread; pixelWidth/pixelHeight are the framebuffer size (device pixels, the size
// the viewport is given); contextId is a number unique to the context for the life of the
// process (never an address, which a later context may reuse) and changes whenever the
// context is replaced, because the font display lists live in the context and must then
// be made again. nextContextId hands out such numbers.
class GlSurface {
public:
    virtual ~GlSurface() = default;

    virtual bool makeCurrent() = 0;
    // Shows the back buffer.
    virtual void swapBuffers() = 0;
    virtual uint64_t contextId() const = 0; // 0 while there is no context
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    // The platform's error code of the last failed call, for log lines.
    virtual unsigned lastError() const { return 0; }

    static uint64_t nextContextId() {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }
};
