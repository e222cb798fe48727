#include "ui/WindowRegistry.h"

#include "ui/Window.h"

void WindowRegistry::add(Window* window) {
    if (window) windows_.push_back(window);
}

LResult WindowRegistry::dispatch(WindowHandle window, uint32_t message, WParam wParam,
                                 LParam lParam) {
    for (Window* w : windows_) {
        WindowHandle own = w->hwnd;
        if (!own || own == window) return w->proc(window, message, wParam, lParam);
    }
    return 0;
}

WindowProcedure WindowRegistry::procedure() {
    return [this](WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
        return dispatch(window, message, wParam, lParam);
    };
}
