// Every kind of output the programs write, each through the same faults: a write that
// fails (a file size limit stands in for a full disk everywhere; a real full filesystem
// and a read-only one where scripts/save-fault-tests.sh has mounted them, as root), a
// target that is a named pipe, a device or a folder, and a kill in the middle of the
// write. The old file stays, the reason is named, and nothing is left beside it.
#include "core/ReplacingFile.h"
#include "platform/gl/OffscreenSurface.h"
#include "platform/midi/recorder/RecorderFileSink.h"
#include "platform/midi/synth/WavWriter.h"
#include "platform/video/FfmpegVideoEncoder.h"
#include "song/DumpWriter.h"

#include "support/SmfBuilder.h"
#include "support/SongFilesTest.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test here loops over kinds() and judges a writer by the sentence it returns and by the
// folder's contents afterwards, so a new kind of output gets the whole set of faults from one more
// table entry.
class OutputFaultTest : public SongFilesTest {
protected:
    OutputFaultTest() : SongFilesTest("outputs") {}

    // Writes one kind of output, some tens of kilobytes, to path; the failure's
    // sentence, or empty once the file is in place.
    using Writer = std::function<std::string(OutputFaultTest&, const std::string& path)>;
    // The extension has no dot; the tests add it when they build a target. Two kinds share "txt",
    // so a test must clear its targets before it moves on to the next kind.
    struct Kind {
        const char* name;
        const char* extension;
        Writer write;
    };
    static const std::vector<Kind>& kinds();

    // Sorted because directory iteration has no fixed order, and the tests compare these lists as
    // a whole.
    static std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The temporary stream closes at the end of the statement, so the three bytes are in the file
    // before the caller goes on.
    static void writeOld(const fs::path& path) { std::ofstream(path, std::ios::binary) << "old"; }
    // Null when the variable is unset, empty or names no folder, so that a test can skip or fall
    // back on another folder.
    static const char* mounted(const char* variable) {
        const char* folder = std::getenv(variable);
        return folder && *folder && fs::is_directory(folder) ? folder : nullptr;
    }

    // A write into folder that fails with reason: the old file intact, nothing beside it.
    void expectFailure(const Kind& kind, const fs::path& folder, const std::string& reason) {
        const fs::path target = folder / (std::string("out.") + kind.extension);
        writeOld(target);
        // Listed after the old file is written, so the target belongs to both lists and only a
        // leftover, or a lost file, makes them differ.
        const std::vector<std::string> before = names(folder);
        const std::string sentence = kind.write(*this, target.string());
        EXPECT_EQ(sentence, "cannot write " + target.string() + ": " + reason) << kind.name;
        EXPECT_EQ(readText(target), "old") << kind.name;
        EXPECT_EQ(names(folder), before) << kind.name;
        fs::remove(target);
    }
};

