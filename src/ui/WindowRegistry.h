#pragma once

#include "platform/WindowEvent.h"

#include <vector>

class Window;

// Routes every platform event to the Window that owns it: the first window whose
// handle is the event's, or that has no handle yet (the one being created). UI thread.
class WindowRegistry {
public:
    void add(Window* window);
    LResult dispatch(WindowHandle window, const WindowEvent& event);
    // The window procedure of every window class: dispatch on this registry.
    WindowProcedure procedure();
    const std::vector<Window*>& windows() const { return windows_; }
    void reset() { windows_.clear(); }

private:
    std::vector<Window*> windows_; // not owned, in the order they were created
};
