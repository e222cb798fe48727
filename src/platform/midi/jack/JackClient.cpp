/*
 * Connects one MIDI port of ours to one port of a running JACK server and calls the process
 * function in JACK's cycles while active_ is set. The xrun and shutdown callbacks only record what
 * happened; a watch thread does the logging and calls onStopped_. Destruction ends the watch
 * thread first and then closes the client.
 */
#include "platform/midi/jack/JackClient.h"

#include "core/Log.h"
#include "platform/midi/rtmidi/SystemMidiLog.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace {
const char* kOutPortName = "Orvanel Out";
const char* kInPortName = "Orvanel In";
} // namespace

JackClient::JackClient(Process process, std::function<void()> onStopped)
    : process_(std::move(process)), onStopped_(std::move(onStopped)) {}

std::unique_ptr<JackClient> JackClient::open(bool output, const std::string& peer, Process process,
                                             std::function<void()> onStopped) {
    std::unique_ptr<JackClient> jack(new JackClient(std::move(process), std::move(onStopped)));
    // A start that fails part way needs no undoing here: the destructor stops and closes whatever
    // was begun.
    if (!jack->start(output, peer)) return nullptr;
    return jack;
}

bool JackClient::start(bool output, const std::string& peer) {
    SystemMidiLog::install();
    jack_status_t status{};
    client_ = jack_client_open(kClientName, JackNoStartServer, &status);
    if (!client_) {
        dprintf("JACK: cannot open a client for %s (no JACK server running)", peer.c_str());
        return false;
    }
    if (!jack_port_by_name(client_, peer.c_str())) {
        dprintf("JACK: %s port %s is gone", output ? "output" : "input", peer.c_str());
        return false;
    }
    jack_set_process_callback(client_, &JackClient::onProcess, this);
    jack_set_xrun_callback(client_, &JackClient::onXrun, this);
    jack_on_info_shutdown(client_, &JackClient::onShutdown, this);
    port_ = jack_port_register(client_, output ? kOutPortName : kInPortName, JACK_DEFAULT_MIDI_TYPE,
                               output ? JackPortIsOutput : JackPortIsInput, 0);
    if (!port_) {
        dprintf("JACK: cannot make a MIDI port for %s", peer.c_str());
        return false;
    }
    // Set before activation, since JACK may call onProcess() before jack_activate() returns, and
    // that does nothing while the flag is off. The callbacks and port_ must be in place by then.
    active_.store(true);
    if (jack_activate(client_) != 0) {
        active_.store(false);
        dprintf("JACK: cannot activate the client for %s", peer.c_str());
        return false;
    }
    watcher_ = std::thread([this] { watch(); });
    const char* ours = jack_port_name(port_);
    // JACK takes the sending port first, so our port leads for an output and comes second for an
    // input. The client must be active before its ports can be connected.
    int error = output ? jack_connect(client_, ours, peer.c_str())
                       : jack_connect(client_, peer.c_str(), ours);
    if (error != 0) {
        dprintf("JACK: cannot connect %s to %s", output ? ours : peer.c_str(),
                output ? peer.c_str() : ours);
        return false;
    }
    return true;
}

JackClient::~JackClient() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    // The watch thread may be inside onStopped_, so it is waited for before the client goes. That
    // handler must not destroy this client, or the thread would join itself.
    if (watcher_.joinable()) watcher_.join();
    if (!client_) return;
    if (active_.load() && !serverStopped()) jack_deactivate(client_);
    active_.store(false);
    jack_client_close(client_);
}

void JackClient::watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, std::chrono::seconds(1),
                       [&] { return closing_ || (serverStopped() && !stopSeen_); });
        // Reading and clearing in one step loses no xrun counted in between.
        if (uint32_t missed = xruns_.exchange(0))
            dprintf("JACK: %u xruns in the last second (the server missed cycles)", missed);
        if (serverStopped() && !stopSeen_) {
            stopSeen_ = true;
            dprintf("JACK: %s (%s)", kStoppedReason, reason_[0] ? reason_ : "no reason given");
            if (onStopped_) {
                // Unlocked during the handler, so onShutdown() and the destructor can take the
                // mutex meanwhile. stopSeen_ is already set, so the handler runs once.
                lock.unlock();
                onStopped_();
                lock.lock();
            }
        }
        if (closing_) return;
    }
}

int JackClient::onProcess(jack_nframes_t frames, void* self) { // JACK thread
    auto* jack = static_cast<JackClient*>(self);
    if (jack->active_.load(std::memory_order_acquire)) jack->process_(*jack, frames);
    return 0;
}

int JackClient::onXrun(void* self) { // JACK thread
    static_cast<JackClient*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackClient::onShutdown(jack_status_t, const char* reason, void* self) { // JACK thread
    auto* jack = static_cast<JackClient*>(self);
    // The watch thread holds the lock only briefly, and under it the wake-up cannot be
    // missed.
    std::lock_guard lock(jack->mutex_);
    // The reason is written before stopped_ is set, so the watch thread finds it complete. A text
    // longer than the buffer is cut, and a null one becomes empty.
    if (!jack->serverStopped())
        std::snprintf(jack->reason_, sizeof jack->reason_, "%s", reason ? reason : "");
    jack->stopped_.store(true, std::memory_order_release);
    jack->wake_.notify_all();
}
