#pragma once

// SIGINT and SIGTERM stop a command of the tool in order rather than end the process
// where it stands: the handler only notes the signal; the command's loops look at it,
// stop and silence the output, drop files not yet complete (a recording keeps what it
// has), say so in one line, and the tool exits 128 + the signal (130, 143).
class StopSignals {
public:
    static void install();
    // The signal that asked to stop, or 0.
    static int caught();
    // "SIGINT", "SIGTERM".
    static const char* name(int signal);
    // The exit status after a stop: 128 + the signal.
    static int status() { return 128 + caught(); }
    // The command took the signal as its ordinary end (record with no length given
    // ends so), gave its own status and said what it did.
    static void acknowledge();
    static bool acknowledged();
};
