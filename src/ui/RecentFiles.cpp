/*
 * Keeps the recent songs in memory and writes them to the settings after each add or remove. load
 * rebuilds the list, skipping empty and repeated values.
 */
#include "ui/RecentFiles.h"

#include "core/Configuration.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string key(size_t index) {
    return "recentFiles." + std::to_string(index);
}

// The same song under two spellings of its path is one entry.
std::string absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

} // namespace

void RecentFiles::load() {
    files_.clear();
    for (size_t i = 0; i < LIMIT; ++i) {
        const char* value = configuration_.getString(key(i).c_str());
        if (value && *value && std::find(files_.begin(), files_.end(), value) == files_.end())
            files_.emplace_back(value);
    }
}

void RecentFiles::add(const std::string& path) {
    // A copy, so path may even refer to an entry of files_ that the erase below moves.
    const std::string full = absolute(path);
    files_.erase(std::remove(files_.begin(), files_.end(), full), files_.end());
    files_.insert(files_.begin(), full);
    if (files_.size() > LIMIT) files_.resize(LIMIT);
    store();
}

// Compares path as given, without making it absolute, so pass an entry just as files() holds it.
void RecentFiles::remove(const std::string& path) {
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
    store();
}

// Writes all LIMIT places, so entries that dropped out are blanked.
void RecentFiles::store() {
    for (size_t i = 0; i < LIMIT; ++i)
        configuration_.setString(key(i).c_str(), i < files_.size() ? files_[i].c_str() : "");
}
