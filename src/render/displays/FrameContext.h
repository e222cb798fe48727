#pragma once

#include "midi/ModeManager.h"
#include "render/displays/DisplayExtents.h"
#include "render/displays/Palette.h"

#include <cstdint>

class ColorManager;
class GraphicsContext;
class KivData;
class NoteHistory;
class PartManager;
class ScopeManager;
class ViewManager;
struct NoteHit;

using COLORREF = std::uint32_t;

// Everything one frame of a display may read, and the two things it may write: the
// pixels (through graphics) and the extents it publishes for the pointer. A display
// takes nothing from program-wide objects, so that it can be drawn and tested alone.
struct FrameContext {
    GraphicsContext& graphics;
    int clientWidth;
    int clientHeight;
    ModeManager::Mode mode; // the operating mode
    double now;             // the song time the picture shows
    double frameInterval;   // seconds since the previous frame, for smoothing
    const ScopeManager& scope;
    const KivData& song;
    const PartManager& parts;
    const ColorManager& colors;
    const ViewManager& view;
    const NoteHistory& history;
    Palette palette;               // against the background
    double keyboardHeightFraction; // of the full height (2.0), left free for the keyboard
    const NoteHit& hover;          // the note under the pointer
    DisplayExtents& extents;

    bool isLive() const {
        return mode == ModeManager::LIVEPLAY || mode == ModeManager::LIVEPLAYPAUSE;
    }
};
