#pragma once

#include "core/MidiConstants.h"
#include "render/displays/Display.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class NoteHistory;
class TonalityState;
struct KivEvent;

// The tonality staff (display type 5): twelve staff lines, one per harmonic index,
// scrolled so that the estimated tonal centre stays in the middle; every note sits on
// the line of its harmonic index, left to right by pitch, white while it sounds and
// fading grey after; every two sounding notes joined by lines in their interval's colour.
class TonalityStaff : public Display {
public:
    static constexpr double STAFF_STEP = 0.8 / 6.0;

    explicit TonalityStaff(TonalityState& state) : state_(state) {}
    void paint(const FrameContext& frame) override;

    // The centre of the circle of fifths opposite the middle of the longest run of silent
    // harmonic indexes, in steps (0 .. 12); nothing with fewer than two indexes sounding
    // or with all twelve sounding.
    static std::optional<double> silentRunCentre(const NoteHistory& history);

    // The y of each staff line in the last frame.
    const std::array<double, 12>& lineOffsets() const { return lineOffset_; }

private:
    void placeLines();
    void drawLabels(const FrameContext& frame);

    TonalityState& state_;
    std::array<double, 12> lineOffset_{};
    // Per pitch: whether it sounds now, and since when.
    std::array<bool, KEYS> sounding_{};
    std::array<double, KEYS> soundingSince_{};
    std::vector<int> soundingPitches_;   // kept to spare an allocation per frame
    std::string keyName_;                // and the caption's text
    std::vector<const KivEvent*> faded_; // the ended notes whose diamonds show
};
