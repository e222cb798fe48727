#pragma once

#include "platform/Messages.h"

#include <cstdint>

class AppState;
class ColorAdjuster;
class ColorManager;
class FileStateManager;
class MainWindow;
class MenuManager;
class MidiManager;
class PartManager;
class Platform;
class ScopeManager;
class Transport;
class ViewManager;

// A menu or accelerator command as the main window receives it, with the last pointer
// position as fractions of the client area (for the commands about the note under it).
struct MenuCommand {
    WindowHandle window = nullptr;
    uint32_t id = 0;
    double pointerX = 0.0;
    double pointerY = 0.0;
};

// The main window's commands: a table from an id, or a range of ids, to its handler.
// Every handler changes a setting of another subsystem and refreshes what shows it.
// UI thread.
class MenuCommands {
public:
    enum class Outcome {
        Done,    // carried out
        Default, // for the platform's default handling
        Unknown, // not a command of this window
    };

    // What the commands change and refresh.
    struct Subsystems {
        AppState& appState;
        ColorAdjuster& colorAdjuster;
        ColorManager& colorManager;
        FileStateManager& fileStateManager;
        MainWindow& mainWindow;
        MenuManager& menuManager;
        MidiManager& midiManager;
        PartManager& partManager;
        Platform& platform;
        ScopeManager& scopeManager;
        Transport& transport;
        ViewManager& viewManager;
    };

    explicit MenuCommands(const Subsystems& subsystems) : subsystems_(subsystems) {}

    Outcome run(const MenuCommand& command) const;

private:
    Subsystems subsystems_;
};
