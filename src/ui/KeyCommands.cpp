/*
 * Turns a key press into a seek or a zoom by looking it up in a table. run takes the first entry
 * whose key range and modifier condition both fit and calls its function on the target. The
 * outcome tells the caller three cases apart: Done for a key handled here, Default for a listed
 * key left to the platform, and Unknown for a key that no entry fits.
 */
#include "ui/KeyCommands.h"

#include "platform/Messages.h"
#include "platform/WindowEvent.h"
#include "render/ScopeManager.h"
#include "render/Transport.h"

namespace {

using Outcome = KeyCommands::Outcome;
using Seek = Transport::Seek;
using Target = KeyCommands::Target;

// What Shift and Ctrl must be for an entry to apply; Alt is not looked at.
enum class Held { Any, Neither, ShiftOrControl };

// first and last are both inclusive, so 'O' to 'P' covers two keys and a single key is given
// twice.
struct Entry {
    uint32_t first;
    uint32_t last;
    Held held;
    void (*run)(const Target&); // null: left to the platform
};

// A function rather than null, because null would make run answer Default instead of Done.
void nothing(const Target&) {}

// Left and Right have two rows each with opposite conditions, so exactly one fits: Ctrl+Left seeks
// PageBack, Left alone PreviousNote. A new row that overlaps an earlier one is reached only where
// the earlier one does not fit.
const Entry keys[] = {
    // Swallowed without a log line.
    {VK_SHIFT, VK_CONTROL, Held::Any, nothing},
    {VK_SPACE, VK_SPACE, Held::Any, nothing},
    {VK_ESCAPE, VK_ESCAPE, Held::Any, nothing}, // a menu note waiting was cancelled before
    {VK_END, VK_END, Held::Any, [](const Target& t) { t.transport.seek(Seek::End); }},
    {VK_HOME, VK_HOME, Held::Any, [](const Target& t) { t.transport.seek(Seek::Start); }},
    {VK_LEFT, VK_LEFT, Held::ShiftOrControl,
     [](const Target& t) { t.transport.seek(Seek::PageBack); }},
    {VK_LEFT, VK_LEFT, Held::Neither,
     [](const Target& t) { t.transport.seek(Seek::PreviousNote); }},
    {VK_RIGHT, VK_RIGHT, Held::ShiftOrControl,
     [](const Target& t) { t.transport.seek(Seek::PageForward); }},
    {VK_RIGHT, VK_RIGHT, Held::Neither, [](const Target& t) { t.transport.seek(Seek::NextNote); }},
    {VK_UP, VK_UP, Held::Any, [](const Target& t) { t.scope.zoomOut(); }},
    {VK_DOWN, VK_DOWN, Held::Any, [](const Target& t) { t.scope.zoomIn(); }},
    {VK_PRIOR, VK_PRIOR, Held::Any, [](const Target& t) { t.transport.seek(Seek::PageBack); }},
    {VK_NEXT, VK_NEXT, Held::Any, [](const Target& t) { t.transport.seek(Seek::PageForward); }},
    // Left to the platform without a log line: their commands come as characters.
    {'0', '0', Held::Any, nullptr},
    {'L', 'L', Held::Any, nullptr},
    {'O', 'P', Held::Any, nullptr},
    {'S', 'T', Held::Any, nullptr},
    {'W', 'W', Held::Any, nullptr},
    {VK_F1, VK_F11, Held::Any, nullptr},
    {VK_OEM_PLUS, VK_OEM_PLUS, Held::Any, nullptr},
    {VK_OEM_MINUS, VK_OEM_MINUS, Held::Any, nullptr},
    {VK_OEM_4, VK_OEM_4, Held::Any, nullptr},
    {VK_OEM_6, VK_OEM_6, Held::Any, nullptr},
};

bool applies(Held held, uint8_t modifiers) {
    // Shift, Ctrl and both together count as the same condition.
    const bool shiftOrControl = (modifiers & (KEYS_SHIFT | KEYS_CONTROL)) != 0;
    switch (held) {
    case Held::Neither:
        return !shiftOrControl;
    case Held::ShiftOrControl:
        return shiftOrControl;
    case Held::Any:
        break;
    }
    return true;
}

} // namespace

KeyCommands::Outcome KeyCommands::run(const KeyCommand& key, const Target& target) {
    for (const Entry& e : keys) {
        if (key.virtualKey < e.first || key.virtualKey > e.last || !applies(e.held, key.modifiers))
            continue;
        if (!e.run) return Outcome::Default;
        e.run(target);
        return Outcome::Done;
    }
    return Outcome::Unknown;
}
