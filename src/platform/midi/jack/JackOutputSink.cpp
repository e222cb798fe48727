#include "platform/midi/jack/JackOutputSink.h"

#include "core/MidiConstants.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

JackOutputSink::JackOutputSink() : ring_(jack_ringbuffer_create(kRingBytes)) {
    if (ring_) jack_ringbuffer_mlock(ring_);
}

JackOutputSink::~JackOutputSink() {
    // What was handed over still goes out (the last notes' offs among it): a period or
    // two, bounded for a server that stalls.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (jack_ && !jack_->serverStopped() && jack_ringbuffer_read_space(ring_) > 0 &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    jack_.reset(); // no process call after this
    if (ring_) jack_ringbuffer_free(ring_);
}

std::unique_ptr<JackOutputSink> JackOutputSink::open(const std::string& peer,
                                                     std::function<void()> onLost) {
    std::unique_ptr<JackOutputSink> sink(new JackOutputSink());
    if (!sink->ring_) return nullptr;
    JackOutputSink* self = sink.get();
    sink->jack_ = JackClient::open(
        true, peer,
        [self](JackClient& jack, jack_nframes_t frames) { self->process(jack, frames); },
        std::move(onLost));
    if (!sink->jack_) return nullptr;
    return sink;
}

const char* JackOutputSink::lostReason() const {
    return jack_->serverStopped() ? JackClient::kStoppedReason : nullptr;
}

void JackOutputSink::sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                               double sentSeconds) { // stream thread
    // The stream sends a little before the due time, or after it when it woke late: the
    // difference is put back on the server's clock.
    double late = std::clamp(sentSeconds - dueSeconds, -1.0, 1.0);
    auto lateUsecs = static_cast<int64_t>(std::lround(late * 1e6));
    jack_time_t now = jack_get_time();
    jack_time_t due = lateUsecs >= 0 ? now - static_cast<jack_time_t>(lateUsecs)
                                     : now + static_cast<jack_time_t>(-lateUsecs);
    Message m{};
    m.due = std::max(lastDue_, due);
    lastDue_ = m.due;
    m.size = static_cast<uint8_t>(shortMessageLength(status));
    m.bytes[0] = status;
    m.bytes[1] = data1;
    m.bytes[2] = data2;
    // A full ring empties within a cycle or two; it never fills while the server keeps
    // time, so waiting here does not hold the stream up.
    while (jack_ringbuffer_write_space(ring_) < sizeof m) {
        if (jack_->serverStopped()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&m), sizeof m);
}

void JackOutputSink::process(JackClient& jack, jack_nframes_t frames) { // JACK thread
    void* buffer = jack_port_get_buffer(jack.port(), frames);
    jack_midi_clear_buffer(buffer);
    jack_nframes_t cycleStart = 0;
    jack_time_t cycleUsecs = 0, nextUsecs = 0;
    float periodUsecs = 0;
    if (jack_get_cycle_times(jack.client(), &cycleStart, &cycleUsecs, &nextUsecs, &periodUsecs) !=
        0)
        cycleStart = jack_last_frame_time(jack.client());
    jack_nframes_t last = 0;
    Message m;
    while (jack_ringbuffer_peek(ring_, reinterpret_cast<char*>(&m), sizeof m) == sizeof m) {
        // One period late, a message handed over by now belongs to this cycle or a later one
        // (it waits in the ring until then); one that came late goes at the cycle's start.
        jack_nframes_t frame = jack_time_to_frames(jack.client(), m.due) + frames;
        auto offset = static_cast<int32_t>(frame - cycleStart);
        if (offset >= static_cast<int32_t>(frames)) break; // a later cycle's
        jack_nframes_t at = std::max(last, static_cast<jack_nframes_t>(std::max(offset, 0)));
        jack_midi_data_t* data = jack_midi_event_reserve(buffer, at, m.size);
        if (!data) break; // the buffer is full: the rest goes in the next cycle
        std::memcpy(data, m.bytes, m.size);
        jack_ringbuffer_read_advance(ring_, sizeof m);
        last = at;
    }
}
