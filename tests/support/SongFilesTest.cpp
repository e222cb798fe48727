#include "support/SongFilesTest.h"

#include "core/AppState.h"
#include "core/Configuration.h"
#include "core/Log.h"
#include "midi/MidiObject.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/PartManager.h"
#include "ui/FileStateManager.h"

#include <unistd.h>

namespace fs = std::filesystem;

void SongFilesTest::SetUp() {
    kivLog.reset();
    configuration.reset();
    appState.reset();
    kivData.reset();
    partManager.reset();
    colorManager.reset();
    viewManager.reset();
    scopeManager.reset();
    fileStateManager.reset();
    midiObject.reset();
    dir = fs::temp_directory_path() /
          ("orvanel-" + prefix_ + "-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
}

void SongFilesTest::TearDown() {
    std::error_code ignored;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir);
    kivData.reset();
}

bool SongFilesTest::logHas(const std::string& text) {
    for (const std::string& line : kivLog.copyLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}
