#include "core/Thread.h"

#include "core/Log.h"

#include <system_error>

Thread::~Thread() {
    stop();
}

void Thread::entry(Thread* thread) {
    // An exception must not leave the thread (that would end the process).
    try {
        thread->Run();
    } catch (...) {
        dprintf("ERROR: Thread::Run() ended by an exception");
    }
}

bool Thread::start() {
    if (handle.joinable()) {
        dprintf("ERROR: Thread::start() thread already running");
        return false;
    }
    stopping = false;
    try {
        handle = std::thread(entry, this);
    } catch (const std::system_error& error) {
        dprintf("ERROR: Thread::start() failed: %s", error.what());
        return false;
    }
    started = true;
    return true;
}

bool Thread::stop() {
    if (!handle.joinable()) return true;
    stopping = true;
    if (handle.get_id() == std::this_thread::get_id()) return false;
    // Called from ~Thread only as a last resort: a class that overrides wake stops in
    // its own destructor (see Thread.h).
    wake(); // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall)
    handle.join();
    return true;
}

void Thread::reset() {
    stop();
    stopping = false;
    started = false;
}
