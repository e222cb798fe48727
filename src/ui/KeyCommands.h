#pragma once

#include <cstdint>

class ScopeManager;
class Transport;

// A key pressed in the main window (a first press, not a repeat), with the modifier keys
// held (KEYS_*).
struct KeyCommand {
    uint32_t virtualKey = 0;
    uint8_t modifiers = 0;
};

// The main window's keyboard commands: a table from a key, or a range of keys, and the
// modifiers it needs, to its handler. The keys move the position through the transport
// and zoom the scope. UI thread.
class KeyCommands {
public:
    struct Target {
        Transport& transport;
        ScopeManager& scope;
    };

    enum class Outcome {
        Done,    // carried out (or swallowed, for keys that only modify others)
        Default, // for the platform's default handling
        Unknown, // not a key of this window
    };

    static Outcome run(const KeyCommand& key, const Target& target);
};
