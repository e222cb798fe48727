#include "platform/gl/MarkBatch.h"

#include "core/Log.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// The quad of a mark: its corners in units of the half extents, grown by the pixels an
// outline reaches past the shape. What depends only on the number of corners is worked
// out here, once a corner rather than once a pixel. A round outline may come as a ring
// of RING_SIDES quads instead, corner holding the side's number and 1 outside or 0
// inside: only its pixels near the outline reach the fragment shader.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 placement; // centre, half extents (normalised)
layout(location = 2) in vec4 color;
layout(location = 3) in vec3 shape; // corners, star, outline
uniform vec2 viewport;
uniform float lineWidth;
uniform bool ring;
out vec2 local;
flat out float unitPixels;
flat out vec4 tint;
flat out vec3 kind;
flat out vec4 edge; // the angle of a corner, cos, sin and tan of half of it
flat out vec3 turn; // cos and sin of that angle, a star arc's centre from the mark's
const float PI = 3.14159265358979;
const float RING_SIDES = 8.0;
void main() {
    kind = shape;
    vec2 halfPixels = max(abs(placement.zw) * viewport * 0.5, vec2(1e-3));
    unitPixels = min(halfPixels.x, halfPixels.y);
    // A fill keeps only pixels whose centre is inside: its square needs no margin.
    vec2 grow = shape.z > 0.5 ? 1.0 + (lineWidth * 0.5 + 1.0) / halfPixels : vec2(1.0);
    local = corner * grow;
    // A shape of three or four corners (or points) is drawn on its own hull, grown by the
    // pixels the mark may reach past it, rather than on the square around it: half or a
    // third of the pixels.
    float reach = shape.z > 0.5 ? lineWidth * 0.5 + 1.0 : 0.5;
    if (shape.x > 3.5 && shape.x < 4.5)
        local = vec2(corner.x - corner.y, corner.x + corner.y)
                * (0.5 + 0.70710678 * reach / unitPixels);
    else if (shape.x > 2.5 && shape.x < 3.5) // its second triangle has no area
        local = (corner.y > 0.0 ? vec2(0.0, 1.0) : vec2(corner.x * 0.8660254, -0.5))
                * (1.0 + 2.0 * reach / unitPixels);
    tint = color;
    float step = 6.28318530717959 / shape.x;
    if (shape.x > 4.5 && shape.x < 19.5) {
        // Five to nineteen corners (or points): the box around them, within the square.
        // (A strip around the outline would spare most pixels of an outlined mark, but
        // the software rasteriser spends more on its dozen thin triangles than on the
        // pixels they spare.)
        // An edge's band reaches at most its corner square's diagonal past the outline, a
        // star's twice its half width (beside a point, where its arcs meet).
        float past = shape.z > 0.5 ? (shape.y > 0.5 ? 2.0 : 1.4143) * (lineWidth * 0.5 + 0.5)
                                   : 0.0;
        float margin = (past + 0.05) / unitPixels;
        float quarter = shape.x * 0.25;
        float right = max(sin(floor(quarter) * step), sin(ceil(quarter) * step)) + margin;
        float bottom = (fract(shape.x * 0.5) > 0.25 ? cos(0.5 * step) : 1.0) + margin;
        vec2 low = max(vec2(-right, -bottom), -grow);
        vec2 high = min(vec2(right, 1.0 + margin), grow);
        local = mix(low, high, corner * 0.5 + 0.5);
    }
    edge = vec4(step, cos(0.5 * step), sin(0.5 * step), tan(0.5 * step));
    turn = vec3(cos(step), sin(step), sqrt(1.0 + edge.w * edge.w));
    if (ring) {
        // An edge's band reaches at most its corner square's diagonal from the edge, and
        // the edges lie between the polygon's inner circle and the unit circle. The outer
        // polygon holds the circle the band reaches out to, the inner one lies within the
        // circle it reaches in to.
        float band = (1.4143 * (lineWidth * 0.5 + 0.5) + 0.05) / unitPixels + (1.0 - edge.y);
        float angle = corner.x * (2.0 * PI / RING_SIDES);
        float r = corner.y > 0.5 ? (1.0 + band) / cos(PI / RING_SIDES) : max(1.0 - band, 0.0);
        local = vec2(sin(angle), cos(angle)) * r;
    }
    gl_Position = vec4(placement.xy + placement.zw * local, 0.0, 1.0);
}
)";

