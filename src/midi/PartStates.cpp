/*
 * Keeps one byte of flags per part and running counts of the muted and soloed parts, so
 * anySoloed() and allSent() answer without a scan. The setters check the part number and go
 * through change(), which keeps flags, counts and used_ in step.
 */
#include "midi/PartStates.h"

#include <algorithm>

PartStates::PartStates() : flags_(new std::atomic<uint8_t>[MAX_PARTS]()) {}

uint8_t PartStates::flags(int part) const {
    return valid(part) ? flags_[part].load(std::memory_order_relaxed) : 0;
}

bool PartStates::isMuted(int part) const {
    return flags(part) & MUTED;
}

bool PartStates::isSoloed(int part) const {
    return flags(part) & SOLOED;
}

bool PartStates::isSent(int part) const {
    const uint8_t f = flags(part);
    if (f & MUTED) return false;
    // With only part 3 soloed, part 5 is held back although it has no flag of its own.
    return !anySoloed() || (f & SOLOED);
}

bool PartStates::isPlayedByMe(int part) const {
    const uint8_t f = flags(part);
    // ME means something only beside ME_CHOSEN: a muted part with the choice false holds 1 + 4 = 5
    // and is not the user's.
    return f & ME_CHOSEN ? (f & ME) != 0 : (f & MUTED) != 0;
}

std::optional<bool> PartStates::playedByMeChoice(int part) const {
    const uint8_t f = flags(part);
    if (!(f & ME_CHOSEN)) return std::nullopt;
    return (f & ME) != 0;
}

bool PartStates::allSent() const {
    return muted_.load(std::memory_order_relaxed) == 0 && !anySoloed();
}

void PartStates::change(int part, uint8_t mask, uint8_t value) {
    const uint8_t old = flags_[part].load(std::memory_order_relaxed);
    const uint8_t now = static_cast<uint8_t>((old & ~mask) | value);
    // The counts change before the flag that makes a reader look at them.
    if ((old ^ now) & SOLOED) soloed_.fetch_add(now & SOLOED ? 1 : -1);
    // The XOR leaves only the bits that flip, so muting a part twice counts it once.
    if ((old ^ now) & MUTED) muted_.fetch_add(now & MUTED ? 1 : -1);
    flags_[part].store(now, std::memory_order_relaxed);
    used_ = std::max(used_, static_cast<size_t>(part) + 1);
}

bool PartStates::setMuted(int part, bool on) {
    if (!valid(part)) return false;
    change(part, MUTED, on ? MUTED : 0);
    return true;
}

bool PartStates::setSoloed(int part, bool on) {
    if (!valid(part)) return false;
    change(part, SOLOED, on ? SOLOED : 0);
    return true;
}

bool PartStates::setPlayedByMe(int part, std::optional<bool> choice) {
    if (!valid(part)) return false;
    const uint8_t value = choice ? static_cast<uint8_t>(ME_CHOSEN | (*choice ? ME : 0)) : 0;
    change(part, ME_CHOSEN | ME, value);
    return true;
}

void PartStates::clear() {
    // Stops at used_, which spares a pass over all MAX_PARTS entries.
    for (size_t i = 0; i < used_; ++i)
        flags_[i].store(0, std::memory_order_relaxed);
    used_ = 0;
    soloed_.store(0);
    muted_.store(0);
}
