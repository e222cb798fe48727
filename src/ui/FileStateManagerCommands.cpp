// The file commands: open, close, save, save as and exit, asking "Save changes?" before
// unsaved changes would be lost.

#include "ui/FileStateManager.h"

#include "app/DiagnosticWindow.h"
#include "app/KivApp.h"
#include "midi/ModeManager.h"
#include "platform/Platform.h"
#include "song/KivData.h"
#include "song/KivxWriter.h"
#include "ui/CommandManager.h"
#include "ui/MainWindow.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

const FileFilter playerFilter{"MIDI/KIV Files (*.mid, *.kivx)", "*.mid;*.kivx"};
const FileFilter editorFilter{"MIDI/KIV Files (*.mid, *.kivx, *.kivdat)", "*.mid;*.kivx;*.kivdat"};
const FileFilter saveAsFilter{"KIV File (*.kivx)", "*.kivx"};
const char* const openTitle = "Open KIV or MIDI file";
const char* const saveAsTitle = "Save KIV file (*.kivx)";

// A command that replaces or frees the song first stops whatever reads it on another
// thread: playback, play-view or live play.
void stopUsingTheSong() {
    modeManager.set(ModeManager::COMMAND);
}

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
bool isFileSongCameFrom(const std::string& target) {
    if (target == kivData.fileName) return true;
    std::error_code error;
    return std::filesystem::equivalent(target, kivData.fileName, error);
}

} // namespace

bool FileStateManager::confirmReplacing(const std::string& target) {
    if (!kivData.isIncomplete() || !isFileSongCameFrom(target)) return true;
    const std::string question = "This song was read incompletely from " + kivData.fileName +
                                 "; saving will replace the file with what was read.";
    return platform().messageBox(mainWindow.hwnd, question.c_str(), kivApp.title(),
                                 MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

std::string FileStateManager::initialSaveName(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return {};
    std::string extension = fileName.substr(dot);
    if (sameIgnoringCase(extension, ".kivx")) return fileName;
    if (sameIgnoringCase(extension, ".mid")) return fileName.substr(0, dot) + ".kivx";
    return {};
}

std::string FileStateManager::loadFailureText(const std::string& name, size_t firstLine) {
    std::vector<std::string> lines = diagnosticWindow.copyLines();
    std::string reason;
    for (size_t i = firstLine; i < lines.size(); ++i) {
        if (lines[i].find("ERROR") != std::string::npos) {
            reason = lines[i];
            break;
        }
    }
    if (reason.empty()) return "Could not open " + name + ".";
    return "Could not open " + name + ":\n" + reason;
}

void FileStateManager::showLoadFailure(const std::string& text) {
    platform().messageBox(mainWindow.hwnd, text.c_str(), kivApp.title(), MB_OK | MB_ICONERROR);
}

bool FileStateManager::loadSong(const std::string& name) {
    size_t firstLine = diagnosticWindow.lineCount();
    if (kivData.load(name)) return true;
    showLoadFailure(loadFailureText(name, firstLine));
    return false;
}

bool FileStateManager::openFile() {
    stopUsingTheSong();
    if (isEdited() && !mainWindow.checkBeforeClose()) return false;
    const FileFilter* filter = nullptr;
    switch (kivApp.getMode()) {
    case 1:
        filter = &playerFilter;
        break;
    case 2:
        filter = &editorFilter;
        break;
    default:
        fatal("unknown application mode %d", kivApp.getMode());
        return false;
    }
    std::optional<std::string> name = mainWindow.getFileName(true, *filter, openTitle, "");
    if (!name) return false;
    loadSong(*name);
    mainWindow.invalidateAll();
    // A song just opened is there to be played: show the Play page.
    commandManager.command(CommandManager::commandTypeMidiKeyboard, CommandManager::cmdClassRun);
    return true;
}

bool FileStateManager::closeFile() {
    stopUsingTheSong();
    if (isEdited() && !mainWindow.checkBeforeClose()) return false;
    kivData.clear();
    mainWindow.invalidateAll();
    mainWindow.setTitleSuffix("");
    return true;
}

bool FileStateManager::saveFile() {
    // A live recording has no name yet.
    if (kivData.fileName.empty()) return saveFileAs();
    if (!confirmReplacing(KivxWriter::normalisedName(kivData.fileName))) return false;
    if (kivData.saveKivx()) return true;
    dprintf("ERROR: FileStateManager::saveFile() %s not saved", kivData.fileName.c_str());
    return false;
}

bool FileStateManager::saveFileAs() {
    std::string initial = initialSaveName(kivData.fileName);
    for (;;) {
        std::optional<std::string> name =
            mainWindow.getFileName(false, saveAsFilter, saveAsTitle, initial);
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
        if (kivData.saveKivxAs(*name)) return true;
        dprintf("ERROR: FileStateManager::saveFileAs() %s not saved", target.c_str());
        return false;
    }
}

bool FileStateManager::exitProgram() {
    stopUsingTheSong();
    if (isEdited() && !mainWindow.checkBeforeClose()) return false;
    WindowHandle window = mainWindow.hwnd;
    if (window) platform().destroyWindow(window);
    return true;
}
