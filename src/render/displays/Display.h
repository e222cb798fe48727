#pragma once

struct FrameContext;

// One display type: draws one frame of the music from the frame context. State that a
// display carries from frame to frame lives in the display object (or in a state object
// it is given), which lives as long as the display table that owns it.
class Display {
public:
    virtual ~Display() = default;
    virtual void paint(const FrameContext& frame) = 0;
};
