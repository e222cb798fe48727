#include "song/KivEventPool.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <type_traits>

static_assert(std::is_trivially_destructible_v<KivEvent>);

namespace {
constexpr size_t HUGE_PAGE = size_t(2) << 20;
}

void KivEventPool::addBlock() {
    size_t bytes = BLOCK_SIZE * sizeof(KivEvent);
    void* block = std::aligned_alloc(HUGE_PAGE, (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE);
    if (!block) throw std::bad_alloc();
    // Huge pages only once a song is big: a small song touches a few ordinary pages
    // of its first block, where one huge page would be cleared whole.
    if (!blocks_.empty()) adviseHugePages(block, bytes);
    blocks_.push_back(static_cast<KivEvent*>(block));
}

void KivEventPool::clear() {
    for (KivEvent* block : blocks_)
        std::free(block);
    blocks_.clear();
    count_ = 0;
}

void KivEventPool::adviseHugePages(void* data, size_t bytes) {
    uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(HUGE_PAGE - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
