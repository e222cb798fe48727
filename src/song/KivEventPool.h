#pragma once

#include "song/KivEvent.h"

#include <cstddef>
#include <memory>
#include <vector>

// Records in fixed-size blocks: one allocation per 4096 events instead of one per
// event, and pointers that stay valid while the pool grows. Records are numbered in
// the order they were added.
class KivEventPool {
public:
    static constexpr size_t BLOCK_SHIFT = 12;
    static constexpr size_t BLOCK_SIZE = size_t(1) << BLOCK_SHIFT;

    KivEventPool() = default;
    KivEventPool(KivEventPool&&) noexcept = default;
    KivEventPool& operator=(KivEventPool&&) noexcept = default;

    // A fresh record (all zero, part -1).
    KivEvent* add() {
        if (count_ == blocks_.size() * BLOCK_SIZE)
            blocks_.push_back(std::make_unique<KivEvent[]>(BLOCK_SIZE));
        KivEvent* event = &blocks_[count_ >> BLOCK_SHIFT][count_ & (BLOCK_SIZE - 1)];
        ++count_;
        return event;
    }

    size_t size() const { return count_; }
    KivEvent* at(size_t index) const {
        return &blocks_[index >> BLOCK_SHIFT][index & (BLOCK_SIZE - 1)];
    }

    void clear() {
        blocks_.clear();
        count_ = 0;
    }

private:
    std::vector<std::unique_ptr<KivEvent[]>> blocks_;
    size_t count_ = 0;
};
