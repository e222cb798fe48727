#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// What is sent of each part of the song, and which parts the user plays himself:
//   muted         the part's notes are not sent; the displays still draw them, dimmed.
//   soloed        while any part is soloed, only the soloed parts' notes are sent; a part
//                 both muted and soloed stays silent.
//   played by me  the user plays the part on his keyboard, so wait-for-me waits for its
//                 notes; until he chooses, the muted parts are his.
// Only notes are held back (note-on, note-off, polyphonic pressure): the controllers,
// programs and bends of every part still go out, so a part sounds as written the moment
// it is sent again. A new song starts with every part sent and none chosen.
//
// The UI thread changes the flags; the feeder (stream thread) and the displays read them
// without a lock.
class PartStates {
public:
    // One more than the highest part number a song can have.
    static constexpr size_t MAX_PARTS = 1048576;

    PartStates();

    // Any thread; a part number no song can have is sent and nothing else.
    bool isMuted(int part) const;
    bool isSoloed(int part) const;
    bool isSent(int part) const;
    bool isPlayedByMe(int part) const;
    // What the user chose for the part; empty while it follows the part's mute.
    std::optional<bool> playedByMeChoice(int part) const;
    bool anySoloed() const { return soloed_.load(std::memory_order_relaxed) > 0; }
    // No part is held back: none muted, none soloed.
    bool allSent() const;

    // UI thread. False, and nothing changes, for a part number no song can have.
    bool setMuted(int part, bool on);
    bool setSoloed(int part, bool on);
    bool setPlayedByMe(int part, std::optional<bool> choice);
    // Every part sent, none chosen.
    void clear();

private:
    enum : uint8_t { MUTED = 1, SOLOED = 2, ME_CHOSEN = 4, ME = 8 };

    static bool valid(int part) { return part >= 0 && static_cast<size_t>(part) < MAX_PARTS; }
    uint8_t flags(int part) const;
    void change(int part, uint8_t mask, uint8_t value);

    std::unique_ptr<std::atomic<uint8_t>[]> flags_;
    std::atomic<int> soloed_{0};
    std::atomic<int> muted_{0};
    size_t used_ = 0; // one past the highest part ever flagged: what clear() resets
};
