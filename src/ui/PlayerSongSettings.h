/*
 * Implements the song code's settings interface on top of the live objects, so that code needs
 * none of their types. Getters read the current state and setters change it at once, with nothing
 * buffered between them.
 */
#pragma once

#include "song/SongSettings.h"

class ColorManager;
class MidiManager;
class PartStates;
class ScopeManager;
class ViewManager;

// The song file's settings as the colours, the scope, the view and the MIDI output keep
// them.
class PlayerSongSettings : public SongSettings {
public:
    // The five objects are held by reference and must outlive this one.
    PlayerSongSettings(ColorManager& colors, ScopeManager& scope, ViewManager& view,
                       MidiManager& midi, PartStates& parts)
        : colorManager_(colors), scopeManager_(scope), viewManager_(view), midiManager_(midi),
          partStates_(parts) {}

    Hsl offPartHsl(int part) const override;
    Hsl onPartHsl(int part) const override;
    bool setPartHsl(int part, const Hsl& off, const Hsl& on) override;
    Hsl backgroundHsl() const override;
    void setBackgroundHsl(const Hsl& hsl) override;
    void defaultBackground() override;
    int tonic() const override;
    bool setTonic(int pitch) override;
    // Gives a positive width even when the scope holds 0 for the default, so it may differ from
    // the stored value.
    double scopeWidth() const override;
    void setScopeWidth(double seconds) override;
    double noteHeight() const override;
    void setNoteHeight(double height) override;
    int coloringMode() const override;
    void setColoringMode(int mode) override;
    bool forceChannelOne() const override;
    void setForceChannelOne(bool force) override;
    PartFlags partFlags(int part) const override;
    // False means the part was refused and none of its flags were passed on after the mute.
    bool setPartFlags(int part, const PartFlags& flags) override;

private:
    ColorManager& colorManager_;
    ScopeManager& scopeManager_;
    ViewManager& viewManager_;
    MidiManager& midiManager_;
    PartStates& partStates_;
};
