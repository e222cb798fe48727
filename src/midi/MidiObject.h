#pragma once

#include "core/Mutex.h"
#include "midi/MidiStreamSegment.h"
#include "platform/midi/MidiInputHandOver.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MidiStream;
class MidiInputPort;
class MidiOutputSink;
class MidiPlatform;

// The program's one contact with the MIDI devices: the device lists, at most one open
// input delivering short messages to a handler on the UI thread, and at most one open
// output stream fed with two alternating segments of timed messages.
//
// The segments are filled on the UI thread and on the stream thread (from the done call),
// and the stream is opened and closed on the UI thread: one lock guards both.
class MidiObject {
public:
    // UI thread: one short message with its arrival time on the program clock.
    using InHandler =
        std::function<void(uint8_t status, uint8_t data1, uint8_t data2, double arrival)>;
    // Hears of each buffer the stream hands back; tag is what it was sent with.
    class OutDoneListener {
    public:
        virtual void outDone(uint32_t tag) = 0; // stream thread

    protected:
        ~OutDoneListener() = default;
    };

    // handOver: where the open input's messages cross into the UI loop.
    explicit MidiObject(MidiInputHandOver& handOver);
    ~MidiObject();

    // The devices to list and open from now on (the scripted ones until then); before
    // init, with no device open.
    void setDevices(std::unique_ptr<MidiPlatform> devices);
    MidiPlatform& devices() { return *devices_; }
    // Reads the device lists of the devices, once.
    void init();
    // Reads the device lists again; open devices stay open.
    void rescan();
    // Closes the devices and forgets the lists: the constructed state.
    void reset();

    uint32_t getNumInDevices() const { return numInDevices; }
    uint32_t getNumOutDevices() const { return numOutDevices; }
    const char* inName(uint32_t index) const;
    const char* outName(uint32_t index) const;
    bool findIn(const char* name, uint32_t& index) const;
    bool findOut(const char* name, uint32_t& index) const;
    // The MIDI system of a device ("ALSA", "JACK"), "" for the program's own.
    std::string inApi(uint32_t index) const;
    std::string outApi(uint32_t index) const;

    bool setIn(uint32_t index, const InHandler& handler);
    bool isInOpen() const { return inOpen; }
    // The name of the open input, empty when none is open.
    const std::string& openInName() const { return inOpenName; }
    // Takes the input's messages away from its handler for as long as the loan lives
    // (see MidiInputHandOver::Loan); UI thread.
    [[nodiscard]] MidiInputHandOver::Loan
    borrowInput(MidiInputHandOver::Handler borrower = nullptr) {
        return handOver_.lend(std::move(borrower));
    }

    bool setOut(uint32_t index, bool open);
    bool isOutOpen() const { return outOpen; }
    // The open output's device went away: the stream plays on into nothing, so the
    // feeder and the run clock go on as with no device.
    void silenceOutput();
    // Null stops the calls; a call under way may still finish.
    void setOutDoneListener(OutDoneListener* listener) { outDoneListener.store(listener); }
    void setForceChannelOne(bool value) { forceChannelOne.store(value); }
    bool getForceChannelOne() const { return forceChannelOne.load(); }

    // The tag sent with every following buffer; the feeder's run number.
    void setSendTag(uint32_t tag) { sendTag.store(tag); } // any thread

    // Empties the segment to be filled next; false while the stream still holds it, when
    // nothing may be queued. Any thread.
    bool clearCurrentSegment() EXCLUDES(lock_);
    bool queue(uint32_t delta, uint8_t status, uint8_t data1, uint8_t data2)
        EXCLUDES(lock_);         // any thread
    bool send() EXCLUDES(lock_); // any thread
    void stop() EXCLUDES(lock_);
    // Waits up to 200 ms for the stream to hand both segments back.
    void waitSegmentsDone() EXCLUDES(lock_);

    // The open stream has played all it was given (true when none is open).
    bool isStreamIdle() EXCLUDES(lock_); // any thread
    // The stream has handed both segments back (or never had them); any thread.
    bool segmentsDone() EXCLUDES(lock_);
    // The event at index of the segment being filled; zero beyond its end. Any thread.
    MidiStreamEvent queuedEvent(uint32_t index) EXCLUDES(lock_);
    // Why the open output or input stopped working by itself ("the JACK server stopped"),
    // or null while it works or none is open. Any thread.
    const char* outputLost() EXCLUDES(lock_);
    const char* inputLost() EXCLUDES(lock_);
    // The sink of the open stream, or null; for tools that read what it made.
    MidiOutputSink* outputSink() EXCLUDES(lock_);

    static const char* errorName(uint32_t result);

private:
    static void midiOutProc(void* context, MidiStreamHeader* header); // stream thread
    void closeOut() EXCLUDES(lock_);
    void clearSegments() REQUIRES(lock_);

    MidiInputHandOver& handOver_;
    std::unique_ptr<MidiPlatform> devices_;
    Mutex lock_;
    uint32_t numInDevices = 0;
    std::vector<std::string> inNames;
    InHandler inHandler;
    std::unique_ptr<MidiInputPort> inPort GUARDED_BY(lock_);
    bool inOpen = false;
    std::string inOpenName;
    uint32_t numOutDevices = 0;
    std::vector<std::string> outNames;
    std::atomic<OutDoneListener*> outDoneListener{nullptr};
    std::unique_ptr<MidiStream> stream GUARDED_BY(lock_);
    bool outOpen = false;
    MidiStreamSegment segments[2] GUARDED_BY(lock_);
    uint32_t currentSegment GUARDED_BY(lock_) = 0;
    std::atomic<bool> forceChannelOne{false};
    std::atomic<uint32_t> sendTag{0};
};