// Fills keep the pixels whose centre lies inside the shape (a polygon's edges, or a star's
// arcs and the unit circle); outlines cover the pixels near the edges as OpenGL's smooth
// lines of lineWidth do, each edge a band that ends at its corners. The software
// rasteriser runs every branch for every pixel, whatever shape the mark has: the work is
// shared between the shapes where it can be.
const char* const kFragmentShader = R"(#version 330 core
in vec2 local;
flat in float unitPixels;
flat in vec4 tint;
flat in vec3 kind;
flat in vec4 edge;
flat in vec3 turn;
uniform float lineWidth;
uniform bool blend;
out vec4 fragColor;

// atan(p.x, p.y), cos and sin of angles within a quarter turn of 0, as polynomials:
// the rasteriser's own functions cost several times as much, and more than all else a
// pixel of a mark takes. Their errors stay below a hundred-thousandth of a radian.
float angleOf(vec2 p) {
    vec2 a = abs(p);
    float t = min(a.x, a.y) / max(max(a.x, a.y), 1e-30);
    float t2 = t * t;
    float r = t * (0.99997726 + t2 * (-0.33262347 + t2 * (0.19354346 + t2 * (-0.11643287
              + t2 * (0.05265332 + t2 * -0.01172120)))));
    r = a.x > a.y ? 1.5707963268 - r : r;
    r = p.y < 0.0 ? 3.1415926536 - r : r;
    return p.x < 0.0 ? -r : r;
}
float cosSmall(float x) {
    float x2 = x * x;
    return 1.0 + x2 * (-0.5 + x2 * (1.0 / 24.0 + x2 * (-1.0 / 720.0 + x2 * (1.0 / 40320.0))));
}
float sinSmall(float x) {
    float x2 = x * x;
    return x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0
           + x2 * (1.0 / 362880.0)))));
}

// How much of the pixel the outline's band covers, from the pixel's distance across the
// edge and how far beyond its corner it lies along it (in units; 0 or less: not beyond).
float band(float across, float beyond) {
    return clamp(lineWidth * 0.5 + 0.5 - abs(across) * unitPixels, 0.0, 1.0)
           * clamp(lineWidth * 0.5 + 0.5 - beyond * unitPixels, 0.0, 1.0);
}

void main() {
    bool star = kind.y > 0.5;
    bool outline = kind.z > 0.5;
    float radius = length(local);
    // The cheap tests first: a disc's fill, and the pixels far from a round outline.
    if (!star && kind.x >= 20.0) {
        if (!outline) {
            if (radius > 1.0) discard;
            fragColor = tint;
            return;
        }
        if (abs(radius - 1.0) * unitPixels > lineWidth * 0.5 + 1.5) discard;
    }
    // The pixel in its sector's own frame: y along the sector's middle, x across it.
    float theta = angleOf(local);
    float offset = theta - (floor(theta / edge.x) + 0.5) * edge.x;
    vec2 q = radius * vec2(sinSmall(offset), cosSmall(offset));
    // The signed distance to the outline in units, below 0 inside: a star's from the arc
    // of the sector, whose centre lies on its middle.
    float inside = star ? max(edge.w - length(q - vec2(0.0, turn.z)), radius - 1.0)
                        : q.y - edge.y;
    if (!outline) {
        if (inside > 0.0) discard;
        fragColor = tint;
        return;
    }
    float coverage = clamp(lineWidth * 0.5 + 0.5 - abs(inside) * unitPixels, 0.0, 1.0);
    if (!star) {
        // The sector's edge, and near a corner the neighbouring edge on the pixel's side,
        // whose band may cover the pixel too.
        vec2 side = vec2(abs(q.x), q.y);
        coverage = max(band(inside, side.x - edge.z),
                       band(dot(side, turn.yx) - edge.y,
                            abs(dot(side, vec2(turn.x, -turn.y))) - edge.z));
    }
    if (coverage <= 0.0) discard;
    fragColor = blend ? vec4(tint.rgb, tint.a * coverage) : tint;
}
)";

