#pragma once

#include <functional>

// What the view, scope, colours and renderer tell the layers above them; each hook is
// empty until one binds it.
struct ViewHooks {
    std::function<void()> redraw;                    // what is drawn changed
    std::function<void(double fraction)> scopeMoved; // the scope's place in the song, 0..1
    std::function<void(bool show)> showDiagnostics;  // the diagnostics setting changed
    std::function<void()> diagnosticsChanged;        // new log text to show; any thread
};
