#include "ui/PlayerSongEvents.h"

#include "core/Hook.h"
#include "midi/MidiManager.h"
#include "midi/PartStates.h"
#include "render/ColorManager.h"
#include "render/NoteHistory.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "ui/FileStateManager.h"
#include "ui/WindowHooks.h"

void PlayerSongEvents::songCleared() {
    // The window's note under the pointer must not outlive the song.
    upcall(hooks_.forgetHover);
    colorManager_.loadHarmonicColors();
    fileStateManager_.setEmpty();
    scopeManager_.reset();
    // A song file's own settings go with it.
    viewManager_.endSongSettings();
    // Every part of a new song is heard; a .kivx brings its own mutes and solos.
    partStates_.clear();
    midiManager_.endSongSettings();
    upcall(hooks_.partsChanged);
}

void PlayerSongEvents::partsAssigned() {
    colorManager_.assignPartColors();
}

void PlayerSongEvents::partAdded() {
    colorManager_.colorParts();
    upcall(hooks_.partsChanged);
}

void PlayerSongEvents::fileOpened(bool ownFormat) {
    if (ownFormat)
        fileStateManager_.setOwnFormat();
    else
        fileStateManager_.setImported();
}

void PlayerSongEvents::songSpanKnown() {
    scopeManager_.setStaticScope();
}

void PlayerSongEvents::fileReadOnly() {
    fileStateManager_.setReadOnly();
}

void PlayerSongEvents::loadFinished() {
    noteHistory_.configure(DECAY_BAND_COUNT, decayTable);
    upcall(hooks_.partsChanged);
    // The window title suffix (" -- " name, " [Read-only]" in file states 0 and 5).
    upcall(hooks_.updateTitle);
}

void PlayerSongEvents::songSaved() {
    fileStateManager_.setSaved();
    upcall(hooks_.updateTitle);
}

// The pointer is handed on as it came, with no check for null here.
void PlayerSongEvents::noteRecorded(const KivEvent* event) {
    noteHistory_.event(event);
}
