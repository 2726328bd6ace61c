#include "tests/support/heard_clicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::vector<HeardClick> TEST_FindClicks(const std::vector<float>& stereo, int rate)
{
    const size_t around = size_t(rate) / 200, beside = 2;
    // A step this small is not heard as a click, whatever is around it (60
    // dB under full scale).
    constexpr float AUDIBLE = 0.001f;
    constexpr float FAR_LARGER = 4.0f;
    const size_t frames = stereo.size() / 2;
    std::vector<HeardClick> clicks;
    for (int channel = 0; channel < 2; ++channel) {
        std::vector<float> steps(frames, 0.0f);
        for (size_t frame = 1; frame < frames; ++frame)
            steps[frame] = std::fabs(stereo[frame * 2 + channel] - stereo[(frame - 1) * 2 + channel]);
        for (size_t frame = 1; frame < frames; ++frame) {
            if (steps[frame] < AUDIBLE)
                continue;
            float largest = 0;
            const size_t first = frame > around ? frame - around : 1, last = std::min(frames, frame + around + 1);
            for (size_t other = first; other < last; ++other)
                if (other + beside < frame || other > frame + beside)
                    largest = std::max(largest, steps[other]);
            if (steps[frame] > FAR_LARGER * largest)
                clicks.push_back(
                    {frame, channel, stereo[(frame - 1) * 2 + channel], stereo[frame * 2 + channel], largest});
        }
    }
    std::sort(clicks.begin(), clicks.end(),
              [](const HeardClick& a, const HeardClick& b) { return a.frame < b.frame; });
    return clicks;
}

std::string TEST_DescribeClick(const HeardClick& click, int rate)
{
    char text[200];
    snprintf(text, sizeof(text),
             "a click at %.4f s: the %s channel jumps from %.4f to %.4f in one sample, where the sound around it "
             "moves by %.4f a sample at most",
             double(click.frame) / rate, click.channel ? "right" : "left", double(click.from), double(click.to),
             double(click.around));
    return text;
}
