#pragma once

#include <jack/jack.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// One JACK client of ours with one MIDI port, connected to another client's port. The
// owner's process function runs on JACK's real-time thread once a cycle, from
// activation until destruction. Missed cycles (xruns) are counted and logged once a
// second while they last. When the server stops, the shutdown callback only marks the
// client stopped; a thread of the client's own logs it and tells onStopped. The client
// is closed by the destructor, never from a JACK callback.
class JackClient {
public:
    using Process = std::function<void(JackClient& jack, jack_nframes_t frames)>; // JACK thread

    static constexpr const char* kClientName = "Orvanel Player";
    static constexpr const char* kStoppedReason = "the JACK server stopped";

    // output: a port that sends to peer (another client's input port), else one that
    // receives from peer (an output port). onStopped may be empty. Null, logged, when
    // there is no server or the port cannot be made or connected.
    static std::unique_ptr<JackClient> open(bool output, const std::string& peer, Process process,
                                            std::function<void()> onStopped);
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    jack_client_t* client() const { return client_; }
    jack_port_t* port() const { return port_; }
    // The server has gone; the port sends and receives nothing any more. Any thread.
    bool serverStopped() const { return stopped_.load(std::memory_order_acquire); }

private:
    JackClient(Process process, std::function<void()> onStopped);
    bool start(bool output, const std::string& peer);
    void watch(); // the watch thread: logs xruns and the server's end

    static int onProcess(jack_nframes_t frames, void* self);                    // JACK thread
    static int onXrun(void* self);                                              // JACK thread
    static void onShutdown(jack_status_t code, const char* reason, void* self); // JACK thread

    Process process_;
    std::function<void()> onStopped_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::atomic<bool> active_{false}; // the process function may run
    std::atomic<bool> stopped_{false};
    std::atomic<uint32_t> xruns_{0};
    char reason_[128] = {}; // the server's words; under mutex_

    std::mutex mutex_;
    std::condition_variable wake_;
    bool closing_ = false;
    bool stopSeen_ = false;
    std::thread watcher_;
};
