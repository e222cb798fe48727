#pragma once

#include <functional>
#include <utility>

// Calls from the model (song store, scope, colours, settings, modes) up to the windows.
// The user interface installs them when it starts, bound to its own objects; until then
// each is empty and the caller skips it, so the model builds, runs and is tested without a
// window.
struct Upcalls {
    std::function<void(double fraction)> setScrollPosition;  // main window's scroll bar, 0..1
    std::function<void()> invalidateAll;                     // repaint the main window
    std::function<void()> updateTitle;                       // the song's name or state changed
    std::function<void()> invalidateLog;                     // repaint the log window; any thread
    std::function<void(bool show)> showLog;                  // show or hide the log window
    std::function<void()> updateEnables;                     // file state changed: menu items
    std::function<void()> updateChecks;                      // a setting changed: menu check marks
    std::function<void()> invalidateKeyboard;                // repaint the keyboard-menu strip
    std::function<void()> forgetHover;                       // drop the note under the pointer
    std::function<void(int pitchClass)> midiKeyboardCommand; // a key of the MIDI keyboard menu
    std::function<bool()> checkBeforeClose; // "Save changes?"; false when the user cancels
    std::function<void()> songEdited;       // the song now has unsaved changes (live recording)
};

// Calls the hook when it is installed.
template <typename... Params, typename... Args>
inline void upcall(const std::function<void(Params...)>& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}
