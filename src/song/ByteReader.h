#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Sequential bytes from a file (read in large blocks) or from memory, with the
// count of what is left so that lengths read from the data can be checked before
// anything is read or allocated.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size);
    ~ByteReader();
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    // Opens a file for reading; false when it cannot be opened.
    bool open(const std::string& path);
    // Opens a regular file for blocking reads ("rb"), never waiting on a named pipe or
    // device to open; null for anything else. Stores its size in *size when given.
    static std::FILE* openRegularFile(const std::string& path, uint64_t* size = nullptr);
    void close();

    bool get(uint8_t& byte) {
        if (pos_ == end_ && !refill()) return false;
        byte = buffer_[pos_++];
        return true;
    }
    // Steps back over the byte the last successful get returned.
    void unget() {
        if (pos_ > 0) --pos_;
    }
    // Passes over count bytes; false (at the end) when fewer are left.
    bool skip(uint64_t count);

    uint64_t offset() const { return bufferOffset_ + pos_; }
    uint64_t remaining() const { return size_ > offset() ? size_ - offset() : 0; }

private:
    static constexpr size_t BLOCK = 256 * 1024;

    bool refill();

    std::FILE* file_ = nullptr;
    std::unique_ptr<uint8_t[]> block_;
    const uint8_t* buffer_ = nullptr;
    size_t pos_ = 0;
    size_t end_ = 0;
    uint64_t bufferOffset_ = 0; // offset in the input of buffer_[0]
    uint64_t size_ = 0;
};
