#include "song/DumpWriter.h"

#include <charconv>
#include <cstring>

DumpWriter::~DumpWriter() {
    close();
}

bool DumpWriter::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    failed_ = false;
    used_ = 0;
    return file_ != nullptr;
}

bool DumpWriter::close() {
    if (!file_) return false;
    flush();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

void DumpWriter::flush() {
    if (file_ && used_ > 0 && std::fwrite(buffer_, 1, used_, file_) != used_) failed_ = true;
    used_ = 0;
}

void DumpWriter::text(const char* s) {
    size_t length = std::strlen(s);
    while (length > 0) {
        reserve(1);
        size_t room = SIZE - used_;
        size_t part = length < room ? length : room;
        std::memcpy(buffer_ + used_, s, part);
        used_ += part;
        s += part;
        length -= part;
    }
}

void DumpWriter::pad(const char* digits, size_t length, int width) {
    size_t total = length < size_t(width) ? size_t(width) : length;
    reserve(total);
    for (size_t i = length; i < total; ++i)
        buffer_[used_++] = ' ';
    std::memcpy(buffer_ + used_, digits, length);
    used_ += length;
}

void DumpWriter::decimal(int64_t value, int width) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    pad(digits, size_t(result.ptr - digits), width);
}

void DumpWriter::hex(uint32_t value, int width) {
    char digits[12];
    auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
    pad(digits, size_t(result.ptr - digits), width);
}

void DumpWriter::fixed(double value, int precision, int width) {
    char digits[400]; // the longest fixed form of a double is about 330 characters
    auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc()) {
        pad("?", 1, width);
        return;
    }
    pad(digits, size_t(result.ptr - digits), width);
}

void DumpWriter::pointer(const void* p) {
    if (!p) {
        text("(nil)");
        return;
    }
    char digits[20] = {'0', 'x'};
    auto result = std::to_chars(digits + 2, digits + sizeof digits, uintptr_t(p), 16);
    pad(digits, size_t(result.ptr - digits), 0);
}
