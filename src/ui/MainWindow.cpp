/*
 * Sets the main window up and back to its initial state, and keeps its title, status text and
 * scroll bar in step with the song. Creation makes the platform window first, then fills the
 * shared hooks with lambdas through which other subsystems ask for repaints, title and menu
 * updates or permission to drop the song; reset empties those hooks again. The scroll bar runs
 * over the whole song from 0 to scrollMax, for the thumb as for the loop mark. Much of the code
 * checks hwnd first, so it may be called while there is no window.
 */
#include "ui/MainWindow.h"

#include "core/Hook.h"
#include "core/Log.h"
#include "platform/Platform.h"
#include "platform/ResourceIds.h"
#include "render/ScopeManager.h"
#include "render/Transport.h"
#include "song/KivData.h"
#include "ui/CommandManager.h"
#include "ui/FileStateManager.h"
#include "ui/MenuManager.h"
#include "ui/WindowHooks.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <cmath>

// Keeps references to its collaborators and owns none of them, so they must outlive the window. No
// platform window exists until create is called.
MainWindow::MainWindow(AppState& app, ColorManager& colors, CommandManager& commands,
                       Configuration& config, ExportDialogs& exports, FileStateManager& fileState,
                       GraphicsContext& canvas, KivData& song, MenuManager& menus, MidiObject& midi,
                       MidiRun& run, ModeManager& modes, NoteHistory& history, PartManager& parts,
                       Platform& platform, RealTimeRenderingThread& pacing, ScopeManager& scope,
                       Transport& transport, WindowHooks& calls, ViewManager& view,
                       WindowRegistry& registry)
    : Window(config, platform), appState_(app), colorManager_(colors), commandManager_(commands),
      exportDialogs_(exports), fileStateManager_(fileState), graphics_(canvas), kivData_(song),
      menuManager_(menus), midiObject_(midi), midiRun_(run), modeManager_(modes),
      noteHistory_(history), partManager_(parts), realTimeRenderingThread_(pacing),
      scopeManager_(scope), transport_(transport), hooks_(calls), viewManager_(view),
      windowRegistry_(registry), partsDock_(platform, parts, colors, transport, fileState, calls) {}

// The hooks filled in create capture this window, so they are emptied here along with its own
// state.
void MainWindow::reset() {
    resetWindow();
    titleText.clear();
    pointerScreen = Point();
    pointerClient = Point();
    pointerFractionX = 0.0;
    pointerFractionY = 0.0;
    contextMenuOpen = false;
    hover = NoteHit();
    displayExtents = DisplayExtents();
    displays = DisplayTable();
    keyboardHeightFraction = 0.0;
    keyboardRect = Rect();
    clearKeyRects();
    paintDepth = 0;
    hooks_.song = {};
    hooks_.modes = {};
    // The view hooks are cleared one by one, which leaves other members of that group as they are,
    // while the song and mode groups above are replaced whole.
    hooks_.view.redraw = nullptr;
    hooks_.view.scopeMoved = nullptr;
    hooks_.updateTitle = nullptr;
    hooks_.updateChecks = nullptr;
    hooks_.updateEnables = nullptr;
    hooks_.forgetHover = nullptr;
    hooks_.partsChanged = nullptr;
    partsDock_.reset();
}

void MainWindow::create(InstanceHandle instance, const char* windowTitle, int showCommand) {
    // This comes first because the drop handler and the two attach calls below need the window's
    // handle.
    Window::create(instance, windowTitle, IDC_MAIN_CLASS, IDI_MAIN_ICON, IDR_MAIN_MENU,
                   IDI_SMALL_ICON, windowRegistry_.procedure(), showCommand, windowRegistry_,
                   "mainWindow", false);
    // The model and the other windows reach this one through these (see ui/WindowHooks.h).
    hooks_.view.redraw = [this] { invalidateAll(); };
    hooks_.view.scopeMoved = [this](double fraction) { setScrollPosition(fraction); };
    hooks_.updateTitle = [this] { updateTitle(); };
    hooks_.updateChecks = [this] { menuManager_.updateChecks(); };
    // Mode changes arrive here too, through modeChanged, so the live status follows the mode
    // together with the enabled menu items.
    hooks_.updateEnables = [this] {
        menuManager_.updateEnables();
        followLiveStatus();
    };
    // Clearing the note pointer is enough to void the hit, because readers of hover test the note
    // before they look at the distance or the part.
    hooks_.forgetHover = [this] { hover.note = nullptr; };
    hooks_.modes.modeChanged = [this] {
        upcall(hooks_.updateChecks);
        upcall(hooks_.updateEnables);
    };
    hooks_.modes.stopped = [this] {
        upcall(hooks_.view.redraw);
        invalidateKeyboard();
    };
    hooks_.modes.started = [this] { hover.note = nullptr; };
    hooks_.modes.keyboardCommand = [this](int pitchClass) {
        commandManager_.command(CommandManager::commandTypeMidiKeyboard, pitchClass);
    };
    // Asks only when there are unsaved changes to lose.
    hooks_.modes.mayDropSong = [this] {
        // The order matters: for an unedited song the left side is already true and no question is
        // asked. For an edited one the answer decides, and checkBeforeClose has then saved or
        // dropped the song.
        return !fileStateManager_.isEdited() || checkBeforeClose();
    };
    // A live recording with notes is a song that has not been saved.
    hooks_.song.songEdited = [this] { fileStateManager_.setEdited(); };
    // A song dropped onto the window opens as from File > Open.
    platform_.setFileDropHandler(
        hwnd, [this](const std::string& path) { fileStateManager_.openPath(path); });
    menuManager_.attach(hwnd);
    partsDock_.attach(hwnd);
    hooks_.partsChanged = [this] { partsDock_.refresh(); };
}

