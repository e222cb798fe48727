/*
 * Reads the steady clock as fractional microseconds; the seconds form scales that same reading by
 * 1e-6.
 */
#include "app/Clock.h"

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
