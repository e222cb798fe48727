#include "render/displays/Triads.h"

#include "core/Hsl.h"
#include "render/ColorManager.h"
#include "render/NoteHistory.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/FrameContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double EDGE_WIDTH = 2.0;
constexpr double NODE_LINE_WIDTH = 1.2;
constexpr double NODE_RADIUS = 0.08;
constexpr double DISC_SATURATION = 0.9;
constexpr double DISC_BRIGHTNESS = 0.7;
constexpr int LABEL_HEIGHT_TRIM = 6; // pixels of the font's height above and below digits

double distance(const GlPoint& p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}

GlPoint scaled(const GlPoint& p, const GlPoint& scale) {
    return {p.x * scale.x, p.y * scale.y};
}

// Fades from white at the centre to black at distance 1 (on a dark background).
COLORREF fadingGrey(const Palette& palette, double r) {
    return palette.greyLevel(std::max(0.0, 1.0 - r));
}

} // namespace

const char* degreeLabel(int htclass) {
    static const char* const labels[12] = {"1",  "5",  "2",  "6",  "3",  "7",
                                           "4#", "1#", "5#", "3b", "7b", "4"};
    return htclass >= 0 && htclass < 12 ? labels[htclass] : "?";
}

const HexHarmonicLattice& Triads::lattice() const {
    if (!lattice_) lattice_ = std::make_unique<HexHarmonicLattice>();
    return *lattice_;
}

void Triads::paint(const FrameContext& frame) {
    if (!lattice_) lattice_ = std::make_unique<HexHarmonicLattice>();
    HexHarmonicLattice& lattice = *lattice_;
    GraphicsContext& canvas = frame.graphics;
    const GlPoint scale = aspectScale(frame.clientWidth, frame.clientHeight);
    std::array<bool, 12> sounding{};
    for (int i = 0; i < 12; ++i)
        sounding[i] = frame.history.soundingCount(i) != 0;
    lattice.update(sounding, frame.frameInterval);

    // Edges between sounding nodes: white inside the chosen triad, else fading grey.
    canvas.setLineSmooth(true);
    canvas.setLineWidth(EDGE_WIDTH);
    for (const LatticeNode* a = lattice.first(); a; a = lattice.next(a)) {
        if (!a->active) continue;
        for (const LatticeNode* b : a->neighbour) {
            if (!b || !b->active) continue;
            const GlPoint mid{(a->position.x + b->position.x) * 0.5,
                              (a->position.y + b->position.y) * 0.5};
            const COLORREF color = a->chosen && b->chosen
                                       ? frame.palette.white
                                       : fadingGrey(frame.palette, distance(mid));
            canvas.lineColor(scaled(a->position, scale), scaled(b->position, scale), color);
        }
    }

    // Discs, then their rims, then their labels: the nodes lie apart, so this draws what
    // node after node would, in three runs instead of three draws per node.
    canvas.setSmoothLines(NODE_LINE_WIDTH);
    const GlPoint radius{scale.x * NODE_RADIUS, scale.y * NODE_RADIUS};
    for (const LatticeNode* node = lattice.first(); node; node = lattice.next(node)) {
        COLORREF disc = frame.palette.black;
        if (node->active) {
            Hsl hsl = frame.colors.onHarmonicHsl(static_cast<int>(node->htclass));
            hsl.setS(DISC_SATURATION);
            hsl.setL(std::max(0.0, (1.0 - distance(node->position)) * DISC_BRIGHTNESS));
            disc = frame.palette.shade(hsl);
        }
        drawCircle(canvas, CircleMode::Filled, scaled(node->position, scale), radius, disc);
    }
    for (const LatticeNode* node = lattice.first(); node; node = lattice.next(node))
        drawCircle(canvas, CircleMode::Outline, scaled(node->position, scale), radius,
                   fadingGrey(frame.palette, distance(node->position)));
    const bool labels = DisplayLabels::shown(frame);
    for (const LatticeNode* node = lattice.first(); node; node = lattice.next(node)) {
        // The label centred on the node: half its size in display units back from it.
        const GlPoint centre = scaled(node->position, scale);
        const char* text = degreeLabel(static_cast<int>(node->htclass));
        const int length = static_cast<int>(std::strlen(text));
        Size extent = canvas.textExtent(text, length);
        extent.cy -= LABEL_HEIGHT_TRIM;
        const GlPoint half = canvas.pixelSizeToGl(extent);
        const COLORREF color = fadingGrey(frame.palette, distance(node->position));
        if (labels && node->active) {
            // The pitch class's name above the middle, the degree below it.
            canvas.drawLabelText(
                centre, DisplayLabels::harmonicName(frame, static_cast<int>(node->htclass)), color,
                GraphicsContext::Align::Centre, GraphicsContext::Align::End);
            canvas.drawText({centre.x - half.x * 0.5, centre.y - half.y * 1.1}, text, length,
                            color);
            continue;
        }
        canvas.drawText({centre.x - half.x * 0.5, centre.y - half.y * 0.5}, text, length, color);
    }
}
