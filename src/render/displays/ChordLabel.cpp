#include "render/displays/ChordLabel.h"

#include "render/ScopeManager.h"
#include "render/displays/ChordName.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/FrameContext.h"
#include "render/displays/PartNames.h"
#include "song/KivEvent.h"

#include <algorithm>
#include <limits>

void ChordLabel::paint(const FrameContext& frame) {
    // Nothing in view, or no time axis yet: nothing to name.
    if (frame.scope.notes().empty() || !(frame.scope.scopeSpan() > 0.0)) return;
    DisplayLabels::caption(frame, DisplayLabels::Corner::BottomRight, nameAt(frame),
                           {0.0, frame.keyboardHeightFraction});
}

std::string ChordLabel::nameAt(const FrameContext& frame) {
    const double now = frame.now;
    pitches_.clear();
    // The chord began at the last start or end of a note at or before now.
    double began = -std::numeric_limits<double>::infinity();
    // The scope holds its notes in the order they start.
    for (const KivEvent* e : frame.scope.notes()) {
        if (e->time > now) break;
        if (!e->isNoteOn() || !e->other || e->channel == PartNames::PERCUSSION_CHANNEL) continue;
        const double end = e->other->time;
        if (now < end) {
            pitches_.push_back(e->pitch);
            began = std::max(began, e->time);
        } else if (end <= now) {
            began = std::max(began, end);
        }
    }
    const std::optional<ChordName::Chord> chord = ChordName::identify(pitches_);
    if (!chord) return ChordName::NO_CHORD;
    return ChordName::name(*chord, key_.centreAt(frame.song, began, frame.colors));
}
