/*
 * Keeps the device lists, one input port and one output stream, and turns short messages into
 * timed events in two segments. A feeder calls clearCurrentSegment, then queue for each event,
 * then send, which hands the segment to the stream and moves on to the other one. When the stream
 * gives a buffer back, midiOutProc passes its tag to the listener, which may feed again from the
 * stream thread. lock_ guards the stream, the input port and the segments; ports and streams are
 * moved out under it but destroyed outside.
 */
#include "midi/MidiObject.h"
#include "core/MidiConstants.h"

#include "core/Log.h"
#include "platform/midi/MidiInputHandOver.h"
#include "platform/midi/MidiPlatform.h"
#include "platform/midi/MidiStream.h"
#include "platform/midi/NullOutputSink.h"
#include "platform/midi/ScriptedMidiPlatform.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

MidiObject::MidiObject(MidiInputHandOver& handOver)
    : handOver_(handOver), devices_(std::make_unique<ScriptedMidiPlatform>()) {}

MidiObject::~MidiObject() {
    // The stream thread must be gone before the segments it reads.
    std::unique_ptr<MidiStream> s;
    {
        MutexLock guard(lock_);
        s = std::move(stream);
    }
    s.reset();
}

void MidiObject::setDevices(std::unique_ptr<MidiPlatform> devices) {
    devices_ = devices ? std::move(devices) : std::make_unique<ScriptedMidiPlatform>();
}

void MidiObject::init() {
    inNames = devices_->inputNames();
    outNames = devices_->outputNames();
    numInDevices = static_cast<uint32_t>(inNames.size());
    numOutDevices = static_cast<uint32_t>(outNames.size());
}

void MidiObject::rescan() {
    devices_->rescan();
    init();
}

void MidiObject::reset() {
    setIn(0, nullptr);
    closeOut();
    inNames.clear();
    outNames.clear();
    numInDevices = numOutDevices = 0;
    outDoneListener.store(nullptr);
    {
        MutexLock guard(lock_);
        for (MidiStreamSegment& s : segments)
            s.reset();
        currentSegment = 0;
    }
    forceChannelOne.store(false);
    sendTag.store(0);
}

const char* MidiObject::errorName(uint32_t result) {
    switch (result) {
    case MMSYSERR_INVALHANDLE:
        return "MMSYSERR_INVALHANDLE";
    case MMSYSERR_NOMEM:
        return "MMSYSERR_NOMEM";
    case MMSYSERR_INVALPARAM:
        return "MMSYSERR_INVALPARAM";
    case MIDIERR_UNPREPARED:
        return "MIDIERR_UNPREPARED";
    case MIDIERR_STILLPLAYING:
        return "MIDIERR_STILLPLAYING";
    default: {
        // Valid until the next unknown error on the same thread: callers on the stream
        // thread and the window thread each have their own.
        thread_local char text[100];
        std::snprintf(text, sizeof text, "Unknown MM ERROR %x", result);
        return text;
    }
    }
}

// Out of range gives null here, while outName treats it as fatal. The pointer lasts until the next
// rescan, init or reset.
const char* MidiObject::inName(uint32_t index) const {
    return index < inNames.size() ? inNames[index].c_str() : nullptr;
}

const char* MidiObject::outName(uint32_t index) const {
    if (index >= outNames.size()) {
        fatal("MidiObject::outName(%d) out of range", static_cast<int>(index));
        return nullptr;
    }
    return outNames[index].c_str();
}

namespace {

// An exact name first; then a name stored before its system's prefix was needed.
bool findName(const std::vector<std::string>& names, const char* name, uint32_t& index) {
    if (!name) return false;
    for (uint32_t i = 0; i < names.size(); ++i)
        if (names[i] == name) {
            index = i;
            return true;
        }
    // A second pass, so that an exact name late in the list beats a loose match earlier on.
    for (uint32_t i = 0; i < names.size(); ++i)
        if (MidiPlatform::nameMatches(names[i], name)) {
            index = i;
            return true;
        }
    return false;
}

} // namespace

