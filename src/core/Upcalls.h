#pragma once

// Calls from the model (song store, scope, colours, settings, modes) up to the windows.
// The user interface installs them when it starts; until then each is a null pointer
// and the caller skips it, so the model builds, runs and is tested without a window.
struct Upcalls {
    void (*setScrollPosition)(double fraction) = nullptr;  // main window's scroll bar, 0..1
    void (*invalidateAll)() = nullptr;                     // repaint the main window
    void (*updateTitle)() = nullptr;                       // the song's name or state changed
    void (*invalidateLog)() = nullptr;                     // repaint the log window; any thread
    void (*showLog)(bool show) = nullptr;                  // show or hide the log window
    void (*updateEnables)() = nullptr;                     // file state changed: menu items
    void (*updateChecks)() = nullptr;                      // a setting changed: menu check marks
    void (*invalidateKeyboard)() = nullptr;                // repaint the keyboard-menu strip
    void (*forgetHover)() = nullptr;                       // drop the note under the pointer
    void (*midiKeyboardCommand)(int pitchClass) = nullptr; // a key of the MIDI keyboard menu
    bool (*checkBeforeClose)() = nullptr; // "Save changes?"; false when the user cancels
    void (*songEdited)() = nullptr;       // the song now has unsaved changes (live recording)
};

extern Upcalls upcalls;

// Calls the hook when it is installed.
template <typename... Args> inline void upcall(void (*hook)(Args...), Args... args) {
    if (hook) hook(args...);
}
