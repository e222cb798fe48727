#include "render/displays/CompassMarks.h"

#include <algorithm>
#include <array>

void CompassMarks::select(const std::vector<SoundingNote>& notes) {
    spokes_.clear();
    discs_.clear();
    std::array<bool, 256> spoke{};
    std::array<double, 256> largest; // the largest weight of a later disc of the pitch
    largest.fill(-1.0);
    // From the last drawn back: what a later mark already shows is left out.
    for (size_t i = notes.size(); i-- > 0;) {
        const SoundingNote& n = notes[i];
        if (!spoke[n.pitch]) {
            spoke[n.pitch] = true;
            spokes_.push_back(static_cast<uint32_t>(i));
        }
        if (!(n.weight <= largest[n.pitch])) {
            largest[n.pitch] = n.weight;
            discs_.push_back(static_cast<uint32_t>(i));
        }
    }
    std::reverse(spokes_.begin(), spokes_.end());
    std::reverse(discs_.begin(), discs_.end());
}
