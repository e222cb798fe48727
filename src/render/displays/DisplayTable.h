#pragma once

#include "render/displays/DisplayType.h"

#include <array>
#include <memory>

class ChordLabel;
class Display;
class TonalityState;
struct FrameContext;

// Every display type with the state the displays share, and the chord name that every
// display shows while labels are.
// Lives as long as the main window (the program), so that state kept across frames and
// songs (the tonality smoothing, the triad lattice, the shapes) has that lifetime too.
class DisplayTable {
public:
    DisplayTable();
    ~DisplayTable();
    DisplayTable(DisplayTable&&) noexcept;
    DisplayTable& operator=(DisplayTable&&) noexcept;

    void paint(DisplayType type, const FrameContext& frame);
    // The display of a type, or null; for tests.
    Display* display(DisplayType type) const;
    // Puts a display in the place of a type's; for tests that draw the overlays alone.
    void replace(DisplayType type, std::unique_ptr<Display> display);

private:
    // Shared state is held by pointer so that it keeps its address when the table moves.
    std::unique_ptr<TonalityState> tonalityState_; // types 5, 6 and 7
    std::unique_ptr<ChordLabel> chordLabel_;
    // A type's display is at its number.
    std::array<std::unique_ptr<Display>, DISPLAY_TYPE_COUNT> displays_;
};
