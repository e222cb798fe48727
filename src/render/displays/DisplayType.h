#pragma once

#include <array>
#include <optional>

// The display types, numbered as kivcfg.txt and the command line write them; the View menu
// lists them in another order.
enum class DisplayType : int {
    PIANO_ROLL = 0,
    PITCH_CLASS_WHEEL = 1,
    INTERVALS = 2,
    INTERVAL_AND_PITCH = 3,
    SHAPES = 4,
    TONALITY_STAFF = 5,
    TONALITY_COMPASS = 6,
    TONALITY_COMPASS_WITH_BARS = 7,
    TRIAD_LATTICE = 8,
    PART_SEQUENCE = 9,
    PART_MOTION = 10,
    PART_TRAJECTORY = 11,
};

inline constexpr int DISPLAY_TYPE_COUNT = 12;

// In the order of their numbers.
inline constexpr std::array<DisplayType, DISPLAY_TYPE_COUNT> ALL_DISPLAY_TYPES = {
    DisplayType::PIANO_ROLL,       DisplayType::PITCH_CLASS_WHEEL,
    DisplayType::INTERVALS,        DisplayType::INTERVAL_AND_PITCH,
    DisplayType::SHAPES,           DisplayType::TONALITY_STAFF,
    DisplayType::TONALITY_COMPASS, DisplayType::TONALITY_COMPASS_WITH_BARS,
    DisplayType::TRIAD_LATTICE,    DisplayType::PART_SEQUENCE,
    DisplayType::PART_MOTION,      DisplayType::PART_TRAJECTORY,
};

constexpr int displayTypeToNumber(DisplayType type) {
    return static_cast<int>(type);
}

// The type a stored or typed number names, or nothing for a number outside 0 .. 11.
constexpr std::optional<DisplayType> displayTypeFromNumber(int number) {
    if (number < 0 || number >= DISPLAY_TYPE_COUNT) return std::nullopt;
    return static_cast<DisplayType>(number);
}
