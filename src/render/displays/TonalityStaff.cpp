#include "render/displays/TonalityStaff.h"

#include "core/Hsl.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/NoteHistory.h"
#include "render/ScopeManager.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/FrameContext.h"
#include "render/displays/IntervalColor.h"
#include "render/displays/PitchNames.h"
#include "render/displays/TonalityState.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// The second addition keeps negative steps in range: -1 % 12 is -1 in C++, which becomes 11.
int wrap12(int i) {
    return ((i % 12) + 12) % 12;
}

bool isHarmonicIndex(int h) {
    return h >= 0 && h < 12;
}

} // namespace

// Takes the tonal centre to lie opposite the widest silence. With indexes 0 to 4 sounding, the
// silent run 5 to 11 has its middle at 8, and 8 + 6 wraps to 2, the middle of the sounding ones.
std::optional<double> TonalityStaff::silentRunCentre(const NoteHistory& history) {
    if (history.soundingClassCount() <= 1) return std::nullopt;
    std::array<bool, 12> active{};
    for (int i = 0; i < 12; ++i)
        active[i] = history.soundingCount(i) != 0;

    int best = 0;
    int b = 0;
    for (int i = 0; i < 12; ++i) {
        if (active[i]) continue;
        // Counts the whole run in both directions, so each member of a run gets the same length
        // and the first index of the longest run found is kept.
        int gap = 1;
        for (int k = 1; k < 12 && !active[wrap12(i + k)]; ++k)
            ++gap;
        for (int k = 1; k < 12 && !active[wrap12(i - k)]; ++k)
            ++gap;
        if (gap > best) {
            best = gap;
            b = i;
        }
    }
    if (best == 0) return std::nullopt;

    // Both ends stay unwrapped so that their average falls inside the run even across index 0:
    // silence from 9 to 3 gives above 3, below -3 and a middle of 0. The loops end because some
    // index is sounding.
    int above = b;
    while (!active[wrap12(above + 1)])
        ++above;
    int below = b;
    while (!active[wrap12(below - 1)])
        --below;
    double centre = (above + below) / 2.0 + 6.0;
    if (centre > 12.0) centre -= 12.0;
    if (centre < 0.0) centre += 12.0;
    return centre;
}

void TonalityStaff::placeLines() {
    // The drawn direction keeps turning in silence; measured within one turn, every line
    // stays on the staff however far it has turned.
    double shown = std::fmod(state_.shownAngle, 2.0 * pi);
    if (shown < 0.0) shown += 2.0 * pi;
    if (!std::isfinite(shown)) shown = 0.0;
    for (int k = 0; k < 12; ++k) {
        // Multiplied, not summed: a sum drifts, and the line opposite a centre on line 0
        // would then go to the top instead of the bottom.
        const double a = k * (pi / 6.0);
        double d1, d2;
        // d1 is the way forward from the shown direction to the line and d2 the way back; together
        // they make one full turn.
        if (a > shown) {
            d1 = a - shown;
            d2 = shown + 2.0 * pi - a;
        } else {
            d1 = a + 2.0 * pi - shown;
            d2 = shown - a;
        }
        lineOffset_[k] = d1 < d2 ? d1 * 0.8 / pi : -d2 * 0.8 / pi;
    }
}

