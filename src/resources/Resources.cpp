/*
 * Keeps menus, dialogs, shortcuts, strings and icons as data in the program and hands them out by
 * numeric id. Menus, dialogs and shortcuts are constant tables, and a lookup returns a pointer
 * straight into them, so the caller frees nothing and the pointer holds for the whole run. Icons
 * are the exception: they are painted pixel by pixel at each request and returned by value. An
 * unknown id gives a null pointer, or a default-constructed image for icons, so callers must check
 * before use.
 */
#include "resources/Resources.h"

#include "platform/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// In the menu tables the first number of a row is its nesting level, and a row belongs to the
// nearest earlier row one level up: "None" (2) lies under "&Recent files" (1), which lies under
// "&File" (0). Moving a row therefore can change its parent. Popup rows carry id 0 because they
// open a sub-menu instead of sending a command.
constexpr uint32_t POPUP = MF_POPUP;
// Separator rows have a null text, so code walking a table must not read the text of every row
// blindly.
constexpr uint32_t SEP = MF_SEPARATOR;

// Menu bar 109. The display types are listed in the order of their numbers (0 .. 11),
// which is not the order of their ids.
const MenuTemplateEntry mainMenu[] = {
    {0, POPUP, 0, "&File"},
    {1, 0, IDM_OPEN, "&Open"},
    {1, POPUP, 0, "&Recent files"},
    {2, 0, IDM_RECENT_FIRST, "None"},
    {1, 0, IDM_SAVE, "&Save"},
    {1, 0, IDM_SAVE_AS, "Save &As"},
    {1, 0, IDM_CLOSE, "&Close"},
    {1, 0, IDM_EXPORT_MIDI, "Export &MIDI..."},
    {1, 0, IDM_EXPORT_VIDEO, "&Export video..."},
    {1, SEP, 0, nullptr},
    {1, 0, IDM_EXIT, "E&xit"},
    {0, POPUP, 0, "&View"},
    {1, POPUP, 0, "&Display type ..."},
    {2, 0, IDM_DISPLAY_PIANO_ROLL, "... &piano roll (KIV)"},
    {2, 0, IDM_DISPLAY_PITCH_WHEEL, "... pitch &class (WHEEL)"},
    {2, 0, IDM_DISPLAY_INTERVALS, "... &intervals (DYAD)"},
    {2, 0, IDM_DISPLAY_INTERVAL_PITCH, "... interval + pitc&h (ZUDE)"},
    {2, 0, IDM_DISPLAY_SHAPES, "... &shapes"},
    {2, 0, IDM_DISPLAY_STAFF, "... tonality s&taff (D12)"},
    {2, 0, IDM_DISPLAY_COMPASS, "... tonality c&ompass"},
    {2, 0, IDM_DISPLAY_COMPASS_BARS, "... tonality compass+&bars"},
    {2, 0, IDM_DISPLAY_TRIADS, "... t&riads (LATTICE)"},
    {2, 0, IDM_DISPLAY_PART_LINES, "... part se&quence (LINES)"},
    {2, 0, IDM_DISPLAY_PART_BALLS, "... part &motion (BALLS)"},
    {2, 0, IDM_DISPLAY_PART_WEDGES, "... part tra&jectory (WEDGES)"},
    {1, POPUP, 0, "&Color by ..."},
    {2, 0, IDM_COLOR_BY_PART, "... &part (MIDI track/channel)"},
    {2, 0, IDM_COLOR_BY_PITCH_CLASS, "... pitch &class"},
    {1, POPUP, 0, "Note &start lines ..."},
    {2, 0, IDM_START_LINES_NONE, "... &none"},
    {2, 0, IDM_START_LINES_LOCAL, "... &local"},
    {2, 0, IDM_START_LINES_GLOBAL, "... &global"},
    {1, POPUP, 0, "Set t&onic ..."},
    {2, 0, IDM_TONIC_C + 0, "&C"},
    {2, 0, IDM_TONIC_C + 1, "C&#/Db"},
    {2, 0, IDM_TONIC_C + 2, "&D"},
    {2, 0, IDM_TONIC_C + 3, "D#/E&b"},
    {2, 0, IDM_TONIC_C + 4, "&E"},
    {2, 0, IDM_TONIC_C + 5, "&F"},
    {2, 0, IDM_TONIC_C + 6, "F#/G&b"},
    {2, 0, IDM_TONIC_C + 7, "&G"},
    {2, 0, IDM_TONIC_C + 8, "G#/A&b"},
    {2, 0, IDM_TONIC_C + 9, "&A"},
    {2, 0, IDM_TONIC_C + 10, "A#/B&b"},
    {2, 0, IDM_TONIC_C + 11, "&B"},
    {1, 0, IDM_LABELS, "&Labels"},
    {1, 0, IDM_INVERT, "&Invert light/dark"},
    {1, SEP, 0, nullptr},
    {1, 0, IDM_NOW_LINE, "&Now line"},
    {1, 0, IDM_SONG_TIME, "Song &time"},
    {1, 0, IDM_MIDI_KEYBOARD_MENU, "MIDI &keyboard menu"},
    {1, 0, IDM_DIAGNOSTIC_WINDOW, "Dia&gnostic window"},
    {1, 0, IDM_PARTS, "&Parts"},
    {1, 0, IDM_FULL_SCREEN, "&Full screen"},
    {0, POPUP, 0, "&Play"},
    {1, 0, IDM_LOOP_START, "Set loop &start"},
    {1, 0, IDM_LOOP_END, "Set loop &end"},
    {1, 0, IDM_LOOP, "&Loop"},
    {1, 0, IDM_CLEAR_LOOP, "&Clear loop"},
    {1, SEP, 0, nullptr},
    {1, 0, IDM_SLOWER, "Slo&wer"},
    {1, 0, IDM_FASTER, "&Faster"},
    {1, 0, IDM_NORMAL_SPEED, "&Normal speed"},
    {1, SEP, 0, nullptr},
    {1, 0, IDM_METRONOME, "&Metronome"},
    {1, 0, IDM_WAIT_FOR_ME, "Wa&it for me"},
    {0, POPUP, 0, "&MIDI"},
    {1, POPUP, 0, "MIDI &In"},
    {2, 0, IDM_MIDI_IN_NONE, "None"},
    {1, POPUP, 0, "MIDI &Out"},
    {2, 0, IDM_MIDI_OUT_NONE, "None"},
    {1, 0, IDM_FORCE_CHANNEL_1, "&Force Channel 1"},
    {1, 0, IDM_SOUND_FONT, "&Sound font..."},
    {1, SEP, 0, nullptr},
    {1, 0, IDM_PLAY_PAUSE, "&Play/Pause (spacebar)"},
    {1, 0, IDM_LIVE_PLAY, "&Live Play"},
    {0, POPUP, 0, "&Help"},
    {1, 0, IDM_ABOUT, "&About ..."},
};

