#pragma once

// The vertical mapping of the display last painted, in the form ScopeManager::nearestNote
// takes: the pitches drawn at two heights given as fractions of the client height from
// the top. Written each frame by the displays that show pitch rows, read by the pointer's
// hit test and hover.
struct DisplayExtents {
    double pitchTop = 0.0;
    double yTop = 0.0;
    double pitchBottom = 0.0;
    double yBottom = 0.0;
    bool operator==(const DisplayExtents&) const = default;
};
