// The song files of the program's own format (.kivx, read and written) and the legacy
// format (.kivdat, read).
#include "song/KivData.h"
#include "song/SongObserver.h"

#include "core/Upcalls.h"
#include "song/KivdatReader.h"
#include "song/KivxReader.h"
#include "song/KivxWriter.h"

LoadResult KivData::loadKivx(const std::string& name) {
    return KivxReader::load(*this, parts_, name);
}

LoadResult KivData::loadKivdat(const std::string& name) {
    return KivdatReader::load(*this, parts_, name);
}

WriteResult KivData::saveKivx() {
    WriteResult written = KivxWriter::save(*this, parts_, fileName);
    if (!written) return written;
    fileName = written.file;
    // The file now holds what was read, and Save no longer replaces the one it came from.
    incomplete_ = false;
    incompleteReason_.clear();
    skippedLines_.clear();
    observer_.songSaved();
    return written;
}

WriteResult KivData::saveKivxAs(const std::string& name) {
    // The new name is kept only once the song is saved under it, so a failed Save As
    // leaves Save pointing at the file the song came from.
    const std::string previous = fileName;
    fileName = name;
    WriteResult written = saveKivx();
    if (!written) fileName = previous;
    return written;
}
