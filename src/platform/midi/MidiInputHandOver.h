#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class Platform;

// The one place where MIDI input crosses from the device's thread to the UI thread.
// Each message is stamped with its arrival time on the input thread, queued here, and
// delivered by drain(), which a queued call into the UI loop (Platform::runOnUiThread)
// runs; so live recording, keyboard commands and mode changes are serialised with
// painting without a lock in the model.
class MidiInputHandOver {
public:
    using Handler = std::function<void(uint8_t status, uint8_t data1, uint8_t data2,
                                       double arrival)>; // UI thread

    // A borrower's hold on the input (a video export): while it lives, messages go to
    // the borrower's handler, or nowhere for none; when it ends, however the borrower's
    // work ended, the handler from before takes them again. UI thread.
    class Loan {
    public:
        Loan(MidiInputHandOver& handOver, Handler borrower);
        ~Loan();
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;

    private:
        MidiInputHandOver& handOver_;
        Handler lent_;
    };

    struct Message {
        uint8_t status, data1, data2;
        double arrival;
    };

    // ui: where the queued drain runs.
    explicit MidiInputHandOver(Platform& ui);

    // Where drain() delivers; null drops the messages.
    void setHandler(Handler newHandler);                 // UI thread
    [[nodiscard]] Loan lend(Handler borrower = nullptr); // UI thread

    void push(uint8_t status, uint8_t data1, uint8_t data2, double arrival); // input thread
    // A device's messages of one cycle at once: one wait for the lock, not one each.
    void push(const Message* messages, size_t count); // input thread
    // Bytes the input's parser skipped (MidiInputParser); input thread.
    void countSkipped(uint32_t strayBytes, uint32_t truncatedMessages);
    void drain();           // UI thread
    size_t pending() const; // any thread
    // Logs what was dropped or skipped and not yet said; drain says it at most once a
    // second, so a flood of bad input cannot flood the log. UI thread.
    void reportLosses();
    void reset();

    // Messages held for the UI thread at most: about half a second of a flood of
    // 100,000 messages a second.
    static constexpr size_t kCapacity = 1 << 16;

private:
    struct Losses {
        size_t dropped = 0;
        uint32_t strayBytes = 0;
        uint32_t truncatedMessages = 0;
    };

    Handler handler() const;
    Losses takeLosses();

    Platform& ui_;
    mutable std::mutex mutex_;
    std::vector<Message> ring_ = std::vector<Message>(kCapacity);
    size_t head_ = 0;
    size_t count_ = 0;
    Losses losses_;
    bool drainPosted_ = false;
    Handler handler_;
    std::chrono::steady_clock::time_point lastReport_{}; // UI thread
};
