#pragma once

#include <cstddef>
#include <sys/types.h>

// The calls to the operating system through which ReplacingFile writes, so that a test
// can watch their order (the file flushed before it gets its name) and make any of them
// fail. Each returns what the system call returns and leaves errno as it does.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;

    // The calls as the system makes them; holds no state.
    static FileSystemCalls& system();

    virtual int openUnnamed(const char* folder, mode_t mode); // O_TMPFILE in folder
    virtual int makeNamed(char* pattern);                     // mkostemp
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual off_t seek(int fd, off_t offset);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int linkFd(int fd, const char* path); // gives the unnamed file fd a name
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    virtual int syncFolder(const char* folder);
};
