#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KivData;
class PartStates;

// Wait for me: the moments at which the parts the user plays himself have notes to strike,
// and the rule that decides when he has played one. A moment is every note-on of those
// parts from its first to CHORD_SPREAD later; it is played once each of its pitches has
// been played (a chord waits for all of them). A key that is none of the moment's
// pitches is wrong, an octave away too; a key comes early for the next moment from
// EARLY before it, and before that it is wrong; a pitch of the moment played again
// counts once. UI thread.
class WaitForMe {
public:
    // Note-ons this close after a moment's first belong to it (a chord played by hand).
    static constexpr double CHORD_SPREAD = 0.05;
    // Song seconds before a moment from which a key counts for it.
    static constexpr double EARLY = 0.25;

    struct Due {
        uint8_t pitch;
        int part;
        bool played;
    };

    WaitForMe(const KivData& song, const PartStates& parts) : kivData_(song), partStates_(parts) {}

    // Counts back to zero and the first moment at or after from.
    void start(double from);
    // The first moment at or after from, counts kept (a loop's next pass).
    void seek(double from);
    // The moment after the one just played.
    void next();

    bool hasMoment() const { return !due_.empty(); }
    double momentTime() const { return momentTime_; }
    // The last note-on that belongs to the moment is at or before it.
    double momentEnd() const { return momentTime_ + CHORD_SPREAD; }
    const std::vector<Due>& due() const { return due_; }
    bool played() const;

    // A key pressed on the input at song time now. True when it completed the moment.
    bool keyDown(uint8_t pitch, double now);

    int right() const { return right_; }
    int wrong() const { return wrong_; }
    // "3 right, 1 wrong", and ", held 12.5 s" when heldSeconds is not negative.
    std::string counts(double heldSeconds = -1.0) const;

private:
    void findFrom(double from);

    const KivData& kivData_;
    const PartStates& partStates_;
    double momentTime_ = 0.0;
    std::vector<Due> due_;
    int right_ = 0;
    int wrong_ = 0;
};
