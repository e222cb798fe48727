/*
 * Keeps a patch of a hexagonal lattice around the middle of the picture, each node carrying one of
 * twelve harmonic classes. Each update marks the nodes of the sounding classes, chooses the one
 * nearest the middle for each class and drifts the whole patch to bring the chosen ones towards
 * the centre. Nodes are then added where the patch has moved in and dropped where it has moved
 * out. lattice_ owns the nodes; their neighbour pointers are plain links that add and trim keep
 * matched in both directions.
 */
#include "render/displays/HexHarmonicLattice.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double distance(const GlPoint& p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}

} // namespace

HexHarmonicLattice::HexHarmonicLattice() {
    // Direction 0 points left and the others follow clockwise in steps of 60 degrees, so 3 points
    // right. The step tables are indexed by the same number and must keep this order.
    for (int d = 0; d < 6; ++d) {
        const double a = std::numbers::pi - d * 2.0 * std::numbers::pi / 6.0;
        directions[d] = {std::cos(a), std::sin(a)};
    }
    restart();
}

HexHarmonicLattice::~HexHarmonicLattice() = default;

// Destroys every node, so pointers from find or next are no longer valid afterwards.
void HexHarmonicLattice::restart() {
    lattice_.clear();
    lattice_.push_back(std::make_unique<LatticeNode>());
    drift_ = {0.0, 0.0};
    // Grown at once, so that the first update finds every harmonic index in the disc.
    while (grow()) {
    }
}

// Null means either the end of the list or a node that is not in it; only the second is logged.
LatticeNode* HexHarmonicLattice::next(const LatticeNode* hh) const {
    auto it = std::find_if(lattice_.begin(), lattice_.end(),
                           [hh](const auto& node) { return node.get() == hh; });
    if (it == lattice_.end()) {
        dprintf("ERROR: HexHarmonicLattice::next() hh not in lattice_");
        return nullptr;
    }
    ++it;
    return it == lattice_.end() ? nullptr : it->get();
}

LatticeNode* HexHarmonicLattice::find(int row, int col) const {
    for (const auto& node : lattice_)
        if (node->row == row && node->col == col) return node.get();
    return nullptr;
}

void HexHarmonicLattice::update(const std::array<bool, 12>& sounding, double frameInterval) {
    // A long pause between frames counts as MAX_FRAME_INTERVAL at most, so the patch does not
    // leap.
    const double t =
        std::isfinite(frameInterval) ? std::clamp(frameInterval, 0.0, MAX_FRAME_INTERVAL) : 0.0;

    for (const auto& node : lattice_) {
        // Every node of a sounding class is active, but only the nearest one becomes chosen below.
        node->active = node->htclass < sounding.size() && sounding[node->htclass];
        node->chosen = false;
    }

    GlPoint sum;
    int chosen = 0;
    for (uint32_t i = 0; i < sounding.size(); ++i) {
        if (!sounding[i]) continue;
        LatticeNode* nearest = nullptr;
        for (const auto& node : lattice_)
            if (node->htclass == i &&
                (!nearest || distance(node->position) < distance(nearest->position)))
                nearest = node.get();
        if (!nearest) {
            dprintf("ERROR: HexHarmonicLattice::update(), logic error");
            continue;
        }
        nearest->chosen = true;
        sum.x += nearest->position.x;
        sum.y += nearest->position.y;
        ++chosen;
    }
    // A single chosen node exerts no pull: the target is then zero and the remaining drift fades.
    // Two at (0.2, 0) and (0.4, 0.2) give the centroid (0.3, 0.1).
    centroid_ = chosen >= 2 ? GlPoint{sum.x / chosen, sum.y / chosen} : origin_;

    // The chosen nodes approach the centre at half their distance a second, the approach
    // itself eased in with the smoothing time.
    const GlPoint target{(centroid_.x - origin_.x) * t / PULL_DIVISOR,
                         (centroid_.y - origin_.y) * t / PULL_DIVISOR};
    // The share of the old drift that remains is exp(-t / SMOOTHING_TIME), so two half-length
    // frames keep as much of it as one full frame.
    const double k = 1.0 - std::exp(-t / SMOOTHING_TIME);
    drift_ = {target.x * k + drift_.x * (1.0 - k), target.y * k + drift_.y * (1.0 - k)};
    bool inside = false;
    for (const auto& node : lattice_) {
        node->position.x -= drift_.x;
        node->position.y -= drift_.y;
        inside |= distance(node->position) < GROW_RADIUS;
    }
    // Nothing left to grow from: start again from the middle rather than end up empty.
    if (!inside) restart();

    while (grow()) {
    }
    while (trim()) {
    }
}

// Adds at most one node and returns, because the insertion changes the list being scanned; callers
// repeat until it returns false. Only nodes inside GROW_RADIUS sprout, so growth ends once each of
// them has six neighbours.
bool HexHarmonicLattice::grow() {
    for (const auto& node : lattice_) {
        if (!(distance(node->position) < GROW_RADIUS)) continue;
        for (int d = 0; d < 6; ++d) {
            if (node->neighbour[d]) continue;
            lattice_.push_back(add(node->row + rowStep[d], node->col + colStep[d]));
            return true;
        }
    }
    return false;
}

// Builds the node for a free cell and links it with every neighbour present. The neighbours
// already point to it on return, so the caller must keep it in lattice_.
std::unique_ptr<LatticeNode> HexHarmonicLattice::add(int row, int col) {
    auto node = std::make_unique<LatticeNode>();
    node->row = row;
    node->col = col;
    bool placed = false;
    for (int d = 0; d < 6; ++d) {
        LatticeNode* n = find(row + rowStep[d], col + colStep[d]);
        if (!n) continue;
        const int back = revDir[d];
        // The first neighbour found fixes position and class: if it lies to the right, the new
        // node goes SPACING to its left. Classes wrap at 12, so a step of 4 from class 9 leads to
        // 1.
        if (!placed) {
            node->position = {n->position.x + SPACING * directions[back].x,
                              n->position.y + SPACING * directions[back].y};
            node->htclass = (n->htclass + htclassStep[back]) % 12;
            placed = true;
        }
        node->neighbour[d] = n;
        n->neighbour[back] = node.get();
    }
    if (!placed) dprintf("ERROR: unable to HexHarmonicLattice::add(%d, %d)", row, col);
    return node;
}

bool HexHarmonicLattice::trim() {
    for (auto it = lattice_.begin(); it != lattice_.end(); ++it) {
        LatticeNode* node = it->get();
        // A new node lies less than GROW_RADIUS + SPACING from the middle; with a smaller
        // TRIM_RADIUS, nodes could be dropped here and added again in the next update.
        if (!(distance(node->position) > TRIM_RADIUS)) continue;
        // Clearing the neighbours' links before the node is destroyed avoids dangling pointers and
        // lets grow fill the cell again.
        for (int d = 0; d < 6; ++d)
            if (LatticeNode* n = node->neighbour[d]) n->neighbour[revDir[d]] = nullptr;
        lattice_.erase(it);
        return true;
    }
    return false;
}
