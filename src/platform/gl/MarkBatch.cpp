#include "platform/gl/MarkBatch.h"

#include "core/Log.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>

namespace {

// The quad of a mark: its corners in units of the half extents, grown by the pixels an
// outline reaches past the shape.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 placement; // centre, half extents (normalised)
layout(location = 2) in vec4 color;
uniform vec2 viewport;
uniform float lineWidth;
out vec2 local;
flat out float unitPixels;
flat out vec4 tint;
void main() {
    vec2 halfPixels = max(abs(placement.zw) * viewport * 0.5, vec2(1e-3));
    vec2 grow = 1.0 + (lineWidth * 0.5 + 1.0) / halfPixels;
    local = corner * grow;
    unitPixels = min(halfPixels.x, halfPixels.y);
    tint = color;
    gl_Position = vec4(placement.xy + placement.zw * local, 0.0, 1.0);
}
)";

// Fills keep the pixels whose centre lies inside the shape (a polygon's edges, or a star's
// arcs and the unit circle); outlines cover the pixels near the edges as OpenGL's smooth
// lines of lineWidth do, each edge a band that ends at its corners.
const char* const kFragmentShader = R"(#version 330 core
in vec2 local;
flat in float unitPixels;
flat in vec4 tint;
uniform int corners;
uniform bool star;
uniform float lineWidth;
uniform bool blend;
out vec4 fragColor;
const float PI = 3.14159265358979;

// How much of the pixel the band of edge k of the polygon covers.
float edgeCoverage(float k, float step) {
    float normal = (k + 0.5) * step;
    float along = dot(local, vec2(cos(normal), -sin(normal)));
    float across = dot(local, vec2(sin(normal), cos(normal))) - cos(0.5 * step);
    float beyond = (abs(along) - sin(0.5 * step)) * unitPixels;
    return clamp(lineWidth * 0.5 + 0.5 - abs(across) * unitPixels, 0.0, 1.0)
           * clamp(lineWidth * 0.5 + 0.5 - beyond, 0.0, 1.0);
}

void main() {
    float radius = length(local);
    float step = 2.0 * PI / float(corners);
    float theta = atan(local.x, local.y);
    float sector = floor(theta / step);
    float offset = theta - (sector + 0.5) * step;
    float inside; // the signed distance to the outline in units, below 0 inside
    if (star) {
        float arc = tan(0.5 * step);
        float centre = sqrt(1.0 + arc * arc);
        float toCentre = sqrt(max(radius * radius + centre * centre
                                  - 2.0 * radius * centre * cos(offset), 0.0));
        inside = max(arc - toCentre, radius - 1.0);
    } else if (corners >= 20 && lineWidth <= 0.0) {
        // Filled as the circle it approximates, within a hundredth of its radius.
        inside = radius - 1.0;
    } else {
        inside = radius * cos(offset) - cos(0.5 * step);
    }
    if (lineWidth <= 0.0) {
        if (inside > 0.0) discard;
        fragColor = tint;
        return;
    }
    float coverage;
    if (star) {
        coverage = clamp(lineWidth * 0.5 + 0.5 - abs(inside) * unitPixels, 0.0, 1.0);
    } else {
        // Near a corner the neighbouring edge's band may cover the pixel too.
        float neighbour = offset < 0.0 ? sector - 1.0 : sector + 1.0;
        coverage = max(edgeCoverage(sector, step), edgeCoverage(neighbour, step));
    }
    if (coverage <= 0.0) discard;
    fragColor = blend ? vec4(tint.rgb, tint.a * coverage) : tint;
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

} // namespace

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
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        dprintf("MarkBatch: shader program not linked");
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    viewportLocation_ = glGetUniformLocation(program_, "viewport");
    cornersLocation_ = glGetUniformLocation(program_, "corners");
    starLocation_ = glGetUniformLocation(program_, "star");
    lineWidthLocation_ = glGetUniformLocation(program_, "lineWidth");
    blendLocation_ = glGetUniformLocation(program_, "blend");

    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glGenBuffers(1, &cornerBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &markBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, markBuffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Mark),
                          reinterpret_cast<const void*>(offsetof(Mark, x)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Mark),
                          reinterpret_cast<const void*>(offsetof(Mark, r)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    // The other drawing takes its vertices from client memory, with no buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    support_ = Support::Yes;
    return true;
}

bool MarkBatch::draw(Shape shape, std::span<const Mark> marks, float lineWidth, bool blend,
                     int viewportWidth, int viewportHeight) {
    if (!ready()) return false;
    if (marks.empty() || shape.corners < 2) return true;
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
    glUseProgram(program_);
    glUniform2f(viewportLocation_, static_cast<float>(viewportWidth),
                static_cast<float>(viewportHeight));
    glUniform1i(cornersLocation_, shape.corners);
    glUniform1i(starLocation_, shape.star ? 1 : 0);
    glUniform1f(lineWidthLocation_, lineWidth);
    glUniform1i(blendLocation_, blend ? 1 : 0);
    glBindVertexArray(vertexArray_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(marks.size()));
    glBindVertexArray(0);
    glUseProgram(0);
    return true;
}

void MarkBatch::forgetContext() {
    support_ = Support::Unknown;
    program_ = vertexArray_ = cornerBuffer_ = markBuffer_ = 0;
}
