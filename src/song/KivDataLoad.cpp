// Loading a song file: the dispatch by extension and what every load finishes with.
#include "song/KivData.h"
#include "song/SongObserver.h"

#include "core/Log.h"
#include "core/Upcalls.h"

#include <cctype>
#include <unistd.h>

int KivData::fileTypeOf(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return FT_NONE;
    std::string extension = name.substr(dot);
    std::string lower = extension;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ".mid" || lower == ".midi") return FT_MIDI;
    if (lower == ".kivdat") return FT_KIVDAT;
    if (lower == ".kivx") return FT_KIVX;
    dprintf("ERROR: extension is '%s'", extension.c_str());
    return FT_OTHER;
}

void KivData::stripQuotes(std::string& name) {
    while (!name.empty()) {
        if (name.front() == '"')
            name.erase(0, 1);
        else if (name.back() == '"')
            name.pop_back();
        else
            break;
    }
}

LoadResult KivData::load(std::string name) {
    clear();
    stripQuotes(name);
    fileType_ = fileTypeOf(name);
    LoadResult result;
    switch (fileType_) {
    case FT_MIDI:
        result = loadMidi(name);
        break;
    case FT_KIVDAT:
        result = loadKivdat(name);
        break;
    case FT_KIVX:
        result = loadKivx(name);
        break;
    default: {
        // fileTypeOf's own line about the extension belongs to the detail too.
        const size_t dot = name.rfind('.');
        result = LoadResult::failed(LoadResult::Kind::UnknownType, "ERROR: KivData::load(%s)",
                                    name.c_str());
        if (dot != std::string::npos)
            result.technical =
                "ERROR: extension is '" + name.substr(dot) + "'\n" + result.technical;
        result.about(name);
        return result;
    }
    }
    const bool ok = result.ok();
    if (ok && incomplete_) result.kind = LoadResult::Kind::Incomplete;
    if (result.kind == LoadResult::Kind::Incomplete && result.cause.empty())
        result.cause = incompleteReason_;
    // A song that failed to load keeps file state 0 and no name, so that a later Save
    // cannot write an empty song over the file.
    if (ok) {
        observer_.fileOpened(fileType_ == FT_KIVX);
    }

    ensureSorted();
    if (!list_.empty()) {
        songStart = list_.front()->time;
        songEnd = list_.back()->time;
    }
    observer_.songSpanKnown();
    if (ok) {
        if (::access(name.c_str(), F_OK) == 0 && ::access(name.c_str(), W_OK) != 0)
            observer_.fileReadOnly();
        fileName = name;
    }
    // The window title suffix (" -- " name, " [Read-only]" in file states 0 and 5).
    observer_.loadFinished();
    result.about(name);
    return result;
}
