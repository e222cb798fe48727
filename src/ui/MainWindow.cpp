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

namespace {

// The model reaches the window through these (see core/Upcalls.h).
void upInvalidateAll() {
    mainWindow.invalidateAll();
}
void upSetScrollPosition(double fraction) {
    mainWindow.setScrollPosition(fraction);
}
void upUpdateTitle() {
    mainWindow.updateTitle();
}
void upUpdateChecks() {
    menuManager.updateChecks();
}
void upUpdateEnables() {
    menuManager.updateEnables();
}
void upInvalidateKeyboard() {
    mainWindow.invalidateKeyboard();
}
void upForgetHover() {
    mainWindow.hover.note = nullptr;
}
void upMidiKeyboardCommand(int pitchClass) {
    commandManager.command(CommandManager::commandTypeMidiKeyboard, pitchClass);
}
// Asks only when there are unsaved changes to lose.
bool upCheckBeforeClose() {
    return !fileStateManager.isEdited() || mainWindow.checkBeforeClose();
}
// A live recording with notes is a song that has not been saved.
void upSongEdited() {
    fileStateManager.setEdited();
}

} // namespace

MainWindow::MainWindow() = default;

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
    upcalls.invalidateAll = nullptr;
    upcalls.setScrollPosition = nullptr;
    upcalls.updateTitle = nullptr;
    upcalls.updateChecks = nullptr;
    upcalls.updateEnables = nullptr;
    upcalls.invalidateKeyboard = nullptr;
    upcalls.forgetHover = nullptr;
    upcalls.midiKeyboardCommand = nullptr;
    upcalls.checkBeforeClose = nullptr;
    upcalls.songEdited = nullptr;
}

void MainWindow::create(InstanceHandle instance, const char* windowTitle, int showCommand) {
    Window::create(instance, windowTitle, IDC_MAIN_CLASS, IDI_MAIN_ICON, IDR_MAIN_MENU,
                   IDI_SMALL_ICON, windowProc, showCommand, windowRegistry, "mainWindow", false);
    upcalls.invalidateAll = upInvalidateAll;
    upcalls.setScrollPosition = upSetScrollPosition;
    upcalls.updateTitle = upUpdateTitle;
    upcalls.updateChecks = upUpdateChecks;
    upcalls.updateEnables = upUpdateEnables;
    upcalls.invalidateKeyboard = upInvalidateKeyboard;
    upcalls.forgetHover = upForgetHover;
    upcalls.midiKeyboardCommand = upMidiKeyboardCommand;
    upcalls.checkBeforeClose = upCheckBeforeClose;
    upcalls.songEdited = upSongEdited;
    menuManager.attach(hwnd);
}

void MainWindow::closeRequest() {
    fileStateManager.exitProgram();
}

void MainWindow::createWindow(WindowProcedure /*procedure*/, int32_t x, int32_t y, int32_t width,
                              int32_t height) {
    createPlatformWindow(WS_OVERLAPPEDWINDOW | WS_HSCROLL, true, x, y, width, height);
    platform().setScrollRange(hwnd, SB_HORZ, 0, scrollMax, true);
}

void MainWindow::invalidateAll() {
    WindowHandle window = hwnd;
    if (window) platform().invalidateRect(window, nullptr, false);
}

void MainWindow::invalidateKeyboard() {
    WindowHandle window = hwnd;
    Rect rect = keyboardRect;
    if (window) platform().invalidateRect(window, &rect, false);
}

void MainWindow::setTitleSuffix(const char* suffix) {
    titleText = title;
    if (suffix) titleText += suffix;
    if (hwnd) platform().setWindowText(hwnd, titleText.c_str());
}

void MainWindow::updateTitle() {
    if (kivData.fileName.empty()) {
        setTitleSuffix("");
        return;
    }
    std::string suffix = " -- " + kivData.fileName;
    if (!fileStateManager.isWritable()) suffix += " [Read-only]";
    if (kivData.isIncomplete()) suffix += " [incomplete]";
    setTitleSuffix(suffix.c_str());
}

void MainWindow::setScrollPosition(double fraction) {
    if (!hwnd || !std::isfinite(fraction)) return;
    double position = std::floor(scrollMax * fraction);
    if (position < 0) position = 0;
    if (position > scrollMax) position = scrollMax;
    platform().setScrollPos(hwnd, SB_HORZ, static_cast<int>(position), true);
}

void MainWindow::showAbout() {
    platform().dialogBox(IDD_ABOUT, hwnd, buttonDialogProc, 0);
}
