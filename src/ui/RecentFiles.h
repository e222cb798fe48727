#pragma once

#include <string>
#include <vector>

class Configuration;

// The songs opened last, newest first, at most LIMIT of them, kept in the settings as
// "recentFiles.0" ... "recentFiles.9" (an empty value is a free place). Window thread.
class RecentFiles {
public:
    static constexpr size_t LIMIT = 10;

    explicit RecentFiles(Configuration& settings) : configuration_(settings) {}

    // Reads the list from the settings.
    void load();
    // The song at path was opened: it goes to the front, once.
    void add(const std::string& path);
    void remove(const std::string& path);
    const std::vector<std::string>& files() const { return files_; }

    void reset() { files_.clear(); }

private:
    void store();

    Configuration& configuration_;
    std::vector<std::string> files_;
};
