/*
 * Lists the MIDI ports of a running JACK server and opens them by name. Each listing goes through
 * a short-lived client that is closed again before the names are returned; opening is passed on to
 * JackOutputSink and JackInputPort, whose null result reaches the caller unchanged.
 */
#include "platform/midi/jack/JackPorts.h"

#include "core/Log.h"
#include "platform/midi/jack/JackInputPort.h"
#include "platform/midi/jack/JackOutputSink.h"
#include "platform/midi/rtmidi/SystemMidiLog.h"

#include <jack/jack.h>

#include <mutex>

namespace {

// Other clients' MIDI ports with these flags (JackPortIsInput: the ones we send to).
std::vector<std::string> listPorts(unsigned long flags) {
    static std::mutex mutex;
    // 0 until the first call, then 1 for a server and 2 for none, so the first call logs either
    // way. Inputs and outputs share it, hence the mutex.
    static int lastState = 0;
    SystemMidiLog::install();
    // JackNoStartServer keeps a mere listing from launching a server.
    jack_status_t status{};
    jack_client_t* client = jack_client_open("orvanel-probe", JackNoStartServer, &status);
    {
        std::lock_guard lock(mutex);
        int state = client ? 1 : 2;
        if (state != lastState) {
            lastState = state;
            if (client)
                dprintf("MIDI: JACK ports available");
            else
                dprintf("MIDI: no JACK ports (no JACK server running)");
        }
    }
    std::vector<std::string> names;
    if (!client) return names;
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (const char** port = ports; *port; ++port)
            names.emplace_back(*port);
        // The array belongs to the caller and must go back through jack_free; the names were
        // copied out before that.
        jack_free(static_cast<void*>(ports));
    }
    jack_client_close(client);
    return names;
}

} // namespace

std::vector<std::string> JackPorts::inputs() {
    // JACK's flags are seen from the port's side: a port that puts data out is one we can receive
    // from.
    return listPorts(JackPortIsOutput);
}

std::vector<std::string> JackPorts::outputs() {
    return listPorts(JackPortIsInput);
}

std::unique_ptr<MidiOutputSink> JackPorts::openOutput(const std::string& name,
                                                      std::function<void()> onLost) {
    return JackOutputSink::open(name, std::move(onLost));
}

std::unique_ptr<MidiInputPort> JackPorts::openInput(const std::string& name,
                                                    MidiInputHandOver& handOver,
                                                    std::function<void()> onLost) {
    return JackInputPort::open(name, handOver, std::move(onLost));
}
