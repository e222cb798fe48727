#pragma once

#include "core/Log.h"
#include "song/KivData.h"
#include "song/PartManager.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Starts every song test with an empty store, parts table and log.
class SongTest : public ::testing::Test {
protected:
    void SetUp() override {
        kivData.reset();
        partManager.reset();
        kivLog.reset();
    }
    void TearDown() override {
        kivData.reset();
        partManager.reset();
        kivLog.reset();
    }

    static std::vector<std::string> log() { return kivLog.copyLines(); }
    // Number of log lines that contain text.
    static int logged(const std::string& text) {
        int count = 0;
        for (const std::string& line : log())
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }
    // Every event of the store in store order.
    static std::vector<KivEvent*> events() {
        std::vector<KivEvent*> all;
        for (KivEvent* e = kivData.first(); e; e = kivData.next(e))
            all.push_back(e);
        return all;
    }
};
