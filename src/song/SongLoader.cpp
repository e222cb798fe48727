/*
 * Reads a MIDI file into a separate store on its own thread, and any other file straight into the
 * player's store. What the separate store tells its observer is recorded, and finish replays it to
 * the player's observer after handing over the song. Each start is followed by finish or cancel,
 * or by another start, which cancels first. Until the thread is joined, staged_ and result_ are
 * its own; ready_ tells when the result is written.
 */
#include "song/SongLoader.h"

#include "song/KivData.h"
#include "song/PartManager.h"
#include "song/SongObserver.h"

#include <utility>
#include <vector>

namespace {

// What a store in the background tells of its load, kept to be told again to the
// player's observers once the song is theirs.
class KeptSongEvents : public SongObserver {
public:
    // fileOpened is split in two by its flag, so an entry needs no argument stored beside it.
    enum class Call { PartsAssigned, FileOpened, OwnFileOpened, SongSpanKnown, ReadOnly, Finished };

    void songCleared() override {} // the player's store tells of its own clearing
    void partsAssigned() override { calls_.push_back(Call::PartsAssigned); }
    void partAdded() override {}
    void fileOpened(bool ownFormat) override {
        calls_.push_back(ownFormat ? Call::OwnFileOpened : Call::FileOpened);
    }
    void songSpanKnown() override { calls_.push_back(Call::SongSpanKnown); }
    void fileReadOnly() override { calls_.push_back(Call::ReadOnly); }
    void loadFinished() override { calls_.push_back(Call::Finished); }
    void songSaved() override {}
    void noteRecorded(const KivEvent*) override {}

    // Replays the calls in the order they came, since observers may count on it.
    void tellAgain(SongObserver& observer) const {
        for (Call call : calls_) {
            switch (call) {
            case Call::PartsAssigned:
                observer.partsAssigned();
                break;
            case Call::FileOpened:
                observer.fileOpened(false);
                break;
            case Call::OwnFileOpened:
                observer.fileOpened(true);
                break;
            case Call::SongSpanKnown:
                observer.songSpanKnown();
                break;
            case Call::ReadOnly:
                observer.fileReadOnly();
                break;
            case Call::Finished:
                observer.loadFinished();
                break;
            }
        }
    }

private:
    std::vector<Call> calls_;
};

} // namespace

// The loader thread's store, its parts and what it told. The MIDI reader uses neither
// the song settings nor the edit hooks, so the player's are handed on untouched.
struct SongLoader::Staged {
    Staged(SongSettings& settings, SongHooks& hooks) : song(parts, events, settings, hooks) {}
    // Members are built in this order and destroyed in reverse, so song, which is constructed from
    // parts and events, comes last.
    PartManager parts;
    KeptSongEvents events;
    KivData song;
};

SongLoader::SongLoader(KivData& song) : song_(song) {}

SongLoader::~SongLoader() {
    cancel();
}

bool SongLoader::readsInBackground(const std::string& name) {
    std::string unquoted = name;
    KivData::stripQuotes(unquoted);
    return KivData::fileTypeOf(unquoted) == KivData::FT_MIDI;
}

void SongLoader::start(const std::string& name, std::function<void()> done) {
    cancel();
    name_ = name;
    pending_ = true;
    ready_.store(false, std::memory_order_relaxed);
    if (!readsInBackground(name)) {
        result_ = song_.load(name);
        // staged_ stays null on this path, so finish just returns the result and has no song to
        // move.
        ready_.store(true, std::memory_order_release);
        if (done) done();
        return;
    }
    staged_ = std::make_unique<Staged>(song_.settings_, song_.hooks_);
    // Done before the thread starts, while nothing else touches the staged store.
    song_.carryValuesTo(staged_->song);
    thread_ = std::thread([this, name, done = std::move(done)] {
        result_ = staged_->song.load(name);
        // Pairs with the acquire in ready(): whoever reads true also sees result_ written. It
        // precedes done, so a receiver of that call finds ready() true.
        ready_.store(true, std::memory_order_release);
        if (done) done();
    });
}

void SongLoader::join() {
    if (thread_.joinable()) thread_.join();
}

// The reference holds until finish, cancel or start empties result_; the load still counts as
// pending.
const LoadResult& SongLoader::wait() {
    join();
    return *result_;
}

std::optional<LoadResult> SongLoader::finish() {
    if (!pending_) return std::nullopt;
    join();
    pending_ = false;
    std::optional<LoadResult> result = std::move(result_);
    // A moved-from optional still holds a value, so it is emptied explicitly.
    result_.reset();
    if (staged_) {
        if (result && result->ok()) {
            // The song moves first, so that observers called next find it in the player's store.
            song_.takeSong(staged_->song);
            staged_->events.tellAgain(song_.observer_);
        }
        staged_.reset();
    }
    return result;
}

void SongLoader::cancel() {
    // The load is not interrupted: this waits for the reader to end, then drops its result.
    join();
    pending_ = false;
    result_.reset();
    staged_.reset();
}