// The same for marks that are all diamonds (four corners, no star), whose edges' distances
// come straight from the pixel's place folded into one quadrant: the rasteriser runs
// every branch of the shader above for every pixel, and its angle costs most of it.
const char* const kDiamondFragmentShader = R"(#version 330 core
in vec2 local;
flat in float unitPixels;
flat in vec4 tint;
flat in vec3 kind;
uniform float lineWidth;
uniform bool blend;
out vec4 fragColor;
const float S = 0.70710678118655; // cos and sin of half a corner's angle

float edgeCoverage(vec2 p, vec2 normal) {
    float along = dot(p, vec2(normal.y, -normal.x));
    float across = dot(p, normal) - S;
    float beyond = (abs(along) - S) * unitPixels;
    return clamp(lineWidth * 0.5 + 0.5 - abs(across) * unitPixels, 0.0, 1.0)
           * clamp(lineWidth * 0.5 + 0.5 - beyond, 0.0, 1.0);
}

void main() {
    vec2 p = abs(local);
    if (kind.z < 0.5) {
        if ((p.x + p.y) * S - S > 0.0) discard;
        fragColor = tint;
        return;
    }
    // The quadrant's edge and, near its corners, those of the quadrants beside it.
    float coverage = max(edgeCoverage(p, vec2(S, S)),
                         max(edgeCoverage(p, vec2(S, -S)), edgeCoverage(p, vec2(-S, S))));
    if (coverage <= 0.0) discard;
    fragColor = blend ? vec4(tint.rgb, tint.a * coverage) : tint;
}
)";

// A segment's quad: the pixels its band touches (half a pixel past its edges and ends), with
// `local` in pixels, along the segment from its middle and across it.
const char* const kSegmentVertexShader = R"(#version 330 core
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 ends; // both ends (normalised)
layout(location = 2) in vec4 color;
uniform vec2 viewport;
uniform float lineWidth;
out vec2 local;
flat out float halfLength;
flat out vec4 tint;
void main() {
    vec2 toPixels = viewport * 0.5;
    vec2 a = ends.xy * toPixels;
    vec2 b = ends.zw * toPixels;
    float len = length(b - a);
    vec2 along = len > 1e-4 ? (b - a) / len : vec2(1.0, 0.0);
    vec2 across = vec2(-along.y, along.x);
    float reach = lineWidth * 0.5 + 0.5;
    halfLength = len * 0.5;
    // A line of no length draws nothing, as the driver's does: its quad is a point.
    local = len > 0.0 ? corner * vec2(halfLength + 0.5, reach) : vec2(0.0);
    vec2 p = (a + b) * 0.5 + along * local.x + across * local.y;
    tint = color;
    gl_Position = vec4(p / toPixels, 0.0, 1.0);
}
)";

// The band's coverage of the pixel: its edges fade over the pixel past half the width, its
// ends over the pixel around each end, as the driver's smooth lines end.
const char* const kSegmentFragmentShader = R"(#version 330 core
in vec2 local;
flat in float halfLength;
flat in vec4 tint;
uniform float lineWidth;
out vec4 fragColor;
void main() {
    float coverage = clamp(lineWidth * 0.5 + 0.5 - abs(local.y), 0.0, 1.0)
                     * clamp(0.5 - (abs(local.x) - halfLength), 0.0, 1.0);
    if (coverage <= 0.0) discard;
    fragColor = vec4(tint.rgb, tint.a * coverage);
}
)";

unsigned compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        dprintf("MarkBatch: shader not compiled: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The program of the two shaders, or 0 (logged) when either does not build.
unsigned linkProgram(const char* vertexSource, const char* fragmentSource) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        dprintf("MarkBatch: shader program not linked");
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace

MarkBatch::MarkProgram MarkBatch::MarkProgram::link(const char* fragmentSource) {
    MarkProgram program;
    program.name = linkProgram(kVertexShader, fragmentSource);
    if (!program.name) return program;
    program.viewport = glGetUniformLocation(program.name, "viewport");
    program.lineWidth = glGetUniformLocation(program.name, "lineWidth");
    program.blend = glGetUniformLocation(program.name, "blend");
    program.ring = glGetUniformLocation(program.name, "ring");
    return program;
}

void MarkBatch::bindMarkAttributes() {
    glBindBuffer(GL_ARRAY_BUFFER, markBuffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Mark),
                          reinterpret_cast<const void*>(offsetof(Mark, x)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Mark),
                          reinterpret_cast<const void*>(offsetof(Mark, r)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Mark),
                          reinterpret_cast<const void*>(offsetof(Mark, corners)));
    glVertexAttribDivisor(3, 1);
}

