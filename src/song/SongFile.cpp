/*
 * Reads a regular file into a string in blocks, checks the cap before and during the read, and
 * leaves the reason for a failure in errno.
 */
#include "song/SongFile.h"

#include "core/Log.h"
#include "song/ByteReader.h"

#include <cerrno>
#include <cstdio>

bool SongFile::readAll(const std::string& path, std::string& out) {
    out.clear();
    // A named pipe or device with a song's extension must not hang the load.
    uint64_t size = 0;
    std::FILE* f = ByteReader::openRegularFile(path, &size);
    if (!f) return false;
    if (size > maxSize) {
        dprintf("ERROR: %s is larger than %zu bytes", path.c_str(), maxSize);
        std::fclose(f);
        // Set after logging and closing, as either may change errno. LoadResult::openFailed maps
        // this value to TooLarge.
        errno = EFBIG;
        return false;
    }
    out.reserve(std::size_t(size));
    char buf[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        // Checked again because the file may have grown since its size was taken.
        if (out.size() + n > maxSize) {
            dprintf("ERROR: %s is larger than %zu bytes", path.c_str(), maxSize);
            ok = false;
            errno = EFBIG;
            break;
        }
        out.append(buf, n);
        // A short block means end of file or an error, and ferror tells which.
        if (n < sizeof buf) {
            ok = !std::ferror(f);
            break;
        }
    }
    const int error = errno;
    std::fclose(f);
    errno = error;
    if (!ok) out.clear();
    return ok;
}
