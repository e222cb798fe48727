/*
 * Passes the song's settings to and from the objects that use them, with no copy here. Colours and
 * tonic go to the colour manager, the width to the scope, note height and colouring mode to the
 * view, and channel forcing to the MIDI manager. Mutes, solos and played-by-me flags go to the
 * part states.
 */
#include "ui/PlayerSongSettings.h"

#include "core/Log.h"
#include "midi/MidiManager.h"
#include "midi/PartStates.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"

Hsl PlayerSongSettings::offPartHsl(int part) const {
    return colorManager_.offPartHsl(part);
}

Hsl PlayerSongSettings::onPartHsl(int part) const {
    return colorManager_.onPartHsl(part);
}

bool PlayerSongSettings::setPartHsl(int part, const Hsl& off, const Hsl& on) {
    return colorManager_.setPartHsl(part, off, on);
}

Hsl PlayerSongSettings::backgroundHsl() const {
    return colorManager_.backgroundHsl();
}

void PlayerSongSettings::setBackgroundHsl(const Hsl& hsl) {
    colorManager_.setBackgroundHsl(hsl);
}

void PlayerSongSettings::defaultBackground() {
    colorManager_.defaultBackground();
}

int PlayerSongSettings::tonic() const {
    return colorManager_.tonic();
}

// False comes straight from the colour manager, so the caller learns that the pitch was not taken.
bool PlayerSongSettings::setTonic(int pitch) {
    return colorManager_.setTonic(pitch);
}

double PlayerSongSettings::scopeWidth() const {
    // The width the user chose, not the span the scope has for this song (a short song
    // narrows it); 0 stands for the default.
    const double width = scopeManager_.scopeDuration();
    return width > 0 ? width : ScopeManager::DEFAULT_SPAN;
}

void PlayerSongSettings::setScopeWidth(double seconds) {
    scopeManager_.setScopeDuration(seconds);
}

double PlayerSongSettings::noteHeight() const {
    return viewManager_.noteHeight();
}

void PlayerSongSettings::setNoteHeight(double height) {
    viewManager_.setNoteHeight(height);
}

int PlayerSongSettings::coloringMode() const {
    return static_cast<int>(viewManager_.coloringMode());
}

// The number must be a ColoringMode value, as the cast checks nothing. It is the reverse of the
// cast in coloringMode, so a mode read there can be passed back here.
void PlayerSongSettings::setColoringMode(int mode) {
    viewManager_.setSongColoringMode(static_cast<ViewManager::ColoringMode>(mode));
}

bool PlayerSongSettings::forceChannelOne() const {
    return midiManager_.getForceChannelOnePlayback();
}

void PlayerSongSettings::setForceChannelOne(bool force) {
    midiManager_.setSongForceChannelOne(force);
}

PartFlags PlayerSongSettings::partFlags(int part) const {
    return {partStates_.isMuted(part), partStates_.isSoloed(part),
            partStates_.playedByMeChoice(part)};
}

bool PlayerSongSettings::setPartFlags(int part, const PartFlags& flags) {
    // setMuted goes first because its result decides whether the part is accepted. On a refusal
    // the solo and played-by-me flags are left as they were.
    if (!partStates_.setMuted(part, flags.muted)) {
        dprintf("ERROR: flags of part %d refused", part);
        return false;
    }
    partStates_.setSoloed(part, flags.soloed);
    partStates_.setPlayedByMe(part, flags.playedByMe);
    return true;
}