bool MidiObject::findIn(const char* name, uint32_t& index) const {
    return findName(inNames, name, index);
}

bool MidiObject::findOut(const char* name, uint32_t& index) const {
    return findName(outNames, name, index);
}

std::string MidiObject::inApi(uint32_t index) const {
    return index < inNames.size() ? devices_->inputApi(index) : std::string();
}

std::string MidiObject::outApi(uint32_t index) const {
    return index < outNames.size() ? devices_->outputApi(index) : std::string();
}

// Opening needs no input open: a second handler is refused rather than replacing the first, so
// callers close with a null handler before they choose again.
bool MidiObject::setIn(uint32_t index, const InHandler& handler) {
    // Closing works whatever the lists hold now: a device can go while open.
    if (!handler) {
        if (!inHandler) return true;
        std::unique_ptr<MidiInputPort> port;
        {
            MutexLock guard(lock_);
            port = std::move(inPort);
        }
        port.reset(); // the device thread is gone once this returns
        // Cleared only after the port is gone, so the device cannot deliver a message with no
        // handler to take it.
        handOver_.setHandler(nullptr);
        handOver_.reportLosses();
        inHandler = nullptr;
        inOpen = false;
        inOpenName.clear();
        return true;
    }
    if (numInDevices == 0) return false;
    if (inHandler) {
        dprintf("MidiObject::setIn() attempt to overwrite preexisting callback");
        return false;
    }
    if (index >= numInDevices) {
        dprintf("MidiObject::setIn() midiInOpen returned %s", errorName(MMSYSERR_INVALPARAM));
        return false;
    }
    // Set before openInput, because messages can arrive as soon as the port opens. A failed open
    // must clear both again, or the next attempt would be refused as an overwrite.
    inHandler = handler;
    handOver_.setHandler(handler);
    std::unique_ptr<MidiInputPort> port = devices_->openInput(index, handOver_);
    if (!port) {
        dprintf("MidiObject::setIn() midiInOpen returned %s", errorName(MMSYSERR_ERROR));
        handOver_.setHandler(nullptr);
        inHandler = nullptr;
        return false;
    }
    {
        MutexLock guard(lock_);
        inPort = std::move(port);
    }
    inOpen = true;
    inOpenName = inNames[index];
    return true;
}

// Closing ignores index. Unlike setIn, opening over an open device closes the old one first; if
// the new one then fails, nothing is open.
bool MidiObject::setOut(uint32_t index, bool open) {
    if (!open) {
        if (!outOpen) return true;
        closeOut();
        return true;
    }
    if (numOutDevices == 0) return false;
    if (outOpen) {
        dprintf("ERROR: MidiObject::setOut(), device already open (closing it)");
        closeOut();
    }
    std::unique_ptr<MidiOutputSink> sink;
    if (index < numOutDevices) sink = devices_->openOutput(index);
    if (!sink) {
        dprintf("ERROR: MidiObject::setOut, midiStreamOpen returned %x",
                index < numOutDevices ? MMSYSERR_ERROR : MMSYSERR_INVALPARAM);
        return false;
    }
    {
        MutexLock guard(lock_);
        stream = std::make_unique<MidiStream>(std::move(sink), &MidiObject::midiOutProc, this);
        currentSegment = 0;
    }
    outOpen = true;
    return true;
}

void MidiObject::closeOut() {
    outOpen = false;
    std::unique_ptr<MidiStream> s;
    {
        MutexLock guard(lock_);
        if (stream) stream->stop();
        s = std::move(stream);
    }
    // Destroying the stream joins its thread; a done call under way may still take the lock.
    s.reset();
    MutexLock guard(lock_);
    // Only now has the stream's thread ended, so nothing reads the segments any more.
    clearSegments();
}

void MidiObject::clearSegments() {
    segments[0].clear();
    segments[1].clear();
}

// No stream counts as idle, so MidiPlayback::playedOut is true with no output open.
bool MidiObject::isStreamIdle() {
    MutexLock guard(lock_);
    return !stream || stream->isIdle();
}

