/*
 * Edits one colour through a modal dialog and shows each change in the main window while it is
 * made. open picks the colour from the note hit and the colouring mode, stores it in kind, index,
 * initial and current, and then blocks while dialogProc handles the events. Scrolling changes the
 * hue of current, and pointer events change its saturation and lightness through pick; apply then
 * hands current to the colour manager. The square accepts the pointer once drawSwatch has set
 * plane, so a press before the first paint does nothing.
 */
#include "ui/ColorAdjuster.h"

#include "core/Configuration.h"
#include "core/Log.h"
#include "platform/Platform.h"
#include "platform/ResourceIds.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/ViewManager.h"
#include "song/KivEvent.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// restorePlacement and savePlacement both rely on this order: top, left, bottom, right.
const char* const placementKeys[4] = {"colorAdjuster.top", "colorAdjuster.left",
                                      "colorAdjuster.bottom", "colorAdjuster.right"};

// 8-bit channels of a COLORREF widened to the 16-bit channels of a gradient vertex.
GradientVertex vertex(int32_t x, int32_t y, const Hsl& hsl) {
    uint32_t c = hsl.toColorRef();
    GradientVertex v;
    v.x = x;
    v.y = y;
    // Red is the lowest byte of a COLORREF and blue the third; a full channel 0xFF becomes 0xFF00.
    v.red = static_cast<uint16_t>((c & 0xFF) << 8);
    v.green = static_cast<uint16_t>(((c >> 8) & 0xFF) << 8);
    v.blue = static_cast<uint16_t>(((c >> 16) & 0xFF) << 8);
    return v;
}

std::string caption(const char* format, int number) {
    char text[64];
    // snprintf cuts a longer text at 63 characters; the longest caption here, with any int, needs
    // 44.
    std::snprintf(text, sizeof text, format, number);
    return text;
}

} // namespace

ColorAdjuster::ColorAdjuster(ColorManager& colors, Configuration& config,
                             FileStateManager& fileState, MainWindow& window, Platform& platform,
                             const ViewManager& view)
    : colorManager_(colors), configuration_(config), fileStateManager_(fileState),
      mainWindow_(window), platform_(platform), viewManager_(view) {}

void ColorAdjuster::reset() {
    initial = Hsl();
    current = Hsl();
    plane = Rect();
    title.clear();
    kind = kindBackground;
    index = 0;
    hue = 0.0;
    titlePending = false;
    dragging = false;
    hDlg = nullptr;
}

void ColorAdjuster::open(const NoteHit& hit) {
    Hsl start;
    using Mode = ViewManager::ColoringMode;
    const Mode mode = viewManager_.coloringMode();
    // A colouring mode from a hand-edited setting other than by part or by pitch class
    // draws notes in the default colours, which the dialog cannot edit: the background.
    if (!hit.note || hit.distance != 0.0 ||
        (mode != Mode::BY_PART && mode != Mode::BY_PITCH_CLASS)) {
        // A note that is merely near the pointer, at a distance other than 0, counts as background
        // too.
        kind = kindBackground;
        index = 0;
        title = "Adjust background color";
        start = colorManager_.backgroundHsl();
    } else if (mode == Mode::BY_PART) {
        index = hit.note->part;
        if (hit.sounding) {
            kind = kindPartOn;
            title = caption("Adjust ON color for part %d", index);
            start = colorManager_.onPartHsl(index);
        } else {
            kind = kindPartOff;
            title = caption("Adjust OFF color for part %d", index);
            start = colorManager_.offPartHsl(index);
        }
    } else {
        // The index comes from the colour manager's mapping of the pitch, and the same number is
        // shown in the title and used by apply.
        index = colorManager_.harmonicIndex(hit.note->pitch);
        if (hit.sounding) {
            kind = kindPitchClassOn;
            title = caption("Adjust ON color for pitch class %d", index);
            start = colorManager_.onHarmonicHsl(index);
        } else {
            kind = kindPitchClassOff;
            title = caption("Adjust OFF color for pitch class %d", index);
            start = colorManager_.offHarmonicHsl(index);
        }
    }
    initial = current = start;
    // No window exists yet, so the title waits for the first event that reaches dialogProc.
    titlePending = true;
    dragging = false;

    // Returns when dialogProc calls endDialog, with the id passed there; until then the callback
    // uses this object, which must stay alive.
    std::intptr_t result = platform_.dialogBox(
        IDD_COLOR_ADJUSTER, mainWindow_.hwnd,
        [this](WindowHandle dialog, const WindowEvent& event) { return dialogProc(dialog, event); },
        0);
    // The window is gone now, so the handle must not be used any more.
    hDlg = nullptr;
    dragging = false;
    // Anything but OK (Cancel, or a dialog that could not be made) keeps the old colour.
    if (result != IDOK) current = initial;
    // Without a song there is nothing to mark: an edited state would claim a song.
    if (!(current == initial) && fileStateManager_.hasSong()) fileStateManager_.setEdited();
    // Needed after Cancel as well: the live edits have already changed the colour manager, and
    // this puts initial back.
    apply();
}

