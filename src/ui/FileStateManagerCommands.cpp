// The file commands: open, close, save, save as and exit, asking "Save changes?" before
// unsaved changes would be lost.

#include "ui/FileStateManager.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "platform/Platform.h"
#include "render/Transport.h"
#include "song/KivData.h"
#include "song/KivxWriter.h"
#include "song/SmfWriter.h"
#include "ui/CommandManager.h"
#include "ui/MainWindow.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Every song the loader reads, then each kind on its own, then anything (a song under
// another name is refused with the reason).
const FileFilter songsFilter{"Songs (*.mid *.midi *.kivx *.kivdat)",
                             "*.mid;*.midi;*.kivx;*.kivdat"};
const std::vector<FileFilter> filtersByKind{
    {"MIDI files (*.mid *.midi)", "*.mid;*.midi"},
    {"Orvanel songs (*.kivx)", "*.kivx"},
    {"Legacy songs (*.kivdat)", "*.kivdat"},
    {"All files (*)", "*"},
};
const FileFilter saveAsFilter{"KIV File (*.kivx)", "*.kivx"};
const char* const openTitle = "Open KIV or MIDI file";
const char* const saveAsTitle = "Save KIV file (*.kivx)";
const FileFilter exportMidiFilter{"MIDI file (*.mid)", "*.mid;*.midi"};
const char* const exportMidiTitle = "Export MIDI file (*.mid)";

bool sameIgnoringCase(const std::string& a, const char* b) {
    std::string lower = a;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == b;
}

bool fileExists(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(name, error);
}

// Until it is saved, a song read incompletely still has the name of the file it came from.
bool isFileSongCameFrom(const KivData& song, const std::string& target) {
    if (target == song.getFileName()) return true;
    std::error_code error;
    return std::filesystem::equivalent(target, song.getFileName(), error);
}

} // namespace

