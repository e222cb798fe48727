/*
 * Formatted text collects in one of two buffers while a second thread writes the other to the
 * file. flush() hands a block over through pending_, and writeLoop() clears that pointer once it
 * is done with the block, which frees the buffer for filling again. The mutex guards this
 * exchange, but buffer_ and used_ belong to the filling thread alone. A write error is only
 * remembered in failed_, and close() reports it after joining the thread.
 */
#include "song/DumpWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Right-aligns the digits [from, to) in a field of width.
char* padded(char* p, const char* from, const char* to, int width) {
    // A text wider than the field gets no spaces and is never cut.
    for (std::ptrdiff_t spaces = width - (to - from); spaces > 0; --spaces)
        *p++ = ' ';
    while (from < to)
        *p++ = *from++;
    return p;
}

} // namespace

DumpWriter::~DumpWriter() {
    // Joins the thread, since destroying a joinable std::thread ends the program.
    close();
}

bool DumpWriter::open(const std::string& path) {
    close();
    if (!file_.open(path)) return false;
    open_ = true;
    for (auto& buffer : buffers_)
        if (!buffer) buffer = std::make_unique<char[]>(SIZE);
    buffer_ = buffers_[0].get();
    used_ = 0;
    pending_ = nullptr;
    closing_ = false;
    failed_ = false;
    writer_ = std::thread(&DumpWriter::writeLoop, this);
    return true;
}

bool DumpWriter::close() {
    if (!open_) return false;
    flush();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    // After the join nothing else touches failed_, so it is read without the lock.
    writer_.join();
    bool ok = !failed_;
    open_ = false;
    if (!ok) file_.abandon();
    return ok && file_.commit();
}

void DumpWriter::flush() {
    if (used_ == 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits until the other buffer has been dealt with, so the swap below cannot hand out one
    // still being read.
    changed_.wait(lock, [this] { return pending_ == nullptr; });
    pending_ = buffer_;
    pendingSize_ = used_;
    lock.unlock();
    changed_.notify_all();
    buffer_ = buffer_ == buffers_[0].get() ? buffers_[1].get() : buffers_[0].get();
    used_ = 0;
}

void DumpWriter::writeLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ != nullptr || closing_; });
        // A pending block is taken before closing_ counts, so the last one is not lost.
        if (!pending_) return; // closing, everything written
        const char* data = pending_;
        size_t size = pendingSize_;
        // After a failure later blocks are dropped, yet pending_ is still cleared, or flush()
        // would wait forever.
        bool skip = failed_;
        lock.unlock();
        if (!skip) writeAll(data, size);
        lock.lock();
        pending_ = nullptr;
        changed_.notify_all();
    }
}

void DumpWriter::writeAll(const char* data, size_t size) {
    if (file_.write(data, size)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
}

void DumpWriter::text(std::string_view s) {
    while (!s.empty()) {
        // begin() promises no more than MAX_LINE, so 2500 characters go as 1024, 1024 and 452.
        size_t part = std::min(s.size(), MAX_LINE);
        char* p = begin(part);
        std::memcpy(p, s.data(), part);
        end(p + part);
        s.remove_prefix(part);
    }
}

char* DumpWriter::fixed(char* p, double value, int precision, int width) {
    // Three decimals of a moderate number, as printf rounds them (the exact binary
    // value to nearest, ties to even), without the general conversion.
    if (precision == 3 && std::fabs(value) < 1e15) {
        double scaled = value * 1000.0;
        double error = std::fma(value, 1000.0, -scaled); // scaled + error is exact
        double whole = std::floor(scaled);
        double above = (scaled - whole - 0.5) + error; // its sign is exact
        // A tie goes to the even neighbour: 0.0625 gives 62.5 and stays 62 ("0.062"), 0.1875 gives
        // 187.5 and becomes 188 ("0.188").
        if (above > 0 || (above == 0 && std::fmod(whole, 2.0) != 0)) whole += 1;
        uint64_t thousandths = uint64_t(std::fabs(whole));
        // Taken from value, not whole, so -0.0001 prints as "-0.000", as printf does.
        bool negative = std::signbit(value);
        int length = negative + decimalDigits(thousandths / 1000) + 4;
        char* end = spaces(p, width - length) + length;
        char* q = end;
        for (int i = 0; i < 3; ++i) {
            *--q = char('0' + thousandths % 10);
            thousandths /= 10;
        }
        *--q = '.';
        do {
            *--q = char('0' + thousandths % 10);
            thousandths /= 10;
        } while (thousandths);
        if (negative) *--q = '-';
        return end;
    }
    char digits[400]; // the longest fixed form of a double is about 330 characters
    auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc()) {
        const char unknown[] = "?";
        return padded(p, unknown, unknown + 1, width);
    }
    return padded(p, digits, result.ptr, width);
}
