/*
 * Draws OpenGL frames into memory and hands their pixels back as numbers or as a PNG. create comes
 * first: it makes the context at its first success and afterwards only replaces the pbuffer when
 * the size changes, so OpenGL objects outlive a resize. It binds nothing itself; makeCurrent does
 * that before drawing, and both read functions call it again on their own. EGL's failures go into
 * lastError_, while null handles mark what does not exist yet, which the teardown relies on.
 */
#include "platform/gl/OffscreenSurface.h"

#include "core/Log.h"
#include "core/ReplacingFile.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <cerrno>
#include <cstdlib>

namespace {

// One display for the process; eglInitialize on it again is harmless.
EGLDisplay surfacelessDisplay(unsigned& error) {
    // The static is initialised once for the process, so a failure is kept as well: later calls
    // return the same EGL_NO_DISPLAY without trying again.
    static EGLDisplay display = [] {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay d = EGL_NO_DISPLAY;
        if (getPlatformDisplay)
            d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && !eglInitialize(d, nullptr, nullptr)) d = EGL_NO_DISPLAY;
        return d;
    }();
    if (display == EGL_NO_DISPLAY) error = static_cast<unsigned>(eglGetError());
    return display;
}

} // namespace

// The order matters: the context is unbound before it is destroyed, since EGL only marks a current
// context for deletion, and the pbuffer goes while its display handle is still at hand. The
// display itself is not terminated, as every surface in the process shares it.
OffscreenSurface::~OffscreenSurface() {
    if (!display_) return;
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    destroySurface();
    if (context_) eglDestroyContext(display_, context_);
}

void OffscreenSurface::destroySurface() {
    if (surface_) {
        // A surface that is still current would live on until it is unbound, so it is released
        // from the thread first.
        if (eglGetCurrentSurface(EGL_DRAW) == surface_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(display_, surface_);
    }
    surface_ = nullptr;
    // The size goes back to 0 with the surface, so pixelWidth and pixelHeight never report a
    // pbuffer that is gone.
    width_ = height_ = 0;
}

// Safe to repeat with a new size. When only the pbuffer fails, the context stays and the next call
// starts from there; when a step before the context fails, context_ is still null and the next
// call goes through the whole setup again. After a size change the new pbuffer is not current
// until makeCurrent runs.
bool OffscreenSurface::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        dprintf("ERROR: OffscreenSurface::create(%d, %d) empty size", width, height);
        return false;
    }
    if (!context_) {
        EGLDisplay display = surfacelessDisplay(lastError_);
        if (display == EGL_NO_DISPLAY) {
            dprintf("ERROR: OffscreenSurface::create() no EGL display %x", lastError_);
            return false;
        }
        display_ = display;
        // The window's pixel format: RGBA with 8 bits a channel, depth buffer.
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_DEPTH_SIZE,
                                     24,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // A successful call may still match nothing, hence the check of count as well. The sizes
        // asked for are minimums, so the chosen config may have more bits.
        if (!eglChooseConfig(display_, attributes, &config, 1, &count) || count < 1) {
            lastError_ = static_cast<unsigned>(eglGetError());
            dprintf("eglChooseConfig Failed %d", static_cast<int>(lastError_));
            return false;
        }
        config_ = config;
        // Desktop OpenGL without a profile request is a compatibility context: the
        // immediate-mode calls and display lists all work.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            lastError_ = static_cast<unsigned>(eglGetError());
            dprintf("eglBindAPI Failed %x", lastError_);
            return false;
        }
        context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
        if (context_ == EGL_NO_CONTEXT) {
            context_ = nullptr;
            lastError_ = static_cast<unsigned>(eglGetError());
            dprintf("eglCreateContext Failed %x", lastError_);
            return false;
        }
        // A fresh id goes with each new context only; a resize keeps both.
        contextId_ = GlSurface::nextContextId();
    }
    // The same size keeps the pbuffer and what is drawn in it. Any other size destroys the old one
    // first, so a failure below leaves no surface and makeCurrent then says false.
    if (surface_ && width == width_ && height == height_) return true;
    destroySurface();
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display_, config_, size);
    if (surface_ == EGL_NO_SURFACE) {
        surface_ = nullptr;
        lastError_ = static_cast<unsigned>(eglGetError());
        dprintf("ERROR: OffscreenSurface::create() pbuffer %dx%d failed %x", width, height,
                lastError_);
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool OffscreenSurface::makeCurrent() {
    if (!context_ || !surface_) return false;
    eglBindAPI(EGL_OPENGL_API); // per thread
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        lastError_ = static_cast<unsigned>(eglGetError());
        return false;
    }
    return true;
}

