/*
 * Gives each test a directory named after its prefix, process and test, so that tests running in
 * parallel do not share one.
 */
#include "support/SongFilesTest.h"

#include <unistd.h>

namespace fs = std::filesystem;

void SongFilesTest::SetUp() {
    dir = fs::temp_directory_path() /
          ("orvanel-" + prefix_ + "-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A reused process id may find an old directory here.
    fs::remove_all(dir);
    fs::create_directories(dir);
}

void SongFilesTest::TearDown() {
    std::error_code ignored;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir);
}
