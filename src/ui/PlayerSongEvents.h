#pragma once

#include "song/SongObserver.h"

// Carries the song store's news to the file state, the scope, the colours, the note
// history and the window.
class PlayerSongEvents : public SongObserver {
public:
    void songCleared() override;
    void partsAssigned() override;
    void fileOpened(bool ownFormat) override;
    void songSpanKnown() override;
    void fileReadOnly() override;
    void loadFinished() override;
    void songSaved() override;
    void noteRecorded(const KivEvent* event) override;
};

extern PlayerSongEvents playerSongEvents;
