#include "ui/PlayerSongEvents.h"

#include "core/Upcalls.h"
#include "render/ColorManager.h"
#include "render/NoteHistory.h"
#include "render/ScopeManager.h"
#include "ui/FileStateManager.h"

void PlayerSongEvents::songCleared() {
    // The window's note under the pointer must not outlive the song.
    upcall(upcalls.forgetHover);
    colorManager.loadHarmonicColors();
    fileStateManager.setEmpty();
    scopeManager.reset();
}

void PlayerSongEvents::partsAssigned() {
    colorManager.assignPartColors();
}

void PlayerSongEvents::fileOpened(bool ownFormat) {
    if (ownFormat)
        fileStateManager.setOwnFormat();
    else
        fileStateManager.setImported();
}

void PlayerSongEvents::songSpanKnown() {
    scopeManager.setStaticScope();
}

void PlayerSongEvents::fileReadOnly() {
    fileStateManager.setReadOnly();
}

void PlayerSongEvents::loadFinished() {
    noteHistory.configure(DECAY_BAND_COUNT, decayTable);
    // The window title suffix (" -- " name, " [Read-only]" in file states 0 and 5).
    upcall(upcalls.updateTitle);
}

void PlayerSongEvents::songSaved() {
    fileStateManager.setSaved();
    upcall(upcalls.updateTitle);
}

void PlayerSongEvents::noteRecorded(const KivEvent* event) {
    noteHistory.event(event);
}
