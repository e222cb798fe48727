/*
 * Records sent MIDI messages to a file through a bounded ring, so disk work stays off the stream
 * thread. sendShort fills the ring, the writer thread drains it into a text buffer and writes that
 * in large pieces, and close lets the writer finish before the file is committed. One mutex guards
 * the ring and the closing flags; the results go into a Summary that can outlive the sink.
 */
#include "platform/midi/recorder/RecorderFileSink.h"

#include "core/Log.h"

#include <cmath>

RecorderFileSink::RecorderFileSink(std::string path, std::shared_ptr<Summary> summary)
    : path_(std::move(path)), summary_(std::move(summary)) {
    if (!summary_) summary_ = std::make_shared<Summary>();
    if (!file_.open(path_)) {
        summary_->result = file_.result();
        dprintf("ERROR: RecorderFileSink: %s", file_.result().sentence().c_str());
        return;
    }
    // The ring gets its full size here and is never resized. open_ is set before the thread starts
    // and stays fixed, so close can read it without the lock.
    ring_.resize(kRing);
    open_ = true;
    writer_ = std::thread([this] { write(); });
}

RecorderFileSink::~RecorderFileSink() {
    close();
}

void RecorderFileSink::sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                                 double sentSeconds) { // stream thread
    std::unique_lock lock(mutex_);
    if (!open_ || closing_) return;
    // The writer keeps far ahead of any song; should it fall a whole ring behind, the
    // stream waits for it rather than lose a message.
    space_.wait(lock, [&] { return count_ < kRing || closing_; });
    // Closing also ends the wait above, and the message that was waiting is then not recorded.
    if (closing_) return;
    // The next free slot, wrapping round: with head_ at 65535 and count_ at 2 it is 65537 % 65536
    // = 1.
    ring_[(head_ + count_) % kRing] = {dueSeconds * 1000.0, sentSeconds * 1000.0, status, data1,
                                       data2};
    ++count_;
    lock.unlock();
    wake_.notify_one();
}

void RecorderFileSink::write() { // writer thread
    char line[96];
    std::string lines;
    lines.reserve(kBuffer + sizeof line);
    size_t pending = 0; // lines in the buffer
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return count_ > 0 || closing_; });
        // Closing alone does not end the loop: the ring must be empty too, so messages accepted
        // before close are still written.
        const bool last = count_ == 0 && closing_;
        if (!last) {
            RecorderOutputSink::Message m = ring_[head_];
            head_ = (head_ + 1) % kRing;
            --count_;
            lock.unlock();
            space_.notify_one();
            RecorderOutputSink::formatLine(m, line, sizeof line);
            lines += line;
            ++pending;
            summary_->lateMs.push_back(std::fabs(m.sentMs - m.dueMs));
        } else {
            lock.unlock();
        }
        // Written in large pieces; a failed write ends the file (later writes do nothing).
        const bool flush = last || lines.size() >= kBuffer;
        // Runs without the mutex, so a slow disk does not block the stream thread while the ring
        // has room. After a failed write the pending lines are discarded and not counted in
        // messages.
        const bool ok = !flush || file_.write(lines);
        lock.lock();
        if (flush && ok) summary_->messages += pending;
        if (flush) {
            lines.clear();
            pending = 0;
        }
        if (last) return;
    }
}

bool RecorderFileSink::close() {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return summary_->ok;
        closed_ = true;
        closing_ = true;
    }
    wake_.notify_all();
    space_.notify_all();
    if (!open_) return false;
    // The writer uses file_ and the summary without the lock, so it must have ended before the
    // commit and before the result is read.
    writer_.join();
    const bool ok = file_.commit();
    if (!ok) dprintf("ERROR: RecorderFileSink: %s", file_.result().sentence().c_str());
    summary_->result = file_.result();
    summary_->ok = ok;
    return ok;
}
