#include "platform/qt/QtTerminationSignals.h"

#include "core/Log.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler knows nothing but this descriptor: writing to a pipe is safe in a signal
// handler, and the event loop does the rest.
std::atomic<int> signalPipe{-1};

void onSignal(int signal) { // any thread, in a signal handler
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    const int fd = signalPipe.load();
    // A full pipe already holds signals enough to end the program.
    if (fd >= 0 && ::write(fd, &number, 1) < 0) errno = saved;
    errno = saved;
}

} // namespace

QtTerminationSignals::QtTerminationSignals(Handler handler) : handler_(std::move(handler)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        dprintf("ERROR: cannot take SIGTERM and SIGINT through the event loop: no pipe");
        return;
    }
    signalPipe = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { take(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(handled); ++i)
        ::sigaction(handled[i], &action, &old_[i]);
}

QtTerminationSignals::~QtTerminationSignals() {
    if (pipe_[0] < 0) return;
    for (size_t i = 0; i < std::size(handled); ++i)
        ::sigaction(handled[i], &old_[i], nullptr);
    signalPipe = -1;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void QtTerminationSignals::take() { // UI thread
    unsigned char number = 0;
    while (::read(pipe_[0], &number, 1) == 1)
        if (handler_) handler_(number);
}
