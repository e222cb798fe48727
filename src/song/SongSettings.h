#pragma once

#include "core/Hsl.h"

#include <optional>

// What the user set for one part: whether it is muted or soloed, and whether he plays it
// himself (empty: the part is his when it is muted).
struct PartFlags {
    bool muted = false;
    bool soloed = false;
    std::optional<bool> playedByMe;

    bool isDefault() const { return !muted && !soloed && !playedByMe; }
    bool operator==(const PartFlags&) const = default;
};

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
    // Every part's flags are the default ones when a song is cleared.
    virtual PartFlags partFlags(int part) const = 0;
    // False (logged) for a part number no song can have.
    virtual bool setPartFlags(int part, const PartFlags& flags) = 0;
};
