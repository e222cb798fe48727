#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Many small marks (discs, rings, diamonds, regular polygons, stars, filled or outlined)
// drawn in their order by one instanced call: each mark is a quad whose fragment shader keeps the
// pixels inside the shape (a fill) or near its outline (an antialiased line), so a mark costs two
// triangles however round it is. The quad's corners and the marks live in buffers of the context
// that are kept from frame to frame and only grow. Needs OpenGL 3.3 (core or
// compatibility); draw says false where the context has less, and the caller draws the
// marks its own way. Window thread only, with the context current.
class MarkBatch {
public:
    // The shape in the unit square, its first corner straight above the centre, the
    // corners clockwise: a regular polygon of `corners` corners, or a star of `corners`
    // points on the unit circle whose sides are circular arcs bowed towards the centre
    // (the tangents of neighbouring points meet at each arc's centre).
    struct Shape {
        uint8_t corners = 30;
        bool star = false;
    };

    // A mark: its centre and half extents in normalised units (-1..1 over the viewport, y
    // up), its colour as unsigned bytes (alpha 255 opaque), its shape and whether it is
    // outlined rather than filled.
    struct Mark {
        float x, y;
        float halfWidth, halfHeight;
        uint8_t r, g, b, a;
        uint8_t corners;
        uint8_t star;
        uint8_t outline;
        uint8_t unused;
    };

    // A straight line from (x0, y0) to (x1, y1) in normalised units, its colour as in Mark.
    struct Segment {
        float x0, y0, x1, y1;
        uint8_t r, g, b, a;
    };

    MarkBatch() = default;
    ~MarkBatch() = default;
    MarkBatch(const MarkBatch&) = delete;
    MarkBatch& operator=(const MarkBatch&) = delete;
    MarkBatch(MarkBatch&&) noexcept = default;
    MarkBatch& operator=(MarkBatch&&) noexcept = default;

    // Draws the marks in their order over what is there: filled (the pixels whose centre
    // lies inside, as a polygon fill takes them) or outlined by a line of lineWidth pixels
    // with soft edges. blend mixes by alpha (and by the outline's edge
    // coverage); without it the colour is written as it is. False (nothing drawn) when
    // the context cannot draw instanced marks.
    bool draw(std::span<const Mark> marks, float lineWidth, bool blend, int viewportWidth,
              int viewportHeight);
    // Draws the segments in their order, blended over what is there, as OpenGL's smooth
    // lines of lineWidth pixels look: each a band of that width along the segment whose
    // edges and ends fade over a pixel. Runs fragments only near the band, where the
    // driver's own smooth lines cost a pass per line on the drawing thread. False
    // (nothing drawn) when the context cannot draw instanced marks.
    bool drawSegments(std::span<const Segment> segments, float lineWidth, int viewportWidth,
                      int viewportHeight);
    // Forgets the OpenGL objects without deleting them: their context is gone.
    void forgetContext();

private:
    bool ready(); // builds the programs and buffers at first use
    // Attributes 1 to 3 of the bound vertex array: the marks, one a quad or ring each.
    void bindMarkAttributes();
    bool readySegments();
    // Filled discs as textured quads of OpenGL's fixed pipeline, whose plain blending the
    // software rasteriser runs far faster than any shader's.
    void drawDiscs(std::span<const Mark> marks, bool blend);

    enum class Support { Unknown, Yes, No };
    Support support_ = Support::Unknown;
    // A program drawing marks, with its uniforms' locations.
    struct MarkProgram {
        unsigned name = 0;
        int viewport = -1;
        int lineWidth = -1;
        int blend = -1;
        int ring = -1;
        // Of the marks' vertex shader and this fragment shader; no name when either fails.
        static MarkProgram link(const char* fragmentSource);
    };
    MarkProgram anyShape_;
    MarkProgram diamonds_; // for calls that draw only diamonds
    unsigned vertexArray_ = 0;
    unsigned cornerBuffer_ = 0;
    unsigned markBuffer_ = 0;
    // As the vertex shader's RING_SIDES.
    static constexpr int kRingSides = 8;
    unsigned ringArray_ = 0;
    unsigned ringBuffer_ = 0;
    unsigned segmentProgram_ = 0;
    unsigned segmentArray_ = 0;
    unsigned segmentBuffer_ = 0;
    int segmentViewportLocation_ = -1;
    int segmentLineWidthLocation_ = -1;
    unsigned discTexture_ = 0;
    struct DiscVertex {
        float x, y;
        float u, v;
        uint8_t color[4];
    };
    struct DiscBuffer {
        unsigned name = 0;
        size_t bytes = 0;
    };
    std::vector<DiscVertex> discVertices_; // kept to spare an allocation per call
    DiscBuffer discBuffers_[2];
    int nextDiscBuffer_ = 0;
};