// Menu 131: offered by no window; kept with its id.
const MenuTemplateEntry diagnosticMenu[] = {
    {0, POPUP, 0, "Diagnostic"},
    {1, 0, IDM_REFRESH, "Refresh"},
};

// Menu 163: the note context menu is its first sub-menu.
const MenuTemplateEntry contextMenu[] = {
    {0, POPUP, 0, "Context"},
    {1, 0, IDM_INFO_TEXT, "InfoText"},
    {1, SEP, 0, nullptr},
    {1, 0, IDM_ADJUST_COLOR, "&Adjust color"},
    {1, 0, IDM_SET_AS_TONIC, "Set as &tonic"},
};

// The last four numbers of a control are its left, top, width and height, in the same units as the
// dialog's size. OK ends at 176 + 50 = 226, which leaves 14 of the 240 wide dialog, equal to the
// left margin of the texts; a new width means moving the button too.
const DialogControl aboutControls[] = {
    {DialogControl::Static, -1, "Orvanel Player, Version 1.0", 14, 12, 200, 9},
    {DialogControl::Static, -1, "A MIDI player that draws the music as it plays.", 14, 24, 210, 9},
    {DialogControl::DefaultButton, IDOK, "OK", 176, 41, 50, 14},
};

// Save and Cancel use the standard IDOK and IDCANCEL, which Windows dialogs by convention tie to
// Enter and Esc; Discard needs an id of its own to be told from both.
const DialogControl saveChangesControls[] = {
    {DialogControl::Static, -1, "Save changes?", 14, 14, 120, 8},
    {DialogControl::DefaultButton, IDOK, "Save", 14, 36, 50, 14},
    {DialogControl::Button, IDC_DISCARD, "Discard", 70, 36, 50, 14},
    {DialogControl::Button, IDCANCEL, "Cancel", 126, 36, 50, 14},
};

// The template places nothing above the buttons at 188, though the dialog is 223 high.
const DialogControl colorAdjusterControls[] = {
    {DialogControl::DefaultButton, IDOK, "OK", 22, 188, 50, 14},
    {DialogControl::Button, IDCANCEL, "Cancel", 237, 188, 53, 14},
};

