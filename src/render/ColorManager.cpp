/*
 * Keeps an off and an on colour for each part and each pitch class, and picks the one for an event
 * by the view's colouring mode. Each colour is held twice, as Hsl and as a packed integer, and the
 * setters write both, so drawing converts nothing unless the event's part is faded.
 * assignPartColors() loads the pitch-class colours from the configuration, spreads hues over the
 * parts that have notes and sets the background. The tonic only shifts which pitch-class colour is
 * looked up.
 */
#include "render/ColorManager.h"

#include "core/Configuration.h"
#include "core/Hook.h"
#include "core/Log.h"
#include "core/MidiConstants.h"
#include "midi/PartStates.h"
#include "render/ViewHooks.h"
#include "render/ViewManager.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// A colour mixed with the background: FADED of its own, the rest background.
Rgb fade(const Rgb& c, const Rgb& background) {
    auto mix = [](double own, double back) { return back + (own - back) * ColorManager::FADED; };
    return {mix(c.red, background.red), mix(c.green, background.green),
            mix(c.blue, background.blue)};
}

// Packs red into the lowest byte, then green, then blue, after rounding and clamping each channel:
// red 255, green 128, blue 0 give 0x0080FF.
std::uint32_t toColorRef(const Rgb& c) {
    auto channel = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(nearestInteger(v), 0, 255));
    };
    return channel(c.red) | channel(c.green) << 8 | channel(c.blue) << 16;
}

Rgb fromColorRef(std::uint32_t c) {
    return {double(c & 0xFF), double(c >> 8 & 0xFF), double(c >> 16 & 0xFF)};
}

// The third component is the largest channel over 255, and saturation is the spread over that
// largest channel. So (200, 100, 150) has spread 100, saturation 0.5 and lightness 200 / 255; its
// hue is (100 - 150) / 100 / 6, about -0.083, which wraps to 0.917. A grey has no spread and gets
// hue 0.
Hsl toHsl(const Rgb& c) {
    const double max = std::max({c.red, c.green, c.blue});
    const double min = std::min({c.red, c.green, c.blue});
    const double d = max - min;
    double h = 0;
    if (d > 0) {
        if (max == c.red)
            h = (c.green - c.blue) / d;
        else if (max == c.green)
            h = 2 + (c.blue - c.red) / d;
        else
            h = 4 + (c.red - c.green) / d;
        h /= 6;
        if (h < 0) h += 1;
    }
    return Hsl(h, max > 0 ? d / max : 0, max / 255.0);
}

} // namespace

ColorManager::ColorManager(Configuration& config, const PartManager& parts, ViewHooks& calls,
                           const ViewManager& view, const PartStates& states)
    : configuration_(config), partManager_(parts), hooks_(calls), viewManager_(view),
      partStates_(states) {
    // Sizes the pitch-class tables, which the lookups index without a check.
    reset();
}

void ColorManager::reset() {
    missingLogged_.clear();
    offPartHsl_.clear();
    onPartHsl_.clear();
    offPartColor_.clear();
    onPartColor_.clear();
    backgroundHsl_ = Hsl();
    foregroundHsl_ = Hsl();
    onDefaultHsl_ = Hsl(0, 0, 1.0);
    // 100 / 255 is the same grey as the packed 0x646464 below; the two forms have to agree.
    offDefaultHsl_ = Hsl(0, 0, 100 / 255.0);
    backgroundColor_ = 0;
    foregroundColor_ = 0;
    offDefaultColor_ = 0x646464;
    onDefaultColor_ = 0xFFFFFF;
    tonic_ = 0;
    initHarmonicColors();
}

void ColorManager::initHarmonicColors() {
    offHarmonicHsl_.assign(harmonicCount, Hsl());
    onHarmonicHsl_.assign(harmonicCount, Hsl());
    offHarmonicColor_.assign(harmonicCount, 0);
    onHarmonicColor_.assign(harmonicCount, 0);
    for (int i = 0; i < harmonicCount; ++i) {
        // Hues start at 2/3 and step by a twelfth, wrapping at 1: index 6 gives 0.5 + 0.667 =
        // 1.167, so 0.167.
        double h = i / 12.0 + 2.0 / 3.0;
        if (h >= 1) h -= 1;
        setHarmonic(i, Hsl(h, 0.9, 0.4), Hsl(h, 0.5, 0.7));
    }
}

