// One feed of the playback stream: what runs on the stream thread each time the device
// hands a buffer back (MOM_DONE). It must allocate nothing and return in well under a
// millisecond.
//
//   build/bench-feed
//
// BM_Feed/N: one 100 ms window of a song with N events a second on 16 channels (above
// 1700 a second a window holds more than one 170-event buffer, so a feed fills one
// buffer and the next feed continues). "allocs" counts heap allocations per feed on
// the feeding thread. BM_Feed/N/1: the same with every other part muted, so the feed
// asks for each note whether its part is sent and skips half of them.
#include "app/Application.h"
#include "midi/MidiObject.h"
#include "midi/MidiPlayback.h"
#include "midi/ModeManager.h"
#include "midi/PartStates.h"
#include "platform/midi/MidiPlatform.h"
#include "platform/midi/ScriptedMidiPlatform.h"
#include "render/ScopeManager.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

#include "support/NoteGrid.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
thread_local bool counting = false;
thread_local int64_t allocations = 0;
} // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr double SONG_SECONDS = 60.0;

void buildSong(Application& app, int64_t eventsPerSecond) {
    insertNoteGrid(app.kivData, static_cast<int64_t>(SONG_SECONDS * eventsPerSecond / 2),
                   2.0 / static_cast<double>(eventsPerSecond), 0.25);
    app.scopeManager.setStaticScope();
}

void BM_Feed(benchmark::State& state) {
    Application app;
    auto devices = std::make_unique<ScriptedMidiPlatform>();
    devices->setDevices({}, {"Recorder"});
    app.midiObject.setDevices(std::move(devices));
    app.midiObject.init();
    app.midiObject.setOut(0, true);
    buildSong(app, state.range(0));
    if (state.range(1))
        for (int part = 0; part < 16; part += 2)
            app.partStates.setMuted(part, true);

    auto restart = [&app] {
        app.modeManager.set(ModeManager::COMMAND);
        app.scopeManager.setMidTime(app.kivData.getSongStart());
        app.modeManager.set(ModeManager::PLAY); // the first two feeds
    };
    restart();
    int64_t feeds = 0;
    allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Hands both buffers back at once, as the device does when it has played them.
        app.midiObject.stop();
        if (app.midiPlayback.getFeedTime() >= app.midiPlayback.getFeedEndTime() - 0.2) restart();
        state.ResumeTiming();
        counting = true;
        bool fed = app.midiPlayback.feedMidiOut(false);
        counting = false;
        benchmark::DoNotOptimize(fed);
        ++feeds;
    }
    app.modeManager.set(ModeManager::COMMAND);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(feeds));
    state.counters["events"] =
        benchmark::Counter(static_cast<double>(app.midiPlayback.getFeedEvents()));
    app.midiObject.reset();
}

} // namespace

BENCHMARK(BM_Feed)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({1000, 1})
    ->Args({5000, 1})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
