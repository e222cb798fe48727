#pragma once

#include "core/Hsl.h"

// The settings a song file carries beside its events (colours, widths, modes), kept by
// the layers above the store; the readers set them and the writer reads them.
class SongSettings {
public:
    virtual ~SongSettings() = default;

    virtual Hsl offPartHsl(int part) const = 0;
    virtual Hsl onPartHsl(int part) const = 0;
    virtual bool setPartHsl(int part, const Hsl& off, const Hsl& on) = 0;
    virtual Hsl backgroundHsl() const = 0;
    virtual void setBackgroundHsl(const Hsl& hsl) = 0;
    virtual void defaultBackground() = 0;
    virtual int tonic() const = 0;
    virtual bool setTonic(int pitch) = 0;
    // The scope width in seconds to store: the one the user chose, or the default.
    virtual double scopeWidth() const = 0;
    virtual void setScopeWidth(double seconds) = 0;
    virtual double noteHeight() const = 0;
    virtual void setNoteHeight(double height) = 0;
    virtual int coloringMode() const = 0;
    virtual void setColoringMode(int mode) = 0;
    virtual bool forceChannelOne() const = 0;
    virtual void setForceChannelOne(bool force) = 0;
};