// Writes the Hsl and packed forms together so they cannot disagree. The index is not checked here;
// callers pass one within harmonicCount.
void ColorManager::setHarmonic(int i, const Hsl& off, const Hsl& on) {
    offHarmonicHsl_[i] = off;
    onHarmonicHsl_[i] = on;
    offHarmonicColor_[i] = off.toColorRef();
    onHarmonicColor_[i] = on.toColorRef();
}

// A null event, which stands for the default colour, does not fade, and nothing fades while all
// parts are sent.
bool ColorManager::faded(const KivEvent* event) const {
    return event && !partStates_.allSent() && !partStates_.isSent(event->part);
}

std::uint32_t ColorManager::colorRef(const KivEvent* event, bool on) const {
    const std::uint32_t own = ownColorRef(event, on);
    if (!faded(event)) return own;
    return toColorRef(fade(fromColorRef(own), fromColorRef(backgroundColor_)));
}

Hsl ColorManager::hsl(const KivEvent* event, bool on) const {
    const Hsl own = ownHsl(event, on);
    if (!faded(event)) return own;
    // Mixed as red, green and blue, like colorRef(), because averaging hues could pass through
    // unrelated colours.
    return toHsl(fade(own.toRgb(), backgroundHsl_.toRgb()));
}

std::uint32_t ColorManager::ownColorRef(const KivEvent* event, bool on) const {
    if (!event) return on ? onDefaultColor_ : offDefaultColor_;
    switch (viewManager_.coloringMode()) {
    case ViewManager::ColoringMode::BY_PART: {
        const int n = partColorCount();
        const int k = event->part;
        if (k >= 0 && k < n) return on ? onPartColor_[k] : offPartColor_[k];
        // insert() reports whether the number is new, so a missing part is logged once and not at
        // every redraw. The set is emptied when the part tables grow or are cleared.
        if (missingLogged_.insert(k).second)
            dprintf("ERROR: ColorManager::colorRef(%d) ... only have %d colors", k, n);
        return on ? onDefaultColor_ : offDefaultColor_;
    }
    case ViewManager::ColoringMode::BY_PITCH_CLASS: {
        const int i = harmonicIndex(event->pitch);
        return on ? onHarmonicColor_[i] : offHarmonicColor_[i];
    }
    default:
        return on ? onDefaultColor_ : offDefaultColor_;
    }
}

Hsl ColorManager::ownHsl(const KivEvent* event, bool on) const {
    using Mode = ViewManager::ColoringMode;
    const Mode mode = viewManager_.coloringMode();
    if (!event || (mode != Mode::BY_PART && mode != Mode::BY_PITCH_CLASS))
        return on ? onDefaultHsl_ : offDefaultHsl_;
    if (mode == Mode::BY_PART && partColorCount() > 0)
        return on ? onPartHsl(event->part) : offPartHsl(event->part);
    const int i = harmonicIndex(event->pitch);
    return on ? onHarmonicHsl_[i] : offHarmonicHsl_[i];
}

// This and the seven lookups after it return the matching default colour for an index out of
// range, so callers need no check.
std::uint32_t ColorManager::offHarmonicColor(int i) const {
    return i >= 0 && i < harmonicCount ? offHarmonicColor_[i] : offDefaultColor_;
}

std::uint32_t ColorManager::onHarmonicColor(int i) const {
    return i >= 0 && i < harmonicCount ? onHarmonicColor_[i] : onDefaultColor_;
}

std::uint32_t ColorManager::offPartColor(int i) const {
    return i >= 0 && i < partColorCount() ? offPartColor_[i] : offDefaultColor_;
}

std::uint32_t ColorManager::onPartColor(int i) const {
    return i >= 0 && i < partColorCount() ? onPartColor_[i] : onDefaultColor_;
}

Hsl ColorManager::offPartHsl(int i) const {
    return i >= 0 && i < partColorCount() ? offPartHsl_[i] : offDefaultHsl_;
}

