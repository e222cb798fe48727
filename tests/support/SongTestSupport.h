#pragma once

#include "song/SongBuilder.h"
#include "support/AppTest.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

// A song test: an empty store, parts table and log of its own.
class SongTest : public AppTest {
protected:
    std::vector<std::string> log() const { return kivLog.copyLines(); }
    // Events for the store are made through a builder, which store() hands over.
    SongBuilder& builder() {
        if (!builder_) builder_.emplace(kivData);
        return *builder_;
    }
    KivEvent* add(double time, uint8_t kivType, uint8_t noteType) {
        KivEvent* e = builder().newEvent();
        e->time = time;
        e->kivType = kivType;
        e->noteType = noteType;
        EXPECT_TRUE(builder().insert(e));
        return e;
    }
    void store() {
        if (builder_) builder_->finishSong(SongBuilder::PartColours::FromSong);
        builder_.reset();
    }
    // Every event of the store in store order.
    std::vector<const KivEvent*> events() const {
        std::vector<const KivEvent*> all;
        for (const KivEvent* e = kivData.first(); e; e = kivData.next(e))
            all.push_back(e);
        return all;
    }

private:
    std::optional<SongBuilder> builder_;
};
