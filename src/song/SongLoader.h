#pragma once

#include "song/LoadResult.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class KivData;

// Reads a MIDI file on a thread of its own into a store of its own, so that the window
// starts, draws and answers meanwhile, and hands the song whole to the player's store on
// the UI thread: the store never holds half a song, and a song that cannot be read
// leaves the one shown before untouched. The other kinds (.kivx, .kivdat) carry settings
// the window holds and are read into the store at once, on the UI thread.
//
// Threads: every call on the UI thread; `done` runs on the loader's thread.
class SongLoader {
public:
    explicit SongLoader(KivData& song);
    ~SongLoader();
    SongLoader(const SongLoader&) = delete;
    SongLoader& operator=(const SongLoader&) = delete;

    // True for a file the loader reads in the background.
    static bool readsInBackground(const std::string& name);

    // Starts reading name (a load under way is given up first); done is called once
    // the result can be taken, on the loader's thread (at once, on this one, for a file
    // read in the foreground).
    void start(const std::string& name, std::function<void()> done);
    // A load was started and its result not yet taken.
    bool pending() const { return pending_; }
    // The load pending has its result: finish() will not wait.
    bool ready() const { return pending_ && ready_.load(std::memory_order_acquire); }
    // The name of the load pending.
    const std::string& name() const { return name_; }
    // Waits for the load pending (pending() must be true) and gives its result.
    const LoadResult& wait();
    // Waits for the load pending and, when it read a song, puts that song into the
    // store; its result, or nothing when no load is pending.
    std::optional<LoadResult> finish();
    // Gives up the load pending: waits for its thread and drops what it read.
    void cancel();

private:
    struct Staged;
    void join();

    KivData& song_;
    std::string name_;
    bool pending_ = false;
    std::atomic<bool> ready_{false}; // set by the loader thread once result_ is written
    std::unique_ptr<Staged> staged_; // the loader thread's own store, until taken
    std::optional<LoadResult> result_;
    std::thread thread_;
};
