#pragma once

#include "platform/Messages.h"
#include "platform/WindowEvent.h"
#include "render/ScopeManager.h"
#include "render/displays/DisplayType.h"
#include "ui/MenuCommands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class MidiObject;
class ModeManager;

// The main window's menu bar: fills the MIDI In and MIDI Out submenus with the devices
// (read again whenever the MIDI menu opens), keeps the check marks and enabled states in
// step with the settings,
// the mode and the file state, and carries out the menu commands. It holds no settings
// of its own. UI thread.
class MenuManager {
public:
    // Positions in the menu bar and in its File and MIDI popups.
    static constexpr int fileMenuPosition = 0;
    static constexpr int recentFilesPosition = 1;
    static constexpr int midiMenuPosition = 3;
    static constexpr int midiInPosition = 0;
    static constexpr int midiOutPosition = 1;

    MenuManager(AppState& app, ColorAdjuster& adjuster, ColorManager& colors,
                FileStateManager& fileState, MainWindow& window, MidiManager& midi,
                MidiObject& devices, ModeManager& modes, PartManager& parts, Platform& platform,
                ScopeManager& scope, Transport& transport, ViewManager& view);

    // Takes the window's menu bar and builds the device submenus.
    void attach(WindowHandle window);
    // A popup of the menu bar is about to open: the MIDI menu reads
    // the device lists again, so devices plugged in since start-up show up, and the
    // device items get the ids of the lists as they are now. A device gone from them is
    // closed (Live Play on a gone input stops, keeping its take); gives one sentence for
    // the user for each. The File menu lists the recent files as they are now.
    std::vector<std::string> menuOpening(MenuHandle popup);
    // File > Recent files again from the file state's list.
    void fillRecentFiles();
    // Every command of the main window, with the pointer as fractions of the client area
    // (for the commands about the note under the pointer).
    LResult onCommand(WindowHandle window, const CommandEvent& command, double pointerX,
                      double pointerY);
    void updateChecks();
    void updateEnables();

    // The "Display type ..." item of a display type, and the other way round; none for an
    // id of another item.
    static uint32_t displayTypeCommand(DisplayType type);
    static std::optional<DisplayType> displayTypeOf(uint32_t command);

    MenuHandle getMenu() const { return menu; }
    const std::vector<uint32_t>& getInIds() const { return inIds; }
    const std::vector<uint32_t>& getOutIds() const { return outIds; }

    void reset();

private:
    MenuHandle deviceMenu(int position) const;
    void fillDeviceMenus();
    void check(uint32_t id, bool on);
    void enable(uint32_t id, bool on);

    MenuCommands commands_;
    ColorManager& colorManager_;
    FileStateManager& fileStateManager_;
    MainWindow& mainWindow_;
    MidiManager& midiManager_;
    MidiObject& midiObject_;
    Platform& platform_;
    ModeManager& modeManager_;
    Transport& transport_;
    ViewManager& viewManager_;
    MenuHandle menu = nullptr;
    std::vector<uint32_t> inIds;
    std::vector<uint32_t> outIds;
};
