// The tests' programs keep their settings and logs in a folder of their own, never in
// the home folder of whoever runs them.
#include "support/TempDir.h"

#include <cstdlib>

namespace {

struct XdgSandbox {
    XdgSandbox() {
        setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
        setenv("XDG_STATE_HOME", home.file("state").c_str(), 1);
    }
    TempDir home;
};

const XdgSandbox sandbox;

} // namespace
