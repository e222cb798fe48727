#pragma once

#include "app/Application.h"

#include <gtest/gtest.h>

// A test on a program of its own: a fresh Application for every test, its subsystems
// under the names the program gives them, so a test reads as the code it checks.
class AppTest : public ::testing::Test {
protected:
    Application app;

    Platform& platform = app.platform;
    MidiInputHandOver& midiInputHandOver = app.midiInputHandOver;
    WindowHooks& hooks = app.hooks;
    AppState& appState = app.appState;
    Log& kivLog = app.kivLog;
    Configuration& configuration = app.configuration;
    DiagnosticWindow& diagnosticWindow = app.diagnosticWindow;
    PlayerSongEvents& playerSongEvents = app.playerSongEvents;
    PlayerSongSettings& playerSongSettings = app.playerSongSettings;
    KivData& kivData = app.kivData;
    PartManager& partManager = app.partManager;
    NoteHistory& noteHistory = app.noteHistory;
    MidiObject& midiObject = app.midiObject;
    MidiManager& midiManager = app.midiManager;
    PlayerPlaybackView& playerPlaybackView = app.playerPlaybackView;
    PartStates& partStates = app.partStates;
    MidiPlayback& midiPlayback = app.midiPlayback;
    MidiRun& midiRun = app.midiRun;
    ModeManager& modeManager = app.modeManager;
    ScopeManager& scopeManager = app.scopeManager;
    Transport& transport = app.transport;
    RealTimeRenderingThread& realTimeRenderingThread = app.realTimeRenderingThread;
    GraphicsContext& graphics = app.graphics;
    ColorManager& colorManager = app.colorManager;
    ViewManager& viewManager = app.viewManager;
    MainWindow& mainWindow = app.mainWindow;
    MenuManager& menuManager = app.menuManager;
    CommandManager& commandManager = app.commandManager;
    FileStateManager& fileStateManager = app.fileStateManager;
    ColorAdjuster& colorAdjuster = app.colorAdjuster;
    WindowRegistry& windowRegistry = app.windowRegistry;

    // Lines of this test's log that contain text.
    int logged(const std::string& text) const {
        int count = 0;
        for (const std::string& line : kivLog.copyLines())
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }
};
