#pragma once

#include "core/WriteResult.h"
#include "song/LoadResult.h"
#include "song/SongLoader.h"
#include "ui/RecentFiles.h"

#include <cstddef>
#include <functional>
#include <string>

class AppState;
class CommandManager;
class Configuration;
class KivData;
class MainWindow;
class Platform;
class Transport;
struct WindowHooks;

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

    FileStateManager(WindowHooks& calls, AppState& app, KivData& song, Transport& transport,
                     MainWindow& window, CommandManager& commands, Platform& platform,
                     Configuration& settings)
        : hooks_(calls), appState_(app), kivData_(song), transport_(transport), mainWindow_(window),
          commandManager_(commands), platform_(platform), recentFiles_(settings), loader_(song) {}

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

    // The file commands (File menu, keyboards, the close box); each returns whether it
    // went ahead. Open, Close and Exit ask "Save changes?" for an edited song and return
    // the mode to "command" before the song is replaced or freed.
    bool openFile();
    bool closeFile();
    bool saveFile();
    bool saveFileAs();
    // File > "Export MIDI...": the song as a Standard MIDI File under a name asked for;
    // the song's own file and state stay as they are.
    bool exportMidi();
    bool exitProgram();
    // Opens the song at path as File > Open would once its dialog answered (a song
    // dropped onto the window).
    bool openPath(const std::string& path);
    // File > Recent files: the song at index of the list; one that is gone is taken off
    // the list with a message.
    bool openRecent(size_t index);
    // The songs opened last, kept in the settings.
    RecentFiles& recentFiles() { return recentFiles_; }
    const RecentFiles& recentFiles() const { return recentFiles_; }
    // The name Save As offers for a song loaded from fileName: a .kivx name unchanged,
    // a .mid name with the extension made ".kivx", otherwise nothing.
    static std::string initialSaveName(const std::string& fileName);
    // Loads a song file (File > Open); when that fails, tells the user why in a message
    // box and keeps the song that was loaded before. Waits for the song.
    bool loadSong(const std::string& name);

    // Where a song to open comes from: the command line, or the window (File > Open, a
    // drop, File > Recent files), which also lists it among the recent files and shows
    // the Play page.
    enum class Opening { CommandLine, Chosen };
    // Every way of opening a song comes here. With background loading on, a MIDI file
    // is read on a thread of its own while the window goes on with the song it shows,
    // which stays until the new one is read whole; otherwise the song is read before
    // this returns. An open that comes while one is under way replaces it.
    void openSong(const std::string& name, Opening from);
    // The player reads its songs in the background; tests may leave it off.
    void setBackgroundLoading(bool on) { backgroundLoading_ = on; }
    bool loadsInBackground() const { return backgroundLoading_; }
    // A song is being read; its name.
    bool isLoading() const { return loader_.pending(); }
    const std::string& loadingName() const { return loader_.name(); }
    // The song of the command line is still being read: its first picture waits for it.
    bool isLoadingAtStart() const { return loader_.pending() && opening_ == Opening::CommandLine; }
    // Drops a load under way (closing); nothing of it reaches the store.
    void cancelLoading() { loader_.cancel(); }
    // Before a save writes over target: true unless target is the file a song read
    // incompletely came from and the user does not want it replaced.
    bool confirmReplacing(const std::string& target);
    // The message box over the main window for a load that failed (or kept only part of
    // its file): the result's sentence, with its technical line as the detail.
    void reportLoad(const LoadResult& result);
    // A message box with the reason a save failed; true when the song was saved.
    bool reportSave(const WriteResult& result);

    void reset() {
        state = fileStateEmpty;
        recentFiles_.reset();
    }

private:
    bool validState() const;
    void stopUsingTheSong();
    // Hands name to the loader, keeping the name of the song shown.
    void startLoading(const std::string& name, Opening from, std::function<void()> done);
    // The song the loader read goes on screen, or the reason it could not be read is
    // told; false when there was nothing to take or no song came of it.
    bool takeLoadedSong();
    // Once the loader has its result: the song, its report and, when chosen, its Play page.
    void showLoadedSong();
    void change(int newState);

    WindowHooks& hooks_;
    AppState& appState_;
    KivData& kivData_;
    Transport& transport_;
    MainWindow& mainWindow_;
    CommandManager& commandManager_;
    Platform& platform_;
    RecentFiles recentFiles_;
    SongLoader loader_;
    Opening opening_ = Opening::Chosen; // of the load pending
    std::string previous_;              // the song shown when it started, to read again
    bool backgroundLoading_ = false;

    int state = fileStateEmpty;
};
