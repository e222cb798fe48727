#pragma once

#include <atomic>
#include <string>

// The application object: the flags through which any module can end the program,
// the application mode and the directory the program was started from.
class KivApp {
public:
    KivApp();

    // 1 = Player, 2 = Editor; anything else is a fatal error and leaves the mode.
    void setMode(int mode);
    int getMode() const { return applicationMode; }

    void setFatalError() { fatalError = true; } // any thread
    bool isFatalError() const { return fatalError; }
    void setRequestExit() { requestExit = true; }
    bool isRequestExit() const { return requestExit; }

    // The current directory when the program started; kivlog.txt and kivcfg.txt
    // are written there even if a file dialog changed directory meanwhile.
    const std::string& getStartingDirectory() const { return startingDirectory; }

    // The title the application mode gives the main window.
    const char* title() const;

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

    // Back to the constructed state (the starting directory is taken again).
    void reset();

private:
    std::atomic<bool> fatalError{false};
    std::atomic<bool> requestExit{false};
    std::string startingDirectory;
    int applicationMode = 0;
};

extern KivApp kivApp;