// Control counts come from std::size, so adding a control to an array needs no second edit here.
const DialogTemplate dialogs[] = {
    {IDD_ABOUT, "About Orvanel Player", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 240, 62,
     "MS Shell Dlg", 8, aboutControls, static_cast<int>(std::size(aboutControls))},
    {IDD_SAVE_CHANGES, "Save changes?", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 190, 60,
     "MS Shell Dlg", 8, saveChangesControls, static_cast<int>(std::size(saveChangesControls))},
    {IDD_COLOR_ADJUSTER, "Adjust color",
     WS_POPUP | WS_CAPTION | WS_HSCROLL | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS, 309, 223,
     "MS Shell Dlg", 8, colorAdjusterControls, static_cast<int>(std::size(colorAdjusterControls))},
};

// Alt+"?" and Alt+"/" both open the About box.
const AcceleratorEntry acceleratorEntries[] = {
    {FALT, '?', IDM_ABOUT},
    {FALT, '/', IDM_ABOUT},
};
const AcceleratorTable acceleratorTable = {acceleratorEntries,
                                           static_cast<int>(std::size(acceleratorEntries))};

// Each part must already lie in 0 .. 255, as nothing masks it and a larger one would spill into
// its neighbour. The casts come before the shifts because 255 << 24 does not fit a signed int.
// Example: (255, 24, 24, 32) gives 0xFF181820.
uint32_t argb(int a, int r, int g, int b) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// Our icon: a dark tile with a few coloured note bars of a piano roll and a now line.
IconImage drawIcon(int size) {
    IconImage icon;
    icon.width = icon.height = size;
    // Pixels are stored row by row, so (px, py) is at py * size + px; the background is opaque.
    icon.pixels.assign(static_cast<size_t>(size) * size, argb(255, 24, 24, 32));
    // Positions are fractions of the icon's size, so one drawing serves each size; x1 is
    // exclusive, and pixels outside the square are skipped.
    auto bar = [&](double x0, double x1, double y, uint32_t color) {
        // At size 32 a bar is 3 pixels high, at 16 it is 1; the lower limit keeps it from
        // vanishing below size 10.
        int h = std::max(1, size / 10);
        int top = static_cast<int>(std::lround(y * size));
        for (int py = top; py < top + h && py < size; ++py)
            for (int px = static_cast<int>(x0 * size); px < static_cast<int>(x1 * size); ++px)
                if (px >= 0 && px < size && py >= 0)
                    icon.pixels[static_cast<size_t>(py) * size + px] = color;
    };
    // At size 32 this fills columns 2 to 13 of rows 6 to 8 (0.18 * 32 = 5.76, rounded to 6).
    bar(0.08, 0.45, 0.18, argb(255, 230, 80, 60));
    bar(0.30, 0.80, 0.38, argb(255, 80, 180, 240));
    bar(0.15, 0.60, 0.58, argb(255, 120, 220, 90));
    bar(0.55, 0.92, 0.76, argb(255, 240, 200, 60));
    // Drawn after the bars so that the line crosses them: at size 32 it is column 16, over the
    // second and third bars.
    int mid = size / 2;
    for (int py = 0; py < size; ++py)
        icon.pixels[static_cast<size_t>(py) * size + mid] = argb(255, 255, 255, 255);
    return icon;
}

} // namespace

// The count is written on every path, 0 together with null, so a loop over it simply does nothing
// for an unknown id.
const MenuTemplateEntry* Resources::menu(int id, int& count) {
    switch (id) {
    case IDR_MAIN_MENU:
        count = static_cast<int>(std::size(mainMenu));
        return mainMenu;
    case IDR_DIAGNOSTIC_MENU:
        count = static_cast<int>(std::size(diagnosticMenu));
        return diagnosticMenu;
    case IDR_CONTEXT_MENU:
        count = static_cast<int>(std::size(contextMenu));
        return contextMenu;
    default:
        count = 0;
        return nullptr;
    }
}

const DialogTemplate* Resources::dialog(int id) {
    // Iterates by reference: the address of a loop copy would dangle once returned.
    for (const DialogTemplate& d : dialogs)
        if (d.id == id) return &d;
    return nullptr;
}

const AcceleratorTable* Resources::accelerators(int id) {
    return id == IDR_ACCELERATORS ? &acceleratorTable : nullptr;
}

const char* Resources::string(int id) {
    switch (id) {
    // Both ids share one literal, so editing it changes both.
    case IDS_APP_TITLE:
    case IDC_MAIN_CLASS:
        return "Velmorant MIDI Player";
    default:
        return nullptr;
    }
}

IconImage Resources::icon(int id) {
    switch (id) {
    case IDI_MAIN_ICON:
        return drawIcon(32);
    case IDI_SMALL_ICON:
        return drawIcon(16);
    default:
        return {};
    }
}
