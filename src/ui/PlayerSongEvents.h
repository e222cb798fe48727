/*
 * Receives the song store's events and passes each to the objects that must follow it. Clearing a
 * song undoes its mutes, scope and own settings, while loading and saving update the file state
 * and the window title. The window is reached only through the hooks.
 */
#pragma once

#include "song/SongObserver.h"

class ColorManager;
class FileStateManager;
class MidiManager;
class NoteHistory;
class PartStates;
class ScopeManager;
class ViewManager;
struct WindowHooks;

// Carries the song store's news to the file state, the scope, the colours, the note
// history and the window.
class PlayerSongEvents : public SongObserver {
public:
    // Keeps references only, so the objects passed in must outlive this observer.
    PlayerSongEvents(WindowHooks& calls, ColorManager& colors, FileStateManager& fileState,
                     ScopeManager& scope, NoteHistory& history, ViewManager& view,
                     MidiManager& midi, PartStates& parts)
        : hooks_(calls), colorManager_(colors), fileStateManager_(fileState), scopeManager_(scope),
          noteHistory_(history), viewManager_(view), midiManager_(midi), partStates_(parts) {}

    void songCleared() override;
    void partsAssigned() override;
    void partAdded() override;
    // ownFormat chooses between the file state's own-format and imported states.
    void fileOpened(bool ownFormat) override;
    void songSpanKnown() override;
    void fileReadOnly() override;
    void loadFinished() override;
    void songSaved() override;
    void noteRecorded(const KivEvent* event) override;

private:
    WindowHooks& hooks_;
    ColorManager& colorManager_;
    FileStateManager& fileStateManager_;
    ScopeManager& scopeManager_;
    NoteHistory& noteHistory_;
    ViewManager& viewManager_;
    MidiManager& midiManager_;
    PartStates& partStates_;
};
