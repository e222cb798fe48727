#pragma once

// The program clock: a monotonic reading with an arbitrary origin, fixed for the
// process. Callers only take differences or compare readings. Any thread.
double clockMicroseconds();
double clockSeconds();

// While one exists, the program clock reads this simulated time instead of the steady
// clock: frames drawn offline (rendered pictures, video) run the same clock steps,
// smoothing and decay as playback, at any speed. One at a time; UI thread.
class SimulatedClock {
public:
    explicit SimulatedClock(double startSeconds);
    ~SimulatedClock();
    SimulatedClock(const SimulatedClock&) = delete;
    SimulatedClock& operator=(const SimulatedClock&) = delete;

    void advance(double seconds);
    double now() const;
};
