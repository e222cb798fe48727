#pragma once

#include <functional>

// What the song store tells the layers above it; each hook is empty until one binds it.
struct SongHooks {
    std::function<void()> songEdited; // the song now has unsaved changes (live recording)
};
