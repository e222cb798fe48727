// Every display's painter, after a warm-up frame, draws a frame of a dense song without
// taking memory from the heap: its lists and buffers are kept from frame to frame. A
// program of its own, since it replaces operator new for the whole process.
#include "drawing/TestSong.h"

#include "core/Clock.h"
#include "render/NoteHistory.h"
#include "render/displays/Display.h"
#include "render/displays/DisplayTable.h"
#include "render/displays/DisplayType.h"
#include "ui/OffscreenRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace {

// Only allocations made on the drawing thread while a painter runs are counted: the
// driver's threads and the rest of the frame are not the painters'.
thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate(std::size_t size, std::size_t alignment = 0) {
    if (counting) ++allocations;
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&p, alignment, size) != 0) p = nullptr;
    } else {
        p = std::malloc(size);
    }
    return p;
}

} // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = allocate(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) {
    if (void* p = allocate(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

// Stands in the table for a display and counts what its paint allocates.
class CountingDisplay : public Display {
public:
    explicit CountingDisplay(Display& inner) : inner_(inner) {}
    void paint(const FrameContext& frame) override {
        counting = true;
        inner_.paint(frame);
        counting = false;
    }

private:
    Display& inner_;
};

class PainterAllocation : public ::testing::TestWithParam<DisplayType> {};

} // namespace

TEST_P(PainterAllocation, NoneAfterTheFirstFrame) {
    const DisplayType type = GetParam();
    Application app;
    TestSong song(app);
    // 16 parts, about 2,000 notes in the 10-second scope, 100 sounding at once.
    const double gap = 10.0 / 2000.0;
    buildDenseSong(song, static_cast<int>(60.0 / gap), gap, 0.5);
    app.viewManager.setDisplayType(type);
    app.noteHistory.configure(DECAY_BAND_COUNT, decayTable);
    DisplayTable painters; // the displays counted, in the place of the window's
    app.mainWindow.displays.replace(type,
                                    std::make_unique<CountingDisplay>(*painters.display(type)));
    OffscreenRenderer renderer{app.graphics, app.mainWindow, app.colorManager};
    SimulatedClock clock(app.clock, 0.0);
    double t = 20.0;
    app.scopeManager.setMidTime(t);
    app.noteHistory.reset(t);
    // The warm-up: lists and buffers grow to what the song needs.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(renderer.drawFrame(640, 480));
    allocations = 0;
    for (int i = 0; i < 10; ++i) {
        t += 0.01;
        clock.advance(0.01);
        app.scopeManager.setMidTime(t);
        app.noteHistory.decay(clock.now());
        ASSERT_TRUE(renderer.drawFrame(640, 480));
    }
    EXPECT_EQ(allocations, 0) << "display " << displayTypeToNumber(type) << ", 10 frames";
}

INSTANTIATE_TEST_SUITE_P(EveryDisplay, PainterAllocation, ::testing::ValuesIn(ALL_DISPLAY_TYPES),
                         [](const auto& param) {
                             return "Display" + std::to_string(displayTypeToNumber(param.param));
                         });
