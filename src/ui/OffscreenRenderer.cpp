/*
 * Draws one frame at a time into an offscreen surface. Both draw methods run begin, paint through
 * the main window and swap, after which the surface can be read; a failed begin stops them before
 * any painting.
 */
#include "ui/OffscreenRenderer.h"

#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "ui/MainWindow.h"

bool OffscreenRenderer::begin(int width, int height) {
    // Glyphs come from Qt's fonts; without them the frame is drawn with no text.
    OffscreenSurface::ensureGuiApplication();
    if (!surface_.create(width, height)) return false;
    if (!graphics_.beginFrame(&surface_, &mainWindow_.font, 0, 0, width, height)) return false;
    // The rectangle runs from -1 to 1 on both axes, which covers the whole frame.
    graphics_.fillRect(GlRect{-1.0, -1.0, 1.0, 1.0}, colorManager_.backgroundColor());
    return true;
}

bool OffscreenRenderer::drawFrame(int width, int height) {
    if (!begin(width, height)) return false;
    mainWindow_.paintDisplay();
    graphics_.swap();
    return true;
}

bool OffscreenRenderer::drawRunFrame(int width, int height) {
    if (!begin(width, height)) return false;
    mainWindow_.paintRunFrame();
    graphics_.swap();
    return true;
}
