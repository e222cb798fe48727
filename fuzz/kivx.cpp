// Reads the input as a .kivx song through the real reader.
#include "app/DiagnosticWindow.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/KivxReader.h"
#include "song/KivxWriter.h"
#include "song/PartManager.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KivxReader::loadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.kivx");
    // Whatever was read must also write.
    (void)KivxWriter::text();
    kivData.reset();
    partManager.reset();
    colorManager.reset();
    viewManager.reset();
    scopeManager.reset();
    diagnosticWindow.reset();
    return 0;
}
