/*
 * Carries messages through a ring under one mutex. The input thread appends and posts a drain only
 * when none is pending; the drain empties the ring on the UI thread and passes each message to the
 * current handler. Losses are counted under the same lock and logged from the UI thread.
 */
#include "platform/midi/MidiInputHandOver.h"

#include "core/Log.h"

#include "platform/Platform.h"

#include <utility>

// The earlier handler is copied before the borrower's replaces it. Nested loans must end in
// reverse order, or an older handler comes back too early.
MidiInputHandOver::Loan::Loan(MidiInputHandOver& handOver, Handler borrower)
    : handOver_(handOver), lent_(handOver.handler()) {
    handOver_.setHandler(std::move(borrower));
}

MidiInputHandOver::Loan::~Loan() {
    handOver_.setHandler(std::move(lent_));
}

MidiInputHandOver::MidiInputHandOver(Platform& ui) : ui_(ui) {}

// Loan cannot be copied or moved; it is built directly in the caller's variable, so its destructor
// runs once.
MidiInputHandOver::Loan MidiInputHandOver::lend(Handler borrower) {
    return Loan(*this, std::move(borrower));
}

MidiInputHandOver::Handler MidiInputHandOver::handler() const {
    std::lock_guard lock(mutex_);
    return handler_;
}

void MidiInputHandOver::setHandler(Handler newHandler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(newHandler);
}

void MidiInputHandOver::push(uint8_t status, uint8_t data1, uint8_t data2,
                             double arrival) { // input thread
    const Message m{status, data1, data2, arrival};
    push(&m, 1);
}

void MidiInputHandOver::push(const Message* messages, size_t count) { // input thread
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < count; ++i) {
            if (count_ == kCapacity) {
                // With 65,530 held and 10 arriving, 6 fit and the remaining 4 count as dropped;
                // what is already queued is kept.
                losses_.dropped += count - i;
                break;
            }
            ring_[(head_ + count_) % kCapacity] = messages[i];
            ++count_;
        }
        // The flag is set under the lock but the call is posted after it is released, as drain
        // takes the same mutex.
        if (!drainPosted_) {
            drainPosted_ = true;
            post = true;
        }
    }
    // One queued call drains everything that arrives before it runs.
    if (post) ui_.runOnUiThread([this] { drain(); });
}

void MidiInputHandOver::countSkipped(uint32_t strayBytes,
                                     uint32_t truncatedMessages) { // input thread
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        losses_.strayBytes += strayBytes;
        losses_.truncatedMessages += truncatedMessages;
        // Input with nothing but bad bytes is said too, by the drain.
        post = !drainPosted_;
        drainPosted_ = true;
    }
    if (post) ui_.runOnUiThread([this] { drain(); });
}

MidiInputHandOver::Losses MidiInputHandOver::takeLosses() {
    std::lock_guard lock(mutex_);
    Losses taken = losses_;
    losses_ = {};
    return taken;
}

void MidiInputHandOver::reportLosses() { // UI thread
    const Losses losses = takeLosses();
    if (losses.dropped)
        dprintf("ERROR: MIDI input: %zu messages dropped, the UI was too slow", losses.dropped);
    if (losses.strayBytes || losses.truncatedMessages)
        dprintf("MIDI input: skipped %u stray data bytes and %u truncated messages",
                losses.strayBytes, losses.truncatedMessages);
    lastReport_ = std::chrono::steady_clock::now();
}

// The handler runs without the lock, so it may itself call setHandler or lend. drainPosted_ is
// cleared under the lock that found the ring empty: a message pushed later posts a new drain, and
// none is left waiting.
void MidiInputHandOver::drain() { // UI thread
    for (;;) {
        Message m;
        Handler deliver;
        {
            std::lock_guard lock(mutex_);
            if (count_ == 0) {
                drainPosted_ = false;
                break;
            }
            m = ring_[head_];
            head_ = (head_ + 1) % kCapacity;
            --count_;
            // Read for each message: a handler may hand the input to another (a command
            // that starts live play or an export).
            deliver = handler_;
        }
        if (deliver) deliver(m.status, m.data1, m.data2, m.arrival);
    }
    if (std::chrono::steady_clock::now() - lastReport_ >= std::chrono::seconds(1)) reportLosses();
}

size_t MidiInputHandOver::pending() const {
    std::lock_guard lock(mutex_);
    return count_;
}

// A drain still queued finds an empty ring and ends.
void MidiInputHandOver::reset() {
    std::lock_guard lock(mutex_);
    head_ = count_ = 0;
    losses_ = {};
    drainPosted_ = false;
    handler_ = nullptr;
}
