#include "song/AtomicFile.h"

#include "core/Log.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Temporaries older than this were left by a process that is gone (or by one that is
// still saving, which holds a lock on its file). Filesystems stamp files from a coarse
// clock that lags the precise one, so a file made just after start may look older: a
// second's margin.
const fs::file_time_type processStart = fs::file_time_type::clock::now() - std::chrono::seconds(1);

constexpr int maxLinkDepth = 40; // as the kernel's own limit on symbolic links

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string randomTemporaryName(const std::string& folder) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 random{std::random_device{}() ^ unsigned(::getpid())};
    std::string name = folder + "/" + std::string(AtomicFile::temporaryPrefix);
    for (int i = 0; i < 6; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

bool writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Gives the complete unnamed file fd a name: the target itself when there is none yet,
// else a temporary name that is then renamed over the target.
bool linkUnnamed(int fd, const std::string& path, const std::string& folder, bool exists) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (!exists && ::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = randomTemporaryName(folder);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (::rename(temporary.c_str(), path.c_str()) == 0) return true;
        ::unlink(temporary.c_str());
        return false;
    }
    return false;
}

} // namespace

bool AtomicFile::isTemporaryName(std::string_view name) {
    if (name.size() != temporaryPrefix.size() + 6 || !name.starts_with(temporaryPrefix))
        return false;
    for (char c : name.substr(temporaryPrefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string AtomicFile::resolveLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < maxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(std::size_t(PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || std::size_t(n) >= target.size()) return {};
        target.resize(std::size_t(n));
        if (target.front() == '/')
            current = target;
        else
            current = folderOf(current).append("/").append(target);
    }
    return {};
}

void AtomicFile::sweep(const std::string& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isTemporaryName(name)) continue;
        std::error_code e;
        if (!it->is_regular_file(e) || it->is_symlink(e)) continue;
        const fs::file_time_type written = fs::last_write_time(it->path(), e);
        if (e || written >= processStart) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(it->path().c_str()) == 0)
                dprintf("removed %s, left by a save that did not finish", it->path().c_str());
        }
        ::close(fd);
    }
}

bool AtomicFile::replace(const std::string& target, std::string_view text, Temporary temporary) {
    // A symbolic link is followed so that the file it names is replaced and the link
    // stays. A hard link to the old file keeps the old text: the new file is another
    // inode, as with every save that renames.
    const std::string path = resolveLinks(target);
    if (path.empty()) {
        dprintf("ERROR KivData::saveKivx() unable to open %s for writing", target.c_str());
        return false;
    }
    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    // Only a regular file is replaced (never a device or a pipe), and a read-only song
    // stays read-only: replacing it by rename would bypass that.
    if (exists && (!S_ISREG(old.st_mode) || ::access(path.c_str(), W_OK) != 0)) {
        dprintf("ERROR KivData::saveKivx() unable to open %s for writing", path.c_str());
        return false;
    }
    const std::string folder = folderOf(path);
    sweep(folder);

    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    if (temporary == Temporary::unnamedWhereSupported) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, text);
            const bool ok = written && linkUnnamed(fd, path, folder, exists);
            ::close(fd);
            if (ok) {
                syncFolder(folder);
                return true;
            }
            if (!written) {
                dprintf("ERROR KivData::saveKivx() unable to write %s", path.c_str());
                return false;
            }
            // Linking may be refused (no /proc): the named way below.
        }
    }

    std::string temporaryPath = folder + "/" + std::string(temporaryPrefix) + "XXXXXX";
    const int fd = ::mkostemp(temporaryPath.data(), O_CLOEXEC);
    if (fd < 0) {
        dprintf("ERROR KivData::saveKivx() unable to open %s for writing", path.c_str());
        return false;
    }
    // Held until the rename, so that another process's sweep leaves the file alone.
    ::flock(fd, LOCK_EX);
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, text);
    if (!written) {
        dprintf("ERROR KivData::saveKivx() unable to write %s", path.c_str());
        ::unlink(temporaryPath.c_str());
        ::close(fd);
        return false;
    }
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        dprintf("ERROR KivData::saveKivx() unable to replace %s", path.c_str());
        ::unlink(temporaryPath.c_str());
        ::close(fd);
        return false;
    }
    ::close(fd);
    syncFolder(folder);
    return true;
}
