// Reads the input as a legacy song: the first two bytes give the length of the .kivcfg
// settings text that follows (0xFFFF: no settings file), the rest is the record file.
#include "app/Application.h"
#include "core/Log.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "song/KivData.h"
#include "song/KivdatReader.h"
#include "song/PartManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A program of its own for every input.
    Application app;
    if (size < 2) return 0;
    const size_t declared = size_t(data[0]) << 8 | data[1];
    const bool noSettings = declared == 0xFFFF;
    const size_t length = noSettings ? 0 : declared < size - 2 ? declared : size - 2;
    const std::string settings(reinterpret_cast<const char*>(data + 2), length);
    KivdatReader::loadData(app.kivData, app.partManager, data + 2 + length, size - 2 - length,
                           noSettings ? nullptr : &settings, "fuzz.kivdat");
    return 0;
}
