// Feeds arbitrary bytes to the kivcfg.txt reader, then checks that what it would
// write reads back to the very same file.
#include "app/Application.h"
#include "core/AppState.h"
#include "core/Configuration.h"
#include "core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A program of its own for every input, so that nothing piles up between runs (and
    // the leak checker has no growth to chase).
    Application app;
    app.configuration.readText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string written = app.configuration.writeText();
    app.configuration.reset();
    app.configuration.readText(written);
    if (app.configuration.writeText() != written) std::abort();
    if (app.appState.isFatalError()) std::abort(); // bad settings never end the program
    return 0;
}
