#pragma once

#include "support/AppTest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A song test: an empty store, parts table and log of its own.
class SongTest : public AppTest {
protected:
    std::vector<std::string> log() const { return kivLog.copyLines(); }
    // Every event of the store in store order.
    std::vector<KivEvent*> events() const {
        std::vector<KivEvent*> all;
        for (KivEvent* e = kivData.first(); e; e = kivData.next(e))
            all.push_back(e);
        return all;
    }
};
