#include "render/displays/DisplayTable.h"

#include "render/displays/Display.h"
#include "render/displays/PartBalls.h"
#include "render/displays/PartLines.h"
#include "render/displays/PartWedges.h"
#include "render/displays/PianoRoll.h"

DisplayTable::DisplayTable() {
    displays_[0] = std::make_unique<PianoRoll>();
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
