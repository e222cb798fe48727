#pragma once

#include <atomic>
#include <thread>

// One platform thread around a virtual Run. Stopping is cooperative: stop() raises a
// flag that Run checks, wakes Run through wake(), and joins. A class that overrides
// Run calls stop() in its own destructor, while the members Run uses still exist;
// the base destructor stops as a last resort, so no joinable thread is ever left.
class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts Run on a new thread; false (and logged) if it is already running or the
    // platform refused.
    bool start();
    // Asks Run to return and waits for it; true when no thread is left. Must not be
    // called from the thread itself.
    bool stop();

    bool isStarted() const { return started; } // set by the first successful start
    bool isRunning() const { return handle.joinable(); }

    // Stops the thread and forgets that it ever started.
    void reset();

protected:
    virtual void Run() {}
    // Called by stop() after raising the flag, to end a wait in Run; any thread.
    virtual void wake() {}
    bool stopRequested() const { return stopping; } // any thread

private:
    static void entry(Thread* thread);

    std::thread handle;
    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};
};
