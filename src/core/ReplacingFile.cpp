#include "core/ReplacingFile.h"

#include "core/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Temporaries older than this were left by a process that is gone (or by one that is
// still writing, which holds a lock on its file). Filesystems stamp files from a coarse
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

// The mode a new file gets. Read once: umask can only be read by setting it, which
// races with files other threads create.
mode_t newFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

std::string randomTemporaryName(const std::string& folder) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}() ^ unsigned(::getpid())};
    std::string name = folder + "/" + std::string(ReplacingFile::temporaryPrefix);
    for (int i = 0; i < 6; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

// What a name is when it is not a regular file, in the words of the sentence.
const char* whatItIs(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

} // namespace

ReplacingFile::ReplacingFile(FileSystemCalls& calls, Temporary temporary)
    : calls_(calls), temporary_(temporary) {}

ReplacingFile::~ReplacingFile() {
    abandon();
}

bool ReplacingFile::isTemporaryName(std::string_view name) {
    if (name.size() != temporaryPrefix.size() + 6 || !name.starts_with(temporaryPrefix))
        return false;
    for (char c : name.substr(temporaryPrefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string ReplacingFile::resolveLinks(const std::string& path) {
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

void ReplacingFile::sweep(const std::string& folder) {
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

WriteResult ReplacingFile::check(const std::string& target) {
    if (target.empty()) return WriteResult::failed(WriteResult::Kind::NotCreated, target, ENOENT);
    const std::string path = resolveLinks(target);
    if (path.empty()) return WriteResult::failed(WriteResult::Kind::NotCreated, target, ELOOP);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        WriteResult result;
        // A new file, if its folder is there.
        if (errno != ENOENT)
            result = WriteResult::failed(WriteResult::Kind::NotCreated, target, errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) return WriteResult::notAFile(target, whatItIs(st.st_mode));
    // Replacing by rename would bypass a read-only file's own protection.
    if (::access(path.c_str(), W_OK) != 0)
        return WriteResult::failed(WriteResult::Kind::NotCreated, target, errno);
    return {};
}

bool ReplacingFile::open(const std::string& target) {
    abandon();
    result_ = check(target);
    result_.file = target;
    if (!result_) return false;
    path_ = resolveLinks(target);
    folder_ = folderOf(path_);
    struct stat old;
    existed_ = ::stat(path_.c_str(), &old) == 0;
    const mode_t mode = existed_ ? old.st_mode & 07777 : newFileMode();
    position_ = size_ = 0;
    sweep(folder_);

    // Naming an unnamed file goes through /proc; without it, the named way.
    if (temporary_ == Temporary::unnamedWhereSupported && ::access("/proc/self/fd", X_OK) == 0) {
        fd_ = calls_.openUnnamed(folder_.c_str(), mode);
        unnamed_ = fd_ >= 0;
    }
    if (fd_ < 0) {
        named_ = folder_ + "/" + std::string(temporaryPrefix) + "XXXXXX";
        fd_ = calls_.makeNamed(named_.data());
        if (fd_ < 0) {
            named_.clear();
            return fail(WriteResult::Kind::NotCreated, errno);
        }
    }
    // Held until the file has its name, so that another process's sweep leaves it alone.
    ::flock(fd_, LOCK_EX);
    if (calls_.fchmod(fd_, mode) != 0) return fail(WriteResult::Kind::NotCreated, errno);
    return true;
}

bool ReplacingFile::write(const void* data, size_t size) {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        const ssize_t n = calls_.write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing is a full disk that does not say so.
        if (n <= 0) return fail(WriteResult::Kind::NotWritten, n < 0 ? errno : ENOSPC);
        p += n;
        left -= static_cast<size_t>(n);
        position_ += static_cast<uint64_t>(n);
    }
    size_ = std::max(size_, position_);
    return true;
}

bool ReplacingFile::seek(uint64_t offset) {
    if (fd_ < 0) return false;
    if (calls_.seek(fd_, static_cast<off_t>(offset)) != static_cast<off_t>(offset))
        return fail(WriteResult::Kind::NotWritten, errno);
    position_ = offset;
    return true;
}

std::string ReplacingFile::readablePath() const {
    if (fd_ < 0) return {};
    if (!unnamed_) return named_;
    return "/proc/self/fd/" + std::to_string(fd_);
}

bool ReplacingFile::giveName() {
    if (unnamed_) {
        // A new file takes the target's name at once; an old one is replaced by a rename
        // from a temporary name, which is atomic where a second link is not.
        if (!existed_ && calls_.linkFd(fd_, path_.c_str()) == 0) {
            named_.clear();
            return true;
        }
        if (!existed_ && errno != EEXIST) return false;
        for (int attempt = 0;; ++attempt) {
            named_ = randomTemporaryName(folder_);
            if (calls_.linkFd(fd_, named_.c_str()) == 0) break;
            const int error = errno;
            named_.clear();
            if (error != EEXIST || attempt == 100) {
                errno = error;
                return false;
            }
        }
    }
    return true;
}

bool ReplacingFile::commit() {
    if (fd_ < 0) return false;
    // The data must be on disk before the name points at it, or a crash could leave the
    // name on an empty or partial file.
    if (calls_.fsync(fd_) != 0) return fail(WriteResult::Kind::NotWritten, errno);
    if (!giveName()) return fail(WriteResult::Kind::NotReplaced, errno);
    const bool linkedAsTarget = unnamed_ && named_.empty();
    const int fd = fd_;
    fd_ = -1;
    if (calls_.close(fd) != 0) {
        const int error = errno;
        if (linkedAsTarget) calls_.unlink(path_.c_str());
        return fail(WriteResult::Kind::NotWritten, error);
    }
    if (!named_.empty()) {
        if (calls_.rename(named_.c_str(), path_.c_str()) != 0)
            return fail(WriteResult::Kind::NotReplaced, errno);
        named_.clear();
    }
    // The file is in place; flushing the folder makes its name survive a crash too, and
    // a filesystem that cannot flush folders leaves nothing to undo.
    calls_.syncFolder(folder_.c_str());
    unnamed_ = false;
    return true;
}

void ReplacingFile::abandon() {
    if (fd_ >= 0) calls_.close(fd_);
    fd_ = -1;
    if (!named_.empty()) calls_.unlink(named_.c_str());
    named_.clear();
    unnamed_ = false;
}

bool ReplacingFile::fail(WriteResult::Kind kind, int error) {
    const std::string file = result_.file;
    result_ = WriteResult::failed(kind, file, error);
    abandon();
    return false;
}

WriteResult ReplacingFile::replace(const std::string& target, std::string_view text) {
    if (open(target) && write(text)) commit();
    return result_;
}
