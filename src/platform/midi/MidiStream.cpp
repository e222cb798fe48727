/*
 * Plays queued buffers of timed events on one thread, which sleeps to each deadline and passes the
 * message to the sink. Callers queue buffers and change the playing state under mutex_; the
 * messages themselves go out from the stream thread, with mutex_ released and sinkMutex_ held. A
 * stop hands the buffers back at once, saves overdue events in flush_ and leaves the sending and
 * silencing to that thread. The generation counter tells the thread that the buffer it was playing
 * is no longer its own.
 */
#include "platform/midi/MidiStream.h"
#include "core/MidiConstants.h"

#include "core/Log.h"
#include "platform/midi/RealtimePriority.h"

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace {

// Deadlines a millisecond apart need the thread to wake on time even on a busy
// machine: the finest timer slack, and a real-time priority where one is granted.
// Without them the stream still plays, a little later.
void raiseTimingPriority() { // stream thread
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    RealtimePriority::raiseCurrentThread();
}

} // namespace

MidiStream::MidiStream(std::unique_ptr<MidiOutputSink> sink, DoneCallback done, void* context)
    : sink_(std::move(sink)), done_(done), context_(context) {
    double scale = sink_->timeScale();
    // A scale of zero or less, above 1000 or NaN falls back to real time, since toDuration()
    // divides by it.
    scale_ = scale > 0.0 && scale <= 1000.0 ? scale : 1.0;
    offline_ = sink_->offline();
    lookAhead_ = sink_->lookAheadSeconds();
    thread_ = std::thread([this] { run(); });
}

