#pragma once

// Ids of the program's resources and menu commands. The numbers are the ones the
// window code, the menus and the saved settings use; they never change.

// Strings.
constexpr int IDS_APP_TITLE = 103;
constexpr int IDC_MAIN_CLASS = 109; // the main window's class name

// Icons.
constexpr int IDI_MAIN_ICON = 107;
constexpr int IDI_SMALL_ICON = 108;

// Menus and accelerators.
constexpr int IDR_MAIN_MENU = 109;
constexpr int IDR_DIAGNOSTIC_MENU = 131;
constexpr int IDR_CONTEXT_MENU = 163;
constexpr int IDR_ACCELERATORS = 109;

// Dialogs.
constexpr int IDD_ABOUT = 103;
constexpr int IDD_SAVE_CHANGES = 135;
constexpr int IDD_COLOR_ADJUSTER = 162;

// Buttons of dialog 135 besides IDOK ("Save") and IDCANCEL ("Cancel").
constexpr int IDC_DISCARD = 5;

// Menu commands.
constexpr int IDM_ABOUT = 104;
constexpr int IDM_EXIT = 105;
constexpr int IDM_REFRESH = 133;
// The Play menu: the A-B loop, the speed, the metronome and wait for me.
constexpr int IDM_LOOP_START = 120;
constexpr int IDM_LOOP_END = 121;
constexpr int IDM_LOOP = 122;
constexpr int IDM_CLEAR_LOOP = 123;
constexpr int IDM_SLOWER = 124;
constexpr int IDM_FASTER = 125;
constexpr int IDM_NORMAL_SPEED = 126;
constexpr int IDM_METRONOME = 127;
constexpr int IDM_WAIT_FOR_ME = 128;
constexpr int IDM_OPEN = 134;
constexpr int IDM_SAVE = 136;
constexpr int IDM_SAVE_AS = 137;
constexpr int IDM_CLOSE = 138;
constexpr int IDM_EXPORT_VIDEO = 139;
constexpr int IDM_SOUND_FONT = 140;
constexpr int IDM_FULL_SCREEN = 146;
constexpr int IDM_RECENT_FIRST = 110; // File > Recent files, newest first, up to 119
constexpr int IDM_RECENT_LAST = 119;
constexpr int IDM_MIDI_IN_NONE = 141;
constexpr int IDM_MIDI_OUT_NONE = 142;
constexpr int IDM_FORCE_CHANNEL_1 = 143;
constexpr int IDM_EXPORT_MIDI = 144;
constexpr int IDM_NOW_LINE = 145;
constexpr int IDM_COLOR_BY_PART = 147;
constexpr int IDM_COLOR_BY_PITCH_CLASS = 148;
constexpr int IDM_PARTS = 149;
constexpr int IDM_SELECT_ALL = 150;
constexpr int IDM_CUT = 151;
constexpr int IDM_COPY = 152;
constexpr int IDM_PASTE = 153;
constexpr int IDM_MIDI_KEYBOARD_MENU = 154;
constexpr int IDM_DIAGNOSTIC_WINDOW = 155;
constexpr int IDM_PLAY_PAUSE = 156;
constexpr int IDM_ADJUST_COLOR = 165;
constexpr int IDM_INVERT = 166;
constexpr int IDM_SET_AS_TONIC = 167;
constexpr int IDM_INFO_TEXT = 168;
constexpr int IDM_DISPLAY_PIANO_ROLL = 170;     // type 0
constexpr int IDM_DISPLAY_INTERVALS = 171;      // type 2
constexpr int IDM_DISPLAY_PITCH_WHEEL = 172;    // type 1
constexpr int IDM_DISPLAY_COMPASS = 173;        // type 6
constexpr int IDM_DISPLAY_STAFF = 174;          // type 5
constexpr int IDM_DISPLAY_TRIADS = 175;         // type 8
constexpr int IDM_DISPLAY_SHAPES = 176;         // type 4
constexpr int IDM_DISPLAY_INTERVAL_PITCH = 177; // type 3
constexpr int IDM_DISPLAY_COMPASS_BARS = 178;   // type 7
constexpr int IDM_LIVE_PLAY = 179;
constexpr int IDM_TONIC_C = 181; // 181 + pitch class, up to 192 for B
constexpr int IDM_TONIC_B = 192;
constexpr int IDM_DISPLAY_PART_LINES = 193;  // type 9
constexpr int IDM_DISPLAY_PART_BALLS = 194;  // type 10
constexpr int IDM_DISPLAY_PART_WEDGES = 195; // type 11
constexpr int IDM_SONG_TIME = 196;
constexpr int IDM_LABELS = 197;
constexpr int IDM_START_LINES_NONE = 198;
constexpr int IDM_START_LINES_LOCAL = 199;
constexpr int IDM_START_LINES_GLOBAL = 200;
constexpr int IDM_FIRST_DEVICE = 201; // MIDI In then MIDI Out items, numbered at run time
