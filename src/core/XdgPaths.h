#pragma once

#include <filesystem>
#include <string>

// The folders where a Linux desktop keeps a program's files, by the XDG base-directory
// rules: the variable when it holds an absolute path, else the default under $HOME.
// Qt 6.4 has no state location, so these are worked out here for both.
namespace xdg {

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configHome();
// $XDG_STATE_HOME, else ~/.local/state.
std::filesystem::path stateHome();

// The user's videos folder: XDG_VIDEOS_DIR in $XDG_CONFIG_HOME/user-dirs.dirs (as
// xdg-user-dirs writes it), else ~/Videos. It may not exist.
std::filesystem::path videosDirectory();

// The program's own folders under them ("orvanel"), created with their parents on
// first use; on failure, why is filled in and the path is returned all the same.
std::filesystem::path orvanelConfigDirectory(std::string* why = nullptr);
std::filesystem::path orvanelStateDirectory(std::string* why = nullptr);

// Points $XDG_RUNTIME_DIR at a private folder of this user's when it is unset, so that
// Qt neither warns about it nor falls back to a shared one. Call before Qt starts.
void ensureRuntimeDirectory();

} // namespace xdg
