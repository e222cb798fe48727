#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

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

    // ui: where the queued drain runs.
    explicit MidiInputHandOver(Platform& ui);

    // Where drain() delivers; null drops the messages.
    void setHandler(Handler newHandler);                 // UI thread
    [[nodiscard]] Loan lend(Handler borrower = nullptr); // UI thread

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

    Handler handler() const;

    Platform& ui_;
    mutable std::mutex mutex_;
    std::array<Message, kCapacity> ring_{};
    size_t head_ = 0;
    size_t count_ = 0;
    size_t dropped_ = 0;
    bool drainPosted_ = false;
    Handler handler_;
};