void ColorAdjuster::apply() {
    switch (kind) {
    case kindBackground:
        colorManager_.setBackgroundHsl(current);
        break;
    case kindPartOff:
        // The setter takes the off and on colours together, so the one not being edited is read
        // back and passed unchanged. The three cases below work the same way.
        colorManager_.setPartHsl(index, current, colorManager_.onPartHsl(index));
        break;
    case kindPartOn:
        colorManager_.setPartHsl(index, colorManager_.offPartHsl(index), current);
        break;
    case kindPitchClassOff:
        colorManager_.setHarmonicHsl(index, current, colorManager_.onHarmonicHsl(index));
        break;
    case kindPitchClassOn:
        colorManager_.setHarmonicHsl(index, colorManager_.offHarmonicHsl(index), current);
        break;
    default:
        break;
    }
    mainWindow_.invalidateAll();
}

void ColorAdjuster::setScrollPosition(double value) {
    Platform& p = platform_;
    // A hue of 0.5 gives floor(32767.5), which is position 32767. Invalidating the dialog
    // afterwards redraws the square in the new hue.
    p.setScrollPos(hDlg, SB_HORZ, static_cast<int>(std::floor(scrollMax * value)), true);
    p.invalidateRect(hDlg, nullptr, false);
}

// Takes saturation from x, 1 at the right edge and 0 at the left, and lightness from y, 1 at the
// top and 0 at the bottom; the hue stays. A point outside the square changes nothing and returns
// false, so a drag that leaves it keeps the last colour. The caller has to call apply.
bool ColorAdjuster::pick(int32_t x, int32_t y) {
    if (!plane.contains(x, y)) return false;
    current.setS(std::max(0.0, mapLinearInt(plane.right, x, plane.left, 1.0, 0.0)));
    current.setL(std::max(0.0, mapLinearInt(plane.top, y, plane.bottom, 1.0, 0.0)));
    platform_.invalidateRect(hDlg, nullptr, false);
    return true;
}

void ColorAdjuster::onScroll(const ScrollEvent& event) {
    const int code = event.code;
    const int position = event.position;
    // Codes that do not move the thumb keep this value.
    double value = hue;
    switch (code) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        value = position / static_cast<double>(scrollMax);
        break;
    case SB_LINELEFT:
    case SB_LINERIGHT:
    case SB_PAGELEFT:
    case SB_PAGERIGHT:
    case SB_LEFT:
    case SB_RIGHT:
    case SB_ENDSCROLL:
        // Only the thumb changes the hue.
        break;
    default:
        dprintf("WM_HSCROLL(hPos:%d nScrollCode:%x)", position, code);
        break;
    }
    hue = value;
    current.setH(std::max(0.0, value));
    // Runs for the ignored codes too, which puts the thumb back at the stored hue.
    setScrollPosition(hue);
    apply();
}

void ColorAdjuster::restorePlacement() {
    int side[4];
    // If one of the four settings is missing, the dialog stays where the platform placed it.
    for (int i = 0; i < 4; ++i)
        if (!configuration_.getInt(placementKeys[i], side[i])) return;
    const int top = side[0], left = side[1], bottom = side[2], right = side[3];
    // The settings hold edges while moveWindow takes a size: left 100 and right 500 become a width
    // of 400.
    platform_.moveWindow(hDlg, left, top, right - left, bottom - top, true);
}

void ColorAdjuster::savePlacement() {
    WindowPlacement placement;
    // On failure the settings from an earlier closing remain.
    if (!platform_.getWindowPlacement(hDlg, placement)) return;
    const Rect& r = placement.normal;
    configuration_.setInt(placementKeys[0], r.top);
    configuration_.setInt(placementKeys[1], r.left);
    configuration_.setInt(placementKeys[2], r.bottom);
    configuration_.setInt(placementKeys[3], r.right);
}

