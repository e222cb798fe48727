#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Starts a test of song files from the program's constructed state (log, settings,
// store, parts, colours, views, scope, file state, MIDI objects), with a fresh directory
// of its own, removed afterwards even when a test took its permissions away.
class SongFilesTest : public ::testing::Test {
protected:
    // The directory is named orvanel-<prefix>-<process>-<test>.
    explicit SongFilesTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

    // True when some log line contains text.
    static bool logHas(const std::string& text);

    std::filesystem::path dir;

private:
    std::string prefix_;
};
