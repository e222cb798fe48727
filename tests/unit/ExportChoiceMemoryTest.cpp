// The export dialog's proposal: what was set last, and a folder the user can write.
#include "ui/ExportChoiceMemory.h"
#include "core/Configuration.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
    // literals.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty if the variable was not set before, in which case the destructor removes it instead of
    // leaving an empty value.
    std::optional<std::string> old_;
};

TEST(ExportChoiceMemoryTest, ProposesTheLastFolderElseTheSongsElseTheVideosFolder) {
    TempDir dir;
    const fs::path home = dir.file("home"), videos = home / "Films", music = dir.file("music");
    fs::create_directories(videos);
    fs::create_directories(music);
    // Both variables are set before the memory is asked, so the lookup of the videos folder reads
    // the temporary directory and not the user's own settings.
    ScopedVariable homeVariable("HOME", home.string());
    ScopedVariable config("XDG_CONFIG_HOME", dir.file("config"));
    fs::create_directories(dir.file("config"));
    std::ofstream(dir.file("config/user-dirs.dirs"))
        << "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Music\"\n"
           "XDG_VIDEOS_DIR=\"$HOME/Films\"\n";

    Configuration configuration;
    ExportChoiceMemory memory(configuration);
    const std::string song = (music / "song.mid").string();
    EXPECT_EQ(memory.proposal(song, 10.0, 3).path, (music / "song.mp4").string());
    EXPECT_EQ(memory.proposal(song, 10.0, 3).displayType, 3) << "the display on screen";
    // A song whose folder cannot be written to (here: gone), and a take, which has none.
    EXPECT_EQ(memory.proposal(dir.file("gone/song.mid"), 10.0, 0).path,
              (videos / "song.mp4").string());
    EXPECT_EQ(memory.proposal("", 10.0, 0).path, (videos / "song.mp4").string());
    // With the videos folder gone as well, the home folder is the last resort.
    fs::remove(videos);
    EXPECT_EQ(memory.proposal("", 10.0, 0).path, (home / "song.mp4").string());

    // Remember takes the song along with the choice, because the stretch from 2 to 4 s is only
    // proposed again for that song.
    ExportChoice shown = memory.proposal(song, 10.0, 3);
    shown.displayType = 9;
    shown.from = 2.0;
    shown.to = 4.0;
    shown.path = (home / "clip.mp4").string();
    memory.remember(song, shown);
    const ExportChoice again = memory.proposal(song, 10.0, 3);
    EXPECT_EQ(again.displayType, 9);
    EXPECT_EQ(again.from, 2.0);
    EXPECT_EQ(again.to, 4.0);
    // Only the folder of clip.mp4 is remembered; the file name is made from the song again.
    EXPECT_EQ(again.path, (home / "song.mp4").string()) << "the folder chosen last";
    // Another song gets its whole length, 0 to 8 s, instead of the remembered stretch.
    const ExportChoice other = memory.proposal((music / "other.mid").string(), 8.0, 3);
    EXPECT_EQ(other.from, 0.0) << "the stretch belongs to its song";
    EXPECT_EQ(other.to, 8.0);
}

} // namespace
