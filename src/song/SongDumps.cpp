/*
 * Writes a song's events as text tables with one line per event, either at once or later on a
 * background thread. The immediate dumps open a file, write a heading and send each event through
 * one shared line writer. For the later way, requests gather in pending_ until startDeferred moves
 * them into thread_, which reads the store's live events and prints adjusted copies. The pools and
 * the list must therefore stay as they are until finish has joined that thread, and directory_ is
 * read there too.
 */
#include "song/SongDumps.h"

#include "core/Log.h"
#include "song/DumpWriter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <unordered_map>

namespace {

// One event line; the widths are those of the dump's printf format.
struct Columns {
    // Just these widths vary between the dumps; the other columns are fixed in writeEvent. The
    // event vector uses 5, 7, 0, the tick map 6, 7, 0 and the list 5, 7, 7.
    int usecs, ticks, timeWidth;
};

void writeEvent(DumpWriter& out, const KivEvent& e, const Columns& columns) {
    // The line is composed in place: p moves along the reserved space and end(p) marks where the
    // line stops. Nothing below checks for room, so a column added here must still fit in
    // MAX_LINE.
    char* p = out.begin(DumpWriter::MAX_LINE);
    p = DumpWriter::decimal(p, e.usecs, columns.usecs);
    *p++ = ' ';
    p = DumpWriter::decimal(p, int32_t(e.ticks), columns.ticks); // printed as %d
    *p++ = ' ';
    p = DumpWriter::fixed(p, e.time, 3, columns.timeWidth);
    *p++ = ' ';
    p = DumpWriter::decimal(p, e.part, 4);
    *p++ = ' ';
    p = DumpWriter::decimal(p, e.kivType, 7);
    *p++ = ' ';
    p = DumpWriter::hex(p, e.noteType, 8);
    *p++ = ' ';
    p = DumpWriter::hex(p, e.channel, 7);
    *p++ = ' ';
    p = DumpWriter::hex(p, e.pitch, 5);
    *p++ = ' ';
    p = DumpWriter::hex(p, e.velocity, 8);
    *p++ = ' ';
    // The partner is shown by its address, so this column may differ between two runs over the
    // same song.
    p = DumpWriter::pointer(p, e.other);
    *p++ = '\n';
    out.end(p);
}

// Opens a dump in the dump directory; a dump that cannot be created is skipped.
bool openDump(DumpWriter& out, const std::string& directory, const std::string& file) {
    // An empty directory means dumps are off, so this case returns without a log line, unlike a
    // failed open.
    if (directory.empty()) return false;
    std::string path = directory + "/" + file;
    if (!out.open(path)) {
        dprintf("ERROR: unable to write %s", path.c_str());
        return false;
    }
    return true;
}

void closeDump(DumpWriter& out, const std::string& file) {
    // The writes in between are not checked one by one, so this is where a failure after opening
    // gets logged.
    if (!out.close()) dprintf("ERROR: unable to write %s", file.c_str());
}

} // namespace

void SongDumps::dumpEventVector(const KivEventPool& events, const char* name) {
    // The name "midi" gives dump.mevec.midi.txt, the file writeDeferred also writes.
    std::string file = std::string("dump.mevec.") + name + ".txt";
    DumpWriter out;
    if (!openDump(out, directory_, file)) return;
    out.text("usecs   ticks  time part kivType noteType channel pitch velocity    other\n");
    for (size_t i = 0; i < events.size(); ++i)
        writeEvent(out, *events.at(i), Columns{5, 7, 0});
    closeDump(out, file);
}

void SongDumps::dumpTickMap(const std::vector<KivEvent*>& tickOrder) {
    DumpWriter out;
    if (!openDump(out, directory_, "dump.tmap.txt")) return;
    out.text(" usecs   ticks  time part kivType noteType channel pitch velocity    other\n");
    for (const KivEvent* event : tickOrder)
        writeEvent(out, *event, Columns{6, 7, 0});
    closeDump(out, "dump.tmap.txt");
}

void SongDumps::dumpList(const std::vector<KivEvent*>& list) {
    DumpWriter out;
    if (!openDump(out, directory_, "dump.list.txt")) return;
    out.text("usecs   ticks    time part kivType noteType channel pitch velocity    other\n");
    for (const KivEvent* event : list)
        writeEvent(out, *event, Columns{5, 7, 7});
    closeDump(out, "dump.list.txt");
}

