#pragma once

#include "core/WriteResult.h"

#include <string>

class KivData;
class PartManager;

// Writes the song in the store as a .kivx file: its parts with their colours, the view
// settings that go with it, the track texts and every event with its time in steps of
// 100 microseconds. The file replaces the old one only once it is complete (ReplacingFile),
// so a failed save keeps the old file.
class KivxWriter {
public:
    // The name a song is saved under: ".kivx" appended unless the name already ends so
    // (in any case). Empty for an empty name.
    static std::string normalisedName(const std::string& fileName);

    // The whole file's text for the song in the store.
    static std::string text(KivData& song, const PartManager& parts);

    // Writes the song to fileName (normalised); the result names the file written, or
    // says (and the log says) why nothing was written. Leaves the file state alone.
    static WriteResult save(KivData& song, const PartManager& parts, const std::string& fileName);
};
