/*
 * Passes messages from the stream thread to a writer thread through a ring guarded by one mutex,
 * and the writer turns them into lines of the file. close() wakes both sides, lets the writer
 * drain the ring, joins it and only then commits the file. If the file cannot be opened, no writer
 * starts and sendShort() drops what it gets.
 */
#include "platform/midi/recorder/RecorderFileSink.h"

#include "core/Log.h"

#include <cmath>

RecorderFileSink::RecorderFileSink(std::string path, std::shared_ptr<Summary> summary)
    : path_(std::move(path)), summary_(std::move(summary)) {
    if (!summary_) summary_ = std::make_shared<Summary>();
    if (!file_.open(path_, "w")) {
        dprintf("ERROR: RecorderFileSink cannot write %s", file_.temporaryPath().c_str());
        return;
    }
    ring_.resize(kRing);
    writer_ = std::thread([this] { write(); });
}

RecorderFileSink::~RecorderFileSink() {
    close();
}

void RecorderFileSink::sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                                 double sentSeconds) { // stream thread
    std::unique_lock lock(mutex_);
    if (!file_.get() || closing_) return;
    // The writer keeps far ahead of any song; should it fall a whole ring behind, the
    // stream waits for it rather than lose a message.
    space_.wait(lock, [&] { return count_ < kRing || closing_; });
    if (closing_) return;
    // The free slot wraps past the end: with 65536 slots, head_ 65534 and count_ 3 give slot 1.
    // Seconds become milliseconds here.
    ring_[(head_ + count_) % kRing] = {dueSeconds * 1000.0, sentSeconds * 1000.0, status, data1,
                                       data2};
    ++count_;
    lock.unlock();
    wake_.notify_one();
}

void RecorderFileSink::write() { // writer thread
    char line[96];
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return count_ > 0 || closing_; });
        // Ends only once the ring is empty, so messages queued before close() are still written.
        if (count_ == 0 && closing_) return;
        RecorderOutputSink::Message m = ring_[head_];
        head_ = (head_ + 1) % kRing;
        --count_;
        // Formatting and file output run unlocked, so sendShort() can add messages meanwhile.
        lock.unlock();
        space_.notify_one();
        RecorderOutputSink::formatLine(m, line, sizeof line);
        bool ok = std::fputs(line, file_.get()) >= 0;
        summary_->lateMs.push_back(std::fabs(m.sentMs - m.dueMs));
        lock.lock();
        if (ok)
            ++summary_->messages;
        else
            failed_ = true;
    }
}

bool RecorderFileSink::close() {
    {
        std::lock_guard lock(mutex_);
        // The destructor calls close() again after an explicit one; it then gets the stored
        // result.
        if (closed_) return summary_->ok;
        closed_ = true;
        closing_ = true;
    }
    wake_.notify_all();
    space_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (!file_.get()) return false;
    const bool ok = file_.commit(!failed_);
    if (!ok) dprintf("ERROR: RecorderFileSink failed writing %s", path_.c_str());
    summary_->ok = ok;
    return ok;
}
