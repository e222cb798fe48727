#pragma once

#include "platform/midi/MidiOutputSink.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Keeps every message a stream sends with its due time and its actual send time, so
// tests and tools can check timing without hardware. Room is reserved up front so the
// stream thread never allocates; messages beyond it are counted, not kept.
class RecorderOutputSink : public MidiOutputSink {
public:
    struct Message {
        double dueMs;
        double sentMs;
        uint8_t status;
        uint8_t data1;
        uint8_t data2;
    };

    explicit RecorderOutputSink(size_t capacity = 1 << 18);

    void sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                   double sentSeconds) override; // stream thread

    double timeScale() const override { return timeScale_; }
    void setTimeScale(double scale) { timeScale_ = scale; } // before a stream uses it

    std::vector<Message> messages() const; // any thread
    size_t size() const;                   // any thread
    size_t dropped() const;                // any thread
    void clear();                          // any thread
    // Waits up to timeoutSeconds until at least count messages are kept.
    bool waitFor(size_t count, double timeoutSeconds) const; // any thread

    // One line per message: "%.3f %.3f %02x %02x %02x" (due ms, sent ms, status, data).
    bool writeText(const std::string& path) const;
    // One such line, with its line end, in any locale.
    static void formatLine(const Message& m, char* out, size_t size);

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    size_t capacity_;
    size_t dropped_ = 0;
    double timeScale_ = 1.0;
};
