#pragma once

#include "support/AppTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A test of song files on a program of its own, with a fresh directory of its own,
// removed afterwards even when a test took its permissions away.
class SongFilesTest : public AppTest {
protected:
    // The directory is named orvanel-<prefix>-<process>-<test>.
    explicit SongFilesTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

    // True when some log line contains text.
    bool logHas(const std::string& text) const { return logged(text) > 0; }

    std::filesystem::path dir;

private:
    std::string prefix_;
};
