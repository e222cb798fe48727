#pragma once

#include "midi/MidiStreamSegment.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MidiStream;
class MidiInputPort;
class MidiOutputSink;

// The program's one contact with the MIDI devices: the device lists, at most one open
// input delivering short messages to a handler on the UI thread, and at most one open
// output stream fed with two alternating segments of timed messages.
class MidiObject {
public:
    // UI thread: one short message with its arrival time on the program clock.
    using InHandler = void (*)(uint8_t status, uint8_t data1, uint8_t data2, double arrival);
    // stream thread: a buffer came back; tag is what it was sent with.
    using OutDoneHandler = void (*)(uint32_t tag);

    MidiObject();
    ~MidiObject();

    // Reads the device lists of midiPlatform(), once.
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

    bool setIn(uint32_t index, InHandler handler);
    bool isInOpen() const { return inOpen; }

    bool setOut(uint32_t index, bool open);
    bool isOutOpen() const { return outOpen; }
    // The open output's device went away: the stream plays on into nothing, so the
    // feeder and the run clock go on as with no device.
    void silenceOutput();
    void setOutDoneHandler(OutDoneHandler handler) { outDoneHandler.store(handler); }
    void setForceChannelOne(bool value) { forceChannelOne.store(value); }
    bool getForceChannelOne() const { return forceChannelOne.load(); }

    // The tag sent with every following buffer; the feeder's run number.
    void setSendTag(uint32_t tag) { sendTag.store(tag); } // any thread

    void clearCurrentSegment();                                               // any thread
    bool queue(uint32_t delta, uint8_t status, uint8_t data1, uint8_t data2); // any thread
    bool send();                                                              // any thread
    void stop();
    void waitSegmentsDone();

    // The open stream has played all it was given (true when none is open).
    bool isStreamIdle(); // any thread
    // The sink of the open stream, or null; for tools that read what it made.
    MidiOutputSink* outputSink();
    const MidiStreamSegment& getSegment(int i) const { return segments[i & 1]; }
    uint32_t currentSegmentIndex() const { return currentSegment; }

    std::mutex& getLock() { return lock; } // held around each call into the stream

    static const char* errorName(uint32_t result);

private:
    static void midiOutProc(void* context, MidiStreamHeader* header); // stream thread
    void closeOut();

    std::mutex lock;
    uint32_t numInDevices = 0;
    std::vector<std::string> inNames;
    InHandler inHandler = nullptr;
    std::unique_ptr<MidiInputPort> inPort;
    bool inOpen = false;
    uint32_t numOutDevices = 0;
    std::vector<std::string> outNames;
    std::atomic<OutDoneHandler> outDoneHandler{nullptr};
    std::unique_ptr<MidiStream> stream;
    bool outOpen = false;
    MidiStreamSegment segments[2];
    uint32_t currentSegment = 0;
    std::atomic<bool> forceChannelOne{false};
    std::atomic<uint32_t> sendTag{0};
};

extern MidiObject midiObject;
