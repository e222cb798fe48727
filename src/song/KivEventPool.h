#pragma once

#include "song/KivEvent.h"

#include <cstddef>
#include <new>
#include <vector>

// Records in large fixed-size blocks: one allocation per 65536 events instead of one
// per event, pointers that stay valid while the pool grows, and each record touched
// only when it is added. Records are numbered in the order they were added.
class KivEventPool {
public:
    static constexpr size_t BLOCK_SHIFT = 16;
    static constexpr size_t BLOCK_SIZE = size_t(1) << BLOCK_SHIFT;

    KivEventPool() = default;
    ~KivEventPool() { clear(); }
    KivEventPool(KivEventPool&& other) noexcept
        : blocks_(std::move(other.blocks_)), count_(other.count_) {
        other.blocks_.clear();
        other.count_ = 0;
    }
    KivEventPool& operator=(KivEventPool&& other) noexcept {
        if (this != &other) {
            clear();
            blocks_ = std::move(other.blocks_);
            count_ = other.count_;
            other.blocks_.clear();
            other.count_ = 0;
        }
        return *this;
    }
    KivEventPool(const KivEventPool&) = delete;
    KivEventPool& operator=(const KivEventPool&) = delete;

    // A fresh record (all zero, part -1).
    KivEvent* add() {
        if (count_ == blocks_.size() * BLOCK_SIZE) addBlock();
        KivEvent* event = new (&blocks_[count_ >> BLOCK_SHIFT][count_ & (BLOCK_SIZE - 1)]) KivEvent;
        ++count_;
        return event;
    }

    size_t size() const { return count_; }
    KivEvent* at(size_t index) const {
        return &blocks_[index >> BLOCK_SHIFT][index & (BLOCK_SIZE - 1)];
    }

    void clear();

    // Asks the system to back a large array with huge pages: far fewer page faults
    // when a big song is read. Only advice; harmless where it is not supported.
    static void adviseHugePages(void* data, size_t bytes);

private:
    void addBlock();

    std::vector<KivEvent*> blocks_; // raw storage; KivEvent is trivially destructible
    size_t count_ = 0;
};
