#pragma once

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Configuration.h"
#include "core/Log.h"
#include "midi/MidiManager.h"
#include "midi/MidiObject.h"
#include "midi/MidiPlayback.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "midi/PartStates.h"
#include "platform/Platform.h"
#include "platform/midi/MidiInputHandOver.h"
#include "platform/video/ExportDialogs.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/NoteHistory.h"
#include "render/PlayerPlaybackView.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ScopeManager.h"
#include "render/Transport.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/PartManager.h"
#include "ui/ColorAdjuster.h"
#include "ui/CommandManager.h"
#include "ui/DiagnosticWindow.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"
#include "ui/PlayerSongEvents.h"
#include "ui/PlayerSongSettings.h"
#include "ui/WindowHooks.h"
#include "ui/WindowRegistry.h"

#include <filesystem>
#include <memory>
#include <string>

// The program: the one owner of every subsystem. The members are built in the order of
// start-up and destroyed in reverse, each handed the others it uses by reference; their
// constructors only store those references, so the order of the list decides nothing
// but the order of construction. The work of starting up is done by init, that of
// shutting down by close. Tests build a fresh one for each test.
class Application {
public:
    // windows: the windowing services, exports: the dialogs of a video export; the
    // scripted ones (for tests and tools) when null.
    explicit Application(std::unique_ptr<Platform> windows = nullptr,
                         std::unique_ptr<ExportDialogs> exports = nullptr);
    // Stops whatever threads are still running, so that no thread outlives its objects.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up in its fixed order: settings, devices, view settings, the log window and
    // the main window, colours, the pacing thread (idle), the menus' check marks, and the
    // song named by commandLine (one file name, may be empty). Failures are logged by
    // the module concerned and start-up goes on.
    void init(void* instance, int showCommand, const char* commandLine);
    // The message loop; ends when the main window is gone or a fatal error was raised.
    // Returns the exit code: that of the quit message, or 1 after a fatal error.
    int run();
    // Shut-down: stops the output and the pacing thread, closes the MIDI devices, saves
    // the window placements, then writes kivlog.txt into the state folder and
    // kivcfg.txt into the config folder (AppState). No thread of ours runs after it.
    void close();
    // A request from outside to end (SIGTERM, SIGINT, SIGHUP): what File > Exit does,
    // without its questions. Playback and live play stop and the outputs are silenced,
    // a live take not yet saved is kept as unsavedTakeFile(), and the main window goes,
    // so the loop ends with status 0 and close() writes the settings and the log.
    void endOnRequest(int signal);
    // Where a take not saved at such an end is kept; the next start offers to open it.
    std::filesystem::path unsavedTakeFile() const;
    // The loader's dumps go into folder (the player's --dumps); call before init.
    void requestDumps(const std::string& folder) { dumpFolder_ = folder; }
    // A device that stopped working by itself (its JACK server went away) is closed:
    // what plays to it or records from it stops, the take is kept, and the status bar
    // and the log say so. UI thread.
    void closeLostDevices();
    // kivcfg.txt in the config folder.
    std::filesystem::path settingsFile() const;

    // What the command line asks of the start beyond the song; after init. Each gives
    // the sentence it said on the status bar and in the log when it could not be done
    // (the player then starts without it), else an empty one.
    // orvanel --display N: display N.
    std::string startOnDisplay(int number);
    // orvanel --live [INPUT]: Live Play on the input named (as MidiManager::selectInNamed
    // finds it), else on the one opened from the settings.
    std::string startLivePlay(const std::string& input);

private:
    std::unique_ptr<Platform> ownPlatform_;
    std::unique_ptr<ExportDialogs> ownExportDialogs_;

public:
    // The subsystems, in the order of start-up.
    Platform& platform;
    ExportDialogs& exportDialogs;
    MidiInputHandOver midiInputHandOver{platform};
    Clock clock;
    WindowHooks hooks;
    AppState appState;
    Log kivLog{appState};
    Configuration configuration;
    DiagnosticWindow diagnosticWindow{configuration, kivLog,      platform,
                                      hooks,         viewManager, windowRegistry};
    PlayerSongEvents playerSongEvents{hooks,       colorManager, fileStateManager, scopeManager,
                                      noteHistory, viewManager,  midiManager,      partStates};
    PlayerSongSettings playerSongSettings{colorManager, scopeManager, viewManager, midiManager,
                                          partStates};
    KivData kivData{partManager, playerSongEvents, playerSongSettings, hooks.song};
    PartManager partManager;
    NoteHistory noteHistory{kivData, scopeManager, colorManager, modeManager, clock};
    MidiObject midiObject{midiInputHandOver};
    MidiManager midiManager{configuration, midiObject, modeManager};
    PlayerPlaybackView playerPlaybackView{scopeManager, realTimeRenderingThread, noteHistory,
                                          viewManager};
    PartStates partStates;
    MidiPlayback midiPlayback{midiObject, modeManager, kivData, playerPlaybackView, partStates};
    MidiRun midiRun{midiPlayback, modeManager, kivData, playerPlaybackView, clock, partStates};
    ModeManager modeManager{midiRun, kivData, hooks.modes};
    ScopeManager scopeManager{kivData, modeManager, hooks.view, viewManager};
    Transport transport{modeManager, midiRun, scopeManager, midiObject, partStates};
    RealTimeRenderingThread realTimeRenderingThread{hooks.view};
    GraphicsContext graphics;
    ColorManager colorManager{configuration, partManager, hooks.view, viewManager, partStates};
    ViewManager viewManager{configuration, hooks.view};
    MainWindow mainWindow{appState,      colorManager,     commandManager, configuration,
                          exportDialogs, fileStateManager, graphics,       kivData,
                          menuManager,   midiObject,       midiRun,        modeManager,
                          noteHistory,   partManager,      platform,       realTimeRenderingThread,
                          scopeManager,  transport,        hooks,          viewManager,
                          windowRegistry};
    MenuManager menuManager{appState,     colorAdjuster, colorManager, fileStateManager, mainWindow,
                            midiManager,  midiObject,    modeManager,  partManager,      platform,
                            scopeManager, transport,     viewManager};
    CommandManager commandManager{appState,  fileStateManager, mainWindow, menuManager,
                                  transport, viewManager,      clock};
    FileStateManager fileStateManager{hooks,      appState,       kivData,  transport,
                                      mainWindow, commandManager, platform, configuration};
    ColorAdjuster colorAdjuster{colorManager, configuration, fileStateManager,
                                mainWindow,   platform,      viewManager};
    WindowRegistry windowRegistry;

private:
    // The threads' part of shut-down; safe to run twice.
    void stopThreads();
    // Our own kivcfg.txt, then one in the starting directory if there is one.
    void loadSettings();
    // Where the loader's dumps go, from --dumps or the settings.
    void useDumpFolder();
    // Writes the song in the store to unsavedTakeFile() when it is a live take that was
    // not saved.
    void keepUnsavedTake();
    // Asks "Open the take that was not saved?" when an earlier run kept one; yes opens
    // it as a song without a name, and either way the file goes.
    void offerUnsavedTake();
    // Says on the status bar and in the log what the start could not do; gives it back.
    std::string tellAtStart(const std::string& text);

    Log* previousLog_ = nullptr;
    std::string dumpFolder_;
};
