#pragma once

#include <string>

// A port of one of the machine's MIDI systems, as the device lists know it.
struct SystemPort {
    std::string api;  // "ALSA", "JACK"
    std::string name; // as the system gives it
};
