#pragma once

#include "drawing/OffscreenFrame.h"
#include "support/PlayerFixture.h"

#include "platform/gl/OffscreenSurface.h"
#include "render/GraphicsContext.h"
#include "render/ViewManager.h"
#include "render/displays/Display.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

// Whole frames through the main window's paint path, drawn into an offscreen surface
// that stands in for the window's OpenGL client area; the display shows the background
// only, so that nothing but the overlays draws.
class MainWindowDrawingTest : public PlayerFixture {
protected:
    static constexpr int width = 640;
    static constexpr int height = 240;

    void SetUp() override {
        PlayerFixture::SetUp();
        OffscreenSurface::ensureGuiApplication();
        ASSERT_TRUE(surface.create(width, height));
        createMainWindow();
        scripted().resize(window(), width, height);
        scripted().setGlSurface(window(), &surface);
        mainWindow.displays.replace(DisplayType::PITCH_CLASS_WHEEL, std::make_unique<Blank>());
        viewManager.setDisplayType(DisplayType::PITCH_CLASS_WHEEL);
    }
    // The surface goes before the graphics context that draws into it.
    void TearDown() override {
        graphics.reset();
        PlayerFixture::TearDown();
    }

    OffscreenSurface::Image frame() {
        EXPECT_TRUE(mainWindow.paint());
        return surface.read();
    }
    // Pixels within r near a colour.
    static int pixels(const OffscreenSurface::Image& image, const Rect& r, uint32_t color) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (nearColor(image.at(x, y), color)) ++count;
        return count;
    }

    OffscreenSurface surface;

private:
    struct Blank : Display {
        void paint(const FrameContext&) override {}
    };
};
