// The scope is moved and walked up to a hundred times a second. Moving it costs the
// same per step whatever the length of the song, and walking it costs the same per
// note whatever the number of notes in view.
//
//   build/bench-scope
//
// BM_MoveScope/N: one 10 ms step of the static scope (4 s wide, about 450 notes in view)
// on a song of N notes at 100 notes a second. BM_WalkScope*/N: one walk over a scope
// holding N notes, with nextInScope and with the direct iterator; "perNote" is the
// time per note.
#include "app/Application.h"
#include "render/ScopeManager.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

#include "support/NoteGrid.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr double NOTE_SPACING = 0.01; // 100 notes a second
constexpr double NOTE_LENGTH = 0.5;   // about 50 notes sounding at any moment

// Builds the song through the readers' builder and loads it into the scope
// as a song load does.
void buildSong(Application& app, int64_t notes, double scopeWidth) {
    insertNoteGrid(app.kivData, notes, NOTE_SPACING, NOTE_LENGTH);
    app.scopeManager.setScopeDuration(scopeWidth);
    app.scopeManager.setStaticScope();
}

void BM_MoveScope(benchmark::State& state) {
    Application app;
    constexpr double width = 4.0;
    buildSong(app, state.range(0), width);
    const double from = app.kivData.getSongStart() + width;
    const double to = app.kivData.getSongEnd() - width;
    app.scopeManager.setMidTime(from);
    int64_t inScope = 0;
    for (auto _ : state) {
        double t = app.scopeManager.scopeMidTime() + NOTE_SPACING;
        if (t > to) {
            state.PauseTiming();
            app.scopeManager.setMidTime(from);
            state.ResumeTiming();
            t = from + NOTE_SPACING;
        }
        app.scopeManager.setMidTime(t);
        inScope += app.scopeManager.size();
    }
    state.counters["inScope"] =
        benchmark::Counter(static_cast<double>(inScope), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MoveScope)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kNanosecond);

// A scope of n notes: n notes' worth of song time, the whole song in view.
void walkSetUp(Application& app, benchmark::State& state) {
    const int64_t n = state.range(0);
    const double width = static_cast<double>(n) * NOTE_SPACING;
    buildSong(app, n + 2 * static_cast<int64_t>(width / NOTE_SPACING), width);
    app.scopeManager.setMidTime(app.kivData.getSongStart() + width);
}

void reportPerNote(Application& app, benchmark::State& state) {
    state.SetComplexityN(app.scopeManager.size());
    state.counters["perNote"] = benchmark::Counter(static_cast<double>(app.scopeManager.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_WalkScopeNextInScope(benchmark::State& state) {
    Application app;
    walkSetUp(app, state);
    for (auto _ : state) {
        unsigned sum = 0;
        for (const KivEvent* e = app.scopeManager.firstInScope(); e;
             e = app.scopeManager.nextInScope(e))
            sum += e->pitch;
        benchmark::DoNotOptimize(sum);
    }
    reportPerNote(app, state);
}
BENCHMARK(BM_WalkScopeNextInScope)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

void BM_WalkScopeDirect(benchmark::State& state) {
    Application app;
    walkSetUp(app, state);
    for (auto _ : state) {
        unsigned sum = 0;
        for (const KivEvent* e : app.scopeManager.notes())
            sum += e->pitch;
        benchmark::DoNotOptimize(sum);
    }
    reportPerNote(app, state);
}
BENCHMARK(BM_WalkScopeDirect)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
