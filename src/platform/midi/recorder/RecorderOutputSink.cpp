/*
 * Keeps sent messages in memory up to a fixed capacity and can write them out as text. A single
 * mutex guards the messages and the dropped count, so the stream thread can append while other
 * threads copy, count, clear or wait. RecorderFileSink uses the same line format through
 * formatLine.
 */
#include "platform/midi/recorder/RecorderOutputSink.h"

#include "core/Log.h"
#include "core/ReplacingFile.h"

#include <chrono>
#include <cstdio>
#include <thread>

RecorderOutputSink::RecorderOutputSink(size_t capacity) : capacity_(capacity) {
    messages_.reserve(capacity);
}

void RecorderOutputSink::sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                                   double sentSeconds) { // stream thread
    std::lock_guard lock(mutex_);
    if (messages_.size() == capacity_) {
        ++dropped_;
        return;
    }
    // Stays within the reserved room because of the check above, so the vector does not reallocate
    // here.
    messages_.push_back({dueSeconds * 1000.0, sentSeconds * 1000.0, status, data1, data2});
}

std::vector<RecorderOutputSink::Message> RecorderOutputSink::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

size_t RecorderOutputSink::size() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

size_t RecorderOutputSink::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void RecorderOutputSink::clear() {
    std::lock_guard lock(mutex_);
    // Clearing a vector keeps its capacity, so recording goes on without a new allocation.
    messages_.clear();
    dropped_ = 0;
}

// Polls about once a millisecond and holds the lock only inside size(). Only kept messages count,
// so a count above the capacity can only end in the timeout.
bool RecorderOutputSink::waitFor(size_t count, double timeoutSeconds) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (size() < count) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RecorderOutputSink::formatLine(const Message& m, char* out, size_t size) {
    // %.3f of a double is locale-free only in the C locale, so the digits are built here.
    auto fixed = [](char* text, size_t room, double ms) {
        // Rounds to whole microseconds, half away from zero: 12.3456 ms gives 12346 and prints as
        // 12.346. The sign is kept apart because -0.25 ms gives -250, whose whole part is 0 and
        // would lose its minus.
        long long micro = static_cast<long long>(ms * 1000.0 + (ms < 0 ? -0.5 : 0.5));
        const char* sign = micro < 0 ? "-" : "";
        unsigned long long a = micro < 0 ? -micro : micro;
        std::snprintf(text, room, "%s%llu.%03llu", sign, a / 1000, a % 1000);
    };
    char due[40], sent[40];
    fixed(due, sizeof due, m.dueMs);
    fixed(sent, sizeof sent, m.sentMs);
    std::snprintf(out, size, "%s %s %02x %02x %02x\n", due, sent, m.status, m.data1, m.data2);
}

bool RecorderOutputSink::writeText(const std::string& path) const {
    // Works on a copy, so the lock is not held during formatting and file writing and a running
    // stream is not blocked by the disk.
    std::vector<Message> copy = messages();
    std::string text;
    char line[96];
    for (const Message& m : copy) {
        formatLine(m, line, sizeof line);
        text += line;
    }
    ReplacingFile file;
    const WriteResult written = file.replace(path, text);
    if (!written) {
        dprintf("ERROR: RecorderOutputSink::writeText() %s", written.sentence().c_str());
        return false;
    }
    if (dropped()) dprintf("RecorderOutputSink: %zu messages beyond capacity not kept", dropped());
    return true;
}
