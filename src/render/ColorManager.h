#pragma once

#include "core/Hsl.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class Configuration;
class PartManager;
class PartStates;
class ViewManager;
struct KivEvent;
struct ViewHooks;

// Every colour the displays give to notes: an off and an on colour per part and per
// harmonic index (fifths from the tonic), the background and foreground, and the tonic.
// Each Hsl value carries its ready COLORREF, so a lookup per note per frame is a table
// access. The notes of a part not sent (muted, or not soloed) are drawn faded toward the
// background, in every colouring. Window thread only.
class ColorManager {
public:
    static constexpr int harmonicCount = 12;
    // What is left of a faded note's colour, the rest being background.
    static constexpr double FADED = 0.3;

    ColorManager(Configuration& config, const PartManager& parts, ViewHooks& calls,
                 const ViewManager& view, const PartStates& states);
    // Back to the constructed state (for tests).
    void reset();

    // Lookups of the displays: the event's colour, faded when its part is not sent.
    std::uint32_t colorRef(const KivEvent* event, bool on) const;
    Hsl hsl(const KivEvent* event, bool on) const;
    std::uint32_t backgroundColor() const { return backgroundColor_; }
    std::uint32_t foregroundColor() const { return foregroundColor_; }
    std::uint32_t offHarmonicColor(int i) const;
    std::uint32_t onHarmonicColor(int i) const;
    std::uint32_t offPartColor(int i) const;
    std::uint32_t onPartColor(int i) const;
    std::uint32_t offDefaultColor() const { return offDefaultColor_; }
    std::uint32_t onDefaultColor() const { return onDefaultColor_; }

    // Copies of the HSL values (for the colour dialog and the song writer); an index out
    // of range gives the default colours.
    Hsl offPartHsl(int i) const;
    Hsl onPartHsl(int i) const;
    Hsl offHarmonicHsl(int i) const;
    Hsl onHarmonicHsl(int i) const;
    Hsl backgroundHsl() const { return backgroundHsl_; }
    Hsl foregroundHsl() const { return foregroundHsl_; }
    Hsl offDefaultHsl() const { return offDefaultHsl_; }
    Hsl onDefaultHsl() const { return onDefaultHsl_; }

    // Fifths from the tonic, 0..11.
    int harmonicIndex(int pitch) const;
    int tonic() const { return static_cast<int>(tonic_); }
    int partColorCount() const { return static_cast<int>(offPartHsl_.size()); }

    // Parts beyond the end are filled with the given pair up to part i. Returns false
    // (and logs) for a part number no song can have.
    bool setPartHsl(int i, const Hsl& off, const Hsl& on);
    void setHarmonicHsl(int i, const Hsl& off, const Hsl& on);
    void setBackgroundHsl(const Hsl& hsl);
    void setForegroundHsl(const Hsl& hsl);
    void defaultBackground();
    // Takes a pitch 0..127; anything else is logged and refused.
    bool setTonic(int pitch);
    void invert();
    // The background is light (the colours were inverted from the dark default).
    bool isLight() const { return backgroundHsl_.l > 0.5; }

    // The colours of a song just read: the harmonic colours from the settings, a hue for
    // each part with notes, the default background.
    void assignPartColors();
    // A hue for each part with notes and the default colours for the others; the tonic
    // and the background stay (a live take gains parts while it is shown).
    void colorParts();
    void loadHarmonicColors();

    // Highest part number a colour may be set for.
    static constexpr int maxPartNumber = 1048575;

private:
    void initHarmonicColors();
    std::uint32_t ownColorRef(const KivEvent* event, bool on) const;
    Hsl ownHsl(const KivEvent* event, bool on) const;
    bool faded(const KivEvent* event) const;
    void setHarmonic(int i, const Hsl& off, const Hsl& on);

    Configuration& configuration_;
    const PartManager& partManager_;
    ViewHooks& hooks_;
    const ViewManager& viewManager_;
    const PartStates& partStates_;
    std::vector<Hsl> offPartHsl_;
    std::vector<Hsl> onPartHsl_;
    std::vector<Hsl> offHarmonicHsl_;
    std::vector<Hsl> onHarmonicHsl_;
    Hsl backgroundHsl_;
    Hsl foregroundHsl_;
    Hsl onDefaultHsl_;
    Hsl offDefaultHsl_;
    std::vector<std::uint32_t> offPartColor_;
    std::vector<std::uint32_t> onPartColor_;
    std::vector<std::uint32_t> offHarmonicColor_;
    std::vector<std::uint32_t> onHarmonicColor_;
    std::uint32_t backgroundColor_ = 0;
    std::uint32_t foregroundColor_ = 0;
    std::uint32_t offDefaultColor_ = 0x646464;
    std::uint32_t onDefaultColor_ = 0xFFFFFF;
    std::uint32_t tonic_ = 0;
    // Parts whose missing colour was logged since the part colours last changed: the
    // displays ask every frame, and the log keeps every line for the whole run.
    mutable std::unordered_set<int> missingLogged_;
};
