/*
 * Searches the registered windows in the order they were added and gives each event to one of
 * them.
 */
#include "ui/WindowRegistry.h"

#include "ui/Window.h"

void WindowRegistry::add(Window* window) {
    if (window) windows_.push_back(window);
}

LResult WindowRegistry::dispatch(WindowHandle window, const WindowEvent& event) {
    for (Window* w : windows_) {
        WindowHandle own = w->hwnd;
        // While a window has no handle, it takes events meant for windows added after it too.
        if (!own || own == window) return w->handle(window, event);
    }
    return 0;
}

WindowProcedure WindowRegistry::procedure() {
    return
        [this](WindowHandle window, const WindowEvent& event) { return dispatch(window, event); };
}