Hsl ColorManager::onPartHsl(int i) const {
    return i >= 0 && i < partColorCount() ? onPartHsl_[i] : onDefaultHsl_;
}

Hsl ColorManager::offHarmonicHsl(int i) const {
    return i >= 0 && i < harmonicCount ? offHarmonicHsl_[i] : offDefaultHsl_;
}

Hsl ColorManager::onHarmonicHsl(int i) const {
    return i >= 0 && i < harmonicCount ? onHarmonicHsl_[i] : onDefaultHsl_;
}

int ColorManager::harmonicIndex(int pitch) const {
    // The cast matters: tonic_ is unsigned, and a pitch below it would wrap to a huge number.
    // Pitch 0 with tonic 7 gives -7, which the next line turns into 5.
    int d = (pitch - static_cast<int>(tonic_)) % 12;
    if (d < 0) d += 12;
    // Multiplying by 7, the semitones in a fifth, orders the pitch classes by fifths, so close
    // keys get neighbouring indexes. With tonic 0, pitch 67 has d = 7 and 49 % 12 = 1; pitch 65
    // has d = 5 and 35 % 12 = 11.
    return (7 * d) % 12;
}

bool ColorManager::setPartHsl(int i, const Hsl& off, const Hsl& on) {
    // The upper limit also bounds how far the tables below can grow.
    if (i < 0 || i > maxPartNumber) {
        dprintf("ERROR: ColorManager::setPartHsl(%d) invalid part", i);
        return false;
    }
    const auto k = static_cast<std::size_t>(i);
    // The four tables grow together, as partColorCount() is the one bound used for all of them.
    // With two entries, setting part 5 adds entries 2 to 5, and 2 to 4 stay at the defaults.
    if (k >= offPartHsl_.size()) {
        missingLogged_.clear();
        // Parts between keep the default colours until something names them.
        offPartHsl_.resize(k + 1, offDefaultHsl_);
        onPartHsl_.resize(k + 1, onDefaultHsl_);
        offPartColor_.resize(k + 1, offDefaultHsl_.toColorRef());
        onPartColor_.resize(k + 1, onDefaultHsl_.toColorRef());
    }
    offPartHsl_[k] = off;
    onPartHsl_[k] = on;
    offPartColor_[k] = off.toColorRef();
    onPartColor_[k] = on.toColorRef();
    return true;
}

void ColorManager::setHarmonicHsl(int i, const Hsl& off, const Hsl& on) {
    if (i < 0 || i >= harmonicCount) {
        dprintf("ERROR: ColorManager::setHarmonicHsl(%d)", i);
        return;
    }
    // Besides changing the colour in use, this stores all six components under the keys that
    // loadHarmonicColors() reads, so the choice survives the next load.
    setHarmonic(i, off, on);
    char key[64];
    const Hsl* colors[2] = {&off, &on};
    const char* names[2] = {"Off", "On"};
    for (int c = 0; c < 2; ++c) {
        std::snprintf(key, sizeof key, "colorManager.%sHarmonicColor.%d.H", names[c], i);
        configuration_.setDouble(key, colors[c]->h);
        std::snprintf(key, sizeof key, "colorManager.%sHarmonicColor.%d.S", names[c], i);
        configuration_.setDouble(key, colors[c]->s);
        std::snprintf(key, sizeof key, "colorManager.%sHarmonicColor.%d.L", names[c], i);
        configuration_.setDouble(key, colors[c]->l);
    }
}

void ColorManager::setBackgroundHsl(const Hsl& hsl) {
    backgroundHsl_ = hsl;
    backgroundColor_ = hsl.toColorRef();
}

void ColorManager::setForegroundHsl(const Hsl& hsl) {
    foregroundHsl_ = hsl;
    foregroundColor_ = hsl.toColorRef();
}

void ColorManager::defaultBackground() {
    setBackgroundHsl(Hsl(0, 0, 0));
    setForegroundHsl(Hsl(0, 0, 1.0));
}