std::intptr_t ColorAdjuster::dialogProc(WindowHandle dialog, const WindowEvent& event) {
    Platform& p = platform_;
    // Set on every event, because events arrive while dialogBox is still running and the helpers
    // below need the handle.
    hDlg = dialog;
    if (titlePending) {
        p.setWindowText(dialog, title.c_str());
        titlePending = false;
    }
    if (std::holds_alternative<InitDialogEvent>(event)) {
        restorePlacement();
        // The range goes first, so that the position set below, up to scrollMax, lies within it.
        p.setScrollRange(dialog, SB_HORZ, 0, scrollMax, true);
        hue = current.h;
        setScrollPosition(hue);
        return 1;
    }
    if (const auto* scroll = std::get_if<ScrollEvent>(&event)) {
        onScroll(*scroll);
        return 1;
    }
    if (const auto* pointer = std::get_if<PointerEvent>(&event)) {
        if (pointer->action == PointerAction::LeftDown) {
            if (plane.contains(pointer->position.x, pointer->position.y)) {
                // A drag begins only with a press inside the square; a release anywhere ends it.
                dragging = true;
                if (pick(pointer->position.x, pointer->position.y)) apply();
            }
            return 1;
        }
        if (pointer->action == PointerAction::LeftUp) {
            dragging = false;
            return 1;
        }
        return 0;
    }
    if (const auto* hit = std::get_if<HitTestEvent>(&event)) {
        // Every pointer movement brings one, also outside the dialog while the button is
        // held.
        if (dragging) {
            // The event carries screen coordinates, while plane is in client coordinates.
            Point point = hit->screen;
            if (p.screenToClient(dialog, point) && pick(point.x, point.y)) apply();
        }
        return 0;
    }
    if (const auto* command = std::get_if<CommandEvent>(&event)) {
        const int id = static_cast<int>(command->id);
        if (id != IDOK && id != IDCANCEL) return 0;
        // Done for Cancel as well as OK, and before endDialog, while the window can still be asked
        // for its placement.
        savePlacement();
        // The id becomes the result that open compares with IDOK.
        p.endDialog(dialog, id);
        return id == IDOK ? 1 : 0;
    }
    if (std::holds_alternative<PaintEvent>(event)) {
        drawSwatch();
        return 1;
    }
    return 0;
}

void ColorAdjuster::drawSwatch() {
    if (!hDlg) {
        dprintf("ColorAdjuster::drawSwatch() hDlg is NULL");
        return;
    }
    Platform& p = platform_;
    PaintContext* dc = p.beginPaint(hDlg);
    if (!dc) {
        dprintf("ColorAdjuster::drawSwatch() BeginPaint(%p) returned %p", static_cast<void*>(hDlg),
                static_cast<void*>(dc));
        return;
    }
    // From here on pick and the pointer events have a square to test against.
    plane = planeRect;
    const double h = current.h;
    // White at the top left, the pure hue at the top right, black along the bottom.
    const GradientVertex corners[4] = {
        vertex(plane.left, plane.top, Hsl(h, 0, 1)),
        vertex(plane.right, plane.top, Hsl(h, 1, 1)),
        vertex(plane.right, plane.bottom, Hsl(h, 1, 0)),
        vertex(plane.left, plane.bottom, Hsl(h, 0, 0)),
    };
    // The numbers index corners. The triangles share the diagonal from top right to bottom left
    // and together cover the square.
    const GradientTriangle triangles[2] = {{1, 2, 3}, {3, 0, 1}};
    dc->gradientFill(corners, 4, triangles, 2);

    const int middle = (plane.top + plane.bottom) / 2;
    // The upper half shows the current colour, from y 30 to 158, and the lower half the starting
    // one, from 158 to 286.
    dc->fillRect(Rect{plane.right + 30, plane.top, plane.right + 150, middle},
                 current.toColorRef());
    dc->fillRect(Rect{plane.right + 30, middle, plane.right + 150, plane.bottom},
                 initial.toColorRef());

    // Turns the colour back into a point of the square: s 0.5 and l 0.25 give x = 30 + 128 = 158
    // and y = 30 + 192 = 222.
    const int x = static_cast<int>(plane.left + current.s * (plane.right - plane.left));
    const int y = static_cast<int>(plane.top + (1 - current.l) * (plane.bottom - plane.top));
    // The marker reaches 10 pixels each way but is cut at the square's edges: with s at 1, x is
    // 286 and the frame spans 276 to 286.
    Rect marker{std::max(x - 10, plane.left), std::max(y - 10, plane.top),
                std::min(x + 10, plane.right), std::min(y + 10, plane.bottom)};
    dc->frameRect(marker, markerColor);
    p.endPaint(hDlg, dc);
}
