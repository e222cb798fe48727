/*
 * Finds the notes the user must strike next and judges his keys against them. start() or seek()
 * fills due_ through findFrom(), keyDown() marks its entries, and next() moves on once a moment is
 * complete. An empty due_ means that no moment is left.
 */
#include "midi/WaitForMe.h"

#include "midi/PartStates.h"
#include "song/KivData.h"

#include <algorithm>
#include <charconv>
#include <cmath>

void WaitForMe::start(double from) {
    right_ = wrong_ = 0;
    findFrom(from);
}

void WaitForMe::seek(double from) {
    findFrom(from);
}

// findFrom() accepts events at its argument, so it gets the smallest double above momentEnd(); a
// note-on exactly at the end was already taken.
void WaitForMe::next() {
    // Past every note-on of this moment.
    findFrom(std::nextafter(momentEnd(), momentEnd() + 1.0));
}

void WaitForMe::findFrom(double from) {
    due_.clear();
    const KivEvent* e = kivData_.firstEventAtOrAfter(from);
    for (; e; e = kivData_.next(e))
        if (e->isNoteOn() && e->velocity > 0 && partStates_.isPlayedByMe(e->part)) break;
    // momentTime_ keeps its old value here, so ask hasMoment() before using it.
    if (!e) return;
    momentTime_ = e->time;
    // The spread is measured from the first note, not from note to note: a moment at 2.0 ends at
    // 2.05.
    for (; e && e->time <= momentEnd(); e = kivData_.next(e)) {
        if (!e->isNoteOn() || e->velocity == 0 || !partStates_.isPlayedByMe(e->part)) continue;
        // One key strikes a pitch that two parts share.
        const bool seen = std::any_of(due_.begin(), due_.end(),
                                      [e](const Due& d) { return d.pitch == e->pitch; });
        if (!seen) due_.push_back({e->pitch, e->part, false});
    }
}

bool WaitForMe::played() const {
    return hasMoment() &&
           std::all_of(due_.begin(), due_.end(), [](const Due& d) { return d.played; });
}

bool WaitForMe::keyDown(uint8_t pitch, double now) {
    // For a moment at 10.0 a key counts from 9.75 on, with no limit on lateness.
    if (!hasMoment() || now < momentTime_ - EARLY) {
        ++wrong_;
        return false;
    }
    auto it =
        std::find_if(due_.begin(), due_.end(), [pitch](const Due& d) { return d.pitch == pitch; });
    if (it == due_.end()) {
        ++wrong_;
        return false;
    }
    // A repeat returns false, so a moment is completed only once.
    if (it->played) return false;
    it->played = true;
    ++right_;
    return played();
}

std::string WaitForMe::counts(double heldSeconds) const {
    std::string text = std::to_string(right_);
    text += " right, ";
    text += std::to_string(wrong_);
    text += " wrong";
    if (heldSeconds >= 0.0) {
        // In the C locale's digits whatever the user's: the log reads the same everywhere.
        char number[32];
        const auto end =
            std::to_chars(number, number + sizeof number, heldSeconds, std::chars_format::fixed, 1)
                .ptr;
        text += ", held ";
        text.append(number, end);
        text += " s";
    }
    return text;
}