// The fixed seed gives the same bytes in each run. Random bytes hardly compress, which keeps the
// picture and the video from shrinking below the limits the tests set.
std::string noise(size_t bytes) {
    std::mt19937 random(7);
    std::string out(bytes, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

// Built once, on the first call. The writers get the fixture as an argument because they capture
// nothing, and some need its song, configuration or log. Each must produce clearly more than the
// 8192 bytes the tests leave, or the fault would not strike.
const std::vector<OutputFaultTest::Kind>& OutputFaultTest::kinds() {
    static const std::vector<Kind> all{
        {"song", "kivx",
         [](OutputFaultTest& t, const std::string& path) {
             SmfBuilder smf;
             smf.track();
             // The keys run from 40 to 79 and start over. Each note ends 10 ticks before the next
             // begins, so no key is struck while it is still held.
             for (int i = 0; i < 1500; ++i)
                 smf.noteOn(10, 0, uint8_t(40 + i % 40), 90).noteOff(10, 0, uint8_t(40 + i % 40));
             const std::vector<uint8_t> bytes = smf.bytes();
             // This text matches no expected sentence, so a song that fails to load shows up as a
             // test failure and not as a write fault.
             if (!t.kivData.loadMidiData(bytes.data(), bytes.size())) return std::string("no song");
             return t.kivData.saveKivxAs(path).sentence();
         }},
        {"WAV", "wav",
         [](OutputFaultTest&, const std::string& path) {
             WavWriter wav;
             // 88200 samples, two for each of the 44100 frames handed to write.
             std::vector<float> second(2 * 44100, 0.25f);
             // A failed step skips the rest, and the result is asked for either way, so it also
             // reports a failure to open.
             if (wav.open(path, 44100) && wav.write(second.data(), 44100)) wav.finish();
             return wav.result().sentence();
         }},
        {"picture", "png",
         [](OutputFaultTest&, const std::string& path) {
             OffscreenSurface::Image image;
             image.width = image.height = 128;
             const std::string bytes = noise(128 * 128 * 4);
             image.pixels.resize(128 * 128);
             // The sizes agree only with four bytes to a pixel: 128 * 128 * 4 = 65536 bytes.
             std::memcpy(image.pixels.data(), bytes.data(), bytes.size());
             return image.writePng(path).sentence();
         }},
        {"video", "mp4",
         [](OutputFaultTest&, const std::string& path) {
             FfmpegVideoEncoder video;
             VideoFormat format;
             format.width = format.height = 64;
             format.framesPerSecond = 10;
             bool ok = video.open(path, format);
             const std::string picture = noise(64 * 64 * 4);
             std::vector<float> sound(4410, 0.1f);
             // Two seconds at 10 frames a second, with 4410 samples of sound beside each picture.
             // The first failed call ends the loop and skips finish.
             for (int i = 0; ok && i < 20; ++i)
                 ok = video.writeFrame(reinterpret_cast<const uint8_t*>(picture.data())) &&
                      video.writeAudio(sound.data(), sound.data(), sound.size());
             if (ok && video.finish()) return std::string();
             return video.error();
         }},
        {"recording", "txt",
         [](OutputFaultTest&, const std::string& path) {
             // Shared with the sink, which leaves its outcome here; it is read only after close.
             auto summary = std::make_shared<RecorderFileSink::Summary>();
             RecorderFileSink sink(path, summary);
             for (int i = 0; i < 3000; ++i)
                 sink.sendShort(0x90, 60, 64, i / 1000.0, i / 1000.0);
             sink.close();
             return summary->result.sentence();
         }},
        {"dump", "txt",
         [](OutputFaultTest&, const std::string& path) {
             DumpWriter dump;
             if (dump.open(path)) {
                 // At 55 bytes a line this makes 55000 bytes.
                 for (int i = 0; i < 1000; ++i)
                     dump.text("     0      0    0.000    0      1    90      0     60\n");
                 dump.close();
             }
             return dump.result().sentence();
         }},
        {"settings", "cfg",
         [](OutputFaultTest& t, const std::string& path) {
             // The number in the key makes 1500 separate entries instead of one that is
             // overwritten.
             for (int i = 0; i < 1500; ++i)
                 t.configuration.setInt(("test.key." + std::to_string(i)).c_str(), i);
             return t.configuration.write(path.c_str()).sentence();
         }},
        {"log", "log",
         [](OutputFaultTest& t, const std::string& path) {
             for (int i = 0; i < 600; ++i) {
                 if (i % 100 == 0) t.kivLog.refill();
                 dprintf("line %d of a log long enough to fill a small disk ................", i);
             }
             return t.kivLog.writeLog(path.c_str()).sentence();
         }},
    };
    return all;
}

// Writes beyond this process's file size limit fail with EFBIG, as a full disk fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Ignored before the limit is lowered: by default this signal ends the process, and only
        // when it is ignored does the write return an error.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old limits so that the hard limit stays as it was. Only the soft one is
        // lowered, which a process without privileges may raise again.
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first, so the signal is still ignored for as long as the low limit
    // holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and the handler a second time, perhaps while another limit is
    // in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

} // namespace

TEST_F(OutputFaultTest, AWriteThatFailsKeepsTheOldFileAndSaysWhy) {
    for (const Kind& kind : kinds()) {
        // Made anew for each kind and lifted at the end of the pass. The old file's three bytes
        // fit below it, so only the writer under test runs into it.
        FileSizeLimit limit(8192);
        expectFailure(kind, dir, "File too large");
    }
}

TEST_F(OutputFaultTest, AFullFilesystemKeepsTheOldFileAndSaysWhy) {
    const char* folder = mounted("ORVANEL_SMALL_FS");
    if (!folder) GTEST_SKIP() << "no small filesystem mounted (scripts/save-fault-tests.sh)";
    for (const Kind& kind : kinds()) {
        // Filled up to a few kilobytes, with the old file already there.
        const fs::path target = fs::path(folder) / (std::string("out.") + kind.extension);
        writeOld(target);
        // Asked after the old file is written, so the space it takes is already off the count. The
        // variable hides the namespace alias only where no :: follows, so fs::path below still
        // names the type.
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(folder, &fs), 0);
        // Free blocks times the block size: 1000 blocks of 4096 bytes give 4096000, and the filler
        // then takes 4087808 of them.
        const size_t room = size_t(fs.f_bavail) * fs.f_frsize;
        const fs::path filler = fs::path(folder) / "filler";
        // Without the check, a room below 8192 would wrap round to a huge unsigned size.
        if (room > 8192) std::ofstream(filler, std::ios::binary) << std::string(room - 8192, 'f');
        const std::string sentence = kind.write(*this, target.string());
        EXPECT_EQ(sentence, "cannot write " + target.string() + ": No space left on device")
            << kind.name;
        EXPECT_EQ(readText(target), "old") << kind.name;
        // Removed before the folder is listed, which must then hold the target alone, and to give
        // the next kind its space back.
        fs::remove(filler);
        EXPECT_EQ(names(folder), std::vector<std::string>{target.filename().string()});
        fs::remove(target);
    }
}

