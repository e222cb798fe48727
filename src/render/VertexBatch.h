#pragma once

#include <cstdint>
#include <vector>

// Primitives collected into vertex arrays and handed to OpenGL in one draw call per run
// of the same kind with the same state. The context flushes a run whenever the next
// primitive needs another kind or state, so the drawing order is kept exactly: later
// drawing still covers earlier drawing.
class VertexBatch {
public:
    // Fans and Loops are runs of separate triangle fans and closed outlines, each
    // marked with beginShape and endShape; a run of them is still one call.
    enum class Kind : uint8_t { Triangles, Quads, Lines, Fans, Loops };

    // The OpenGL state a run is drawn with.
    struct State {
        bool blend = false;
        bool lineSmooth = false;
        float lineWidth = 1.0f;
        bool operator==(const State&) const = default;
    };

    // A colour as signed bytes, as the displays give it: each channel halved, alpha
    // 0..127.
    struct Color {
        int8_t r = 0, g = 0, b = 0, a = 127;
    };

    // Starts a run of this kind and state unless the current run already is one.
    void begin(Kind kind, const State& state);
    void vertex(double x, double y, Color color) {
        positions_.push_back(static_cast<float>(x));
        positions_.push_back(static_cast<float>(y));
        colors_.push_back(unsignedColor(color));
    }
    void beginShape() { shapeFirst_ = static_cast<int>(colors_.size()); }
    void endShape() {
        firsts_.push_back(shapeFirst_);
        counts_.push_back(static_cast<int>(colors_.size()) - shapeFirst_);
    }
    // Draws the collected run, if any, and empties the arrays.
    void flush();
    // Forgets what the OpenGL state is believed to be (a new context, or direct calls).
    void forgetState() { applied_ = false; }

    // Drawing every primitive as soon as it is collected, for comparing pictures with
    // the batched path (tests).
    void setFlushEach(bool on) { flushEach_ = on; }
    bool flushEach() const { return flushEach_; }
    // Draw calls made since the counter was last cleared (benchmarks, tests).
    uint64_t drawCalls() const { return drawCalls_; }
    void clearDrawCalls() { drawCalls_ = 0; }

private:
    // OpenGL reads a signed byte c as (2c + 1) / 255; the unsigned byte 2c + 1 is the same
    // value, and unsigned bytes are the format drivers take without converting.
    struct UnsignedColor {
        uint8_t r, g, b, a;
    };
    static UnsignedColor unsignedColor(Color c) {
        auto u = [](int8_t v) { return static_cast<uint8_t>(2 * v + 1); };
        return {u(c.r), u(c.g), u(c.b), u(c.a)};
    }

    void apply(const State& state);

    Kind kind_ = Kind::Triangles;
    State state_;
    bool open_ = false;
    State glState_; // what OpenGL holds, when applied_
    bool applied_ = false;
    bool flushEach_ = false;
    uint64_t drawCalls_ = 0;
    std::vector<float> positions_;
    std::vector<UnsignedColor> colors_;
    int shapeFirst_ = 0;
    std::vector<int> firsts_; // of each fan or loop of the run
    std::vector<int> counts_;
};