MidiStream::~MidiStream() {
    // Comes before closing_ is set, so a playing stream gets silencePending_ first: run() looks at
    // that flag ahead of closing_ and still sends the note-offs before it ends.
    stop();
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

uint32_t MidiStream::out(MidiStreamHeader* header) {
    if (!header || (header->bytesRecorded && !header->data) ||
        header->bytesRecorded > header->bufferLength)
        return MMSYSERR_INVALPARAM;
    if (!(header->flags.load() & MidiStreamHeader::MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    std::lock_guard lock(mutex_);
    if (queueCount_ == kQueueSize) return MMSYSERR_NOMEM;
    header->flags.store((header->flags.load() & ~MidiStreamHeader::MHDR_DONE) |
                            MidiStreamHeader::MHDR_INQUEUE,
                        std::memory_order_release);
    // The queue is a ring of 16: with the head at 14 and 3 buffers queued, the next goes to slot
    // (14 + 3) % 16 = 1.
    queue_[(queueHead_ + queueCount_) % kQueueSize] = header;
    ++queueCount_;
    wake_.notify_all();
    return MMSYSERR_NOERROR;
}

bool MidiStream::isIdle() {
    std::lock_guard lock(mutex_);
    // The last two flags cover the time when stop() has emptied the queue but the thread still has
    // events or note-offs to send.
    return queueCount_ == 0 && !inCallback_ && !silencePending_ && !silencing_;
}

uint32_t MidiStream::restart() {
    std::lock_guard lock(mutex_);
    if (!running_) {
        running_ = true;
        // Deadlines count from here. A stream that runs dry keeps this clock, so a buffer queued
        // late has its overdue events sent at once.
        t0_ = Clock::now();
        positionMs_ = 0;
        wake_.notify_all();
    }
    return MMSYSERR_NOERROR;
}

uint32_t MidiStream::stop() {
    std::lock_guard lock(mutex_);
    // A stream that is not playing has nothing to hand back and was silenced already.
    if (!running_ && queueCount_ == 0) return MMSYSERR_NOERROR;
    Clock::time_point now = Clock::now();
    // An offline stream's time is where it has played to, not the clock's.
    stopSeconds_ = !running_ ? 0.0 : offline_ ? positionMs_ / 1000.0 : secondsSince(t0_) * scale_;
    // Kept apart from t0_, which a restart() may overwrite before the thread has sent the saved
    // events.
    stopT0_ = t0_;
    // Events whose deadline has passed but that the thread has not sent yet still go out:
    // the buffers are handed back below and must not be read after that.
    if (running_ && !offline_) {
        // Walks on from where the thread stands, using copies. With position 1000, deltas 20 and
        // 30, scale 1 and now 1040 ms after t0_, the event due at 1020 is saved and the one due at
        // 1050 ends the search. The position carries over into the next buffer, while the offset
        // starts again at 0.
        uint64_t position = positionMs_;
        uint32_t offset = offset_;
        for (size_t i = 0; i < queueCount_; ++i) {
            MidiStreamHeader* h = queue_[(queueHead_ + i) % kQueueSize];
            bool found = false;
            for (; offset + sizeof(MidiStreamEvent) <= h->bytesRecorded;
                 offset += sizeof(MidiStreamEvent)) {
                MidiStreamEvent e;
                std::memcpy(&e, h->data + offset, sizeof e);
                uint64_t due = position + e.deltaTime;
                if (t0_ + toDuration(due) > now) {
                    found = true;
                    break;
                }
                position = due;
                if (flushCount_ < kFlushSize) flush_[flushCount_++] = {e.event, due / 1000.0};
            }
            if (found) break;
            offset = 0;
        }
    }
    for (size_t i = 0; i < queueCount_; ++i) {
        MidiStreamHeader* h = queue_[(queueHead_ + i) % kQueueSize];
        h->flags.store((h->flags.load() & ~MidiStreamHeader::MHDR_INQUEUE) |
                           MidiStreamHeader::MHDR_DONE,
                       std::memory_order_release);
    }
    queueHead_ = queueCount_ = 0;
    offset_ = 0;
    positionMs_ = 0;
    running_ = false;
    ++generation_;
    silencePending_ = true;
    wake_.notify_all();
    return MMSYSERR_NOERROR;
}

// Turns stream time into clock time: at scale 4, 1000 ms of music last 250 ms.
MidiStream::Clock::duration MidiStream::toDuration(uint64_t ms) const {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(ms / scale_));
}

double MidiStream::secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void MidiStream::send(uint32_t event, double dueSeconds, Clock::time_point t0) { // stream thread
    // The lowest byte comes first: 0x643C90 is status 0x90, data1 0x3C and data2 0x64, a note-on
    // for key 60. A note-on adds one to the key's count and a note-off, or a note-on with velocity
    // 0, takes one away, so silence() can end just what still sounds.
    uint8_t status = event & 0xFF, data1 = (event >> 8) & DATA_MASK,
            data2 = (event >> 16) & DATA_MASK;
    uint8_t kind = status & KIND_MASK;
    if (kind == NOTE_ON && data2 > 0) {
        uint8_t& n = sounding_[status & CHANNEL_MASK][data1];
        if (n < 255) ++n;
    } else if (kind == NOTE_OFF || kind == NOTE_ON) {
        uint8_t& n = sounding_[status & CHANNEL_MASK][data1];
        if (n > 0) --n;
    }
    std::lock_guard lock(sinkMutex_);
    sink_->sendShort(status, data1, data2, dueSeconds, secondsSince(t0) * scale_);
}

void MidiStream::replaceSink(std::unique_ptr<MidiOutputSink> sink) {
    // Declared outside the locked block, so the old sink is destroyed after the lock is released
    // and a slow close does not hold up a send.
    std::unique_ptr<MidiOutputSink> old;
    {
        std::lock_guard lock(sinkMutex_);
        old = std::move(sink_);
        sink_ = std::move(sink);
        lookAhead_ = sink_->lookAheadSeconds();
    }
}

void MidiStream::silence(double atSeconds) { // stream thread
    std::lock_guard lock(sinkMutex_);
    for (int channel = 0; channel < CHANNELS; ++channel)
        for (int key = 0; key < KEYS; ++key)
            for (; sounding_[channel][key] > 0; --sounding_[channel][key])
                sink_->sendShort(NOTE_OFF | channel, key, 0, atSeconds, atSeconds);
    for (int channel = 0; channel < CHANNELS; ++channel)
        sink_->sendShort(CONTROLLER | channel, ALL_NOTES_OFF, 0, atSeconds, atSeconds);
}

void MidiStream::run() { // stream thread
    raiseTimingPriority();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return closing_ || silencePending_ || (running_ && queueCount_); });
        if (silencePending_) {
            // What stop() found due is sent first, then the sink is silenced; the
            // old stream's clock no longer counts.
            size_t count = flushCount_;
            double at = stopSeconds_;
            Clock::time_point t0 = stopT0_;
            silencePending_ = false;
            silencing_ = true;
            for (size_t i = 0; i < count; ++i) {
                Pending p = flush_[i];
                lock.unlock();
                send(p.event, p.dueSeconds, t0);
                lock.lock();
            }
            flushCount_ = 0;
            lock.unlock();
            silence(at);
            lock.lock();
            silencing_ = false;
            continue;
        }
        if (closing_) return;

        MidiStreamHeader* h = queue_[queueHead_];
        uint64_t generation = generation_;
        Clock::time_point t0 = t0_;
        bool aborted = false;
        while (offset_ + sizeof(MidiStreamEvent) <= h->bytesRecorded) {
            MidiStreamEvent e;
            std::memcpy(&e, h->data + offset_, sizeof e);
            uint64_t due = positionMs_ + e.deltaTime;
            if (!offline_) {
                Clock::time_point deadline = t0 + toDuration(due) -
                                             std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(lookAhead_.load()));
                // out() notifies wake_ too; the predicate sends the thread back to sleep until the
                // deadline unless the stream was stopped or is closing.
                wake_.wait_until(lock, deadline,
                                 [&] { return generation_ != generation || closing_; });
            }
            if (generation_ != generation || closing_) {
                aborted = true;
                break;
            }
            // Advanced before the lock is released, so a stop() during the send does not save this
            // event a second time.
            positionMs_ = due;
            offset_ += sizeof(MidiStreamEvent);
            lock.unlock();
            send(e.event, due / 1000.0, t0);
            lock.lock();
            // After a stop() during the send the buffer is already back with its owner, so h must
            // not be read again.
            if (generation_ != generation) {
                aborted = true;
                break;
            }
        }
        if (aborted) continue;
        // The slot is freed and inCallback_ set under one lock, so isIdle() does not report idle
        // before the callback returns. The callback runs unlocked and may queue the next buffer
        // with out().
        queueHead_ = (queueHead_ + 1) % kQueueSize;
        --queueCount_;
        offset_ = 0;
        h->flags.store((h->flags.load() & ~MidiStreamHeader::MHDR_INQUEUE) |
                           MidiStreamHeader::MHDR_DONE,
                       std::memory_order_release);
        inCallback_ = true;
        lock.unlock();
        if (done_) done_(context_, h);
        lock.lock();
        inCallback_ = false;
    }
}
