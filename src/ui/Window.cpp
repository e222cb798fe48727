/*
 * Creates a platform window, hands its events to one handler per type and keeps its rectangle in
 * the settings. create reads the four stored sides, opens the window there and shows it;
 * savePlacement writes them back under the same keys. In between, updatePlacement keeps placement
 * and clientRect current, and the default handlers reach it through onOtherEvent. hwnd marks a
 * live window: while it is null, updatePlacement does nothing.
 */
#include "ui/Window.h"

#include "core/Configuration.h"
#include "platform/Platform.h"
#include "ui/WindowRegistry.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <variant>

namespace {

// The four keys in the order they are read and written.
const char* const SIDES[4] = {".top", ".left", ".bottom", ".right"};

// Prefix "log" and side 0 give "log.top". A null prefix leaves the bare ".top", and snprintf cuts
// a name that would not fit in 159 characters.
void key(char (&out)[160], const char* prefix, int side) {
    std::snprintf(out, sizeof out, "%s%s", prefix ? prefix : "", SIDES[side]);
}

// The cases follow the order of SIDES, so a key and its field share one index. Change both
// together, or stored sides land in the wrong fields.
int32_t* sideOf(Rect& r, int side) {
    switch (side) {
    case 0:
        return &r.top;
    case 1:
        return &r.left;
    case 2:
        return &r.bottom;
    default:
        return &r.right;
    }
}

} // namespace

Window::Window(Configuration& config, Platform& platform)
    : configuration_(config), platform_(platform) {}

// The platform window is not destroyed: it goes with the process.
Window::~Window() {
    hwnd = nullptr;
}

void Window::resetWindow() {
    hInstance = nullptr;
    hwnd = nullptr;
    std::memset(title, 0, sizeof title);
    std::memset(className, 0, sizeof className);
    clientRect = {};
    configPrefix = nullptr;
    placement = {};
}

LResult Window::handle(WindowHandle window, const WindowEvent& event) {
    // The branch is chosen at compile time for each event type. A type without a handler of its
    // own goes to onOtherEvent, which gets the whole variant and not the unpacked e.
    return std::visit(
        [&](const auto& e) -> LResult {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, KeyEvent>)
                return onKey(window, e);
            else if constexpr (std::is_same_v<E, CharEvent>)
                return onChar(window, e);
            else if constexpr (std::is_same_v<E, PointerEvent>)
                return onPointer(window, e);
            else if constexpr (std::is_same_v<E, HitTestEvent>)
                return onHitTest(window, e);
            else if constexpr (std::is_same_v<E, WheelEvent>)
                return onWheel(window, e);
            else if constexpr (std::is_same_v<E, ScrollEvent>)
                return onScroll(window, e);
            else if constexpr (std::is_same_v<E, CommandEvent>)
                return onCommand(window, e);
            else if constexpr (std::is_same_v<E, MenuOpenEvent>)
                return onMenuOpen(window, e);
            else if constexpr (std::is_same_v<E, PaintEvent>)
                return onPaint(window, e);
            else if constexpr (std::is_same_v<E, CloseEvent>)
                return onClose(window, e);
            else if constexpr (std::is_same_v<E, DestroyEvent>)
                return onDestroy(window, e);
            else
                return onOtherEvent(window, event);
        },
        event);
}

