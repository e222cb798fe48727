/*
 * Checks the hand-over of frames from a producer to an encoder running on its own thread. The
 * producer acquires a frame from a small pool, fills it and submits it; once encoded, the frame
 * becomes available again. The tests cover a normal finish, an encoder that fails midway and an
 * early stop.
 */
#include "render/EncodingThread.h"
#include "platform/video/VideoEncoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the first byte of each picture and the sound's length; fails at a chosen picture.
class ListEncoder : public VideoEncoder {
public:
    // The default -1 never equals a picture count, so such an encoder does not fail.
    explicit ListEncoder(int failAt = -1) : failAt_(failAt) {}
    bool open(const std::string&, const VideoFormat&) override { return true; }
    bool writeFrame(const uint8_t* rgba) override {
        // The number of pictures kept so far is the index of the one arriving: with failAt 3,
        // three are kept and the fourth fails.
        if (static_cast<int>(pictures.size()) == failAt_) {
            error_ = "the disk is full";
            return false;
        }
        pictures.push_back(rgba[0]);
        return true;
    }
    bool writeAudio(const float*, const float*, size_t frames) override {
        samples += frames;
        return true;
    }
    bool finish() override { return true; }
    void abandon() override {}
    const std::string& error() const override { return error_; }

    std::vector<uint8_t> pictures;
    size_t samples = 0;

private:
    int failAt_;
    std::string error_;
};

TEST(EncodingThreadTest, EncodesEveryFrameInOrderWithFewFramesInUse) {
    ListEncoder encoder;
    // Frames of 16 bytes, two in the pool: 50 pictures only get through if frames are reused.
    EncodingThread encoding(encoder, 16, 2);
    for (int i = 0; i < 50; ++i) {
        EncodingThread::Frame* frame = encoding.acquire();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->rgba.size(), 16u);
        frame->rgba[0] = static_cast<uint8_t>(i);
        frame->left.assign(10, 0.0f);
        frame->right.assign(10, 0.0f);
        encoding.submit(frame);
    }
    // Finish has to come before the encoder's lists are read, because the encoding thread fills
    // them without a lock.
    EXPECT_TRUE(encoding.finish());
    ASSERT_EQ(encoder.pictures.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(encoder.pictures[i], i);
    EXPECT_EQ(encoder.samples, 500u);
}

TEST(EncodingThreadTest, AFailedEncoderReleasesAProducerThatWaits) {
    ListEncoder encoder(3);
    EncodingThread encoding(encoder, 4, 2);
    // Once the encoder fails, acquire returns null instead of waiting for a frame that
    // never comes back.
    int handed = 0;
    while (EncodingThread::Frame* frame = encoding.acquire()) {
        encoding.submit(frame);
        // The bound ends the test if the failure never reaches acquire.
        ASSERT_LT(++handed, 100);
    }
    EXPECT_FALSE(encoding.finish());
    EXPECT_EQ(encoder.pictures.size(), 3u);
}

TEST(EncodingThreadTest, StopEndsWithFramesStillQueued) {
    ListEncoder encoder;
    {
        // Three frames for three submits, so no acquire has to wait for the encoder.
        EncodingThread encoding(encoder, 4, 3);
        for (int i = 0; i < 3; ++i)
            encoding.submit(encoding.acquire());
        encoding.stop();
    } // and the destructor after a stop
    // Stop may come before or after any of the three is encoded, so only the upper limit is
    // certain.
    EXPECT_LE(encoder.pictures.size(), 3u);
}

} // namespace
