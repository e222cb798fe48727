// Loading a dense song: 1,000,000 notes on 16 tracks (about 2,000,000 events).
//
//   build/bench-load                       times KivData::load, with and without dumps
//   build/bench-load --write-dense FILE    writes the song, for timing orvanel-tool
//                                          against midicsv (scripts/bench-load.sh)
#include "app/Application.h"
#include "core/Log.h"
#include "song/KivData.h"
#include "song/PartManager.h"

#include "support/SmfBytes.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each track plays overlapping notes on its own channel: a new note every 12 ticks,
// each lasting 40 ticks, pitches wandering over four octaves; the first track also
// carries tempo changes. Note-offs are note-ons of velocity 0 under running status.
std::vector<uint8_t> denseSong(int tracks = 16, int notesPerTrack = 62500) {
    // Format 1 header: a body length of 6, then the format, track count and division as big-endian
    // 16-bit values.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    file.push_back(uint8_t(tracks >> 8));
    file.push_back(uint8_t(tracks));
    file.push_back(0x01); // 480 ticks per quarter note
    file.push_back(0xE0);
    for (int track = 0; track < tracks; ++track) {
        // A velocity of 0 marks the end of a note; starts get 40 to 119, so the two can't be
        // confused.
        struct Timed {
            uint32_t tick;
            uint8_t pitch, velocity;
        };
        std::vector<Timed> events;
        events.reserve(size_t(notesPerTrack) * 2);
        // A fixed seed for each track makes every run produce the same bytes; the unsigned
        // arithmetic may wrap freely.
        uint32_t seed = 12345u + uint32_t(track) * 7919u;
        for (int i = 0; i < notesPerTrack; ++i) {
            seed = seed * 1103515245u + 12345u;
            uint8_t pitch = uint8_t(36 + (seed >> 16) % 48);
            uint32_t on = uint32_t(i) * 12;
            events.push_back({on, pitch, uint8_t(40 + (seed >> 8) % 80)});
            events.push_back({on + 40, pitch, 0});
        }
        // Notes overlap, so the pairs pushed above are out of time order: note 0 ends at tick 40,
        // after note 3 starts at 36 and before note 4 at 48. Unsorted, the unsigned subtraction
        // for the delta times below would wrap.
        std::stable_sort(events.begin(), events.end(),
                         [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
        std::vector<uint8_t> data;
        uint8_t status = uint8_t(0x90 | (track & 15));
        if (track == 0) {
            // Both tempo events have delta 0, so they sit at tick 0 and the first note's delta
            // still counts from 0. 500000 is stored as 07 A1 20.
            for (uint32_t usecs : {500000u, 400000u}) {
                data.insert(data.end(), {0x00, 0xFF, 0x51, 0x03, uint8_t(usecs >> 16),
                                         uint8_t(usecs >> 8), uint8_t(usecs)});
            }
        }
        uint32_t previous = 0;
        bool first = true;
        for (const Timed& e : events) {
            SmfBytes::varLen(data, e.tick - previous);
            previous = e.tick;
            // The status byte must follow the tempo events, since a meta event cancels running
            // status. From here on, each event is just delta, pitch and velocity.
            if (first) data.push_back(status);
            first = false;
            data.push_back(e.pitch);
            data.push_back(e.velocity);
        }
        data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        // The chunk length precedes its data, which is why the track is built in a buffer of its
        // own first.
        SmfBytes::put32(file, uint32_t(data.size()));
        file.insert(file.end(), data.begin(), data.end());
    }
    return file;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose comes first in the test so that the file is closed even after a short write; it can
    // also report a failure to flush buffered bytes.
    return std::fclose(file) == 0 && ok;
}

std::string densePath() {
    // Built and written on the first call only, so both benchmarks load the same file.
    static std::string path = [] {
        std::string p =
            (std::filesystem::temp_directory_path() / "orvanel-bench-dense.mid").string();
        writeFile(p, denseSong());
        return p;
    }();
    return path;
}

void load(benchmark::State& state, bool dumps) {
    Application app;
    std::string path = densePath();
    std::string dumpDirectory = std::filesystem::temp_directory_path().string();
    for (auto _ : state) {
        app.kivData.setDumpDirectory(dumps ? dumpDirectory : "");
        bool ok = app.kivData.load(path).ok();
        // No message loop runs here to top up the log's pool, so each pass does it, within the
        // measured time.
        app.kivLog.refill();
        if (!ok) state.SkipWithError("load failed");
        // Read before clear empties the store.
        state.counters["events"] = double(app.kivData.size());
        state.PauseTiming();
        app.kivData.clear();
        state.ResumeTiming();
    }
}

void BM_LoadDense(benchmark::State& state) {
    load(state, false);
}
void BM_LoadDenseWithDumps(benchmark::State& state) {
    load(state, true);
}
BENCHMARK(BM_LoadDense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDenseWithDumps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments; the exit code tells the calling
    // script whether the write succeeded.
    if (argc == 3 && std::strcmp(argv[1], "--write-dense") == 0)
        return writeFile(argv[2], denseSong()) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
