#include "tests/journeys/harness/heard_sound.h"

#include "tests/support/game_start.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The rate the likeness is measured at: the mix's, halved (pairs of
// samples averaged alike on both sides), which keeps the comparison of a
// long stretch quick under the sanitizers.
constexpr int LIKENESS_STEP = 2;

uint32_t heardsound_U32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

uint16_t heardsound_U16(const std::string& bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// A PCM wave file's samples, its channels summed, and its rate; empty when
// it is not one (8 or 16 bits).
std::vector<float> heardsound_Decode(const std::string& bytes, uint32_t& rate)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return {};
    uint16_t channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = heardsound_U32(bytes, at + 4);
        const size_t body = at + 8;
        if (body + size > bytes.size())
            return {};
        if (id == "fmt " && size >= 16) {
            if (heardsound_U16(bytes, body) != 1)
                return {};
            channels = heardsound_U16(bytes, body + 2);
            rate = heardsound_U32(bytes, body + 4);
            bits = heardsound_U16(bytes, body + 14);
        } else if (id == "data" && channels && (bits == 8 || bits == 16)) {
            const size_t width = bits / 8, frames = size / (width * channels);
            std::vector<float> samples(frames);
            for (size_t frame = 0; frame < frames; ++frame)
                for (size_t channel = 0; channel < channels; ++channel) {
                    const size_t place = body + (frame * channels + channel) * width;
                    samples[frame] += bits == 8 ? (float(uint8_t(bytes[place])) - 128.0f) / 128.0f
                                                : float(int16_t(heardsound_U16(bytes, place))) / 32768.0f;
                }
            return samples;
        }
        at = body + size + (size & 1);
    }
    return {};
}

// The samples at the mix's rate divided by LIKENESS_STEP, linearly
// interpolated.
std::vector<float> heardsound_Resample(const std::vector<float>& samples, uint32_t rate)
{
    const double to = double(TEST_GAME_SOUND_RATE) / LIKENESS_STEP;
    const size_t count = size_t(double(samples.size()) * to / rate);
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) {
        const double at = double(i) * rate / to;
        const size_t before = std::min(size_t(at), samples.size() - 1);
        const size_t after = std::min(before + 1, samples.size() - 1);
        const double share = at - double(before);
        out[i] = float(samples[before] * (1.0 - share) + samples[after] * share);
    }
    return out;
}

} // namespace

namespace {

// Where the file's sound matches the mix best: the likeness there, and the
// gain by which the file's samples best fit the mix there.
struct HeardMatch {
    double likeness = 0.0, gain = 0.0;
};

HeardMatch heardsound_Match(const JourneySound& heard, const std::string& file)
{
    uint32_t rate = 0;
    const std::vector<float> decoded =
        heardsound_Decode(TEST_ReadFile(TEST_SourceFolder() / "data/audio/sounds" / file), rate);
    if (decoded.empty() || rate == 0)
        return {-1.0, -1.0};
    const std::vector<float> sound = heardsound_Resample(decoded, rate);
    // The mix, both channels summed, at the same rate.
    std::vector<float> mix(heard.samples.size() / (2 * LIKENESS_STEP));
    for (size_t i = 0; i < mix.size(); ++i)
        for (size_t j = 0; j < 2 * LIKENESS_STEP; ++j)
            mix[i] += heard.samples[i * 2 * LIKENESS_STEP + j] / LIKENESS_STEP;
    if (mix.empty() || sound.empty())
        return {};
    // The sound's energy from each sample to its end, and the mix's up to
    // each sample.
    std::vector<double> soundTail(sound.size() + 1, 0.0), mixHead(mix.size() + 1, 0.0);
    for (size_t i = sound.size(); i-- > 0;)
        soundTail[i] = soundTail[i + 1] + double(sound[i]) * sound[i];
    for (size_t i = 0; i < mix.size(); ++i)
        mixHead[i + 1] = mixHead[i] + double(mix[i]) * mix[i];
    // The sound starts somewhere in the mix, or began up to half its length
    // before the listening did; a start with less than half the sound (or
    // of the mix) overlapping is not looked at.
    const ptrdiff_t soundSize = ptrdiff_t(sound.size()), mixSize = ptrdiff_t(mix.size());
    const ptrdiff_t least = std::min(soundSize, mixSize) / 2;
    HeardMatch best;
    for (ptrdiff_t start = -soundSize / 2; start + least <= mixSize; ++start) {
        const ptrdiff_t first = std::max<ptrdiff_t>(0, -start), end = std::min(soundSize, mixSize - start);
        if (end - first < least)
            continue;
        double product = 0.0;
        for (ptrdiff_t i = first; i < end; ++i)
            product += double(mix[size_t(start + i)]) * sound[size_t(i)];
        const double soundEnergy = soundTail[size_t(first)] - soundTail[size_t(end)];
        const double mixEnergy = mixHead[size_t(start + end)] - mixHead[size_t(start + first)];
        if (soundEnergy > 0.0 && mixEnergy > 1e-9 && product / std::sqrt(soundEnergy * mixEnergy) > best.likeness)
            best = {product / std::sqrt(soundEnergy * mixEnergy), product / soundEnergy};
    }
    return best;
}

} // namespace

double HEARDSOUND_Likeness(const JourneySound& heard, const std::string& file)
{
    return heardsound_Match(heard, file).likeness;
}

double HEARDSOUND_Loudness(const JourneySound& heard, const std::string& file)
{
    return heardsound_Match(heard, file).gain;
}

void HEARDSOUND_ExpectHeard(const CJourney& journey, const char* what, const std::vector<std::string>& files)
{
    const JourneySound heard = GAMEJOURNEY_StopListening();
    const fs::path wave = JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + "-" + JOURNEY_FileName(what) + ".wav");
    EXPECT_TRUE(GAMEJOURNEY_WriteWave(wave, heard)) << wave;
    double best = -1.0;
    std::string likeness;
    for (const std::string& file : files) {
        const double alike = HEARDSOUND_Likeness(heard, file);
        EXPECT_GE(alike, 0.0) << "the sample data has no sound file " << file;
        best = std::max(best, alike);
        char line[96];
        snprintf(line, sizeof(line), "%s%s %.2f", likeness.empty() ? "" : ", ", file.c_str(), alike);
        likeness += line;
    }
    printf("Journey: %s heard over %d ticks, peak %.4f, root mean square %.4f, likeness %s (%s)\n", what,
           heard.ticks, double(heard.peak), double(heard.rms), likeness.c_str(), wave.c_str());
    if (best >= HEARDSOUND_HEARD)
        return;
    // What was heard instead: the sample data's sounds most like the mix.
    std::vector<std::pair<double, std::string>> others;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(TEST_SourceFolder() / "data/audio/sounds", error))
        if (entry.path().extension() == ".wav")
            others.emplace_back(HEARDSOUND_Likeness(heard, entry.path().filename().string()),
                                entry.path().filename().string());
    std::sort(others.rbegin(), others.rend());
    std::string instead;
    for (size_t i = 0; i < std::min<size_t>(3, others.size()); ++i) {
        char line[96];
        snprintf(line, sizeof(line), "%s%s %.2f", i ? ", " : "", others[i].second.c_str(), others[i].first);
        instead += line;
    }
    ADD_FAILURE() << what << " is not heard: the game's mix over " << heard.ticks << " ticks (loudest sample "
                  << heard.peak << ", root mean square " << heard.rms << ") is not the sound of the sample data's "
                  << (files.size() == 1 ? "file " : "files ") << likeness << " (1 is that sound alone; "
                  << HEARDSOUND_HEARD << " is needed); the sounds most like it: " << instead;
}
