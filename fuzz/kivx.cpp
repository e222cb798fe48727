// Reads the input as a .kivx song through the real reader, after a first record (a file
// that does not start like a .kivx song is refused as a whole) and followed by an intact
// EVENTS block: whatever comes between, every event of that block must be in the store.
#include "app/Application.h"
#include "core/Log.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/KivxReader.h"
#include "song/KivxWriter.h"
#include "song/PartManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Channel and system events only: pairing never changes them.
const char intactBlock[] =
    "\nEVENTS 4\n77777 4 3 b3 11 22\n1 4 3 b3 12 00\n1 3 3 c3 05\n1 2 3 ff\n";

struct Expected {
    std::int64_t ticks;
    std::uint8_t noteType, pitch, velocity;
};
constexpr Expected expected[] = {
    {77777, 0xB0, 0x11, 0x22}, {77778, 0xB0, 0x12, 0}, {77779, 0xC0, 5, 0}, {77780, 0xF0, 0, 0}};

bool holds(KivData& kivData, const Expected& x) {
    for (const KivEvent* e = kivData.firstEventAtOrAfter(double(x.ticks) / 10000.0);
         e && e->ticks == x.ticks; e = kivData.next(e))
        if (e->part == 3 && e->channel == (x.noteType == 0xF0 ? 0xF : 3) &&
            e->noteType == x.noteType && e->pitch == x.pitch && e->velocity == x.velocity)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A program of its own for every input.
    Application app;
    std::string text = "TONIC 1 0\n";
    text.append(reinterpret_cast<const char*>(data), size);
    text += intactBlock;
    KivxReader::loadText(app.kivData, app.partManager, text, "fuzz.kivx");
    for (const Expected& x : expected)
        if (!holds(app.kivData, x)) std::abort();
    // Whatever was read must also write.
    (void)KivxWriter::text(app.kivData, app.partManager);
    return 0;
}
