#pragma once

#include <functional>

#include "midi/ModeHooks.h"
#include "render/ViewHooks.h"
#include "song/SongHooks.h"

// Every hook the main window binds: those of the layers below, and those by which the
// user interface's own objects reach the main window's title, menus and pointer.
struct WindowHooks {
    SongHooks song;
    ModeHooks modes;
    ViewHooks view;
    std::function<void()> updateTitle;   // the song's name or state changed
    std::function<void()> updateEnables; // file state changed: menu items
    std::function<void()> updateChecks;  // a setting changed: menu check marks
    std::function<void()> forgetHover;   // drop the note under the pointer
    std::function<void()> partsChanged;  // the song's parts or their colours changed
};
