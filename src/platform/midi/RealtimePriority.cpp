/*
 * Raises the calling thread to real-time scheduling in two steps: SCHED_FIFO set directly when the
 * user or the resource limit permits it, then a request to RealtimeKit over D-Bus if that was not
 * permitted or failed. Both helpers act on the thread that calls them, so the call must come from
 * the thread to be raised. A failed RealtimeKit request hands back its reason for the log line.
 */
#include "platform/midi/RealtimePriority.h"

#include "core/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// pthread_setschedparam returns its error code instead of setting errno, so the code is passed out
// through error.
bool setFifo(int priority, int& error) {
    sched_param param{};
    param.sched_priority = priority;
    error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    return error == 0;
}

// RealtimeKit grants a priority only to a process that limits its real-time CPU time.
bool askRealtimeKit(int priority, QString& why) {
    if (!QCoreApplication::instance()) {
        why = "no application object";
        return false;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        why = "no system D-Bus";
        return false;
    }
    QDBusInterface rtkit("org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                         "org.freedesktop.RealtimeKit1", bus);
    rtkit.setTimeout(1000);
    if (!rtkit.isValid()) {
        why = "RealtimeKit does not run";
        return false;
    }
    // The lower value wins: asking for 10 where the service allows 5 requests 5.
    QVariant max = rtkit.property("MaxRealtimePriority");
    if (max.isValid()) priority = std::min(priority, max.toInt());
    QVariant maxTime = rtkit.property("RTTimeUSecMax");
    rlimit limit{};
    rlim_t usec = maxTime.isValid() ? static_cast<rlim_t>(maxTime.toLongLong()) : 200000;
    // Microseconds of CPU time a real-time thread may use without a blocking call. The limit holds
    // for the whole process and has to be in place before the request below.
    limit.rlim_cur = limit.rlim_max = usec;
    setrlimit(RLIMIT_RTTIME, &limit);
    QDBusReply<void> reply =
        rtkit.call("MakeThreadRealtime", static_cast<qulonglong>(syscall(SYS_gettid)),
                   static_cast<uint>(priority));
    if (!reply.isValid()) {
        why = reply.error().message();
        return false;
    }
    return true;
}

} // namespace

RealtimePriority::Way RealtimePriority::raiseCurrentThread() {
    // Each way out logs its line, the first time only.
    static std::atomic<bool> logged{false};
    // exchange() returns false to exactly one caller, even when several threads arrive together.
    const bool first = !logged.exchange(true);
    rlimit limit{};
    bool allowed = geteuid() == 0 ||
                   (getrlimit(RLIMIT_RTPRIO, &limit) == 0 &&
                    (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= rlim_t(kPriority)));
    int error = 0;
    if (allowed && setFifo(kPriority, error)) {
        if (first)
            dprintf("MidiStream: real-time priority %d for the stream thread (%s)", kPriority,
                    geteuid() == 0 ? "root" : "RLIMIT_RTPRIO");
        return Way::Direct;
    }
    QString why;
    if (askRealtimeKit(kPriority, why)) {
        if (first) dprintf("MidiStream: real-time priority for the stream thread (RealtimeKit)");
        return Way::RealtimeKit;
    }
    if (first)
        dprintf("MidiStream: no real-time priority for the stream thread (%s; RealtimeKit: %s)",
                allowed ? std::strerror(error) : "RLIMIT_RTPRIO is 0", qPrintable(why.left(80)));
    return Way::None;
}
