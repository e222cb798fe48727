#pragma once

// A stretch of the song played over and over: from start to end, passes times (0: until
// stopped). Off, or with an end not after its start, it plays nothing twice.
struct PlayLoop {
    bool on = false;
    double start = 0.0;
    double end = 0.0;
    int passes = 0;

    bool active() const { return on && end > start; }
    double length() const { return end - start; }
};
