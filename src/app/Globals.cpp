// Every long-lived object of the program, defined here in one fixed order so that
// construction order never depends on the linker (destruction runs in reverse).
// Constructors only set fields; the work of starting up is done by KivApp::init.
//
// Each entry is its header and its definition, separated by blank lines so that
// entries can be added independently.

#include "core/Upcalls.h"
Upcalls upcalls;

#include "core/AppState.h"
#include "core/Log.h"
Log kivLog{appState};

#include "core/AppState.h"
AppState appState;

#include "app/KivApp.h"
KivApp kivApp;

#include "core/Configuration.h"
Configuration configuration;

#include "ui/DiagnosticWindow.h"
DiagnosticWindow diagnosticWindow;

#include "ui/PlayerSongEvents.h"
PlayerSongEvents playerSongEvents;

#include "ui/PlayerSongSettings.h"
PlayerSongSettings playerSongSettings;

#include "song/KivData.h"
#include "song/PartManager.h"
KivData kivData{partManager, playerSongEvents, playerSongSettings, upcalls};

#include "song/PartManager.h"
PartManager partManager;

#include "render/NoteHistory.h"
NoteHistory noteHistory;

#include "midi/MidiObject.h"
MidiObject midiObject;

#include "midi/MidiManager.h"
#include "midi/ModeManager.h"
MidiManager midiManager{configuration, midiObject, modeManager};

#include "render/PlayerPlaybackView.h"
PlayerPlaybackView playerPlaybackView;

#include "midi/MidiPlayback.h"
MidiPlayback midiPlayback{midiObject, modeManager, kivData, playerPlaybackView};

#include "midi/MidiRun.h"
MidiRun midiRun{midiPlayback, modeManager, kivData, playerPlaybackView};

#include "midi/ModeManager.h"
ModeManager modeManager{midiRun, kivData, upcalls};

#include "render/ScopeManager.h"
ScopeManager scopeManager;

#include "render/RealTimeRenderingThread.h"
RealTimeRenderingThread realTimeRenderingThread;

#include "render/GraphicsContext.h"
GraphicsContext graphics;

#include "render/ColorManager.h"
ColorManager colorManager;

#include "render/ViewManager.h"
ViewManager viewManager;

#include "ui/MainWindow.h"
MainWindow mainWindow;

#include "ui/MenuManager.h"
MenuManager menuManager;

#include "ui/CommandManager.h"
CommandManager commandManager;

#include "ui/FileStateManager.h"
FileStateManager fileStateManager;

#include "ui/ColorAdjuster.h"
ColorAdjuster colorAdjuster;

#include "ui/WindowRegistry.h"
WindowRegistry windowRegistry;
