/*
 * Serves readings from one of two sources, the steady clock or a stored time, chosen by a flag on
 * each call. A SimulatedClock stores its start time and then raises the flag; its destructor
 * lowers the flag again. The two sources have unrelated origins, so readings from either side of a
 * switch must not be compared.
 */
#include "core/Clock.h"

#include <atomic>
#include <chrono>

namespace {

// The simulated time in microseconds, used while `simulated` is set.
std::atomic<bool> simulated{false};
std::atomic<double> simulatedMicroseconds{0.0};

} // namespace

double clockMicroseconds() {
    if (simulated.load(std::memory_order_acquire))
        return simulatedMicroseconds.load(std::memory_order_relaxed);
    using Microseconds = std::chrono::duration<double, std::micro>;
    return std::chrono::duration_cast<Microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double clockSeconds() {
    return clockMicroseconds() * 1e-6;
}

SimulatedClock::SimulatedClock(double startSeconds) {
    simulatedMicroseconds.store(startSeconds * 1e6, std::memory_order_relaxed);
    // Raised after the time is stored: release here pairs with the acquire in clockMicroseconds,
    // so a reader that sees the flag also sees the start time.
    simulated.store(true, std::memory_order_release);
}

SimulatedClock::~SimulatedClock() {
    simulated.store(false, std::memory_order_release);
}

void SimulatedClock::advance(double seconds) {
    simulatedMicroseconds.store(simulatedMicroseconds.load(std::memory_order_relaxed) +
                                    seconds * 1e6,
                                std::memory_order_relaxed);
}

double SimulatedClock::now() const {
    return simulatedMicroseconds.load(std::memory_order_relaxed) * 1e-6;
}
