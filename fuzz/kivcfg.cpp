// Feeds arbitrary bytes to the kivcfg.txt reader, then checks that what it would
// write reads back to the very same file.
#include "core/AppState.h"
#include "core/Configuration.h"
#include "core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh store and log each run, so that nothing piles up between runs (and
    // the leak checker has no growth to chase).
    configuration.reset();
    kivLog.reset();
    configuration.readText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string written = configuration.writeText();
    configuration.reset();
    configuration.readText(written);
    if (configuration.writeText() != written) std::abort();
    if (appState.isFatalError()) std::abort(); // bad settings never end the program
    return 0;
}
