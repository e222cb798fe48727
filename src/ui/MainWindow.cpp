#include "ui/MainWindow.h"

#include "core/Log.h"
#include "core/Upcalls.h"
#include "platform/Platform.h"
#include "platform/ResourceIds.h"
#include "song/KivData.h"
#include "ui/CommandManager.h"
#include "ui/FileStateManager.h"
#include "ui/MenuManager.h"
#include "ui/WindowRegistry.h"

#include <cmath>

MainWindow::MainWindow(AppState& app, ColorManager& colors, CommandManager& commands,
                       Configuration& config, ExportDialogs& exports, FileStateManager& fileState,
                       GraphicsContext& canvas, KivData& song, MenuManager& menus, MidiObject& midi,
                       MidiRun& run, ModeManager& modes, NoteHistory& history, PartManager& parts,
                       Platform& platform, RealTimeRenderingThread& pacing, ScopeManager& scope,
                       Transport& transport, Upcalls& calls, ViewManager& view,
                       WindowRegistry& registry)
    : Window(config, platform), appState_(app), colorManager_(colors), commandManager_(commands),
      exportDialogs_(exports), fileStateManager_(fileState), graphics_(canvas), kivData_(song),
      menuManager_(menus), midiObject_(midi), midiRun_(run), modeManager_(modes),
      noteHistory_(history), partManager_(parts), realTimeRenderingThread_(pacing),
      scopeManager_(scope), transport_(transport), upcalls_(calls), viewManager_(view),
      windowRegistry_(registry) {}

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
    upcalls_.invalidateAll = nullptr;
    upcalls_.setScrollPosition = nullptr;
    upcalls_.updateTitle = nullptr;
    upcalls_.updateChecks = nullptr;
    upcalls_.updateEnables = nullptr;
    upcalls_.invalidateKeyboard = nullptr;
    upcalls_.forgetHover = nullptr;
    upcalls_.midiKeyboardCommand = nullptr;
    upcalls_.checkBeforeClose = nullptr;
    upcalls_.songEdited = nullptr;
}

void MainWindow::create(InstanceHandle instance, const char* windowTitle, int showCommand) {
    Window::create(instance, windowTitle, IDC_MAIN_CLASS, IDI_MAIN_ICON, IDR_MAIN_MENU,
                   IDI_SMALL_ICON, windowRegistry_.procedure(), showCommand, windowRegistry_,
                   "mainWindow", false);
    // The model reaches the window through these (see core/Upcalls.h).
    upcalls_.invalidateAll = [this] { invalidateAll(); };
    upcalls_.setScrollPosition = [this](double fraction) { setScrollPosition(fraction); };
    upcalls_.updateTitle = [this] { updateTitle(); };
    upcalls_.updateChecks = [this] { menuManager_.updateChecks(); };
    upcalls_.updateEnables = [this] {
        menuManager_.updateEnables();
        followLiveStatus();
    };
    upcalls_.invalidateKeyboard = [this] { invalidateKeyboard(); };
    upcalls_.forgetHover = [this] { hover.note = nullptr; };
    upcalls_.midiKeyboardCommand = [this](int pitchClass) {
        commandManager_.command(CommandManager::commandTypeMidiKeyboard, pitchClass);
    };
    // Asks only when there are unsaved changes to lose.
    upcalls_.checkBeforeClose = [this] {
        return !fileStateManager_.isEdited() || checkBeforeClose();
    };
    // A live recording with notes is a song that has not been saved.
    upcalls_.songEdited = [this] { fileStateManager_.setEdited(); };
    menuManager_.attach(hwnd);
}

void MainWindow::closeRequest() {
    fileStateManager_.exitProgram();
}

void MainWindow::createWindow(const WindowProcedure& /*procedure*/, int32_t x, int32_t y,
                              int32_t width, int32_t height) {
    createPlatformWindow(WS_OVERLAPPEDWINDOW | WS_HSCROLL, true, x, y, width, height);
    platform_.setScrollRange(hwnd, SB_HORZ, 0, scrollMax, true);
}

void MainWindow::invalidateAll() {
    WindowHandle window = hwnd;
    if (window) platform_.invalidateRect(window, nullptr, false);
}

void MainWindow::invalidateKeyboard() {
    WindowHandle window = hwnd;
    Rect rect = keyboardRect;
    if (window) platform_.invalidateRect(window, &rect, false);
}

void MainWindow::setTitleSuffix(const char* suffix) {
    titleText = title;
    if (suffix) titleText += suffix;
    if (hwnd) platform_.setWindowText(hwnd, titleText.c_str());
}

void MainWindow::updateTitle() {
    if (kivData_.getFileName().empty()) {
        setTitleSuffix("");
        return;
    }
    std::string suffix = " -- " + kivData_.getFileName();
    if (!fileStateManager_.isWritable()) suffix += " [Read-only]";
    if (kivData_.isIncomplete()) suffix += " [incomplete]";
    setTitleSuffix(suffix.c_str());
}

void MainWindow::showStatus(const std::string& text) {
    if (hwnd) platform_.setStatusText(hwnd, text.c_str());
}

void MainWindow::setScrollPosition(double fraction) {
    if (!hwnd || !std::isfinite(fraction)) return;
    double position = std::floor(scrollMax * fraction);
    if (position < 0) position = 0;
    if (position > scrollMax) position = scrollMax;
    platform_.setScrollPos(hwnd, SB_HORZ, static_cast<int>(position), true);
}

void MainWindow::showAbout() {
    platform_.dialogBox(IDD_ABOUT, hwnd, platform_.buttonDialogProc(), 0);
}
