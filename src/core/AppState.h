#pragma once

#include <atomic>
#include <string>

// The flags through which any module can end the program, the application mode and
// the directory the program was started from.
class AppState {
public:
    AppState();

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

    // Back to the constructed state (the starting directory is taken again).
    void reset();

private:
    std::atomic<bool> fatalError{false};
    std::atomic<bool> requestExit{false};
    std::string startingDirectory;
    int applicationMode = 0;
};
