#include "platform/StartupPriority.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A thread's nice value, or nothing when it has ended.
bool niceOf(pid_t thread, int& nice) {
    errno = 0;
    nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return !(nice == -1 && errno != 0);
}

} // namespace

bool StartupPriority::raise() {
    if (raised_) return true;
    const auto self = static_cast<pid_t>(syscall(SYS_gettid));
    if (!niceOf(self, normal_)) return false;
    // The most RLIMIT_NICE grants (20 - limit) when more is not allowed.
    int target = std::max(normal_ - kSteps, -20);
    for (;;) {
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(self), target) == 0) break;
        rlimit limit{};
        if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
        const int allowed = 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40));
        if (allowed <= target || allowed >= normal_) return false;
        target = allowed;
    }
    raisedTo_ = target;
    raised_ = true;
    return true;
}

void StartupPriority::restore() {
    if (!raised_) return;
    raised_ = false;
    // A raised thread may start another while it is being put back: look again until
    // a look finds none left.
    int passes = 0;
    while (restoreOnce() > 0 && ++passes < 4)
        continue;
}

int StartupPriority::restoreOnce() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), normal_);
        return 0;
    }
    int restored = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const auto thread = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        int nice = 0;
        // Threads that chose a value of their own keep it.
        if (niceOf(thread, nice) && nice == raisedTo_ &&
            setpriority(PRIO_PROCESS, static_cast<id_t>(thread), normal_) == 0)
            ++restored;
    }
    closedir(tasks);
    return restored;
}
