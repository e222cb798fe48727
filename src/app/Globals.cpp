// Every long-lived object of the program, defined here in one fixed order so that
// construction order never depends on the linker (destruction runs in reverse).
// Constructors only set fields; the work of starting up is done by KivApp::init.
//
// Each entry is its header and its definition, separated by blank lines so that
// entries can be added independently.

#include "core/Upcalls.h"
// Built first and therefore destroyed last of these objects, so the entries below that are handed
// upcalls get a constructed object, and still have one while they are being destroyed.
Upcalls upcalls;

#include "core/AppState.h"
#include "core/Log.h"
// appState is the next entry, so its constructor has not run yet when Log receives it. Log can
// keep a reference but must not read through it while constructing, nor in its destructor, because
// reverse destruction removes appState first.
Log kivLog{appState};

#include "core/AppState.h"
AppState appState;

#include "app/KivApp.h"
KivApp kivApp;

#include "core/Configuration.h"
// Empty after construction: settings arrive with load, so a constructor below that asked for a key
// would find nothing and must leave its lookups to a later start-up step.
Configuration configuration;

#include "render/ViewManager.h"
#include "ui/DiagnosticWindow.h"
#include "ui/WindowRegistry.h"
// configuration and upcalls are ready here, but viewManager and windowRegistry are defined further
// down. They are also destroyed before this window, so its destructor cannot use them.
DiagnosticWindow diagnosticWindow{configuration, upcalls, viewManager, windowRegistry};

#include "render/ColorManager.h"
#include "render/NoteHistory.h"
#include "render/ScopeManager.h"
#include "ui/FileStateManager.h"
#include "ui/PlayerSongEvents.h"
PlayerSongEvents playerSongEvents{upcalls, colorManager, fileStateManager, scopeManager,
                                  noteHistory};

#include "midi/MidiObject.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "ui/PlayerSongSettings.h"
PlayerSongSettings playerSongSettings{colorManager, scopeManager, viewManager, midiObject};

#include "song/KivData.h"
#include "song/PartManager.h"
KivData kivData{partManager, playerSongEvents, playerSongSettings, upcalls};

#include "song/PartManager.h"
PartManager partManager;

#include "midi/ModeManager.h"
#include "render/ColorManager.h"
#include "render/NoteHistory.h"
#include "render/ScopeManager.h"
// Closes a ring: noteHistory takes kivData, kivData takes playerSongEvents, and playerSongEvents
// takes noteHistory. No order of entries could build each one before its user, which is why
// constructors may store these references but not call through them.
NoteHistory noteHistory{kivData, scopeManager, colorManager, modeManager};

#include "midi/MidiObject.h"
MidiObject midiObject;

#include "midi/MidiManager.h"
#include "midi/ModeManager.h"
MidiManager midiManager{configuration, midiObject, modeManager};

#include "render/PlayerPlaybackView.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
PlayerPlaybackView playerPlaybackView{scopeManager, realTimeRenderingThread, noteHistory,
                                      viewManager};

#include "midi/MidiPlayback.h"
MidiPlayback midiPlayback{midiObject, modeManager, kivData, playerPlaybackView};

#include "midi/MidiRun.h"
MidiRun midiRun{midiPlayback, modeManager, kivData, playerPlaybackView};

#include "midi/ModeManager.h"
// midiRun and modeManager take each other, so one has to receive the other unbuilt; here midiRun
// is the one that does.
ModeManager modeManager{midiRun, kivData, upcalls};

#include "render/ScopeManager.h"
#include "render/ViewManager.h"
ScopeManager scopeManager{kivData, modeManager, upcalls, viewManager};

#include "render/RealTimeRenderingThread.h"
RealTimeRenderingThread realTimeRenderingThread{upcalls};

#include "render/GraphicsContext.h"
GraphicsContext graphics;

#include "render/ColorManager.h"
#include "render/ViewManager.h"
ColorManager colorManager{configuration, partManager, upcalls, viewManager};

#include "render/ViewManager.h"
ViewManager viewManager{configuration, upcalls};

#include "ui/CommandManager.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"
#include "ui/WindowRegistry.h"
// menuManager, commandManager and fileStateManager follow this entry and take mainWindow in
// return. windowRegistry also comes later, so none of these four can be used in the constructor.
MainWindow mainWindow{appState,         colorManager,
                      commandManager,   configuration,
                      fileStateManager, graphics,
                      kivData,          menuManager,
                      midiObject,       midiRun,
                      modeManager,      noteHistory,
                      partManager,      realTimeRenderingThread,
                      scopeManager,     upcalls,
                      viewManager,      windowRegistry};

#include "ui/ColorAdjuster.h"
#include "ui/FileStateManager.h"
#include "ui/MenuManager.h"
MenuManager menuManager{appState,    colorAdjuster, colorManager, fileStateManager,
                        mainWindow,  midiManager,   midiObject,   modeManager,
                        partManager, scopeManager,  viewManager};

#include "ui/CommandManager.h"
#include "ui/FileStateManager.h"
CommandManager commandManager{appState,    fileStateManager, mainWindow, menuManager,
                              modeManager, scopeManager,     viewManager};

#include "ui/FileStateManager.h"
FileStateManager fileStateManager{upcalls,     appState,   kivData,
                                  modeManager, mainWindow, commandManager};

#include "ui/ColorAdjuster.h"
ColorAdjuster colorAdjuster{colorManager, configuration, fileStateManager, mainWindow, viewManager};

#include "ui/WindowRegistry.h"
// Last entry, hence the first to be destroyed: the windows above that were given it must not reach
// for it in their destructors.
WindowRegistry windowRegistry;
