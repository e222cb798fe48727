#include "song/SongFile.h"

#include "app/DiagnosticWindow.h"

#include <cstdio>

bool SongFile::readAll(const std::string& path, std::string& out) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        if (out.size() + n > maxSize) {
            dprintf("ERROR: %s is larger than %zu bytes", path.c_str(), maxSize);
            ok = false;
            break;
        }
        out.append(buf, n);
        if (n < sizeof buf) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}
