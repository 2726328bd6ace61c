#include "tests/support/heard_clicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A step or a spike this small is not heard, whatever is around it (60 dB
// under full scale).
constexpr float AUDIBLE = 0.001f;
constexpr float FAR_LARGER = 4.0f;

// One channel's steps: steps[i] is the size of the move from sample i - 1
// to sample i.
std::vector<float> heardclicks_Steps(const std::vector<float>& stereo, int channel)
{
    const size_t frames = stereo.size() / 2;
    std::vector<float> steps(frames, 0.0f);
    for (size_t frame = 1; frame < frames; ++frame)
        steps[frame] = std::fabs(stereo[frame * 2 + channel] - stereo[(frame - 1) * 2 + channel]);
    return steps;
}

// The largest of the values (steps, or bends) within 5 ms of the frame,
// those right beside it (up to two on either side) left out.
float heardclicks_Around(const std::vector<float>& values, size_t frame, int rate)
{
    const size_t around = size_t(rate) / 200, beside = 2;
    const size_t first = frame > around ? frame - around : 1, last = std::min(values.size(), frame + around + 1);
    float largest = 0;
    for (size_t other = first; other < last; ++other)
        if (other + beside < frame || other > frame + beside)
            largest = std::max(largest, values[other]);
    return largest;
}

HeardClick heardclicks_At(const std::vector<float>& stereo, size_t frame, int channel, float around)
{
    const size_t frames = stereo.size() / 2;
    const float next = frame + 1 < frames ? stereo[(frame + 1) * 2 + channel] : stereo[frame * 2 + channel];
    return {frame, channel, stereo[(frame - 1) * 2 + channel], stereo[frame * 2 + channel], next, around};
}

// The frames where a channel's measure (a step, a bend) stands far above
// every one around it, among those the test lets through, in order.
template <class Test>
std::vector<HeardClick> heardclicks_Find(const std::vector<float>& stereo, int rate,
                                         std::vector<float> (*measure)(const std::vector<float>&, int), Test test)
{
    std::vector<HeardClick> found;
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float> values = measure(stereo, channel);
        for (size_t frame = 1; frame < values.size(); ++frame) {
            if (values[frame] < AUDIBLE || !test(channel, frame))
                continue;
            const float largest = heardclicks_Around(values, frame, rate);
            if (values[frame] > FAR_LARGER * largest)
                found.push_back(heardclicks_At(stereo, frame, channel, largest));
        }
    }
    std::sort(found.begin(), found.end(), [](const HeardClick& a, const HeardClick& b) { return a.frame < b.frame; });
    return found;
}

// How far each sample of a channel stands from the middle of its
// neighbours: a wave bends little from one sample to the next, noise much.
std::vector<float> heardclicks_Bends(const std::vector<float>& stereo, int channel)
{
    const size_t frames = stereo.size() / 2;
    std::vector<float> bends(frames, 0.0f);
    for (size_t frame = 1; frame + 1 < frames; ++frame)
        bends[frame] = std::fabs(stereo[frame * 2 + channel] -
                                 0.5f * (stereo[(frame - 1) * 2 + channel] + stereo[(frame + 1) * 2 + channel]));
    return bends;
}

} // namespace

std::vector<HeardClick> TEST_FindClicks(const std::vector<float>& stereo, int rate)
{
    return heardclicks_Find(stereo, rate, heardclicks_Steps, [](int, size_t) { return true; });
}

std::vector<HeardClick> TEST_FindSpikes(const std::vector<float>& stereo, int rate)
{
    const size_t frames = stereo.size() / 2;
    return heardclicks_Find(stereo, rate, heardclicks_Bends, [&](int channel, size_t frame) {
        if (frame + 1 >= frames)
            return false;
        const float before = stereo[(frame - 1) * 2 + channel], at = stereo[frame * 2 + channel],
                    after = stereo[(frame + 1) * 2 + channel];
        // The sample goes one way from the one before and the next comes
        // back, most of the way.
        const float out = at - before, back = after - at;
        return (out > 0) != (back > 0) && std::fabs(after - before) < 0.5f * std::fabs(out);
    });
}

static const char* heardclicks_Side(const HeardClick& click)
{
    return click.channel ? "right" : "left";
}

std::string TEST_DescribeClick(const HeardClick& click, int rate)
{
    char text[200];
    snprintf(text, sizeof(text),
             "a click at %.4f s: the %s channel jumps from %.4f to %.4f in one sample, where the sound around it "
             "moves by %.4f a sample at most",
             double(click.frame) / rate, heardclicks_Side(click), double(click.from), double(click.to),
             double(click.around));
    return text;
}

std::string TEST_DescribeSpike(const HeardClick& spike, int rate)
{
    char text[220];
    snprintf(text, sizeof(text),
             "a spike at %.4f s: the %s channel goes %.4f, %.4f, %.4f (one sample leaves both its neighbours), "
             "where no sample around it stands more than %.4f off its neighbours' middle",
             double(spike.frame) / rate, heardclicks_Side(spike), double(spike.from), double(spike.to),
             double(spike.next), double(spike.around));
    return text;
}
