#pragma once

#include "render/GraphicsContext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One node of the triad lattice: a harmonic index at a place, linked to its neighbours.
struct LatticeNode {
    std::array<LatticeNode*, 6> neighbour{}; // by direction; null where no node is
    GlPoint position;                        // display units, before the aspect correction
    int32_t row = 0;
    int32_t col = 0;
    uint32_t htclass = 0; // harmonic index 0..11
    bool active = false;  // a note of this index sounds now
    bool chosen = false;  // the occurrence of an active index nearest the centre
};

// A hexagonal lattice of harmonic indexes: east steps a fifth up, north-east a major third
// up, north-west a minor third down, so three mutually adjacent nodes form a triad. Each
// update slides the lattice so that the chosen nodes drift towards the centre, grows
// nodes near the centre and drops those far from it.
class HexHarmonicLattice {
public:
    static constexpr double SPACING = 0.23;
    static constexpr double GROW_RADIUS = 0.7;
    static constexpr double TRIM_RADIUS = 1.1;
    static constexpr double SMOOTHING_TIME = 0.5; // seconds
    static constexpr double PULL_DIVISOR = 2.0;
    // A stalled frame moves the lattice no further than this many seconds would.
    static constexpr double MAX_FRAME_INTERVAL = 0.1;

    // By direction 0..5: west, north-west, north-east, east, south-east, south-west.
    static constexpr int revDir[6] = {3, 4, 5, 0, 1, 2};
    static constexpr int rowStep[6] = {0, 1, 1, 0, -1, -1};
    static constexpr int colStep[6] = {-1, -1, 0, 1, 1, 0};
    static constexpr uint32_t htclassStep[6] = {11, 3, 4, 1, 9, 8};

    HexHarmonicLattice();
    ~HexHarmonicLattice();
    HexHarmonicLattice(const HexHarmonicLattice&) = delete;
    HexHarmonicLattice& operator=(const HexHarmonicLattice&) = delete;

    // One frame of motion; sounding holds, by harmonic index, whether a note of it sounds.
    void update(const std::array<bool, 12>& sounding, double frameInterval);

    // The nodes in the order they were made; the lattice is never empty.
    LatticeNode* first() const { return lattice_.front().get(); }
    // The node after hh, or null after the last (or for a node not in the lattice).
    LatticeNode* next(const LatticeNode* hh) const;
    size_t size() const { return lattice_.size(); }

    GlPoint drift() const { return drift_; }
    GlPoint centroid() const { return centroid_; }

private:
    // A node at (row, col) placed and linked by its existing neighbours; the caller
    // appends it.
    std::unique_ptr<LatticeNode> add(int row, int col);
    bool grow();
    bool trim();
    // Back to one root node at the centre, grown into the full disc.
    void restart();
    LatticeNode* find(int row, int col) const;

    std::array<GlPoint, 6> directions;
    std::vector<std::unique_ptr<LatticeNode>> lattice_;
    GlPoint drift_;
    GlPoint centroid_;
    GlPoint origin_;
};
