// The detectors that the sound tests and journeys listen for clicks with:
// each kind of fault a mix can hold is found, by the kind of detector meant
// for it, where it is; and what a sound itself does (a loud low wave,
// noise) is found by neither.
#include "tests/support/heard_clicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int RATE = 24000;
constexpr size_t FRAMES = RATE / 10;
constexpr size_t AT = FRAMES / 2; // where a fault is put

// A wave on both channels, its value at each frame given.
std::vector<float> Wave(const std::function<float(size_t)>& value)
{
    std::vector<float> stereo(FRAMES * 2);
    for (size_t frame = 0; frame < FRAMES; ++frame)
        stereo[frame * 2] = stereo[frame * 2 + 1] = value(frame);
    return stereo;
}

float Low(size_t frame)
{
    return -0.33f + 0.05f * std::sin(float(frame) * 2.0f * 3.14159265f * 40.0f / RATE);
}

struct DetectorCase {
    const char* what;
    std::vector<float> mix;
    bool clicks;   // clicks found where the fault is (a spike is a click out and one back)
    size_t spikes; // found on each channel
};

} // namespace

TEST(HeardClicks, EachFaultIsFoundByItsDetectorAndTheSoundItselfByNeither)
{
    std::minstd_rand noise(1);
    std::uniform_real_distribution<float> uniform(-0.3f, 0.3f);
    const DetectorCase cases[] = {
        {"a low wave, loud", Wave([](size_t frame) { return 0.8f * std::sin(float(frame) * 0.03f); }), false, 0},
        {"noise", Wave([&](size_t) { return uniform(noise); }), false, 0},
        {"one sample out, the neighbours agreeing (-0.394, -0.143, -0.274)",
         Wave([](size_t frame) { return frame == AT ? -0.143f : frame < AT ? -0.394f : -0.274f; }), true, 1},
        {"one sample out of a low wave", Wave([](size_t frame) { return Low(frame) + (frame == AT ? 0.25f : 0.0f); }),
         true, 1},
        {"a filter's settings changed under a wave: one sample out, then back over three",
         Wave([](size_t frame) {
             const float error[] = {-0.24f, -0.12f, -0.045f, -0.014f};
             return Low(frame) + (frame >= AT && frame < AT + 4 ? error[frame - AT] : 0.0f);
         }),
         true, 1},
        {"a voice cut off mid-wave: a step, no spike", Wave([](size_t frame) { return frame < AT ? Low(frame) : 0.0f; }),
         true, 0},
        {"one sample out by less than can be heard",
         Wave([](size_t frame) { return frame == AT ? 0.0005f : 0.0f; }), false, 0},
    };
    for (const DetectorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<HeardClick> clicks = TEST_FindClicks(c.mix, RATE);
        const std::vector<HeardClick> spikes = TEST_FindSpikes(c.mix, RATE);
        EXPECT_EQ(!clicks.empty(), c.clicks);
        EXPECT_EQ(spikes.size(), c.spikes * 2);
        for (const HeardClick& found : clicks) {
            EXPECT_GE(found.frame, AT) << TEST_DescribeClick(found, RATE);
            EXPECT_LE(found.frame, AT + 2) << TEST_DescribeClick(found, RATE);
        }
        for (const HeardClick& found : spikes)
            EXPECT_EQ(found.frame, AT) << TEST_DescribeSpike(found, RATE);
    }
}
