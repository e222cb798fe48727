#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C in the terminal, a service manager's stop)
// taken through the event loop: the handler only writes the signal's number into a pipe,
// and a QSocketNotifier on the pipe's other end hands it to the program on the UI thread,
// where it can end the program in order. One instance at a time.
class QtTerminationSignals {
public:
    using Handler = std::function<void(int signal)>; // UI thread

    // Needs the Qt application; the signals keep their old handling until then.
    explicit QtTerminationSignals(Handler handler);
    ~QtTerminationSignals(); // the signals' old handling comes back
    QtTerminationSignals(const QtTerminationSignals&) = delete;
    QtTerminationSignals& operator=(const QtTerminationSignals&) = delete;

    static constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};

private:
    void take();

    Handler handler_;
    int pipe_[2] = {-1, -1};
    struct sigaction old_[3] = {};
    std::unique_ptr<QSocketNotifier> notifier_;
};
