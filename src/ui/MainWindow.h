#pragma once

#include "platform/Font.h"
#include "platform/Messages.h"
#include "platform/WindowEvent.h"
#include "render/ScopeManager.h"
#include "render/displays/DisplayExtents.h"
#include "render/displays/DisplayTable.h"
#include "render/displays/FrameContext.h"
#include "ui/ExportChoiceMemory.h"
#include "ui/PartsDock.h"
#include "ui/Window.h"

#include <cstdint>
#include <optional>
#include <string>

class AppState;
class ColorManager;
class CommandManager;
class ExportDialogs;
class FileStateManager;
class GraphicsContext;
class KivData;
class MenuManager;
class MidiObject;
class MidiRun;
class ModeManager;
class Transport;
class NoteHistory;
class PartManager;
class Platform;
class RealTimeRenderingThread;
class ViewManager;
struct WindowHooks;

// A file dialog's filter: its description and its patterns, separated by ';'.
struct FileFilter {
    const char* description;
    const char* patterns;
};

// The program's application window: every display is drawn into it with OpenGL, it turns
// the platform's events into actions of the other subsystems, draws the on-screen MIDI
// keyboard menu and keeps its title and scroll bar up to date.
//
// The class spreads over several files by concern: MainWindow.cpp (creation, title,
// scroll bar, dialogs), MainWindowFileDialogs.cpp ("Save changes?" and the file
// dialog), MainWindowInput.cpp (the event handlers, keys, scroll bar,
// wheel, mouse), MainWindowContextMenu.cpp, MainWindowKeyboard.cpp (the on-screen
// keyboard strip) and MainWindowPaint.cpp (the frame); the displays themselves live in
// render/displays/. UI thread only, except invalidateAll.
class MainWindow : public Window {
public:
    static constexpr std::uint32_t colorBlack = 0x000000;
    static constexpr std::uint32_t colorWhite = 0xFFFFFF;
    static constexpr std::uint32_t colorLightGrey = 0xC8C8C8;
    static constexpr std::uint32_t colorGrey = 0x646464;

    static constexpr int32_t scrollMax = 65535;
    static constexpr int fontHeight = 20;

    // The on-screen keyboard strip, in pixels.
    static constexpr int keyGap = 5;
    static constexpr int whiteKeyWidth = 70;
    static constexpr int blackKeyWidth = 50;
    static constexpr int keyboardHeight = 80;
    static constexpr int blackKeyHeight = 30;
    static constexpr int keyboardWidth = 7 * (whiteKeyWidth + keyGap) + keyGap;

    MainWindow(AppState& app, ColorManager& colors, CommandManager& commands, Configuration& config,
               ExportDialogs& exports, FileStateManager& fileState, GraphicsContext& canvas,
               KivData& song, MenuManager& menus, MidiObject& midi, MidiRun& run,
               ModeManager& modes, NoteHistory& history, PartManager& parts, Platform& platform,
               RealTimeRenderingThread& pacing, ScopeManager& scope, Transport& transport,
               WindowHooks& calls, ViewManager& view, WindowRegistry& registry);
    // Back to the constructed state (the platform window is forgotten, not destroyed).
    void reset();

    // Creates the window (where it stood last time) and attaches the menu manager.
    void create(InstanceHandle instance, const char* windowTitle, int showCommand);

    // Every event, then the placement taken in.
    LResult handle(WindowHandle window, const WindowEvent& event) override;
    LResult onKey(WindowHandle window, const KeyEvent& event) override;
    LResult onChar(WindowHandle window, const CharEvent& event) override;
    LResult onPointer(WindowHandle window, const PointerEvent& event) override;
    LResult onHitTest(WindowHandle window, const HitTestEvent& event) override;
    LResult onWheel(WindowHandle window, const WheelEvent& event) override;
    LResult onScroll(WindowHandle window, const ScrollEvent& event) override;
    LResult onCommand(WindowHandle window, const CommandEvent& event) override;
    LResult onMenuOpen(WindowHandle window, const MenuOpenEvent& event) override;
    LResult onPaint(WindowHandle window, const PaintEvent& event) override;
    LResult onClose(WindowHandle window, const CloseEvent& event) override;
    LResult onDestroy(WindowHandle window, const DestroyEvent& event) override;
    LResult onOtherEvent(WindowHandle window, const WindowEvent& event) override;
    void createWindow(const WindowProcedure& procedure, int32_t x, int32_t y, int32_t width,
                      int32_t height) override;

