#include "platform/midi/jack/JackInputPort.h"

#include "core/Clock.h"
#include "core/MidiConstants.h"
#include "platform/midi/MidiInputHandOver.h"

#include <jack/midiport.h>

std::unique_ptr<JackInputPort> JackInputPort::open(const std::string& peer,
                                                   MidiInputHandOver& handOver,
                                                   std::function<void()> onLost) {
    std::unique_ptr<JackInputPort> port(new JackInputPort());
    port->jack_ = JackClient::open(
        false, peer,
        [&handOver](JackClient& jack, jack_nframes_t frames) { process(handOver, jack, frames); },
        std::move(onLost));
    if (!port->jack_) return nullptr;
    return port;
}

const char* JackInputPort::lostReason() const {
    return jack_->serverStopped() ? JackClient::kStoppedReason : nullptr;
}

void JackInputPort::process(MidiInputHandOver& handOver, JackClient& jack,
                            jack_nframes_t frames) { // JACK thread
    void* buffer = jack_port_get_buffer(jack.port(), frames);
    uint32_t count = jack_midi_get_event_count(buffer);
    if (count == 0) return;
    // What arrives in this cycle came in during the one before: its frames, a period
    // back, are when it was received. The two clocks read together place them on ours.
    jack_nframes_t received = jack_last_frame_time(jack.client()) - frames;
    double offset = clockSeconds() - static_cast<double>(jack_get_time()) * 1e-6;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
        uint8_t status = event.buffer[0];
        // Short messages only: no system exclusive, clock or active sensing.
        if (status < STATUS_BIT || status == SYSEX || status == MTC_QUARTER_FRAME ||
            status == TIMING_CLOCK || status == ACTIVE_SENSING)
            continue;
        uint8_t data1 = event.size > 1 ? event.buffer[1] & DATA_MASK : 0;
        uint8_t data2 = event.size > 2 ? event.buffer[2] & DATA_MASK : 0;
        jack_time_t at = jack_frames_to_time(jack.client(), received + event.time);
        handOver.push(status, data1, data2, static_cast<double>(at) * 1e-6 + offset);
    }
}
