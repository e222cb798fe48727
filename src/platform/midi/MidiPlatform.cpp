/*
 * Matches a stored device name against a listed one, accepting the plain name or its ALSA or JACK
 * form.
 */
#include "platform/midi/MidiPlatform.h"

std::string MidiPlatform::shownName(const std::string& api, const std::string& name) {
    return api + ": " + name;
}

bool MidiPlatform::nameMatches(const std::string& shown, const std::string& wanted) {
    if (shown == wanted) return true;
    for (const char* api : {"ALSA", "JACK"})
        if (shown == shownName(api, wanted)) return true;
    return false;
}
