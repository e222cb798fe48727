// One frame of each display type, offscreen: the scope's step to the next frame's moment,
// the note history's step, drawing and finishing the frame.
//
//   build/bench-displays                       (every type, 2,000 and 20,000 notes in view)
//   build/bench-displays --benchmark_filter='BM_DisplayFrame/3/'
//
// Arguments: display type, then notes in the 10-second scope. 16 parts, notes 0.5 s
// long, starting evenly over a song of 60 s; CPU time is the drawing thread's own.

#include "drawing/TestSong.h"

#include "core/Clock.h"
#include "render/NoteHistory.h"
#include "render/displays/DisplayType.h"
#include "ui/OffscreenRenderer.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kSongLength = 60.0;
constexpr double kScopeSpan = 10.0;
constexpr double kNoteLength = 0.5;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void BM_DisplayFrame(benchmark::State& state) {
    Application app;
    TestSong song(app);
    const double gap = kScopeSpan / static_cast<double>(state.range(1));
    buildDenseSong(song, static_cast<int>(kSongLength / gap), gap, kNoteLength);
    app.viewManager.setDisplayType(ALL_DISPLAY_TYPES[static_cast<size_t>(state.range(0))]);
    app.noteHistory.configure(DECAY_BAND_COUNT, decayTable);
    OffscreenRenderer renderer{app.graphics, app.mainWindow, app.colorManager};
    SimulatedClock clock(app.clock, 0.0);
    double t = 20.0;
    app.scopeManager.setMidTime(t);
    app.noteHistory.reset(t);
    if (!renderer.drawFrame(kWidth, kHeight)) {
        state.SkipWithError("no offscreen context");
        return;
    }
    size_t inView = 0;
    for (auto _ : state) {
        t += 0.01; // one frame at 100 frames a second
        if (t > kSongLength - kScopeSpan) t = 20.0;
        clock.advance(0.01);
        app.scopeManager.setMidTime(t);
        app.noteHistory.decay(clock.now());
        renderer.drawFrame(kWidth, kHeight);
        inView += static_cast<size_t>(app.scopeManager.size());
    }
    state.counters["notes_in_view"] =
        benchmark::Counter(static_cast<double>(inView) / static_cast<double>(state.iterations()));
}

void allTypes(benchmark::internal::Benchmark* b) {
    for (int type = 0; type < DISPLAY_TYPE_COUNT; ++type)
        for (int notes : {2000, 20000})
            b->Args({type, notes});
}

} // namespace

BENCHMARK(BM_DisplayFrame)->Apply(allTypes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
