/*
 * Writes through a temporary file that commit() renames or removes; reopening or destruction
 * discards uncommitted output.
 */
#include "core/ReplacingFile.h"

#include <filesystem>
#include <system_error>

ReplacingFile::~ReplacingFile() {
    if (file_) commit(false);
}

bool ReplacingFile::open(const std::string& target, const char* mode) {
    if (file_) commit(false);
    target_ = target;
    temp_ = target + ".tmp";
    file_ = std::fopen(temp_.c_str(), mode);
    return file_ != nullptr;
}

bool ReplacingFile::commit(bool ok) {
    if (!file_) return false;
    // Flushing first exposes write errors before the rename; the file is closed even after a
    // failure.
    ok = ok && std::fflush(file_) == 0 && !std::ferror(file_);
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp_, target_, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp_, ec);
        return false;
    }
    return true;
}
