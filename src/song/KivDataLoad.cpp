// Loading a song file: the dispatch by extension and what every load finishes with.
#include "song/KivData.h"

#include "app/DiagnosticWindow.h"
#include "app/Upcalls.h"
#include "render/ScopeManager.h"
#include "song/NoteHistory.h"
#include "ui/FileStateManager.h"

#include <cctype>
#include <unistd.h>

int KivData::fileTypeOf(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return FT_NONE;
    std::string extension = name.substr(dot);
    std::string lower = extension;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ".mid") return FT_MIDI;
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

bool KivData::load(std::string name) {
    clear();
    stripQuotes(name);
    fileType_ = fileTypeOf(name);
    bool ok = false;
    switch (fileType_) {
    case FT_MIDI:
        ok = loadMidi(name);
        break;
    case FT_KIVDAT:
        ok = loadKivdat(name);
        break;
    case FT_KIVX:
        ok = loadKivx(name);
        break;
    default:
        dprintf("ERROR: KivData::load(%s)", name.c_str());
        return false;
    }
    // A song that failed to load keeps file state 0 and no name, so that a later Save
    // cannot write an empty song over the file.
    if (ok) {
        if (fileType_ == FT_KIVX)
            fileStateManager.setOwnFormat();
        else
            fileStateManager.setImported();
    }

    ensureSorted();
    if (!list_.empty()) {
        songStart = list_.front()->time;
        songEnd = list_.back()->time;
    }
    scopeManager.setStaticScope();
    if (ok) {
        if (::access(name.c_str(), F_OK) == 0 && ::access(name.c_str(), W_OK) != 0)
            fileStateManager.setReadOnly();
        fileName = name;
    }
    // The window title suffix (" -- " name, " [Read-only]" in file states 0 and 5).
    noteHistory.configure(DECAY_BAND_COUNT, decayTable);
    upcall(upcalls.updateTitle);
    return ok;
}
