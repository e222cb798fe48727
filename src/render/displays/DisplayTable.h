#pragma once

#include <array>
#include <memory>

class Display;
class TonalityState;
struct FrameContext;

// Every display type, by its number in the View menu, with the state the displays share.
// Lives as long as the main window (the program), so that state kept across frames and
// songs (the tonality smoothing, the triad lattice, the shapes) has that lifetime too.
class DisplayTable {
public:
    static constexpr int COUNT = 12;

    DisplayTable();
    ~DisplayTable();
    DisplayTable(DisplayTable&&) noexcept;
    DisplayTable& operator=(DisplayTable&&) noexcept;

    // Paints display `type`; false (nothing drawn) for a type outside the table.
    bool paint(int type, const FrameContext& frame);
    // The display of a type, or null; for tests.
    Display* display(int type) const;
    // Puts a display in the place of a type's; for tests that draw the overlays alone.
    void replace(int type, std::unique_ptr<Display> display);

private:
    // Shared state is held by pointer so that it keeps its address when the table moves.
    std::unique_ptr<TonalityState> tonalityState_; // types 5, 6 and 7
    std::array<std::unique_ptr<Display>, COUNT> displays_;
};
