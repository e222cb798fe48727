/*
 * Builds the failure values of a write, with the reason already as text, and joins file and reason
 * into one sentence.
 */
#include "core/WriteResult.h"

#include <cstring>

WriteResult WriteResult::failed(Kind kind, std::string file, int error) {
    WriteResult result;
    result.kind = kind;
    result.file = std::move(file);
    result.error = error;
    result.reason = std::strerror(error);
    return result;
}

WriteResult WriteResult::notAFile(std::string file, const std::string& what) {
    WriteResult result;
    result.kind = Kind::NotAFile;
    result.file = std::move(file);
    // error keeps its default 0; "a folder" gives "it is a folder, not a file".
    result.reason = "it is " + what + ", not a file";
    return result;
}

std::string WriteResult::sentence() const {
    if (ok()) return {};
    return "cannot write " + file + ": " + reason;
}
