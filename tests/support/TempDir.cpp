/*
 * Creates a uniquely named directory and removes it with its contents on destruction; if creation
 * fails, the path stays empty and nothing is removed.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanel-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) path_ = name.data();
}

TempDir::~TempDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
}