void MainWindow::closeRequest() {
    fileStateManager_.exitProgram();
}

void MainWindow::createWindow(const WindowProcedure& /*procedure*/, int32_t x, int32_t y,
                              int32_t width, int32_t height) {
    // The horizontal scroll bar must be part of the style, since the range set next and the later
    // thumb and mark positions apply to it.
    createPlatformWindow(WS_OVERLAPPEDWINDOW | WS_HSCROLL, true, x, y, width, height);
    platform_.setScrollRange(hwnd, SB_HORZ, 0, scrollMax, true);
}

void MainWindow::invalidateAll() {
    // The handle is read once into a local, so the test and the call use the same value even when
    // another thread asks for the repaint.
    WindowHandle window = hwnd;
    if (window) platform_.invalidateRect(window, nullptr, false);
}

void MainWindow::invalidateKeyboard() {
    WindowHandle window = hwnd;
    // A local copy of the strip's rectangle is passed, so only that area is marked for repainting.
    Rect rect = keyboardRect;
    if (window) platform_.invalidateRect(window, &rect, false);
}

void MainWindow::setTitleSuffix(const char* suffix) {
    // Starts from the bare title each time, so suffixes never pile up. The text is stored even
    // without a window, and a null suffix gives the title alone.
    titleText = title;
    if (suffix) titleText += suffix;
    if (!hwnd) return;
    platform_.setWindowText(hwnd, titleText.c_str());
    // The title also shows whether there are changes to save.
    platform_.setWindowModified(hwnd, fileStateManager_.isEdited());
}

void MainWindow::setFullScreen(bool on) {
    if (hwnd) platform_.setFullScreen(hwnd, on);
}

bool MainWindow::isFullScreen() const {
    return hwnd && platform_.isFullScreen(hwnd);
}

void MainWindow::updateTitle() {
    if (kivData_.getFileName().empty()) {
        setTitleSuffix("");
        return;
    }
    // A read-only, incomplete song in a file named a.kiv gives " -- a.kiv [Read-only]
    // [incomplete]".
    std::string suffix = " -- " + kivData_.getFileName();
    if (!fileStateManager_.isWritable()) suffix += " [Read-only]";
    if (kivData_.isIncomplete()) suffix += " [incomplete]";
    setTitleSuffix(suffix.c_str());
}

void MainWindow::showStatus(const std::string& text) {
    if (hwnd) platform_.setStatusText(hwnd, text.c_str());
}

void MainWindow::setScrollPosition(double fraction) {
    // NaN would slip through both clamps below, as it compares false with everything, and
    // converting it to int is undefined.
    if (!hwnd || !std::isfinite(fraction)) return;
    // A fraction of 0.5 gives floor(32767.5), so the thumb goes to 32767; fractions outside 0 to 1
    // end up at the nearer end.
    double position = std::floor(scrollMax * fraction);
    if (position < 0) position = 0;
    if (position > scrollMax) position = scrollMax;
    platform_.setScrollPos(hwnd, SB_HORZ, static_cast<int>(position), true);
}

void MainWindow::showLoopOnScrollBar() {
    if (!hwnd) return;
    const PlayLoop& loop = transport_.loop();
    const double start = scopeManager_.songStartTime();
    const double span = scopeManager_.songEndTime() - start;
    // Equal ends stand for no mark, which is what an inactive loop or a song without length leaves
    // here. The test on span also keeps the division below from dividing by zero.
    int from = 0, to = 0;
    if (loop.active() && span > 0.0) {
        // As the thumb stands for the scope's middle: a fraction of the song.
        const auto value = [&](double t) {
            // In a song from 0 to 100 s, a loop from 25 to 50 s gives the marks 16384 and 32768.
            // Times outside the song are clamped to its ends.
            return static_cast<int>(
                std::lround(std::clamp((t - start) / span, 0.0, 1.0) * scrollMax));
        };
        from = value(loop.start);
        to = value(loop.end);
        // A loop too short for one step of the bar still shows, unless it lies beyond
        // the song.
        if (to == from && loop.end > start && loop.start < start + span)
            to = std::min<int>(from + 1, scrollMax);
    }
    platform_.setScrollMark(hwnd, SB_HORZ, from, to);
}

void MainWindow::showAbout() {
    platform_.dialogBox(IDD_ABOUT, hwnd, platform_.buttonDialogProc(), 0);
}
