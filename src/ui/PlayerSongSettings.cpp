#include "ui/PlayerSongSettings.h"

#include "midi/MidiObject.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"

Hsl PlayerSongSettings::offPartHsl(int part) const {
    return colorManager.offPartHsl(part);
}

Hsl PlayerSongSettings::onPartHsl(int part) const {
    return colorManager.onPartHsl(part);
}

bool PlayerSongSettings::setPartHsl(int part, const Hsl& off, const Hsl& on) {
    return colorManager.setPartHsl(part, off, on);
}

Hsl PlayerSongSettings::backgroundHsl() const {
    return colorManager.backgroundHsl();
}

void PlayerSongSettings::setBackgroundHsl(const Hsl& hsl) {
    colorManager.setBackgroundHsl(hsl);
}

void PlayerSongSettings::defaultBackground() {
    colorManager.defaultBackground();
}

int PlayerSongSettings::tonic() const {
    return colorManager.tonic();
}

bool PlayerSongSettings::setTonic(int pitch) {
    return colorManager.setTonic(pitch);
}

double PlayerSongSettings::scopeWidth() const {
    // The width the user chose, not the span the scope has for this song (a short song
    // narrows it); 0 stands for the default.
    const double width = scopeManager.scopeDuration();
    return width > 0 ? width : ScopeManager::DEFAULT_SPAN;
}

void PlayerSongSettings::setScopeWidth(double seconds) {
    scopeManager.setScopeDuration(seconds);
}

double PlayerSongSettings::noteHeight() const {
    return viewManager.noteHeight();
}

void PlayerSongSettings::setNoteHeight(double height) {
    viewManager.setNoteHeight(height);
}

int PlayerSongSettings::coloringMode() const {
    return static_cast<int>(viewManager.coloringMode());
}

void PlayerSongSettings::setColoringMode(int mode) {
    viewManager.setColoringMode(static_cast<ViewManager::ColoringMode>(mode));
}

bool PlayerSongSettings::forceChannelOne() const {
    return midiObject.getForceChannelOne();
}

void PlayerSongSettings::setForceChannelOne(bool force) {
    midiObject.setForceChannelOne(force);
}
