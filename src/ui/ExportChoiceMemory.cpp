/*
 * Builds the choice an export dialog opens with and stores the one it closed with. remember writes
 * display, size, rate and folder to the configuration and keeps the stretch in members; proposal
 * reads both back, replacing a default only where the stored value passes its check.
 */
#include "ui/ExportChoiceMemory.h"

#include "core/Configuration.h"
#include "core/XdgPaths.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* DISPLAY = "exportVideo.displayType";
constexpr const char* WIDTH = "exportVideo.width";
constexpr const char* HEIGHT = "exportVideo.height";
constexpr const char* RATE = "exportVideo.framesPerSecond";
constexpr const char* FOLDER = "exportVideo.folder";

// The error_code overload makes a missing folder a plain false instead of an exception. Creating a
// file in a folder takes both write and search permission.
bool writableFolder(const fs::path& folder) {
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder, error) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The song's name with .mp4 in place of its extension.
std::string videoNameFor(const std::string& song) {
    if (song.empty()) return "song.mp4";
    // Only the last extension is replaced: /music/a.b.mid gives a.b.mp4.
    return fs::path(song).filename().replace_extension(".mp4").string();
}

} // namespace

ExportChoice ExportChoiceMemory::proposal(const std::string& song, double songEnd,
                                          int currentDisplay) {
    ExportChoice choice;
    choice.displayType = currentDisplay;
    int value = 0;
    if (configuration_.getInt(DISPLAY, value) && value >= 0 && value < 12)
        choice.displayType = value;
    int width = 0, height = 0;
    // Width and height are taken as a pair, so if one is missing or not positive both defaults
    // stay.
    if (configuration_.getInt(WIDTH, width) && configuration_.getInt(HEIGHT, height) && width > 0 &&
        height > 0) {
        choice.width = width;
        choice.height = height;
    }
    if (configuration_.getInt(RATE, value) && value > 0) choice.framesPerSecond = value;
    choice.to = songEnd;
    // An empty name identifies no song, so two unnamed takes do not share a stretch.
    if (song == stretchSong_ && !song.empty()) {
        choice.from = from_;
        choice.to = to_;
    }

    const char* last = configuration_.getString(FOLDER);
    fs::path folder;
    for (const fs::path& candidate :
         {last ? fs::path(last) : fs::path(),
          song.empty() ? fs::path() : fs::path(song).parent_path(), xdg::videosDirectory(),
          fs::path(std::getenv("HOME") ? std::getenv("HOME") : "")}) {
        if (writableFolder(candidate)) {
            folder = candidate;
            break;
        }
    }
    // With no writable candidate, folder is still empty and the path is the bare file name.
    choice.path = (folder / videoNameFor(song)).string();
    return choice;
}

void ExportChoiceMemory::remember(const std::string& song, const ExportChoice& shown) {
    configuration_.setInt(DISPLAY, shown.displayType);
    configuration_.setInt(WIDTH, shown.width);
    configuration_.setInt(HEIGHT, shown.height);
    configuration_.setInt(RATE, shown.framesPerSecond);
    const fs::path folder = fs::path(shown.path).parent_path();
    // A path without a folder leaves the folder stored earlier in place.
    if (!folder.empty()) configuration_.setString(FOLDER, folder.c_str());
    stretchSong_ = song;
    from_ = shown.from;
    to_ = shown.to;
}
