// The OpenGL client of a real window. Needs a display: tests/e2e/qt-window.sh runs it
// under Xvfb on the xcb platform; elsewhere (Qt's offscreen platform cannot host an
// OpenGL widget) it is skipped.
#include "platform/gl/GlSurface.h"
#include "platform/gl/OffscreenSurface.h"
#include "platform/qt/QtPlatform.h"
#include "support/QtTestPlatform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <GL/gl.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> paints{0};
// Written by glProc() during a paint and read by the test after it has seen the paint counter
// move.
uint64_t contextSeen = 0;
int widthSeen = 0;
GLubyte centreSeen[4] = {};
Platform* underTest = nullptr; // for the window procedure, a plain function

// Paints the client red through the window's own surface and reads one pixel back. A paint without
// a usable surface is still closed with endPaint(), but is not counted.
LResult glProc(WindowHandle window, const WindowEvent& event) {
    Platform& p = *underTest;
    if (std::holds_alternative<PaintEvent>(event)) {
        PaintContext* pc = p.beginPaint(window);
        GlSurface* surface = pc ? pc->glSurface() : nullptr;
        if (surface && surface->makeCurrent()) {
            contextSeen = surface->contextId();
            widthSeen = surface->pixelWidth();
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            // Read before swapBuffers(), because the contents of the back buffer are undefined
            // once it has been swapped.
            glReadPixels(widthSeen / 2, surface->pixelHeight() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                         centreSeen);
            surface->swapBuffers();
            ++paints;
        }
        p.endPaint(window, pc);
        return 0;
    }
    return p.defWindowProc(window, event);
}

// Keeps Qt's events going until done() holds or the time is up. It does not report which of the
// two it was, so callers check for themselves. A done() that is never true makes it a plain wait.
void runFor(int milliseconds, const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds && !done())
        QCoreApplication::processEvents();
}

TEST(QtGlWindow, PaintDrawsIntoTheWindowsOwnContext) {
    ASSERT_TRUE(OffscreenSurface::ensureGuiApplication());
    // The platform name is known only once the application object exists, hence the order of these
    // two lines.
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display";
    QtPlatform qt;
    ASSERT_TRUE(startQtPlatform(qt));
    underTest = &qt;
    WindowClass c;
    c.name = "GLTEST";
    c.procedure = glProc;
    const WindowCreation w{.className = "GLTEST",
                           .title = "GL",
                           .style = WS_OVERLAPPEDWINDOW | WS_HSCROLL,
                           .x = 10,
                           .y = 10,
                           .width = 320,
                           .height = 240,
                           .openGl = true};
    WindowHandle window = showTestWindow(qt, c, w);
    ASSERT_NE(window, nullptr);
    // The first paint depends on the display server showing the window, so it gets up to three
    // seconds but normally ends early.
    runFor(3000, [] { return paints > 0; });
    ASSERT_GT(paints.load(), 0);
    EXPECT_NE(contextSeen, 0u);
    Rect client;
    ASSERT_TRUE(qt.getClientRect(window, client));
    EXPECT_EQ(widthSeen, client.width());

    // Full red and no green, the colour glClear() was given: the drawing reached this window's
    // buffer.
    EXPECT_EQ(centreSeen[0], 255);
    EXPECT_EQ(centreSeen[1], 0);

    // The pacing thread's requests, from another thread, come as few paints.
    int before = paints;
    std::thread pacer([&] {
        for (int i = 0; i < 200; ++i)
            qt.invalidateRect(window, nullptr, false);
    });
    // Joined before any event is processed, so the 200 requests are all made while this thread
    // paints nothing, and they have to merge.
    pacer.join();
    runFor(1000, [&] { return paints > before; });
    // Waits the full 200 ms after the first paint, so that late ones are counted too; otherwise
    // the upper limit below would prove little.
    runFor(200, [] { return false; });
    EXPECT_GE(paints - before, 1);
    EXPECT_LE(paints - before, 5);

    // The platform is a local of this test, so the global pointer must not outlast it.
    underTest = nullptr;
}

} // namespace
