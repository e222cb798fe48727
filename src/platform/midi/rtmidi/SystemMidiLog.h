#pragma once

// Routes the messages that the ALSA and JACK libraries would print to standard error
// into the log (through the library log, so a repeated message is logged once).
class SystemMidiLog {
public:
    // Installs the handlers once; any later call does nothing.
    static void install();
};
