/*
 * Checks that track texts are stored by track number, and that events are counted in the part
 * matching their track and channel, which is created at the first event of a new pair.
 */
#include "support/SongTestSupport.h"

namespace {

class PartManagerTest : public SongTest {};

TEST_F(PartManagerTest, TrackTexts) {
    EXPECT_EQ(partManager.getTrackText(0), nullptr);
    partManager.setTrackText(5, "Piano");
    ASSERT_EQ(partManager.trackTextCount(), 6u);
    for (uint32_t track = 0; track < 5; ++track)
        EXPECT_EQ(*partManager.getTrackText(track), "");
    // An empty text adds nothing, not even the "__" that joins two texts, so the result is
    // "Piano__lyric" with a single separator.
    partManager.setTrackText(5, "");
    partManager.setTrackText(5, "lyric");
    EXPECT_EQ(*partManager.getTrackText(5), "Piano__lyric");
    EXPECT_EQ(partManager.getTrackText(6), nullptr);

    // A track number no MIDI file can hold is refused, not allocated for.
    partManager.setTrackText(0xFFFFFFF0u, "x");
    EXPECT_EQ(partManager.trackTextCount(), 6u);
    EXPECT_EQ(logged("ERROR: PartManager::setTrackText() track 4294967280 out of range"), 1);

    partManager.clear();
    EXPECT_EQ(partManager.size(), 0u);
    EXPECT_EQ(partManager.getTrackText(5), nullptr);
}

TEST_F(PartManagerTest, RegisterFindsTheFirstPartOfItsTrackAndChannel) {
    EXPECT_EQ(partManager.registerEvent(0, 15, false), 0);
    EXPECT_EQ(partManager.registerEvent(1, 1, true), 1);
    partManager.addPart(1, 0, 3); // a .kivx PART line
    partManager.addPart(1, 0, 4); // the same pair again: a part of its own
    EXPECT_EQ(partManager.size(), 4u);
    // Parts 2 and 3 share track 1, channel 0, and the lower index wins, so part 3 keeps 0 events.
    EXPECT_EQ(partManager.registerEvent(1, 0, true), 2);
    EXPECT_EQ(partManager.registerEvent(1, 1, false), 1);
    EXPECT_EQ(partManager.getPart(1).events, 2u);
    EXPECT_EQ(partManager.getPart(1).noteOn, 1u);
    EXPECT_EQ(partManager.getPart(2).port, 3u);
    EXPECT_EQ(partManager.getPart(3).events, 0u);
    // Parts 1 and 2 have a note-on; part 0 has an event but no note.
    EXPECT_EQ(partManager.countPartsWithNotes(), 2);
}

} // namespace
