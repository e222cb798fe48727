#include "song/ByteReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ByteReader::ByteReader(const uint8_t* data, size_t size) : buffer_(data), end_(size), size_(size) {}

ByteReader::~ByteReader() {
    close();
}

std::FILE* ByteReader::openRegularFile(const std::string& path, uint64_t* size) {
    // Not blocking: opening a named pipe would otherwise wait for a writer forever.
    // Only regular files are read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    const bool statted = fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = !statted                 ? errno
                          : S_ISDIR(info.st_mode)  ? EISDIR
                          : !S_ISREG(info.st_mode) ? ENODEV
                                                   : errno;
        ::close(fd);
        errno = error; // the caller's reason
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    if (size) *size = uint64_t(info.st_size);
    return file;
}

bool ByteReader::open(const std::string& path) {
    close();
    file_ = openRegularFile(path, &size_);
    if (!file_) return false;
    block_ = std::make_unique<uint8_t[]>(BLOCK);
    buffer_ = block_.get();
    pos_ = end_ = 0;
    bufferOffset_ = 0;
    return true;
}

void ByteReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool ByteReader::refill() {
    if (!file_) return false;
    // Keep the last byte so that unget still works after a refill.
    if (end_ > 0) {
        block_[0] = block_[end_ - 1];
        bufferOffset_ += end_ - 1;
        pos_ = 1;
        end_ = 1;
    }
    size_t got = std::fread(block_.get() + end_, 1, BLOCK - end_, file_);
    end_ += got;
    return pos_ < end_;
}

bool ByteReader::skip(uint64_t count) {
    if (count > remaining()) {
        // Nothing more can be read; leave the reader at the end.
        if (file_) {
            bufferOffset_ = size_;
            pos_ = end_ = 0;
            std::fseek(file_, 0, SEEK_END);
        } else {
            pos_ = end_;
        }
        return false;
    }
    uint64_t inBuffer = end_ - pos_;
    if (count <= inBuffer) {
        pos_ += size_t(count);
        return true;
    }
    // file_: jump past the buffer.
    uint64_t target = offset() + count;
    if (std::fseek(file_, long(target), SEEK_SET) != 0) return false;
    bufferOffset_ = target;
    pos_ = end_ = 0;
    return true;
}
