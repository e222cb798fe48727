#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

// The one place where MIDI input crosses from the device's thread to the UI thread.
// Each message is stamped with its arrival time on the input thread, queued here, and
// delivered by drain(), which a queued call into the UI loop (Platform::runOnUiThread)
// runs; so live recording,
// keyboard commands and mode changes are serialised with painting without a lock in
// the model.
class MidiInputHandOver {
public:
    using Handler = std::function<void(uint8_t status, uint8_t data1, uint8_t data2,
                                       double arrival)>; // UI thread

    // Where drain() delivers; null drops the messages.
    void setHandler(Handler newHandler); // UI thread
    Handler handler() const;             // UI thread

    void push(uint8_t status, uint8_t data1, uint8_t data2, double arrival); // input thread
    void drain();                                                            // UI thread
    size_t pending() const;                                                  // any thread
    void reset();

private:
    struct Message {
        uint8_t status, data1, data2;
        double arrival;
    };
    static constexpr size_t kCapacity = 4096;

    mutable std::mutex mutex_;
    std::array<Message, kCapacity> ring_{};
    size_t head_ = 0;
    size_t count_ = 0;
    size_t dropped_ = 0;
    bool drainPosted_ = false;
    Handler handler_;
};

extern MidiInputHandOver midiInputHandOver;
