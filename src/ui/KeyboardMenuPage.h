#pragma once

#include <cstdint>

// One page of the MIDI keyboard menu: a label and a label colour for each of the twelve
// keys of an octave. Items 0-4 are the black keys C#, D#, F#, G#, A# (the page labels),
// items 5-11 the white keys C, D, E, F, G, A, B (the page's commands). Colours are
// 0x00BBGGRR.
class KeyboardMenuPage {
public:
    static constexpr uint32_t white = 0xFFFFFF;
    static constexpr uint32_t red = 0x0000FF;
    static constexpr uint32_t grey = 0xC8C8C8;
    static constexpr uint32_t black = 0x000000;

    struct Item {
        uint32_t color = black;
        const char* label = "";
    };

    // cmdClass is the black key (1, 3, 6, 8 or 10) that selects this page; its label is
    // red, the other page labels white.
    KeyboardMenuPage(int cmdClass, const char* const whiteLabels[7]);
    virtual ~KeyboardMenuPage() = default;

    // Sets the label colours from the program's state just before the page is drawn.
    virtual void update() {}

    const Item& blackKey(int j) const { return items[j < 0 || j > 4 ? 0 : j]; }
    const Item& whiteKey(int i) const { return items[5 + (i < 0 || i > 6 ? 0 : i)]; }
    const Item& item(int k) const { return items[k < 0 || k > 11 ? 0 : k]; }

protected:
    Item items[12];
};
