#pragma once

#include "core/ReplacingFile.h"
#include "platform/midi/MidiOutputSink.h"
#include "platform/midi/recorder/RecorderOutputSink.h"

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A recorder that streams its lines to a file as the messages are sent, so a song of
// any size is kept whole in constant memory. The stream thread only puts each message
// into a ring; a writer thread of its own formats and writes the lines (the format of
// RecorderOutputSink::writeText). The file replaces the target only once the sink has
// closed it complete (ReplacingFile), so a failed recording leaves no half file behind.
class RecorderFileSink : public MidiOutputSink {
public:
    // What a closed recording came to; shared, because the stream owns the sink.
    struct Summary {
        bool ok = false;            // every line written and the file in place
        WriteResult result;         // why not
        size_t messages = 0;        // lines written
        std::vector<double> lateMs; // |sent - due| of each message
    };

    RecorderFileSink(std::string path, std::shared_ptr<Summary> summary = nullptr);
    ~RecorderFileSink() override; // closes
    RecorderFileSink(const RecorderFileSink&) = delete;
    RecorderFileSink& operator=(const RecorderFileSink&) = delete;

    // False, logged, when the file could not be created.
    bool isOpen() const { return open_; }

    void sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                   double sentSeconds) override; // stream thread

    // Writes what is left, closes the file and renames it into place; false, logged,
    // when a line could not be written. Later messages are ignored.
    bool close();

private:
    static constexpr size_t kRing = 1 << 16;
    static constexpr size_t kBuffer = 1 << 16; // bytes of lines written at once
    void write();                              // writer thread

    std::string path_;
    std::shared_ptr<Summary> summary_;
    ReplacingFile file_;

    std::mutex mutex_;
    std::condition_variable wake_;  // the writer: messages are waiting, or closing
    std::condition_variable space_; // the stream thread: the ring has room again
    std::vector<RecorderOutputSink::Message> ring_;
    size_t head_ = 0;
    size_t count_ = 0;
    bool open_ = false; // set once, before the writer starts
    bool closing_ = false;
    bool closed_ = false;
    std::thread writer_;
};