void TonalityStaff::paint(const FrameContext& frame) {
    GraphicsContext& canvas = frame.graphics;
    const ScopeManager& scope = frame.scope;
    const ColorManager& colors = frame.colors;
    const double now = frame.now;
    const double S = scope.scopeStartTime();

    int maxPitch = frame.isLive() ? scope.maxPitch() : frame.song.getHighestPitch();
    int minPitch = frame.isLive() ? scope.minPitch() : frame.song.getLowestPitch();
    // A song without notes has its highest pitch below its lowest: only the staff.
    const bool hasNotes = maxPitch >= minPitch;
    if (maxPitch == minPitch) {
        // One pitch: in the middle, instead of dividing by nothing.
        ++maxPitch;
        --minPitch;
    }
    // A narrow pitch range makes wide diamonds: they are kept within a third of the
    // width, and the pitch axis moves in so that the outermost stay clear of the edges
    // (and of the line names at the left).
    const double halfWidth = hasNotes ? std::min(2.0 / (maxPitch - minPitch), 0.3) : 0.0;
    const bool labels = DisplayLabels::shown(frame);
    const double edge = frame.clientWidth > 0 ? 4.0 / frame.clientWidth : 0.0;
    const double names = labels ? canvas.labelSize("C\u266F").x + DisplayLabels::gap(frame).x : 0.0;
    const double xLow = std::max(-0.9, -1.0 + edge + names + halfWidth);
    const double xHigh = std::min(0.9, 1.0 - edge - halfWidth);
    const auto pitchX = [&](int p) { return mapLinearInt(minPitch, p, maxPitch, xLow, xHigh); };

    if (const auto centre = silentRunCentre(frame.history))
        state_.tonalityAngle = *centre * 2.0 * pi / 12.0;
    state_.smoothTonality(frame.frameInterval);
    placeLines();

    sounding_.fill(false);
    for (const KivEvent* e : scope.notes()) {
        if (!e->isNoteOn() || !e->other || e->pitch >= sounding_.size()) continue;
        if (e->time < now && e->other->time >= now) {
            sounding_[e->pitch] = true;
            soundingSince_[e->pitch] = e->time;
        }
    }

    const auto height = [&](double start) { return STAFF_STEP * std::exp(-(now - start)); };
    // A sounding diamond stays at least three pixels high however long it is held.
    const double minHalf = frame.clientHeight > 0 ? 3.0 / frame.clientHeight : 0.0;
    const auto soundingHeight = [&](double start) { return std::max(height(start), minHalf); };
    const auto diamond = [&](int pitch, double h, COLORREF color) {
        const int hc = colors.harmonicIndex(pitch);
        if (!isHarmonicIndex(hc)) return;
        const double x = pitchX(pitch);
        const double y = lineOffset_[static_cast<size_t>(hc)];
        canvas.fillQuad(GlPoint{x, y + h}, GlPoint{x + halfWidth, y}, GlPoint{x, y - h},
                        GlPoint{x - halfWidth, y}, color);
    };
    // Notes that have just ended fade from mid grey at now to black at the scope start.
    // The scope runs in note-on order, so a pitch's later diamond is the taller one and
    // covers its earlier ones whole: only the last ended note of each pitch is drawn.
    if (hasNotes && now > S) {
        faded_.clear();
        std::array<bool, KEYS> drawn{};
        const ScopeManager::List& notes = scope.notes();
        for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
            const KivEvent* e = *it;
            if (!e->isNoteOn() || !e->other || e->pitch >= sounding_.size()) continue;
            if (sounding_[e->pitch] || drawn[e->pitch] || !(e->other->time < now)) continue;
            drawn[e->pitch] = true;
            faded_.push_back(e);
        }
        for (auto it = faded_.rbegin(); it != faded_.rend(); ++it) {
            const KivEvent* e = *it;
            const double L = std::clamp(mapLinear(S, e->other->time, now, 0.0, 0.5), 0.0, 0.5);
            diamond(e->pitch, height(e->time), frame.palette.greyLevel(L));
        }
    }

    canvas.setSmoothLines(2.0);
    for (int k = 0; k < 12; ++k)
        canvas.lineColor(GlPoint{-1.0, lineOffset_[k]}, GlPoint{1.0, lineOffset_[k]},
                         colors.offHarmonicColor(k));
    if (!hasNotes) return;

    canvas.setLineSmooth(true);
    canvas.setLineWidth(1.0);
    soundingPitches_.clear();
    for (int p = 0; p < static_cast<int>(sounding_.size()); ++p)
        if (sounding_[p]) soundingPitches_.push_back(p);
    for (size_t i = 0; i < soundingPitches_.size(); ++i) {
        const int pA = soundingPitches_[i];
        const int hcA = colors.harmonicIndex(pA);
        if (!isHarmonicIndex(hcA)) continue;
        const GlPoint A{pitchX(pA), lineOffset_[hcA]};
        const double hA = soundingHeight(soundingSince_[pA]);
        for (size_t j = i + 1; j < soundingPitches_.size(); ++j) {
            const int pB = soundingPitches_[j];
            const int hcB = colors.harmonicIndex(pB);
            const auto color = intervalColor(hcA, hcB);
            if (!color || !isHarmonicIndex(hcB)) continue;
            const GlPoint B{pitchX(pB), lineOffset_[hcB]};
            const double hB = soundingHeight(soundingSince_[pB]);
            canvas.setColor(*color);
            for (const double sA : {hA, -hA})
                for (const double sB : {hB, -hB})
                    canvas.line(GlPoint{A.x, A.y + sA}, GlPoint{B.x, B.y + sB});
        }
    }

    for (const KivEvent* e : scope.notes()) {
        if (!e->isNoteOn() || !e->other || e->pitch >= sounding_.size()) continue;
        if (e->time < now && now <= e->other->time)
            diamond(e->pitch, soundingHeight(e->time), frame.palette.white);
    }
    drawLabels(frame);
}

void TonalityStaff::drawLabels(const FrameContext& frame) {
    if (!DisplayLabels::shown(frame)) return;
    const GlPoint gap = DisplayLabels::gap(frame);
    for (int k = 0; k < 12; ++k)
        frame.graphics.drawLabelText({-1.0 + gap.x, lineOffset_[k]},
                                     DisplayLabels::harmonicName(frame, k),
                                     DisplayLabels::textColor(frame), GraphicsContext::Align::Start,
                                     GraphicsContext::Align::Centre);
    // The staff's middle line is the centre of the sounding fifths.
    const double centre = state_.shownAngle * 6.0 / pi;
    const double line = frame.graphics.labelSize("Ag").y;
    PitchNames::keyOfCentre(centre, frame.colors.tonic(), keyName_);
    DisplayLabels::caption(frame, DisplayLabels::Corner::TopLeft, keyName_,
                           {line * 2.0 * frame.clientHeight / std::max(frame.clientWidth, 1), 0.0});
    DisplayLabels::legendRow(frame, 0.0, -1.0 + gap.y + line, DisplayLabels::intervalEntries());
}
