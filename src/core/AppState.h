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

    // The current directory when the program started. Nothing is written there; a
    // kivcfg.txt found there is read after the program's own settings.
    const std::string& getStartingDirectory() const { return startingDirectory; }
    // Where the settings (kivcfg.txt) and the log (kivlog.txt) are kept: the program's
    // folders under $XDG_CONFIG_HOME and $XDG_STATE_HOME, taken when the state is built
    // and created only when a file is written into them.
    const std::string& getConfigDirectory() const { return configDirectory; }
    const std::string& getStateDirectory() const { return stateDirectory; }

    // The program's name in its application mode.
    const char* programName() const;

    // Back to the constructed state (the directories are taken again).
    void reset();

private:
    std::atomic<bool> fatalError{false};
    std::atomic<bool> requestExit{false};
    std::string startingDirectory;
    std::string configDirectory;
    std::string stateDirectory;
    int applicationMode = 0;
};