bool FileStateManager::confirmReplacing(const std::string& target) {
    if (!kivData_.isIncomplete() || !isFileSongCameFrom(kivData_, target)) return true;
    const std::string question = "This song was read incompletely from " + kivData_.getFileName() +
                                 "; saving will replace the file with what was read.";
    return platform_.messageBox(mainWindow_.hwnd, question.c_str(), appState_.programName(),
                                MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

std::string FileStateManager::initialSaveName(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return {};
    std::string extension = fileName.substr(dot);
    if (sameIgnoringCase(extension, ".kivx")) return fileName;
    if (sameIgnoringCase(extension, ".mid") || sameIgnoringCase(extension, ".midi"))
        return fileName.substr(0, dot) + ".kivx";
    return {};
}

void FileStateManager::reportLoad(const LoadResult& result) {
    if (result.kind == LoadResult::Kind::Loaded) return;
    platform_.messageBox(mainWindow_.hwnd, result.sentence.c_str(), appState_.programName(),
                         MB_OK | (result.ok() ? MB_ICONWARNING : MB_ICONERROR), result.detail());
}

bool FileStateManager::reportSave(const WriteResult& result) {
    if (result) return true;
    dprintf("ERROR: FileStateManager: %s not saved", result.file.c_str());
    const std::string text = "The song was not saved: " + result.sentence() + ".";
    platform_.messageBox(mainWindow_.hwnd, text.c_str(), appState_.programName(),
                         MB_OK | MB_ICONERROR);
    return false;
}

bool FileStateManager::loadSong(const std::string& name) {
    startLoading(name, Opening::Chosen, nullptr);
    return takeLoadedSong();
}

void FileStateManager::startLoading(const std::string& name, Opening from,
                                    std::function<void()> done) {
    opening_ = from;
    // A file read in the foreground replaces the song at once; a failure brings this back.
    previous_ = state == fileStateEmpty ? "" : kivData_.getFileName();
    loader_.start(name, std::move(done));
}

bool FileStateManager::takeLoadedSong() {
    if (!loader_.pending()) return false;
    const std::string name = loader_.name();
    // A song read in the background has left the store as it was; the others replaced it.
    const bool storeKept = SongLoader::readsInBackground(name);
    const std::string previous = previous_;
    if (storeKept && loader_.wait().ok()) {
        // What was played or recorded meanwhile ends before the song is replaced.
        stopUsingTheSong();
        if (isEdited() && !mainWindow_.checkBeforeClose()) {
            loader_.cancel();
            return false;
        }
    }
    const LoadResult result = *loader_.finish();
    // Back before the message, so that the song and its title stay on screen meanwhile.
    if (!result.ok() && !storeKept && !previous.empty()) {
        dprintf("Reopening %s", previous.c_str());
        kivData_.load(previous);
        mainWindow_.invalidateAll();
    }
    if (opening_ == Opening::CommandLine) {
        if (!result.ok()) dprintf("ERROR: unable to load %s", name.c_str());
        // From the message loop, once the window is up.
        if (result.kind != LoadResult::Kind::Loaded)
            platform_.runOnUiThread([this, result] { reportLoad(result); });
        return result.ok();
    }
    reportLoad(result);
    if (result.ok()) recentFiles_.add(name);
    return result.ok();
}

void FileStateManager::openSong(const std::string& name, Opening from) {
    if (!backgroundLoading_) {
        startLoading(name, from, nullptr);
        showLoadedSong();
        return;
    }
    // The loader's thread tells the message loop, which takes the song when it comes to it.
    startLoading(name, from, [this] {
        platform_.runOnUiThread([this] {
            if (loader_.ready()) showLoadedSong();
        });
    });
}

void FileStateManager::showLoadedSong() {
    const Opening from = opening_;
    takeLoadedSong();
    mainWindow_.invalidateAll();
    // A song just openedis there to be played: show the Play page.
    if (from == Opening::Chosen)
        commandManager_.command(CommandManager::commandTypeMidiKeyboard,
                                CommandManager::cmdClassRun);
}

// A command that replaces or frees the song first stops whatever reads it on another
// thread: playback, play-view or live play.
void FileStateManager::stopUsingTheSong() {
    transport_.stop();
}

bool FileStateManager::openFile() {
    stopUsingTheSong();
    if (isEdited() && !mainWindow_.checkBeforeClose()) return false;
    if (appState_.getMode() != 1 && appState_.getMode() != 2) {
        fatal("unknown application mode %d", appState_.getMode());
        return false;
    }
    std::optional<std::string> name =
        mainWindow_.getFileName(true, songsFilter, openTitle, "", filtersByKind);
    if (!name) return false;
    openSong(*name, Opening::Chosen);
    return true;
}

bool FileStateManager::openPath(const std::string& path) {
    stopUsingTheSong();
    if (isEdited() && !mainWindow_.checkBeforeClose()) return false;
    openSong(path, Opening::Chosen);
    return true;
}

bool FileStateManager::openRecent(size_t index) {
    if (index >= recentFiles_.files().size()) return false;
    const std::string path = recentFiles_.files()[index];
    if (!fileExists(path)) {
        recentFiles_.remove(path);
        const std::string text =
            path + " is no longer there, so it was taken off the list of recent files.";
        platform_.messageBox(mainWindow_.hwnd, text.c_str(), "Song not found",
                             MB_OK | MB_ICONWARNING);
        return false;
    }
    return openPath(path);
}

bool FileStateManager::closeFile() {
    stopUsingTheSong();
    if (isEdited() && !mainWindow_.checkBeforeClose()) return false;
    // A song still being read would take the place of none.
    loader_.cancel();
    kivData_.clear();
    mainWindow_.invalidateAll();
    mainWindow_.setTitleSuffix("");
    return true;
}

bool FileStateManager::saveFile() {
    // A live recording has no name yet.
    if (kivData_.getFileName().empty()) return saveFileAs();
    if (!confirmReplacing(KivxWriter::normalisedName(kivData_.getFileName()))) return false;
    return reportSave(kivData_.saveKivx());
}

bool FileStateManager::saveFileAs() {
    std::string initial = initialSaveName(kivData_.getFileName());
    for (;;) {
        std::optional<std::string> name =
            mainWindow_.getFileName(false, saveAsFilter, saveAsTitle, initial);
        if (!name) return false;
        // The writer adds ".kivx" to a name without it; the dialog only asked about the
        // name as typed, so a file under the completed name is offered back for the
        // dialog's own overwrite question.
        const std::string target = KivxWriter::normalisedName(*name);
        if (target != *name && fileExists(target)) {
            initial = target;
            continue;
        }
        if (!confirmReplacing(target)) return false;
        if (fileExists(target)) dprintf("overwrite");
        return reportSave(kivData_.saveKivxAs(*name));
    }
}

bool FileStateManager::exportMidi() {
    stopUsingTheSong();
    if (kivData_.size() == 0) return false;
    std::string initial;
    const std::string& song = kivData_.getFileName();
    const size_t dot = song.rfind('.');
    if (!song.empty()) initial = song.substr(0, dot) + ".mid";
    std::optional<std::string> name =
        mainWindow_.getFileName(false, exportMidiFilter, exportMidiTitle, initial);
    if (!name) return false;
    std::string target = *name;
    const size_t extension = target.rfind('.');
    if (extension == std::string::npos || (!sameIgnoringCase(target.substr(extension), ".mid") &&
                                           !sameIgnoringCase(target.substr(extension), ".midi")))
        target += ".mid";
    const WriteResult written = SmfWriter::save(kivData_, target);
    if (written) {
        dprintf("Exported MIDI file %s", target.c_str());
        return true;
    }
    const std::string text = "The MIDI file was not written: " + written.sentence() + ".";
    platform_.messageBox(mainWindow_.hwnd, text.c_str(), appState_.programName(),
                         MB_OK | MB_ICONERROR);
    return false;
}

bool FileStateManager::exitProgram() {
    stopUsingTheSong();
    if (isEdited() && !mainWindow_.checkBeforeClose()) return false;
    WindowHandle window = mainWindow_.hwnd;
    if (window) platform_.destroyWindow(window);
    return true;
}
