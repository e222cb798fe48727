#pragma once

// The application object: starts the program up, runs its message loop and shuts it
// down. The flags, the mode and the starting directory are in AppState.
class KivApp {
public:
    // Start-up in its fixed order: settings, devices, view settings, the log window and
    // the main window, colours, the pacing thread (idle), the menus' check marks, and the
    // song named by commandLine (one file name, may be empty). Failures are logged by
    // the module concerned and start-up goes on.
    void init(void* instance, int showCommand, const char* commandLine);
    // The message loop; ends when the main window is gone or a fatal error was raised.
    // Returns the exit code: that of the quit message, or 1 after a fatal error.
    int run();
    // Shut-down: stops the output and the pacing thread, closes the MIDI devices, saves
    // the window placements, then writes kivlog.txt and kivcfg.txt into the starting
    // directory. No thread of ours runs after it.
    void close();
};

extern KivApp kivApp;
