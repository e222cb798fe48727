#pragma once

#include "platform/Menu.h"
#include "platform/Platform.h"

#include <cstdint>
#include <vector>

// A control of a dialog template; positions and sizes in dialog units.
struct DialogControl {
    enum Kind { Static, Button, DefaultButton };
    Kind kind;
    int id;
    const char* text;
    int x, y, width, height;
};

struct DialogTemplate {
    int id;
    const char* caption;
    uint32_t style;    // WS_HSCROLL gives the dialog its own horizontal scroll bar
    int width, height; // dialog units
    const char* fontFace;
    int fontSize;
    const DialogControl* controls;
    int controlCount;
};

// A small icon as 32-bit ARGB pixels, top row first.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The program's resources by id: menus, dialogs, accelerators, strings and icons.
class Resources {
public:
    // The menu table of resource id, or null (count 0).
    static const MenuTemplateEntry* menu(int id, int& count);
    static const DialogTemplate* dialog(int id);
    static const AcceleratorTable* accelerators(int id);
    static const char* string(int id); // null when there is none
    static IconImage icon(int id);     // empty when there is none
};
