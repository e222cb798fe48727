#include "ui/OffscreenRenderer.h"

#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "ui/MainWindow.h"

bool OffscreenRenderer::begin(int width, int height) {
    // Glyphs come from Qt's fonts; without them the frame is drawn with no text.
    OffscreenSurface::ensureGuiApplication();
    if (!surface_.create(width, height)) return false;
    if (!graphics.beginFrame(&surface_, &mainWindow.font, 0, 0, width, height)) return false;
    graphics.fillRect(GlRect{-1.0, -1.0, 1.0, 1.0}, colorManager.backgroundColor());
    return true;
}

bool OffscreenRenderer::drawFrame(int width, int height) {
    if (!begin(width, height)) return false;
    mainWindow.paintDisplay();
    graphics.swap();
    return true;
}

bool OffscreenRenderer::drawRunFrame(int width, int height) {
    if (!begin(width, height)) return false;
    mainWindow.paintRunFrame();
    graphics.swap();
    return true;
}