// A pbuffer has a single buffer: finishing the drawing is what showing it means here.
void OffscreenSurface::swapBuffers() {
    // With no context made, context_ is null and equals what EGL returns when nothing is current,
    // so the second test keeps glFinish from running without a context.
    if (eglGetCurrentContext() == context_ && context_) glFinish();
}

OffscreenSurface::Image OffscreenSurface::read() {
    Image image;
    if (!makeCurrent()) return image;
    std::vector<unsigned char> rgba(static_cast<size_t>(width_) * height_ * 4);
    // Rows are packed without padding, as the index arithmetic below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    image.width = width_;
    image.height = height_;
    image.pixels.resize(static_cast<size_t>(width_) * height_);
    // OpenGL's rows run bottom to top.
    for (int y = 0; y < height_; ++y) {
        // Row y of the image comes from row height - 1 - y of OpenGL: with 3 rows, image row 0
        // reads row 2. Bytes 10 20 30 (hex) become 0x00302010; the alpha byte is left out.
        const unsigned char* src = rgba.data() + static_cast<size_t>(height_ - 1 - y) * width_ * 4;
        for (int x = 0; x < width_; ++x, src += 4)
            image.pixels[static_cast<size_t>(y) * width_ + x] =
                src[0] | (static_cast<uint32_t>(src[1]) << 8) |
                (static_cast<uint32_t>(src[2]) << 16);
    }
    return image;
}

bool OffscreenSurface::readRgba(std::vector<uint8_t>& rgba) {
    if (!makeCurrent()) return false;
    // The caller's vector is resized rather than replaced, so reading frames of one size into the
    // same vector allocates only once.
    rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

// The PNG is encoded in memory before the path is touched, so an encoding that fails leaves the
// file there as it was.
WriteResult OffscreenSurface::Image::writePng(const std::string& path) const {
    if (width <= 0 || height <= 0)
        return WriteResult::failed(WriteResult::Kind::NotWritten, path, EINVAL);
    QImage png(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(png.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t c = at(x, y);
            // Red is the low byte here but the third byte in a QRgb: 0x00302010 becomes
            // 0xFF102030, opaque.
            line[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!png.save(&buffer, "PNG"))
        return WriteResult::failed(WriteResult::Kind::NotWritten, path, ENOMEM);
    ReplacingFile file;
    WriteResult written =
        file.replace(path, std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!written) dprintf("ERROR: %s", written.sentence().c_str());
    return written;
}

// An application that already exists is only checked, never replaced. The platform variable has to
// be set before the QApplication is constructed, because Qt reads it then; a value the user chose
// is kept.
bool OffscreenSurface::ensureGuiApplication() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app) return qobject_cast<QGuiApplication*>(app) != nullptr;
    // Drawing into memory needs no display server.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication holds on to argc by reference and to argv, so both must live as long as it
    // does.
    static int argc = 1;
    static char name[] = "orvanel";
    static char* argv[] = {name, nullptr};
    // A widget application, so that window code running later in the same process (tests)
    // finds what it needs; kept for the life of the process like a program's own.
    static QApplication* guiApp = new QApplication(argc, argv);
    return guiApp != nullptr;
}