    void invalidateAll();      // any thread
    void invalidateKeyboard(); // any thread
    void setTitleSuffix(const char* suffix);
    // The title for the song in the store: " -- " and its file name, " [Read-only]" when
    // it may not be written; the bare title without a song.
    void updateTitle();
    // A short message for the user in the status bar, until the next one.
    void showStatus(const std::string& text);
    // Full screen (F11, View > Full screen) on or off.
    void setFullScreen(bool on);
    bool isFullScreen() const;
    // View > Parts.
    PartsDock& partsDock() { return partsDock_; }
    // The close request (window close box): asks "Save changes?" for an edited song, then
    // destroys the window, which ends the program.
    void closeRequest();
    void setScrollPosition(double fraction);
    // The scroll bar marks the stretch of the A-B loop while it is on.
    void showLoopOnScrollBar();
    const DisplayExtents& getExtents() const { return displayExtents; }
    const std::string& getTitleText() const { return titleText; }

    void showAbout();
    // File > "Export video...": asks for the settings and exports in the background.
    void exportVideo();
    // "Save changes?" for the song in the store: saves or drops it as the user answers.
    // True when the caller may go on and discard the song.
    bool checkBeforeClose();
    // The open (mustExist) or save dialog over this window; nothing when cancelled. The
    // save dialog asks before it replaces a file.
    // moreFilters are offered after filter, in their order.
    std::optional<std::string> getFileName(bool mustExist, const FileFilter& filter,
                                           const char* dialogTitle, const std::string& initialName,
                                           const std::vector<FileFilter>& moreFilters = {});

    // Places the keyboard strip at the bottom centre of the client area: keyboardRect,
    // the key rectangles and keyboardHeightFraction.
    void layoutKeyboard(const Rect& client);
    // The keyboard strip's pitch class under a client point, or -1; black keys first,
    // since they lie over the white ones.
    int keyboardKeyAt(int32_t x, int32_t y) const;

    // One frame (the WM_PAINT handler); false when nothing was drawn.
    bool paint();
    void paintDisplay();
    // One frame of a run: the run clock's step (which moves the scope, and past the end
    // returns to command mode), then the display. The window's paced frames and the
    // tool's offline frames both take this path.
    void paintRunFrame();
    // The status bar during live play: the input, the take's time and its notes; after it,
    // what the take holds.
    void showLiveStatus();
    // At each change of mode: the indicator comes with live play and goes with it; after a
    // play that waited for the user, its summary.
    void followLiveStatus();
    // The status bar while a play waits for the user: his right and wrong keys.
    void showWaitStatus();
    void showTransportStatus();
    // While a play holds for the user: the keyboard strip with the keys he is to play lit
    // in their part's colour.
    void paintDueKeys();
    void paintSongTime();
    // The empty window says how to get a song into it.
    void paintEmptyHint();
    void paintKeyboard();

    // The frame context of the display about to be painted, from the program's state.
    FrameContext frameContext(int width, int height);

    // Helpers of the event handlers.
    // A first press of a key without Alt: the keyboard commands; false for the platform.
    bool onKeyCommand(const KeyEvent& event);
    // The pointer moved to this screen point over the client area: the note under it.
    void trackPointer(const Point& screen);
    void onLeftButton(const Point& position);
    void onRightButton();

    // The context menu's information line for what the pointer is on.
    std::string contextInfoText() const;

    std::string titleText;
    std::string liveStatus;      // the status bar's text while live play shows it
    std::string waitStatus;      // the status bar's text while a play waits for the user
    std::string transportStatus; // the speed and loop the status bar shows last
    Point pointerScreen;
    Point pointerClient;
    double pointerFractionX = 0.0;
    double pointerFractionY = 0.0;
    bool contextMenuOpen = false;
    NoteHit hover;
    DisplayExtents displayExtents;
    // Every display type, with the state they keep for the life of the window.
    DisplayTable displays;

    double keyboardHeightFraction = 0.0;
    Rect keyboardRect;
    Font font{"Arial", fontHeight, 700, false}; // bold; the font system picks a likeness
    Rect whiteKeyRects[7];
    Rect blackKeyRects[5];
    int paintDepth = 0;
    Rect paintClient; // the client rectangle of the frame being drawn

private:
    void clearKeyRects();

    AppState& appState_;
    ColorManager& colorManager_;
    CommandManager& commandManager_;
    ExportDialogs& exportDialogs_;
    FileStateManager& fileStateManager_;
    GraphicsContext& graphics_;
    KivData& kivData_;
    MenuManager& menuManager_;
    MidiObject& midiObject_;
    MidiRun& midiRun_;
    ModeManager& modeManager_;
    NoteHistory& noteHistory_;
    PartManager& partManager_;
    RealTimeRenderingThread& realTimeRenderingThread_;
    ScopeManager& scopeManager_;
    Transport& transport_;
    WindowHooks& hooks_;
    ViewManager& viewManager_;
    WindowRegistry& windowRegistry_;
    ExportChoiceMemory exportMemory_{configuration_};
    PartsDock partsDock_;
};