void SongDumps::dumpListAndTickMap(const std::vector<KivEvent*>& list) {
    // The two files hold the same events in the same order; nothing changes the events
    // until both are written, so they are written at once, each on its own thread.
    std::thread tickMap;
    try {
        // Each of the two calls has a DumpWriter of its own and only reads directory_ and list, so
        // they share nothing that changes.
        tickMap = std::thread([this, &list] { dumpTickMap(list); });
    } catch (const std::system_error&) {
        dumpTickMap(list); // no thread to be had: one after the other
    }
    dumpList(list);
    // Not joinable when no thread could be started; the tick map is then already written.
    if (tickMap.joinable()) tickMap.join();
}

// Keeps the pool's index, not its address: it is looked up in whatever pools startDeferred is
// given. A second call replaces the first.
void SongDumps::deferEventVector(size_t pool) {
    pending_.eventVector = true;
    pending_.pool = pool;
}

void SongDumps::startDeferred(const std::vector<KivEventPool>& pools,
                              const std::vector<KivEvent*>& list) {
    if (!pending_.any()) return;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier run is
    // joined first.
    finish();
    Pending jobs = std::move(pending_);
    // Moving copies the two flags and leaves them set, so without this reset the next call would
    // write the same dumps again.
    pending_ = Pending();
    try {
        thread_ = std::thread([this, jobs = std::move(jobs), &pools, &list] {
            // Below the window and the sound: the dumps are for later reading.
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
            writeDeferred(jobs, pools, list);
        });
    } catch (const std::system_error&) {
        writeDeferred(jobs, pools, list); // no thread to be had: now, on this one
    }
}

// After the join the thread is no longer joinable, so calling this again does nothing.
void SongDumps::finish() {
    if (thread_.joinable()) thread_.join();
}

void SongDumps::discard() {
    finish();
    pending_ = Pending();
}

void SongDumps::reset() {
    discard();
    // Cleared only after discard has joined the thread, which reads directory_ while it writes.
    directory_.clear();
    deferred_ = false;
}

void SongDumps::writeDeferred(const Pending& jobs, const std::vector<KivEventPool>& pools,
                              const std::vector<KivEvent*>& list) const {
    std::unordered_map<const KivEvent*, const DeadNote*> dead;
    // emplace keeps the first entry for an event, so one noted twice shows the types it had at the
    // first note. The map points into jobs.dead, which must not change while it is in use.
    for (const DeadNote& d : jobs.dead)
        dead.emplace(d.event, &d);
    // An event as it was when a load without deferral dumped it: unpaired, alive, and
    // for the event vector not yet timed.
    auto asDumped = [&dead](const KivEvent& e, bool timed) {
        // The changes go into a copy, since the store's own events are in use by then.
        KivEvent shown = e;
        shown.other = nullptr;
        if (!timed) shown.time = 0.0;
        if (auto it = dead.find(&e); it != dead.end()) {
            shown.kivType = it->second->kivType;
            shown.noteType = it->second->noteType;
        }
        return shown;
    };
    // An index past the last pool skips the dump without a log line.
    if (jobs.eventVector && jobs.pool < pools.size()) {
        const KivEventPool& events = pools[jobs.pool];
        DumpWriter out;
        if (openDump(out, directory_, "dump.mevec.midi.txt")) {
            out.text("usecs   ticks  time part kivType noteType channel pitch velocity    other\n");
            for (size_t i = 0; i < events.size(); ++i)
                writeEvent(out, asDumped(*events.at(i), false), Columns{5, 7, 0});
            closeDump(out, "dump.mevec.midi.txt");
        }
    }
    // One pass fills both files, as the list is also the tick order. Each file is opened and
    // checked by itself, so one that cannot be created does not cost the other.
    if (jobs.listAndTickMap) {
        DumpWriter tickMap, listOut;
        const bool mapOpen = openDump(tickMap, directory_, "dump.tmap.txt");
        const bool listOpen = openDump(listOut, directory_, "dump.list.txt");
        if (mapOpen)
            tickMap.text(
                " usecs   ticks  time part kivType noteType channel pitch velocity    other\n");
        if (listOpen)
            listOut.text(
                "usecs   ticks    time part kivType noteType channel pitch velocity    other\n");
        for (const KivEvent* event : list) {
            const KivEvent shown = asDumped(*event, true);
            if (mapOpen) writeEvent(tickMap, shown, Columns{6, 7, 0});
            if (listOpen) writeEvent(listOut, shown, Columns{5, 7, 7});
        }
        if (mapOpen) closeDump(tickMap, "dump.tmap.txt");
        if (listOpen) closeDump(listOut, "dump.list.txt");
    }
}
