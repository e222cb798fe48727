/*
 * Turns SIGINT and SIGTERM into a flag that running commands poll, once install() has set the
 * handler.
 */
#include "tools/StopSignals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopSignal = 0;
bool stopAcknowledged = false;

void onSignal(int signal) { // in a signal handler
    // The first signal stays: SIGINT, then SIGTERM, still gives status 130.
    if (stopSignal == 0) stopSignal = signal;
}

} // namespace

void StopSignals::install() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restartable system calls resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int StopSignals::caught() {
    return stopSignal;
}

const char* StopSignals::name(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

void StopSignals::acknowledge() {
    stopAcknowledged = true;
}

bool StopSignals::acknowledged() {
    return stopAcknowledged;
}
