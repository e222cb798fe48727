// One frame of the main window: the run clock's step, the selected display and the
// overlays, drawn on the window thread when the platform or the pacing thread asks.

#include "ui/MainWindow.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "midi/MidiObject.h"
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
#include "render/Transport.h"
#include "render/TransportStatus.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/PartManager.h"
#include "ui/FileStateManager.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

bool isLive(ModeManager::Mode mode) {
    return mode == ModeManager::LIVEPLAY || mode == ModeManager::LIVEPLAYPAUSE;
}

} // namespace

bool MainWindow::paint() {
    if (!hwnd) return false;
    // The first picture is the song's: while it is still read, a frame is drawn but not
    // shown, so that the drawing's first costs (shaders, buffers) are paid meanwhile.
    const bool rehearsal = fileStateManager_.isLoadingAtStart();
    ModeManager::Mode mode = modeManager_.get();
    // While the pacing thread runs, only its requests draw. When it is idle (also in a
    // paused live view) every request draws, so the picture survives a resize or an
    // uncovering.
    bool paced = mode != ModeManager::COMMAND && realTimeRenderingThread_.running;
    if (paced && !realTimeRenderingThread_.frameRequested) return false;

    if (++paintDepth > 1) {
        --paintDepth;
        return false;
    }
    realTimeRenderingThread_.frameRequested = false;

    Platform& p = platform_;
    Rect client;
    if (!p.getClientRect(hwnd, client) || client.width() <= 0 || client.height() <= 0) {
        // A minimised window: nothing to draw into, and nothing to divide by.
        --paintDepth;
        return false;
    }
    showLoopOnScrollBar();
    PaintContext* context = p.beginPaint(hwnd);
    if (!context) {
        --paintDepth;
        return false;
    }
    paintClient = client;
    if (graphics_.beginFrame(context->glSurface(), &font, client.left, client.top, client.width(),
                             client.height())) {
        graphics_.fillRect(GlRect{-1.0, -1.0, 1.0, 1.0}, colorManager_.backgroundColor());
        if (paced) {
            paintRunFrame();
        } else {
            if (mode == ModeManager::COMMAND) paintKeyboard();
            paintDisplay();
        }
        if (rehearsal) {
            graphics_.finishUnshown();
        } else {
            graphics_.swap();
            // The song is on the screen: now its dumps may take their time.
            if (kivData_.hasDeferredDumps()) kivData_.startDeferredDumps();
        }
    }
    p.endPaint(hwnd, context);
    --paintDepth;
    return !rehearsal;
}

void MainWindow::paintDisplay() {
    ModeManager::Mode mode = modeManager_.get();
    if (isLive(mode))
        noteHistory_.decay(noteHistory_.now());
    else
        noteHistory_.advance();

    if (const std::optional<DisplayType> type = viewManager_.displayType())
        displays.paint(*type, frameContext(graphics_.viewportWidth(), graphics_.viewportHeight()));
    else
        dprintf("ERROR: display type %d unsupported", viewManager_.displayTypeNumber());

    if (!isLive(mode)) {
        paintSongTime();
        TransportStatus::drawLoopBar(graphics_, graphics_.viewportWidth(), transport_.loop(),
                                     scopeManager_.scopeStartTime(), scopeManager_.scopeEndTime(),
                                     colorGrey);
        showTransportStatus();
    }
    if (mode == ModeManager::COMMAND && !fileStateManager_.hasSong() && kivData_.size() == 0)
        paintEmptyHint();
}

void MainWindow::paintEmptyHint() {
    static constexpr char hint[] = "Open a song with Ctrl+O or drop it here";
    constexpr int length = sizeof hint - 1;
    const Size extent = graphics_.textExtent(hint, length);
    // Centred in the part above the keyboard strip.
    const double free = graphics_.viewportHeight() * (1.0 - keyboardHeightFraction / 2.0);
    const int x = (graphics_.viewportWidth() - extent.cx) / 2;
    const int y = static_cast<int>(free / 2.0) + extent.cy / 2;
    graphics_.drawText(graphics_.pixelToGl(x, y), hint, length,
                       colorManager_.isLight() ? colorGrey : colorLightGrey);
}

void MainWindow::paintRunFrame() {
    midiRun_.update();
    if (isLive(modeManager_.get())) showLiveStatus();
    if (midiRun_.isWaiting()) {
        showWaitStatus();
    } else if (!waitStatus.empty()) {
        // Turned off while playing: its counts no longer stand.
        waitStatus.clear();
        showStatus("");
    }
    // First, as in command mode, so that the displays leave the strip its room.
    if (midiRun_.isHolding()) paintDueKeys();
    paintDisplay();
}

void MainWindow::showTransportStatus() {
    const std::string text = TransportStatus::text(transport_.speedPercent(), transport_.loop());
    // Only a change is shown, so a device's message stays until the speed or loop changes.
    if (text == transportStatus) return;
    transportStatus = text;
    showStatus(text.empty() ? "Normal speed, no loop" : text);
}

void MainWindow::showWaitStatus() {
    std::string text = "Wait for me: ";
    text += midiRun_.waitRule().counts();
    if (midiRun_.isHolding()) text += "  (waiting)";
    if (text == waitStatus) return;
    waitStatus = text;
    showStatus(waitStatus);
}

void MainWindow::showLiveStatus() {
    // A live take holds notes only: each note is a note-on and its note-off, held or not.
    const size_t notes = (kivData_.size() + kivData_.pendingNoteOffCount()) / 2;
    const auto seconds = static_cast<long>(std::max(0.0, midiRun_.getSongTime()));
    const std::string input = midiObject_.openInName();
    char text[256];
    std::snprintf(text, sizeof text, "Live Play: %s  %ld:%02ld  %zu note%s",
                  input.empty() ? "no input" : input.c_str(), seconds / 60, seconds % 60, notes,
                  notes == 1 ? "" : "s");
    // The status bar changes only when its text does, not on every frame.
    if (text == liveStatus) return;
    liveStatus = text;
    showStatus(liveStatus);
}

void MainWindow::followLiveStatus() {
    if (!waitStatus.empty() && midiRun_.hasWaitSummary()) {
        waitStatus.clear();
        showStatus("Wait for me: " + midiRun_.waitRule().counts(midiRun_.getHeldSeconds()));
    }
    if (isLive(modeManager_.get())) {
        showLiveStatus();
        return;
    }
    if (liveStatus.empty()) return;
    liveStatus.clear();
    const size_t notes = kivData_.size() / 2;
    showStatus("Live Play stopped: " + std::to_string(notes) + (notes == 1 ? " note" : " notes") +
               " recorded");
}

FrameContext MainWindow::frameContext(int width, int height) {
    return FrameContext{graphics_,
                        width,
                        height,
                        modeManager_.get(),
                        midiRun_.currentTime(),
                        midiRun_.getFrameInterval(),
                        scopeManager_,
                        kivData_,
                        partManager_,
                        colorManager_,
                        viewManager_,
                        noteHistory_,
                        Palette::against(colorManager_.backgroundColor()),
                        keyboardHeightFraction,
                        hover,
                        displayExtents};
}

void MainWindow::paintSongTime() {
    if (viewManager_.showSongTime())
        SongTimeLabel::draw(graphics_, scopeManager_.scopeMidTime(),
                            Palette::against(colorManager_.backgroundColor()).grey);
}