bool MarkBatch::ready() {
    if (support_ != Support::Unknown) return support_ == Support::Yes;
    support_ = Support::No;
    // GL_MAJOR_VERSION is unknown below 3.0 and leaves the numbers at 0.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    while (glGetError() != GL_NO_ERROR) {
    }
    if (major < 3 || (major == 3 && minor < 3)) {
        dprintf("MarkBatch: OpenGL %d.%d has no instanced marks; drawing them as polygons", major,
                minor);
        return false;
    }
    anyShape_ = MarkProgram::link(kFragmentShader);
    diamonds_ = MarkProgram::link(kDiamondFragmentShader);
    if (!anyShape_.name) return false;
    // Without its own program a diamond is drawn as any shape is.
    if (!diamonds_.name) diamonds_ = anyShape_;

    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glGenBuffers(1, &cornerBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &markBuffer_);
    bindMarkAttributes();
    glBindVertexArray(0);
    // The ring: a strip around it, outside and inside side by side.
    std::vector<float> ring;
    for (int k = 0; k <= kRingSides; ++k)
        ring.insert(ring.end(), {static_cast<float>(k), 1.0f, static_cast<float>(k), 0.0f});
    glGenVertexArrays(1, &ringArray_);
    glBindVertexArray(ringArray_);
    glGenBuffers(1, &ringBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, ringBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ring.size() * sizeof(float)), ring.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    bindMarkAttributes();
    glBindVertexArray(0);
    // The other drawing takes its vertices from client memory, with no buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    support_ = Support::Yes;
    return true;
}

