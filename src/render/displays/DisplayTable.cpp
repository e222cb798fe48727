#include "render/displays/DisplayTable.h"

#include "render/displays/Compass.h"
#include "render/displays/CompassBars.h"
#include "render/displays/Display.h"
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

DisplayTable::DisplayTable() : tonalityState_(std::make_unique<TonalityState>()) {
    displays_[0] = std::make_unique<PianoRoll>();
    displays_[1] = std::make_unique<PitchWheel>();
    displays_[2] = std::make_unique<Intervals>();
    displays_[3] = std::make_unique<IntervalPitch>();
    displays_[4] = std::make_unique<Shapes>();
    displays_[5] = std::make_unique<TonalityStaff>(*tonalityState_);
    displays_[6] = std::make_unique<Compass>(*tonalityState_);
    displays_[7] = std::make_unique<CompassBars>(*tonalityState_);
    displays_[8] = std::make_unique<Triads>();
    displays_[9] = std::make_unique<PartLines>();
    displays_[10] = std::make_unique<PartBalls>();
    displays_[11] = std::make_unique<PartWedges>();
}

DisplayTable::~DisplayTable() = default;
DisplayTable::DisplayTable(DisplayTable&&) noexcept = default;
DisplayTable& DisplayTable::operator=(DisplayTable&&) noexcept = default;

bool DisplayTable::paint(int type, const FrameContext& frame) {
    if (type < 0 || type >= COUNT) return false;
    // A type without a display shows the background.
    if (displays_[type]) displays_[type]->paint(frame);
    return true;
}

Display* DisplayTable::display(int type) const {
    return type >= 0 && type < COUNT ? displays_[type].get() : nullptr;
}

void DisplayTable::replace(int type, std::unique_ptr<Display> display) {
    if (type >= 0 && type < COUNT) displays_[type] = std::move(display);
}
