#pragma once

#include "platform/video/ExportDialogs.h"

#include <string>

class Configuration;

// The export dialog opens as it was left last time, also when it was cancelled: the
// display, size and frame rate and the folder are kept in the settings, the stretch for
// as long as the same song is open. The video is proposed in a folder the user can
// write: the last one chosen, else the song's, else the videos folder, else home.
class ExportChoiceMemory {
public:
    explicit ExportChoiceMemory(Configuration& configuration) : configuration_(configuration) {}

    // What the dialog shows for song (its file name, "" for a take) ending at songEnd,
    // with currentDisplay the display on screen when nothing was remembered.
    ExportChoice proposal(const std::string& song, double songEnd, int currentDisplay);
    // What the dialog showed when it closed, whichever button closed it.
    void remember(const std::string& song, const ExportChoice& shown);

private:
    Configuration& configuration_;
    std::string stretchSong_; // the song the remembered stretch belongs to
    double from_ = 0.0, to_ = 0.0;
};