TEST_F(OutputFaultTest, AFolderThatCannotBeWrittenKeepsTheOldFile) {
    fs::path folder;
    std::string reason = "Read-only file system";
    if (const char* readOnly = mounted("ORVANEL_READONLY_FS")) {
        folder = readOnly; // holds song.kivx with "old"
    } else if (::geteuid() != 0) {
        // Only for other users than root, whom the permission bits would not stop.
        folder = dir / "locked";
        fs::create_directories(folder);
        // Written while the folder still allows it; the permissions are taken away next.
        writeOld(folder / "song.kivx");
        // Read lets names() list the folder and exec lets the old file be opened. Without write,
        // no entry can be added, renamed or removed.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        reason = "Permission denied";
    } else {
        GTEST_SKIP() << "root writes any folder; no read-only filesystem mounted";
    }
    for (const Kind& kind : kinds()) {
        const fs::path target = folder / (std::string("new.") + kind.extension);
        EXPECT_EQ(kind.write(*this, target.string()),
                  "cannot write " + target.string() + ": " + reason)
            << kind.name;
        // The second target exists already, and each kind writes to this same name whatever its
        // own extension.
        const fs::path old = folder / "song.kivx";
        EXPECT_EQ(kind.write(*this, old.string()), "cannot write " + old.string() + ": " + reason)
            << kind.name;
        EXPECT_EQ(readText(old), "old");
        EXPECT_EQ(names(folder), std::vector<std::string>{"song.kivx"});
    }
}

// A pipe would block the writer and a device would swallow the file: both are refused
// before anything is written, as a folder is.
TEST_F(OutputFaultTest, NamesThatAreNotFilesAreRefused) {
    for (const Kind& kind : kinds()) {
        const std::string extension = std::string(".") + kind.extension;
        const fs::path fifo = dir / ("pipe" + extension);
        const fs::path device = dir / ("device" + extension);
        const fs::path folder = dir / ("folder" + extension);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        // A link reaches a device without the privileges that making a device node needs.
        fs::create_symlink("/dev/null", device);
        fs::create_directory(folder);
        // Taken with all three targets in place, so a refused write must neither add nor remove a
        // name.
        const std::vector<std::string> before = names(dir);
        const std::pair<fs::path, const char*> cases[] = {
            {fifo, "it is a named pipe, not a file"},
            {device, "it is a device, not a file"},
            {folder, "it is a folder, not a file"},
        };
        for (const auto& [target, reason] : cases)
            EXPECT_EQ(kind.write(*this, target.string()),
                      "cannot write " + target.string() + ": " + reason)
                << kind.name;
        EXPECT_EQ(names(dir), before) << kind.name;
        // The name alone would not show a pipe that had been replaced by a regular file.
        EXPECT_TRUE(fs::is_fifo(fifo));
        // The recording and the dump both use "txt", and mkfifo fails on a name that exists.
        fs::remove(fifo);
        fs::remove(device);
        fs::remove(folder);
    }
}

// Killed half-way through the write (the file size limit's own signal ends the
// process): the old file is whole and the folder holds nothing else.
TEST_F(OutputFaultTest, AKillInTheMiddleOfTheWriteLeavesTheOldFile) {
    for (const Kind& kind : kinds()) {
        const fs::path target = dir / (std::string("out.") + kind.extension);
        writeOld(target);
        const pid_t writer = ::fork();
        if (writer == 0) {
            // The default action of SIGXFSZ also dumps core; a limit of zero keeps the child from
            // leaving a core file.
            rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            // The child inherits the parent's signal handling. Were the signal ignored there, the
            // write would fail with an error and nothing would be killed.
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 8192;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            kind.write(*this, target.string());
            // Reached only if the signal did not strike, and then the check of the status fails.
            // It leaves without destructors or exit handlers, so the child does not tear down the
            // fixture it shares with the parent.
            std::_Exit(0);
        }
        int status = 0;
        ::waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << kind.name;
        EXPECT_EQ(readText(target), "old") << kind.name;
        // The killed writer had no chance to tidy up, so a temporary file with a name in this
        // folder would still be listed.
        EXPECT_EQ(names(dir), std::vector<std::string>{target.filename().string()}) << kind.name;
        fs::remove(target);
    }
}
