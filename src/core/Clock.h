#pragma once

#include <atomic>

// The steady clock: a monotonic reading with an arbitrary origin, fixed for the process.
// Callers only take differences or compare readings. Any thread.
double clockMicroseconds();
double clockSeconds();

// The program clock, which playback, the note history and the frames run on: the steady
// clock, or a simulated time while a SimulatedClock is on it, so that frames drawn
// offline (rendered pictures, video) run the same clock steps, smoothing and decay as
// playback, at any speed. Any thread.
class Clock {
public:
    double seconds() const;

private:
    friend class SimulatedClock;
    std::atomic<bool> simulated_{false};
    std::atomic<double> simulatedSeconds_{0.0};
};

// Puts a clock on simulated time for its lifetime, starting at startSeconds. One at a
// time per clock; UI thread.
class SimulatedClock {
public:
    SimulatedClock(Clock& clock, double startSeconds);
    ~SimulatedClock();
    SimulatedClock(const SimulatedClock&) = delete;
    SimulatedClock& operator=(const SimulatedClock&) = delete;

    void advance(double seconds);
    double now() const;

private:
    Clock& clock_;
};
