#pragma once

// Told of every new line of the log, on the thread that logged it.
class LogListener {
public:
    virtual void logChanged() = 0; // any thread

protected:
    ~LogListener() = default;
};
