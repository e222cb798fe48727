#pragma once

#include <cstdio>
#include <string>

// A file written beside its target as TARGET.tmp and renamed over the target only once
// it is complete, so that a failed or abandoned write leaves the old file alone and no
// half file behind. For output written while it is made (recordings, audio); a text held
// whole in memory is saved through AtomicFile.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile(); // a file not committed is removed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates TARGET.tmp with the fopen mode; false when it cannot be created.
    bool open(const std::string& target, const char* mode);
    std::FILE* get() const { return file_; }
    const std::string& temporaryPath() const { return temp_; }

    // Closes the file; when ok and every byte reached it, renames it over the target,
    // otherwise removes it. True when the target now holds what was written.
    bool commit(bool ok);

private:
    std::string target_;
    std::string temp_;
    std::FILE* file_ = nullptr;
};
