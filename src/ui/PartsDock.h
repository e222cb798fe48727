#pragma once

#include "platform/PartsPanel.h"
#include "platform/WindowObject.h"

#include <memory>
#include <vector>

class ColorManager;
class FileStateManager;
class PartManager;
class Platform;
class Transport;
struct WindowHooks;

// View > Parts: the panel that lists the song's parts with notes, each with its colour,
// its name (the track's name, else the General MIDI instrument it plays), channel, note
// count and its Mute and Solo boxes. A click mutes or solos through the transport, so a
// song that plays hears it at once; the change is the song's (a .kivx keeps it), so the
// song counts as changed. UI thread.
class PartsDock {
public:
    PartsDock(Platform& platform, const PartManager& parts, const ColorManager& colors,
              Transport& transport, FileStateManager& fileState, WindowHooks& calls)
        : platform_(platform), partManager_(parts), colorManager_(colors), transport_(transport),
          fileStateManager_(fileState), hooks_(calls) {}

    // Makes the panel beside the window, hidden.
    void attach(WindowHandle owner);
    // Forgets the panel, as when the window has gone.
    void reset() { panel_.reset(); }

    void setShown(bool shown);
    bool isShown() const;
    // Sets the panel's rows from the song, its colours and its mutes and solos, when they
    // changed; only while the panel is shown.
    void refresh();

    // What the panel lists for the song.
    std::vector<PartsPanelRow> rows() const;
    PartsPanel* panel() const { return panel_.get(); }

private:
    void boxClicked(int part, PartsPanel::Box box, bool on);

    Platform& platform_;
    const PartManager& partManager_;
    const ColorManager& colorManager_;
    Transport& transport_;
    FileStateManager& fileStateManager_;
    WindowHooks& hooks_;
    std::unique_ptr<PartsPanel> panel_;
};