bool MarkBatch::readySegments() {
    if (!ready()) return false;
    if (segmentProgram_) return true;
    segmentProgram_ = linkProgram(kSegmentVertexShader, kSegmentFragmentShader);
    if (!segmentProgram_) {
        support_ = Support::No;
        return false;
    }
    segmentViewportLocation_ = glGetUniformLocation(segmentProgram_, "viewport");
    segmentLineWidthLocation_ = glGetUniformLocation(segmentProgram_, "lineWidth");
    glGenVertexArrays(1, &segmentArray_);
    glBindVertexArray(segmentArray_);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &segmentBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, segmentBuffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Segment),
                          reinterpret_cast<const void*>(offsetof(Segment, x0)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Segment),
                          reinterpret_cast<const void*>(offsetof(Segment, r)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool MarkBatch::drawSegments(std::span<const Segment> segments, float lineWidth, int viewportWidth,
                             int viewportHeight) {
    if (!readySegments()) return false;
    if (segments.empty()) return true;
    glBindBuffer(GL_ARRAY_BUFFER, segmentBuffer_);
    // Fresh storage, as in draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(segments.size_bytes()), segments.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LINE_SMOOTH);
    glUseProgram(segmentProgram_);
    glUniform2f(segmentViewportLocation_, static_cast<float>(viewportWidth),
                static_cast<float>(viewportHeight));
    glUniform1f(segmentLineWidthLocation_, lineWidth);
    glBindVertexArray(segmentArray_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(segments.size()));
    glBindVertexArray(0);
    glUseProgram(0);
    return true;
}

void MarkBatch::drawDiscs(std::span<const Mark> marks, bool blend) {
    constexpr int kTextureSize = 256;
    if (!discTexture_) {
        // The disc's mask, sampled at the nearest texel: a pixel is inside where its
        // centre is, as a polygon fill takes it, to a 256th of the diameter.
        std::vector<uint8_t> mask(static_cast<size_t>(kTextureSize) * kTextureSize);
        for (int y = 0; y < kTextureSize; ++y)
            for (int x = 0; x < kTextureSize; ++x) {
                const double u = (x + 0.5) * 2.0 / kTextureSize - 1.0;
                const double v = (y + 0.5) * 2.0 / kTextureSize - 1.0;
                mask[static_cast<size_t>(y) * kTextureSize + x] = u * u + v * v <= 1.0 ? 255 : 0;
            }
        glGenTextures(1, &discTexture_);
        glBindTexture(GL_TEXTURE_2D, discTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kTextureSize, kTextureSize, 0, GL_ALPHA,
                     GL_UNSIGNED_BYTE, mask.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    discVertices_.clear();
    for (const Mark& m : marks) {
        const float x0 = m.x - m.halfWidth, x1 = m.x + m.halfWidth;
        const float y0 = m.y - m.halfHeight, y1 = m.y + m.halfHeight;
        const uint8_t c[4] = {m.r, m.g, m.b, m.a};
        for (const DiscVertex& v :
             {DiscVertex{x0, y0, 0.f, 0.f, {}}, DiscVertex{x1, y0, 1.f, 0.f, {}},
              DiscVertex{x1, y1, 1.f, 1.f, {}}, DiscVertex{x0, y1, 0.f, 1.f, {}}}) {
            discVertices_.push_back(v);
            std::memcpy(discVertices_.back().color, c, sizeof c);
        }
    }
    // Into a buffer kept from frame to frame (two, taken in turn, so that writing one
    // never waits for the drawing from the other): storage the driver made afresh for
    // every call would cost it a page fault for every few vertices.
    const size_t bytes = discVertices_.size() * sizeof(DiscVertex);
    DiscBuffer& buffer = discBuffers_[nextDiscBuffer_];
    nextDiscBuffer_ = 1 - nextDiscBuffer_;
    if (!buffer.name) glGenBuffers(1, &buffer.name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    if (bytes > buffer.bytes) {
        buffer.bytes = bytes + bytes / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.bytes), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), discVertices_.data());
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // Without blending the pixels outside the disc must not be written at all.
        glDisable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
    }
    glDisable(GL_LINE_SMOOTH); // as in draw
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, discTexture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(DiscVertex),
                    reinterpret_cast<const void*>(offsetof(DiscVertex, x)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(DiscVertex),
                      reinterpret_cast<const void*>(offsetof(DiscVertex, u)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(DiscVertex),
                   reinterpret_cast<const void*>(offsetof(DiscVertex, color)));
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(discVertices_.size()));
    // The other drawing takes its vertices from client memory, with no buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
}

bool MarkBatch::draw(std::span<const Mark> marks, float lineWidth, bool blend, int viewportWidth,
                     int viewportHeight) {
    if (!ready()) return false;
    if (marks.empty()) return true;
    const bool discs = std::all_of(marks.begin(), marks.end(), [](const Mark& m) {
        return m.corners >= 20 && !m.star && !m.outline;
    });
    if (discs) {
        drawDiscs(marks, blend);
        return true;
    }
    const size_t bytes = marks.size_bytes();
    glBindBuffer(GL_ARRAY_BUFFER, markBuffer_);
    // Fresh storage for every call: writing into storage an earlier call still draws
    // from would wait for that drawing to finish.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), marks.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // Line smoothing would send the quads through the driver's slow path for lines.
    glDisable(GL_LINE_SMOOTH);
    const bool diamonds = std::all_of(marks.begin(), marks.end(),
                                      [](const Mark& m) { return m.corners == 4 && !m.star; });
    const MarkProgram& program = diamonds ? diamonds_ : anyShape_;
    glUseProgram(program.name);
    glUniform2f(program.viewport, static_cast<float>(viewportWidth),
                static_cast<float>(viewportHeight));
    glUniform1f(program.lineWidth, lineWidth);
    glUniform1i(program.blend, blend ? 1 : 0);
    // Round outlines alone come as rings, whose fragments lie near the outline only.
    const bool rings = std::all_of(marks.begin(), marks.end(), [](const Mark& m) {
        return m.corners >= 20 && !m.star && m.outline;
    });
    glUniform1i(program.ring, rings ? 1 : 0);
    glBindVertexArray(rings ? ringArray_ : vertexArray_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, rings ? 2 * (kRingSides + 1) : 4,
                          static_cast<GLsizei>(marks.size()));
    glBindVertexArray(0);
    glUseProgram(0);
    return true;
}

void MarkBatch::forgetContext() {
    support_ = Support::Unknown;
    anyShape_ = diamonds_ = MarkProgram();
    vertexArray_ = cornerBuffer_ = markBuffer_ = discTexture_ = 0;
    ringArray_ = ringBuffer_ = 0;
    segmentProgram_ = segmentArray_ = segmentBuffer_ = 0;
    discBuffers_[0] = discBuffers_[1] = DiscBuffer();
}
