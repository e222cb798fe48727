// The start-up's raised priority: taken by the threads started meanwhile, and given back
// by every thread that still has it, while a thread that chose its own keeps that.
#include "platform/StartupPriority.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

pid_t currentThread() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

int niceOf(pid_t thread) {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

// A thread that waits, so that its nice value can be read from outside, until let go.
class WaitingThread {
public:
    explicit WaitingThread(int ownNice = 0, bool chooseOwn = false)
        : thread_([this, ownNice, chooseOwn] {
              if (chooseOwn) setpriority(PRIO_PROCESS, static_cast<id_t>(currentThread()), ownNice);
              std::unique_lock lock(mutex_);
              id_ = currentThread();
              changed_.notify_all();
              changed_.wait(lock, [this] { return done_; });
          }) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return id_ != 0; });
    }
    ~WaitingThread() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    WaitingThread(const WaitingThread&) = delete;
    WaitingThread& operator=(const WaitingThread&) = delete;
    int nice() const { return niceOf(id_); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    pid_t id_ = 0;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

TEST(StartupPriorityTest, ThreadsStartedMeanwhileGoBackWithTheOneThatRaised) {
    // A thread of its own, so that the test runner's nice value is never touched.
    std::thread([] {
        const int before = niceOf(currentThread());
        StartupPriority priority;
        if (!priority.raise()) {
            EXPECT_EQ(niceOf(currentThread()), before);
            EXPECT_FALSE(priority.isRaised());
            return; // no right to raise here: nothing changed, which is all there is to see
        }
        EXPECT_EQ(priority.normalNice(), before);
        EXPECT_LT(priority.raisedNice(), before);
        EXPECT_EQ(niceOf(currentThread()), priority.raisedNice());
        WaitingThread inherits;
        WaitingThread choseItsOwn(before + 5, true);
        EXPECT_EQ(inherits.nice(), priority.raisedNice());

        priority.restore();
        EXPECT_FALSE(priority.isRaised());
        EXPECT_EQ(niceOf(currentThread()), before);
        EXPECT_EQ(inherits.nice(), before);
        EXPECT_EQ(choseItsOwn.nice(), before + 5);
        priority.restore(); // a second time changes nothing
        EXPECT_EQ(choseItsOwn.nice(), before + 5);
    }).join();
}
