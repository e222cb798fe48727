/*
 * Draws collected vertices as runs, each sharing one primitive kind and one state. begin flushes
 * the old run before it takes the new kind and state, so vertices already collected are drawn with
 * their own. flush passes the run's state through apply, which touches only settings that differ
 * from the remembered ones.
 */
#include "render/VertexBatch.h"

#include <GL/gl.h>

void VertexBatch::begin(Kind kind, const State& state) {
    if (open_ && kind == kind_ && state == state_) return;
    flush();
    kind_ = kind;
    state_ = state;
    open_ = true;
}

void VertexBatch::apply(const State& state) {
    if (applied_ && state == glState_) return;
    if (!applied_ || state.blend != glState_.blend) {
        if (state.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
    }
    if (!applied_ || state.lineSmooth != glState_.lineSmooth) {
        if (state.lineSmooth) {
            glEnable(GL_LINE_SMOOTH);
            glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
        } else {
            glDisable(GL_LINE_SMOOTH);
        }
    }
    if (!applied_ || state.lineWidth != glState_.lineWidth) glLineWidth(state.lineWidth);
    glState_ = state;
    applied_ = true;
}

void VertexBatch::flush() {
    open_ = false;
    if (colors_.empty()) return;
    apply(state_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions_.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors_.data());
    const GLenum mode = kind_ == Kind::Lines   ? GL_LINES
                        : kind_ == Kind::Quads ? GL_QUADS
                                               : GL_TRIANGLES;
    // One colour is stored per vertex but two floats per position, so the colours give the vertex
    // count: 16 colours go with 32 floats.
    glDrawArrays(mode, 0, static_cast<GLsizei>(colors_.size()));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    ++drawCalls_;
    positions_.clear();
    colors_.clear();
}
