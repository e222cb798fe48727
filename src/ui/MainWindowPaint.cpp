// One frame of the main window: the run clock's step, the selected display and the
// overlays, drawn on the window thread when the platform or the pacing thread asks.

#include "ui/MainWindow.h"

#include "app/Clock.h"
#include "app/DiagnosticWindow.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "platform/PaintContext.h"
#include "platform/Platform.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/NoteHistory.h"

#include <charconv>

namespace {

constexpr int modeCommand = 0;
constexpr int modeLivePlay = 8;
constexpr int modeLivePlayPause = 9;

bool isLive(int mode) {
    return mode == modeLivePlay || mode == modeLivePlayPause;
}

} // namespace

bool MainWindow::paint() {
    if (!hwnd) return false;
    int mode = modeManager.get();
    // While the pacing thread runs, only its requests draw. When it is idle (also in a
    // paused live view) every request draws, so the picture survives a resize or an
    // uncovering.
    bool paced = mode != modeCommand && realTimeRenderingThread.running;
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
        if (mode == modeCommand) {
            paintKeyboard();
        } else if (paced) {
            midiRun.update();
        }
        paintDisplay();
        graphics.swap();
    }
    p.endPaint(hwnd, context);
    --paintDepth;
    return true;
}

void MainWindow::paintDisplay() {
    int mode = modeManager.get();
    if (isLive(mode))
        noteHistory.decay(clockSeconds());
    else
        noteHistory.advance();

    int type = viewManager.displayType();
    switch (type) {
    case 0:
        paintPianoRoll();
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        // These displays are not drawn yet: the background stands for them.
        break;
    default:
        dprintf("ERROR: display type %d unsupported", type);
        break;
    }

    if (!isLive(mode)) paintSongTime();
}

void MainWindow::paintSongTime() {
    if (!viewManager.showSongTime()) return;
    char text[32];
    // Two decimals, never a decimal comma whatever the user's locale.
    auto [end, error] = std::to_chars(text, text + sizeof text - 1, scopeManager.scopeMidTime(),
                                      std::chars_format::fixed, 2);
    if (error != std::errc()) return;
    *end = '\0';
    graphics.drawLabel(Rect{0, 0, 80, 18}, text, colorGrey);
}
