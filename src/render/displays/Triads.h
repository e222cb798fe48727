#pragma once

#include "render/displays/Display.h"
#include "render/displays/HexHarmonicLattice.h"

#include <memory>

// The triad lattice (display type 8): the harmonic indexes sounding now lit on a
// hexagonal lattice that slides to bring them to the centre; a sounding triad shows as a
// white triangle. The lattice lives as long as the display and moves only while painted;
// it is grown when first needed, so that a program that never shows it never pays for it.
class Triads : public Display {
public:
    void paint(const FrameContext& frame) override;

    const HexHarmonicLattice& lattice() const;

private:
    mutable std::unique_ptr<HexHarmonicLattice> lattice_;
};

// The scale degree written on a node of this harmonic index; "?" outside 0..11.
const char* degreeLabel(int htclass);
