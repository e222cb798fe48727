/*
 * Keeps the one state value that says what is loaded and whether it was changed. Transitions go
 * through change, which stores the state and then calls the hooks; the questions go through
 * validState, so a state out of range logs an error and answers each of them with false.
 */
#include "ui/FileStateManager.h"

#include "core/Hook.h"
#include "core/Log.h"
#include "ui/WindowHooks.h"

bool FileStateManager::validState() const {
    if (state >= fileStateEmpty && state <= fileStateReadOnly) return true;
    dprintf("ERROR: FileStateManager invalid state %d", state);
    return false;
}

bool FileStateManager::canSave() const {
    return validState() && state == fileStateEdited;
}

// An imported song counts even unchanged, as its file is not a .kivx one; isEdited leaves it out.
bool FileStateManager::needsSave() const {
    return validState() && (state == fileStateImported || state == fileStateEdited ||
                            state == fileStateImportedEdited);
}

bool FileStateManager::hasSong() const {
    return validState() && state != fileStateEmpty;
}

bool FileStateManager::isWritable() const {
    return validState() && state != fileStateEmpty && state != fileStateReadOnly;
}

bool FileStateManager::isEdited() const {
    return validState() && (state == fileStateEdited || state == fileStateImportedEdited);
}

void FileStateManager::change(int newState) {
    // Stored before the hooks run, so that whatever they refresh can read the new state.
    state = newState;
    upcall(hooks_.updateEnables);
    upcall(hooks_.updateTitle);
}

void FileStateManager::setEmpty() {
    change(fileStateEmpty);
}

void FileStateManager::setOwnFormat() {
    change(fileStateSaved);
}

void FileStateManager::setImported() {
    change(fileStateImported);
}

void FileStateManager::setReadOnly() {
    change(fileStateReadOnly);
}

void FileStateManager::setSaved() {
    // This only logs: the state becomes saved whatever it was before.
    if (state == fileStateEmpty || state == fileStateSaved || state == fileStateReadOnly)
        dprintf("ERROR: FileStateManager::setSaved(), previous state %d", state);
    change(fileStateSaved);
}

void FileStateManager::setEdited() {
    switch (state) {
    case fileStateEdited:
    case fileStateImportedEdited:
        // Already so: a live take calls this for every note, and the title and the
        // menus it would redraw stay as they are.
        break;
    case fileStateEmpty:
    case fileStateSaved:
        change(fileStateEdited);
        break;
    case fileStateImported:
        change(fileStateImportedEdited);
        break;
    case fileStateReadOnly:
        dprintf("ERROR: FileStateManager::setEdited() on read-only file");
        // The state is the same again, but the hooks still run.
        change(fileStateReadOnly);
        break;
    default:
        // Called for its log line; the state is left alone.
        validState();
        break;
    }
}
