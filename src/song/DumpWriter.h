#pragma once

#include "core/ReplacingFile.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// Writes a text file of printf-like columns quickly and in the C locale whatever the
// user's locale: each line is formatted by hand (std::to_chars for fractions) straight
// into a large buffer. Full buffers go to the file on a thread of the writer's own,
// so that formatting the next block and the system's copying of the last overlap. The
// file replaces the old one only once it is complete (ReplacingFile).
//
//     char* p = out.begin(DumpWriter::MAX_LINE);
//     p = DumpWriter::decimal(p, value, 5);
//     *p++ = '\n';
//     out.end(p);
class DumpWriter {
public:
    static constexpr size_t MAX_LINE = 1024; // room begin() always gives

    DumpWriter() = default;
    ~DumpWriter();
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;

    // False when the file cannot be created.
    bool open(const std::string& path);
    // Writes what is left and puts the file in place; false when anything could not be
    // written (result() says why).
    bool close();
    const WriteResult& result() const { return file_.result(); }

    // Room for up to bytes (at most MAX_LINE) characters; end() takes what was used.
    char* begin(size_t bytes) {
        if (bytes > SIZE - used_) flush();
        return buffer_ + used_;
    }
    void end(char* p) { used_ = size_t(p - buffer_); }
    void text(std::string_view s);

    // The printf conversions of the dumps; each returns the end of what it wrote, and
    // may write scratch bytes past it within the room begin() gave.
    static char* decimal(char* p, int64_t value, int width) { // "%*d"
        uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
        int length = (value < 0) + decimalDigits(magnitude);
        char* end = spaces(p, width - length) + length;
        char* q = end;
        while (magnitude >= 100) {
            q -= 2;
            std::memcpy(q, PAIRS + 2 * (magnitude % 100), 2);
            magnitude /= 100;
        }
        if (magnitude >= 10) {
            q -= 2;
            std::memcpy(q, PAIRS + 2 * magnitude, 2);
        } else {
            *--q = char('0' + magnitude);
        }
        if (value < 0) *--q = '-';
        return end;
    }
    static char* hex(char* p, uint64_t value, int width) { // "%*x"
        int length = (64 - __builtin_clzll(value | 1) + 3) / 4;
        char* end = spaces(p, width - length) + length;
        char* q = end;
        do {
            *--q = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value);
        return end;
    }
    static char* fixed(char* p, double value, int precision, int width); // "%*.*f"
    static char* pointer(char* p, const void* pointer) {                 // "%p" as glibc has it
        if (!pointer) {
            std::memcpy(p, "(nil)", 5);
            return p + 5;
        }
        p[0] = '0';
        p[1] = 'x';
        return hex(p + 2, uintptr_t(pointer), 0);
    }

private:
    static constexpr size_t SIZE = 1 << 20;

    static constexpr char PAIRS[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";

    static int decimalDigits(uint64_t value) {
        int digits = 1;
        for (; value >= 10000; value /= 10000)
            digits += 4;
        return digits + (value >= 10) + (value >= 100) + (value >= 1000);
    }
    // Writes n spaces (none when n <= 0), eight at a time.
    static char* spaces(char* p, int n) {
        for (int i = 0; i < n; i += 8)
            std::memcpy(p + i, "        ", 8);
        return n > 0 ? p + n : p;
    }

    // Hands the filled buffer to the writing thread and takes the other one.
    void flush();
    void writeLoop();                             // writing thread
    void writeAll(const char* data, size_t size); // writing thread

    ReplacingFile file_;
    bool open_ = false;
    std::unique_ptr<char[]> buffers_[2];
    char* buffer_ = nullptr; // the one being filled
    size_t used_ = 0;

    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const char* pending_ = nullptr; // handed over, not yet written
    size_t pendingSize_ = 0;
    bool closing_ = false;
    bool failed_ = false; // under mutex_
};
