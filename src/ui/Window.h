#pragma once

#include "platform/Messages.h"
#include "platform/WindowEvent.h"

#include <atomic>
#include <cstdint>

class Configuration;
class Platform;
class WindowRegistry;

// The base of the program's top-level windows: registers the window class, creates the
// window where it stood when the program last closed, keeps its restored rectangle and
// client size, and writes the rectangle back to the settings at shut-down. UI thread,
// except that hwnd may be read from any thread (to invalidate).
class Window {
public:
    Window(Configuration& config, Platform& platform);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Routes an event to the handler of its kind below.
    virtual LResult handle(WindowHandle window, const WindowEvent& event);
    // Returns the class atom (0 when the platform refused; nobody needs it).
    virtual uint16_t registerClass(const WindowProcedure& procedure, int iconId, int menuId,
                                   int smallIconId, bool background);
    // Creates the platform window and stores hwnd; the procedure is the class's.
    virtual void createWindow(const WindowProcedure& procedure, int32_t x, int32_t y, int32_t width,
                              int32_t height);

    // classNameId 0 names the class "DIAG". The four placement keys are prefix + ".top",
    // ".left", ".bottom", ".right"; without all four the platform places the window.
    void create(InstanceHandle instance, const char* windowTitle, int classNameId, int iconId,
                int menuId, int smallIconId, const WindowProcedure& procedure, int showCommand,
                WindowRegistry& registry, const char* prefix, bool background);
    // Takes in the restored rectangle and the client size; a new client size repaints
    // the whole client area once.
    void updatePlacement();
    // Stores the restored rectangle under the four keys and forgets the window.
    void savePlacement();

    InstanceHandle hInstance = nullptr;
    std::atomic<WindowHandle> hwnd{nullptr};
    char title[100] = {};
    char className[100] = {};
    Rect clientRect;
    const char* configPrefix = nullptr;
    Rect placement;

protected:
    // The handlers a window overrides; each passes its event on to onOtherEvent.
    virtual LResult onKey(WindowHandle window, const KeyEvent& event);
    virtual LResult onChar(WindowHandle window, const CharEvent& event);
    virtual LResult onPointer(WindowHandle window, const PointerEvent& event);
    virtual LResult onHitTest(WindowHandle window, const HitTestEvent& event);
    virtual LResult onWheel(WindowHandle window, const WheelEvent& event);
    virtual LResult onScroll(WindowHandle window, const ScrollEvent& event);
    virtual LResult onCommand(WindowHandle window, const CommandEvent& event);
    virtual LResult onMenuOpen(WindowHandle window, const MenuOpenEvent& event);
    virtual LResult onPaint(WindowHandle window, const PaintEvent& event);
    virtual LResult onClose(WindowHandle window, const CloseEvent& event);
    virtual LResult onDestroy(WindowHandle window, const DestroyEvent& event);
    // Every event without a handler of its own; the base takes in the placement.
    virtual LResult onOtherEvent(WindowHandle window, const WindowEvent& event);

    // Back to the constructed state, for the derived classes' reset.
    void resetWindow();
    // Creates the platform window of this class and title and stores hwnd.
    void createPlatformWindow(uint32_t style, bool openGl, int32_t x, int32_t y, int32_t width,
                              int32_t height);

    Configuration& configuration_;
    Platform& platform_;
};
