#pragma once

struct KivEvent;

// What the song store tells the layers above it as a song is cleared, loaded, saved or
// recorded; the user interface provides the implementation. Main thread.
class SongObserver {
public:
    virtual ~SongObserver() = default;

    virtual void songCleared() = 0;   // the store is empty again
    virtual void partsAssigned() = 0; // the song's parts are known
    virtual void partAdded() = 0;     // live input began a part of its own
    // A file was read; ownFormat when it was a .kivx.
    virtual void fileOpened(bool ownFormat) = 0;
    virtual void songSpanKnown() = 0;                     // the song's start and end times are set
    virtual void fileReadOnly() = 0;                      // the file cannot be written back
    virtual void loadFinished() = 0;                      // the load is over, whatever its result
    virtual void songSaved() = 0;                         // the song is in its file now
    virtual void noteRecorded(const KivEvent* event) = 0; // live input added a note event
};