bool ColorManager::setTonic(int pitch) {
    if (pitch < 0 || pitch >= KEYS) {
        dprintf("ERROR: ColorManager::setTonic(pitch=%d)", pitch);
        return false;
    }
    // Only the pitch class counts: 67 becomes 7. Colours are looked up through tonic_ while
    // drawing, so a redraw is enough and no table changes.
    tonic_ = static_cast<std::uint32_t>(pitch % 12);
    upcall(hooks_.redraw);
    return true;
}

void ColorManager::invert() {
    for (int i = 0; i < partColorCount(); ++i) {
        std::swap(offPartHsl_[i], onPartHsl_[i]);
        std::swap(offPartColor_[i], onPartColor_[i]);
    }
    for (int i = 0; i < harmonicCount; ++i) {
        std::swap(offHarmonicHsl_[i], onHarmonicHsl_[i]);
        std::swap(offHarmonicColor_[i], onHarmonicColor_[i]);
    }
    Hsl background = backgroundHsl_;
    // Lightness is mirrored, 0.2 to 0.8, while hue and saturation stay; the setter then renews the
    // packed form.
    background.setL(1 - background.l);
    setBackgroundHsl(background);
    Hsl foreground = foregroundHsl_;
    foreground.setL(1 - foreground.l);
    setForegroundHsl(foreground);
}

void ColorManager::assignPartColors() {
    // Has to come first, since it clears the part colours that colorParts() fills in.
    loadHarmonicColors();
    colorParts();
    defaultBackground();
}

void ColorManager::colorParts() {
    const int n = partManager_.countPartsWithNotes();
    int k = 0;
    for (int i = 0; i < static_cast<int>(partManager_.size()); ++i) {
        if (partManager_.getPart(i).noteOn > 0) {
            // The middle of slice k when the hue circle is cut into n: with n = 4 and k = 1, (0.25
            // + 0.5) / 2 = 0.375. k advances only on parts with notes, so silent parts use up no
            // hue, and with no such part the division by n is not reached.
            const double h = (double(k) / n + double(k + 1) / n) * 0.5;
            setPartHsl(i, Hsl(h, 0.3, 0.5), Hsl(h, 0.5, 0.9));
            ++k;
        } else {
            setPartHsl(i, offDefaultHsl_, onDefaultHsl_);
        }
    }
}

void ColorManager::loadHarmonicColors() {
    missingLogged_.clear();
    offPartHsl_.clear();
    onPartHsl_.clear();
    offPartColor_.clear();
    onPartColor_.clear();
    tonic_ = 0;

    static const char* const keys[6] = {
        "colorManager.OffHarmonicColor.%d.H", "colorManager.OffHarmonicColor.%d.S",
        "colorManager.OffHarmonicColor.%d.L", "colorManager.OnHarmonicColor.%d.H",
        "colorManager.OnHarmonicColor.%d.S",  "colorManager.OnHarmonicColor.%d.L"};
    for (int i = 0; i < harmonicCount; ++i) {
        Hsl* colors[2] = {&offHarmonicHsl_[i], &onHarmonicHsl_[i]};
        for (int k = 0; k < 6; ++k) {
            // k / 3 selects off or on and k % 3 the component: k = 4 is the saturation of the on
            // colour.
            Hsl& color = *colors[k / 3];
            double* component = k % 3 == 0 ? &color.h : k % 3 == 1 ? &color.s : &color.l;
            char key[64];
            std::snprintf(key, sizeof key, keys[k], i);
            double value = 0;
            if (!configuration_.getDouble(key, value)) {
                // A key not yet present is written with the current value, so the configuration
                // then lists every component for editing.
                configuration_.setDouble(key, *component);
            } else if (!std::isfinite(value)) {
                // A hand-edited "nan" or "inf" keeps the colour the program had.
                dprintf("ERROR: ColorManager::loadHarmonicColors() %s is not a number", key);
            } else if (k % 3 == 0) {
                color.setH(value);
            } else if (k % 3 == 1) {
                color.setS(value);
            } else {
                color.setL(value);
            }
        }
        // The loop changed the Hsl entries in place; this renews the packed colours from them.
        setHarmonic(i, offHarmonicHsl_[i], onHarmonicHsl_[i]);
    }
}
