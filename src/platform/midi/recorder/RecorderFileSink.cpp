#include "platform/midi/recorder/RecorderFileSink.h"

#include "core/Log.h"

#include <cmath>
#include <filesystem>

RecorderFileSink::RecorderFileSink(std::string path, std::shared_ptr<Summary> summary)
    : path_(std::move(path)), temp_(path_ + ".tmp"), summary_(std::move(summary)) {
    if (!summary_) summary_ = std::make_shared<Summary>();
    file_ = std::fopen(temp_.c_str(), "w");
    if (!file_) {
        dprintf("ERROR: RecorderFileSink cannot write %s", temp_.c_str());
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
    if (!file_ || closing_) return;
    // The writer keeps far ahead of any song; should it fall a whole ring behind, the
    // stream waits for it rather than lose a message.
    space_.wait(lock, [&] { return count_ < kRing || closing_; });
    if (closing_) return;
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
        if (count_ == 0 && closing_) return;
        RecorderOutputSink::Message m = ring_[head_];
        head_ = (head_ + 1) % kRing;
        --count_;
        lock.unlock();
        space_.notify_one();
        RecorderOutputSink::formatLine(m, line, sizeof line);
        bool ok = std::fputs(line, file_) >= 0;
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
        if (closed_) return summary_->ok;
        closed_ = true;
        closing_ = true;
    }
    wake_.notify_all();
    space_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (!file_) return false;
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp_, path_, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp_, ec);
        dprintf("ERROR: RecorderFileSink failed writing %s", path_.c_str());
        ok = false;
    }
    summary_->ok = ok;
    return ok;
}