// Only the sink changes: outOpen stays true and buffers still come back through midiOutProc.
void MidiObject::silenceOutput() {
    MutexLock guard(lock_);
    if (stream) stream->replaceSink(std::make_unique<NullOutputSink>());
}

bool MidiObject::segmentsDone() {
    MutexLock guard(lock_);
    return segments[0].isDone() && segments[1].isDone();
}

MidiStreamEvent MidiObject::queuedEvent(uint32_t index) {
    MutexLock guard(lock_);
    return segments[currentSegment].eventAt(index);
}

const char* MidiObject::outputLost() {
    MutexLock guard(lock_);
    return stream ? stream->sink().lostReason() : nullptr;
}

const char* MidiObject::inputLost() {
    MutexLock guard(lock_);
    return inPort ? inPort->lostReason() : nullptr;
}

// The pointer outlives the lock, so it is good only until the output is closed or silenceOutput
// replaces the sink.
MidiOutputSink* MidiObject::outputSink() {
    MutexLock guard(lock_);
    return stream ? &stream->sink() : nullptr;
}

void MidiObject::midiOutProc(void* context, MidiStreamHeader* header) { // stream thread
    MidiObject* self = static_cast<MidiObject*>(context);
    if (!self) {
        dprintf("bad midiOutProc dwInstance");
        return;
    }
    // Loaded once, so a null stored between the test and the call is not dereferenced. lock_ is
    // not taken here, since the listener may go on to call queue and send, which take it.
    if (OutDoneListener* listener = self->outDoneListener.load()) listener->outDone(header->user);
}

// Must succeed before queue is used: a segment that is still prepared belongs to the stream, and
// appending would change events it is reading.
bool MidiObject::clearCurrentSegment() {
    MutexLock guard(lock_);
    MidiStreamSegment& segment = segments[currentSegment];
    segment.clear();
    return !segment.isPrepared();
}

bool MidiObject::queue(uint32_t delta, uint8_t status, uint8_t data1, uint8_t data2) {
    // Clearing the channel bits gives channel 1: 0x93 becomes 0x90. System messages carry no
    // channel there and are left out.
    if (forceChannelOne.load() && status < SYSTEM) status &= KIND_MASK;
    // Only valid short messages reach a device: meta and other system events of the song,
    // and anything that is not a status byte, go out as active sensing to keep their time.
    if (status >= SYSTEM || status < STATUS_BIT) {
        status = ACTIVE_SENSING;
        data1 = data2 = 0;
    }
    // Status goes in the lowest byte and the data bytes above it: 0x90, 60, 100 packs to 0x643C90.
    MidiStreamEvent e{delta, 0,
                      static_cast<uint32_t>(status) |
                          static_cast<uint32_t>(data1 & DATA_MASK) << 8 |
                          static_cast<uint32_t>(data2 & DATA_MASK) << 16};
    MutexLock guard(lock_);
    return segments[currentSegment].append(e);
}

// The index moves on even when the send fails, so the two segments take strict turns, 0, 1, 0. The
// tag is read at the moment of sending, so it names the run that is current then.
bool MidiObject::send() {
    MutexLock guard(lock_);
    uint32_t result = segments[currentSegment].send(stream.get(), sendTag.load());
    currentSegment = (currentSegment + 1) % 2;
    return result == MMSYSERR_NOERROR;
}

// Unlike closeOut, this keeps the stream open for the next run.
void MidiObject::stop() {
    MutexLock guard(lock_);
    if (!stream) return; // nothing open: nothing to stop
    stream->stop();
    clearSegments();
}

void MidiObject::waitSegmentsDone() {
    // Polled, not waited on under the lock: the stream thread's done call feeds through
    // it. Only a segment the stream still holds is waited for.
    auto queued = [this] {
        MutexLock guard(lock_);
        return segments[0].isQueued() || segments[1].isQueued();
    };
    // At most 200 sleeps of 1 ms or more, then it gives up without telling the caller, who can ask
    // segmentsDone. The lock is free during each sleep, so a done call can finish.
    for (int i = 0; i < 200 && queued(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
