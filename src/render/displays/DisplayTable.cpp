/*
 * Keeps one display object per display type and passes each frame to the one asked for, then draws
 * the chord name over it. The constructor fills the places through replace, and paint finds them
 * again through display. Both check the type's number before using it as an index.
 */
#include "render/displays/DisplayTable.h"

#include "render/displays/ChordLabel.h"
#include "render/displays/Compass.h"
#include "render/displays/CompassBars.h"
#include "render/displays/Display.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/IntervalPitch.h"
#include "render/displays/Intervals.h"
#include "render/displays/PartBalls.h"
#include "render/displays/PartLines.h"
#include "render/displays/PartWedges.h"
#include "render/displays/PianoRoll.h"
#include "render/displays/PitchWheel.h"
#include "render/displays/Shapes.h"
#include "render/displays/TonalityStaff.h"
#include "render/displays/TonalityState.h"
#include "render/displays/Triads.h"

#include <utility>

DisplayTable::DisplayTable()
    : tonalityState_(std::make_unique<TonalityState>()),
      chordLabel_(std::make_unique<ChordLabel>()) {
    // A type left out here would keep a null place, and paint would draw no picture for it.
    replace(DisplayType::PIANO_ROLL, std::make_unique<PianoRoll>());
    replace(DisplayType::PITCH_CLASS_WHEEL, std::make_unique<PitchWheel>());
    replace(DisplayType::INTERVALS, std::make_unique<Intervals>());
    replace(DisplayType::INTERVAL_AND_PITCH, std::make_unique<IntervalPitch>());
    replace(DisplayType::SHAPES, std::make_unique<Shapes>());
    // This display and the two compasses get the same TonalityState, which must exist before they
    // do; the initialiser list has already made it.
    replace(DisplayType::TONALITY_STAFF, std::make_unique<TonalityStaff>(*tonalityState_));
    replace(DisplayType::TONALITY_COMPASS, std::make_unique<Compass>(*tonalityState_));
    replace(DisplayType::TONALITY_COMPASS_WITH_BARS,
            std::make_unique<CompassBars>(*tonalityState_));
    replace(DisplayType::TRIAD_LATTICE, std::make_unique<Triads>());
    replace(DisplayType::PART_SEQUENCE, std::make_unique<PartLines>());
    replace(DisplayType::PART_MOTION, std::make_unique<PartBalls>());
    replace(DisplayType::PART_TRAJECTORY, std::make_unique<PartWedges>());
}

// Defined here because unique_ptr needs the complete classes to delete what it holds, and the
// header only declares them.
DisplayTable::~DisplayTable() = default;
DisplayTable::DisplayTable(DisplayTable&&) noexcept = default;
DisplayTable& DisplayTable::operator=(DisplayTable&&) noexcept = default;

void DisplayTable::paint(DisplayType type, const FrameContext& frame) {
    // A type without a display shows the background.
    if (Display* shown = display(type)) shown->paint(frame);
    // Comes after the display so that the name lies on top, and runs even when the type has no
    // display.
    if (DisplayLabels::shown(frame)) chordLabel_->paint(frame);
}

Display* DisplayTable::display(DisplayType type) const {
    // Only a cast makes a type outside the table.
    if (!displayTypeFromNumber(displayTypeToNumber(type))) return nullptr;
    // The table keeps ownership: replacing this type's display leaves the returned pointer
    // dangling.
    return displays_[displayTypeToNumber(type)].get();
}

void DisplayTable::replace(DisplayType type, std::unique_ptr<Display> display) {
    // Number 12, for example, is refused, and the display passed in is destroyed on return.
    // Storing a null empties the place.
    if (displayTypeFromNumber(displayTypeToNumber(type)))
        displays_[displayTypeToNumber(type)] = std::move(display);
}
