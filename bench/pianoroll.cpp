// One piano-roll frame of a dense song, offscreen: the scope's step to the next frame's
// moment plus drawing and finishing the frame. Songs of different lengths at the same
// density show whether the frame cost depends on the song's length (it must not).
//
//   build/bench-pianoroll
//
// Density: 16 parts, each note 0.5 s long, a new note every 0.5 ms, so about 20,000
// notes overlap the default 10-second scope.

#include "drawing/TestSong.h"

#include "ui/OffscreenRenderer.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kNoteGap = 0.0005;
constexpr double kNoteLength = 0.5;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void BM_PianoRollFrame(benchmark::State& state) {
    Application app;
    TestSong song(app);
    const int notes = static_cast<int>(state.range(0));
    buildDenseSong(song, notes, kNoteGap, kNoteLength);
    OffscreenRenderer renderer{app.graphics, app.mainWindow, app.colorManager};
    const double songEnd = notes * kNoteGap;
    double t = songEnd * 0.5;
    app.scopeManager.setMidTime(t);
    if (!renderer.drawFrame(kWidth, kHeight)) {
        state.SkipWithError("no offscreen context");
        return;
    }
    size_t inView = 0;
    for (auto _ : state) {
        t += 0.01; // one frame at 100 frames a second
        app.scopeManager.setMidTime(t);
        renderer.drawFrame(kWidth, kHeight);
        inView += static_cast<size_t>(app.scopeManager.size());
    }
    state.counters["notes_in_view"] =
        benchmark::Counter(static_cast<double>(inView) / static_cast<double>(state.iterations()));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// 250,000, 1,000,000 and 2,000,000 notes at the same density. Mesa's software renderer
// rasterises on threads of its own: the first run counts the CPU time of the whole
// process, the second that of the drawing thread alone (the program's own work and the
// driver's, without the rasteriser's threads).
BENCHMARK(BM_PianoRollFrame)
    ->Arg(250000)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PianoRollFrame)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
