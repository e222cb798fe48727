/*
 * Reads the steady clock, and lets a SimulatedClock put its own time in front of it through two
 * atomics: a flag and the simulated seconds.
 */
#include "core/Clock.h"

#include <chrono>

double clockMicroseconds() {
    using Microseconds = std::chrono::duration<double, std::micro>;
    return std::chrono::duration_cast<Microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double clockSeconds() {
    return clockMicroseconds() * 1e-6;
}

double Clock::seconds() const {
    // Acquire pairs with the constructor's release: whoever sees the flag also sees the start
    // time.
    if (simulated_.load(std::memory_order_acquire))
        return simulatedSeconds_.load(std::memory_order_relaxed);
    return clockSeconds();
}

SimulatedClock::SimulatedClock(Clock& clock, double startSeconds) : clock_(clock) {
    clock_.simulatedSeconds_.store(startSeconds, std::memory_order_relaxed);
    clock_.simulated_.store(true, std::memory_order_release);
}

SimulatedClock::~SimulatedClock() {
    clock_.simulated_.store(false, std::memory_order_release);
}

void SimulatedClock::advance(double seconds) {
    // A load and a store, not one atomic step, so only one thread may advance.
    clock_.simulatedSeconds_.store(now() + seconds, std::memory_order_relaxed);
}

double SimulatedClock::now() const {
    return clock_.simulatedSeconds_.load(std::memory_order_relaxed);
}
