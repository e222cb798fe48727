#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes a text file of printf-like columns quickly and in the C locale whatever the
// user's locale: numbers are formatted with std::to_chars into a large buffer.
class DumpWriter {
public:
    DumpWriter() = default;
    ~DumpWriter();
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;

    // False when the file cannot be created.
    bool open(const std::string& path);
    // Flushes and closes; false when anything could not be written.
    bool close();

    void text(const char* s);
    void decimal(int64_t value, int width);             // "%*d"
    void hex(uint32_t value, int width);                // "%*x"
    void fixed(double value, int precision, int width); // "%*.*f"
    void pointer(const void* p);                        // "%p" as glibc prints it

private:
    void reserve(size_t bytes) {
        if (used_ + bytes > SIZE) flush();
    }
    void pad(const char* digits, size_t length, int width);
    void flush();

    static constexpr size_t SIZE = 1 << 16;
    std::FILE* file_ = nullptr;
    char buffer_[SIZE];
    size_t used_ = 0;
    bool failed_ = false;
};