// This and the handlers below wrap their event in a WindowEvent again and fall back to
// onOtherEvent, so an event nobody treats specially still refreshes the placement.
LResult Window::onKey(WindowHandle window, const KeyEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onChar(WindowHandle window, const CharEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onPointer(WindowHandle window, const PointerEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onHitTest(WindowHandle window, const HitTestEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onWheel(WindowHandle window, const WheelEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onScroll(WindowHandle window, const ScrollEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onCommand(WindowHandle window, const CommandEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onMenuOpen(WindowHandle window, const MenuOpenEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onPaint(WindowHandle window, const PaintEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onClose(WindowHandle window, const CloseEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onDestroy(WindowHandle window, const DestroyEvent& event) {
    return onOtherEvent(window, event);
}

LResult Window::onOtherEvent(WindowHandle, const WindowEvent&) {
    updatePlacement();
    return 0;
}

// className must be filled before this call, since the class is registered under it and
// createPlatformWindow looks it up by the same name.
uint16_t Window::registerClass(const WindowProcedure& procedure, int iconId, int menuId,
                               int smallIconId, bool background) {
    WindowClass windowClass;
    windowClass.name = className;
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.procedure = procedure;
    windowClass.iconId = iconId;
    windowClass.menuId = menuId;
    windowClass.smallIconId = smallIconId;
    windowClass.background = background;
    return platform_.registerClass(windowClass);
}

// The procedure is not needed here: it already belongs to the class registered in create.
void Window::createWindow(const WindowProcedure&, int32_t x, int32_t y, int32_t width,
                          int32_t height) {
    createPlatformWindow(WS_OVERLAPPEDWINDOW, false, x, y, width, height);
}

void Window::createPlatformWindow(uint32_t style, bool openGl, int32_t x, int32_t y, int32_t width,
                                  int32_t height) {
    WindowCreation creation;
    creation.className = className;
    creation.title = title;
    creation.style = style;
    creation.x = x;
    creation.y = y;
    creation.width = width;
    creation.height = height;
    creation.openGl = openGl;
    // Set only once the call returns, so an event handled during creation finds hwnd null and
    // updatePlacement leaves the stored placement alone.
    hwnd = platform_.createWindow(creation);
}

void Window::create(InstanceHandle instance, const char* windowTitle, int classNameId, int iconId,
                    int menuId, int smallIconId, const WindowProcedure& procedure, int showCommand,
                    WindowRegistry& registry, const char* prefix, bool background) {
    hInstance = instance;
    std::snprintf(title, sizeof title, "%s", windowTitle ? windowTitle : "");
    if (classNameId != 0)
        platform_.loadString(classNameId, className, sizeof className);
    else
        std::snprintf(className, sizeof className, "DIAG");
    registerClass(procedure, iconId, menuId, smallIconId, background);
    registry.add(this);

    configPrefix = prefix;
    int found = 0;
    // Stops at the first missing side. A partly stored rectangle leaves found below 4, and the
    // defaults are used instead.
    for (; found < 4; ++found) {
        char name[160];
        key(name, configPrefix, found);
        int value = 0;
        if (!configuration_.getInt(name, value)) break;
        *sideOf(placement, found) = value;
    }
    int32_t x = CW_USEDEFAULT, y = 0, width = CW_USEDEFAULT, height = 0;
    if (found == 4) {
        x = placement.left;
        y = placement.top;
        // Sides are stored, not sizes: left 100 and right 900 give a width of 800.
        width = placement.right - placement.left;
        height = placement.bottom - placement.top;
    }
    createWindow(procedure, x, y, width, height);
    platform_.showWindow(hwnd, showCommand);
    platform_.updateWindow(hwnd);
    // Replaces the stored sides with the rectangle the window really got.
    updatePlacement();
}

void Window::updatePlacement() {
    WindowHandle window = hwnd;
    if (!window) return;
    Platform& p = platform_;
    WindowPlacement wp;
    // If the read fails, the previous rectangle stays and can still be saved.
    if (p.getWindowPlacement(window, wp)) placement = wp.normal;
    Rect client;
    // Repaints only when the client area changed. The default onPaint comes through here too, so
    // invalidating each time would make every paint ask for another.
    if (p.getClientRect(window, client) && !(client == clientRect)) {
        clientRect = client;
        p.invalidateRect(window, &clientRect, false);
    }
}

void Window::savePlacement() {
    // A window that was never created has no keys and no rectangle to keep.
    if (!configPrefix) {
        hwnd = nullptr;
        return;
    }
    // The window may have moved since it last took in its placement (the log window
    // only does so when it paints), so the rectangle is read once more.
    updatePlacement();
    for (int side = 0; side < 4; ++side) {
        char name[160];
        key(name, configPrefix, side);
        configuration_.setInt(name, *sideOf(placement, side));
    }
    // Cleared last, because updatePlacement above needs it. Later events then leave the saved
    // placement unchanged.
    hwnd = nullptr;
}
