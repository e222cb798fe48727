#pragma once

// Asks for a real-time scheduling priority for the calling thread the way desktop
// audio programs do: SCHED_FIFO directly when the process may (root, or an
// RLIMIT_RTPRIO that allows it), otherwise through RealtimeKit on the system D-Bus when
// it runs. The way taken, or why none, is logged once per process; without a priority
// the thread runs on as before.
class RealtimePriority {
public:
    enum class Way { Direct, RealtimeKit, None };
    static constexpr int kPriority = 10;

    static Way raiseCurrentThread(); // the thread to raise
};
