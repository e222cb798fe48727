#include "platform/midi/jack/JackInputPort.h"

#include "core/Clock.h"
#include "platform/midi/MidiInputHandOver.h"

#include <jack/midiport.h>

std::unique_ptr<JackInputPort> JackInputPort::open(const std::string& peer,
                                                   MidiInputHandOver& handOver,
                                                   std::function<void()> onLost) {
    std::unique_ptr<JackInputPort> port(new JackInputPort());
    port->peer_ = peer;
    port->jack_ = JackClient::open(
        false, peer,
        [&handOver, self = port.get()](JackClient& jack, jack_nframes_t frames) {
            self->process(handOver, jack, frames);
        },
        std::move(onLost));
    if (!port->jack_) return nullptr;
    return port;
}

const char* JackInputPort::lostReason() const {
    if (jack_->serverStopped()) return JackClient::kStoppedReason;
    // A look into the server's port table in shared memory: no request to the server.
    return jack_port_by_name(jack_->client(), peer_.c_str()) ? nullptr : kGoneReason;
}

void JackInputPort::process(MidiInputHandOver& handOver, JackClient& jack,
                            jack_nframes_t frames) { // JACK thread
    void* buffer = jack_port_get_buffer(jack.port(), frames);
    uint32_t count = jack_midi_get_event_count(buffer);
    if (count == 0) return;
    // What arrives in this cycle came in during the one before: its frames, a period
    // back, are when it was received. The two clocks read together place them on ours;
    // both run at the same rate, so the largest difference seen is the true one (a
    // thread kept waiting between the two reads only makes it smaller).
    jack_nframes_t received = jack_last_frame_time(jack.client()) - frames;
    const double sample = clockSeconds() - static_cast<double>(jack_get_time()) * 1e-6;
    if (!haveOffset_ || sample > clockOffset_) clockOffset_ = sample;
    haveOffset_ = true;
    const double offset = clockOffset_;
    // The cycle's messages go over together, so the UI thread's drain and this thread
    // meet on the hand-over's lock once a cycle, not once a message.
    constexpr size_t kBatch = 256;
    MidiInputHandOver::Message batch[kBatch];
    size_t batched = 0;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0) continue;
        const double at =
            static_cast<double>(jack_frames_to_time(jack.client(), received + event.time)) * 1e-6 +
            offset;
        MidiInputParser::Message m;
        for (size_t b = 0; b < event.size; ++b) {
            if (!parser_.feed(event.buffer[b], m)) continue;
            batch[batched++] = {m.status, m.data1, m.data2, at};
            if (batched == kBatch) {
                handOver.push(batch, batched);
                batched = 0;
            }
        }
        parser_.endEvent();
    }
    if (batched) handOver.push(batch, batched);
    if (const MidiInputParser::Skipped skipped = parser_.takeSkipped(); skipped.any())
        handOver.countSkipped(skipped.strayBytes, skipped.truncatedMessages);
}
