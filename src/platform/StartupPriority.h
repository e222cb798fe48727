#pragma once

#include <sys/types.h>

// Lets the program's start-up run ahead of other programs' work where the system allows
// it, so that a busy machine holds the first picture back less: raise() lowers the
// calling thread's nice value, and every thread it starts meanwhile (loading the song,
// the sound font, the renderer's workers) inherits it; restore() puts every thread still
// at that value back. Without the right to (CAP_SYS_NICE, or an RLIMIT_NICE that allows
// it) nothing changes. Linux nice values belong to threads, not to the process.
//
// Threads: both calls on the thread that raised, restore() once the first picture is up.
class StartupPriority {
public:
    static constexpr int kSteps = 10; // as far as desktop sound servers raise theirs

    StartupPriority() = default;
    ~StartupPriority() { restore(); }
    StartupPriority(const StartupPriority&) = delete;
    StartupPriority& operator=(const StartupPriority&) = delete;

    // True when the calling thread now runs raised.
    bool raise();
    // Back to the nice value from before raise(), for every thread raised with it.
    void restore();
    bool isRaised() const { return raised_; }
    // The nice values before and while raised.
    int normalNice() const { return normal_; }
    int raisedNice() const { return raisedTo_; }

private:
    // Threads at the raised value put back, in one look at the process's threads.
    int restoreOnce();

    bool raised_ = false;
    int normal_ = 0;
    int raisedTo_ = 0;
};
