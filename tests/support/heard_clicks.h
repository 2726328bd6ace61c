// Clicks in a recorded mix, as a listener hears them: a step from one
// sample to the next far larger than every step the sound takes around it
// (5 ms on either side, the steps right beside it left out). A wave,
// however loud, moves by steps like its neighbours'; a voice stopped or
// started mid-wave jumps by the wave's height in one step. A spike is the
// click of one sample: it leaves both its neighbours, which agree with each
// other, far more than any sample around it stands off its own neighbours
// (a wave bends little from sample to sample; a filter whose settings
// change under a sounding wave throws out such a sample).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct HeardClick {
    size_t frame = 0; // the sample the mix jumps to
    int channel = 0;  // 0 left, 1 right
    float from = 0, to = 0;
    float next = 0;   // the sample after it
    float around = 0; // the largest step (or, around a spike, bend) around it
};

// The clicks in interleaved stereo samples at that rate.
std::vector<HeardClick> TEST_FindClicks(const std::vector<float>& stereo, int rate);
// The click as a person would be told of it: when, on which side, from and
// to what, against what the sound around it does.
std::string TEST_DescribeClick(const HeardClick& click, int rate);
// The spikes in interleaved stereo samples at that rate, and one told.
std::vector<HeardClick> TEST_FindSpikes(const std::vector<float>& stereo, int rate);
std::string TEST_DescribeSpike(const HeardClick& spike, int rate);
