#pragma once

// What kind of song file is loaded and whether it has unsaved changes. Every change
// asks the menus to re-evaluate their items and the window to rebuild its title.
// Window thread only.
class FileStateManager {
public:
    enum State {
        fileStateEmpty = 0,          // no song loaded
        fileStateSaved = 1,          // a .kivx song without unsaved changes
        fileStateImported = 2,       // a song from a .mid or .kivdat file, unchanged
        fileStateEdited = 3,         // a .kivx song with unsaved changes
        fileStateImportedEdited = 4, // an imported song with unsaved changes
        fileStateReadOnly = 5,       // a song from a file the program may not write
    };

    int getState() const { return state; }

    bool canSave() const;    // Save under the current name
    bool needsSave() const;  // has something worth saving
    bool hasSong() const;    // Save As, Close
    bool isWritable() const; // editing; the title's " [Read-only]"
    bool isEdited() const;   // ask "Save changes?"

    void setEmpty();
    void setOwnFormat();
    void setImported();
    void setReadOnly();
    // After the .kivx writer saved the song.
    void setSaved();
    // After an edit (colours, light/dark); a read-only song stays read-only.
    void setEdited();

    void reset() { state = fileStateEmpty; }

private:
    bool validState() const;
    void change(int newState);

    int state = fileStateEmpty;
};

extern FileStateManager fileStateManager;
