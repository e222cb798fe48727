/*
 * Makes the real system calls with the flags ReplacingFile depends on. Every descriptor is opened
 * close-on-exec, so a program started meanwhile does not inherit a half-written file.
 */
#include "core/FileSystemCalls.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileSystemCalls& FileSystemCalls::system() {
    static FileSystemCalls calls; // no state: the same calls for everyone
    return calls;
}

int FileSystemCalls::openUnnamed(const char* folder, mode_t mode) {
    // Without O_EXCL the nameless file may still be linked later by linkFd. The umask trims mode
    // here, which the later fchmod makes good.
    return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

int FileSystemCalls::makeNamed(char* pattern) {
    // Writes the chosen name over the pattern's final XXXXXX, so the pattern must be writable.
    return ::mkostemp(pattern, O_CLOEXEC);
}

ssize_t FileSystemCalls::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

off_t FileSystemCalls::seek(int fd, off_t offset) {
    return ::lseek(fd, offset, SEEK_SET);
}

int FileSystemCalls::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int FileSystemCalls::fsync(int fd) {
    return ::fsync(fd);
}

int FileSystemCalls::close(int fd) {
    return ::close(fd);
}

int FileSystemCalls::linkFd(int fd, const char* path) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    // AT_SYMLINK_FOLLOW links the open file itself, not its /proc entry.
    return ::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

int FileSystemCalls::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileSystemCalls::unlink(const char* path) {
    return ::unlink(path);
}

int FileSystemCalls::syncFolder(const char* folder) {
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int result = ::fsync(fd);
    ::close(fd);
    return result;
}
