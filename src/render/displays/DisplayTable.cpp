#include "render/displays/DisplayTable.h"

#include "render/displays/Display.h"
#include "render/displays/PianoRoll.h"
#include "render/displays/Shapes.h"
#include "render/displays/Triads.h"

DisplayTable::DisplayTable() {
    displays_[0] = std::make_unique<PianoRoll>();
    displays_[4] = std::make_unique<Shapes>();
    displays_[8] = std::make_unique<Triads>();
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
