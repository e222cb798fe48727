// One frame of the main window: the run clock's step, the selected display and the
// overlays, drawn on the window thread when the platform or the pacing thread asks.

#include "ui/MainWindow.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "platform/PaintContext.h"
#include "platform/Platform.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/NoteHistory.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ScopeManager.h"
#include "render/SongTimeLabel.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/PartManager.h"

#include <optional>

namespace {

bool isLive(ModeManager::Mode mode) {
    return mode == ModeManager::LIVEPLAY || mode == ModeManager::LIVEPLAYPAUSE;
}

} // namespace

bool MainWindow::paint() {
    if (!hwnd) return false;
    ModeManager::Mode mode = modeManager.get();
    // While the pacing thread runs, only its requests draw. When it is idle (also in a
    // paused live view) every request draws, so the picture survives a resize or an
    // uncovering.
    bool paced = mode != ModeManager::COMMAND && realTimeRenderingThread.running;
    if (paced && !realTimeRenderingThread.frameRequested) return false;

    if (++paintDepth > 1) {
        --paintDepth;
        return false;
    }
    realTimeRenderingThread.frameRequested = false;

    Platform& p = platform();
    Rect client;
    if (!p.getClientRect(hwnd, client) || client.width() <= 0 || client.height() <= 0) {
        // A minimised window: nothing to draw into, and nothing to divide by.
        --paintDepth;
        return false;
    }
    PaintContext* context = p.beginPaint(hwnd);
    if (!context) {
        --paintDepth;
        return false;
    }
    paintClient = client;
    if (graphics.beginFrame(context->glSurface(), &font, client.left, client.top, client.width(),
                            client.height())) {
        graphics.fillRect(GlRect{-1.0, -1.0, 1.0, 1.0}, colorManager.backgroundColor());
        if (paced) {
            paintRunFrame();
        } else {
            if (mode == ModeManager::COMMAND) paintKeyboard();
            paintDisplay();
        }
        graphics.swap();
        // The song is on the screen: now its dumps may take their time.
        if (kivData.hasDeferredDumps()) kivData.startDeferredDumps();
    }
    p.endPaint(hwnd, context);
    --paintDepth;
    return true;
}

void MainWindow::paintDisplay() {
    ModeManager::Mode mode = modeManager.get();
    if (isLive(mode))
        noteHistory.decay(clockSeconds());
    else
        noteHistory.advance();

    if (const std::optional<DisplayType> type = viewManager.displayType())
        displays.paint(*type, frameContext(graphics.viewportWidth(), graphics.viewportHeight()));
    else
        dprintf("ERROR: display type %d unsupported", viewManager.displayTypeNumber());

    if (!isLive(mode)) paintSongTime();
}

void MainWindow::paintRunFrame() {
    midiRun.update();
    paintDisplay();
}

FrameContext MainWindow::frameContext(int width, int height) {
    return FrameContext{graphics,
                        width,
                        height,
                        modeManager.get(),
                        midiRun.currentTime(),
                        midiRun.getFrameInterval(),
                        scopeManager,
                        kivData,
                        partManager,
                        colorManager,
                        viewManager,
                        noteHistory,
                        palette,
                        keyboardHeightFraction,
                        hover,
                        displayExtents};
}

void MainWindow::paintSongTime() {
    if (viewManager.showSongTime())
        SongTimeLabel::draw(graphics, scopeManager.scopeMidTime(), colorGrey);
}
