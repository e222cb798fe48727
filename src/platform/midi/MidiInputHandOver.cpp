#include "platform/midi/MidiInputHandOver.h"

#include "core/Log.h"

#include "platform/Platform.h"

#include <utility>

MidiInputHandOver::Loan::Loan(MidiInputHandOver& handOver, Handler borrower)
    : handOver_(handOver), lent_(handOver.handler()) {
    handOver_.setHandler(std::move(borrower));
}

MidiInputHandOver::Loan::~Loan() {
    handOver_.setHandler(std::move(lent_));
}

MidiInputHandOver::MidiInputHandOver(Platform& ui) : ui_(ui) {}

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
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        if (count_ == kCapacity) {
            ++dropped_;
            return;
        }
        ring_[(head_ + count_) % kCapacity] = {status, data1, data2, arrival};
        ++count_;
        if (!drainPosted_) {
            drainPosted_ = true;
            post = true;
        }
    }
    // One queued call drains everything that arrives before it runs.
    if (post) ui_.runOnUiThread([this] { drain(); });
}

void MidiInputHandOver::drain() { // UI thread
    for (;;) {
        Message m;
        Handler deliver;
        size_t dropped;
        {
            std::lock_guard lock(mutex_);
            dropped = dropped_;
            dropped_ = 0;
            if (count_ == 0) {
                drainPosted_ = false;
                if (dropped)
                    dprintf("ERROR: MIDI input: %zu messages dropped, the UI was too slow",
                            dropped);
                return;
            }
            m = ring_[head_];
            head_ = (head_ + 1) % kCapacity;
            --count_;
            deliver = handler_;
        }
        if (dropped)
            dprintf("ERROR: MIDI input: %zu messages dropped, the UI was too slow", dropped);
        if (deliver) deliver(m.status, m.data1, m.data2, m.arrival);
    }
}

size_t MidiInputHandOver::pending() const {
    std::lock_guard lock(mutex_);
    return count_;
}

void MidiInputHandOver::reset() {
    std::lock_guard lock(mutex_);
    head_ = count_ = dropped_ = 0;
    drainPosted_ = false;
    handler_ = nullptr;
}
