#pragma once

#include <functional>

// What the mode manager tells the layers above it; each hook is empty until one binds it.
struct ModeHooks {
    std::function<void()> modeChanged; // any change of mode
    std::function<void()> stopped;     // back to command mode: playing's look is stale
    std::function<void()> started;     // play or play-view began
    std::function<bool()> mayDropSong; // live play replaces the song; false keeps it
    std::function<void(int pitchClass)> keyboardCommand; // a key pressed while it gives commands
};
