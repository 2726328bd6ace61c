// The wave file reader of the sound effects: RIFF chunks walked from the
// start of the file, every chunk bounded by the data, the "fmt " chunk's first
// 40 bytes taken as the format area and the "data" chunk's samples located.
#pragma once

#include <cstddef>
#include <cstdint>

// The format area of a sound effect: the "fmt " chunk's bytes (at most 40),
// the rest zero.
struct WaveFormat {
    uint16_t formatTag; // 1 PCM, 3 IEEE float, 0xFFFE extensible
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
    uint16_t validBitsPerSample;
    uint32_t channelMask;
    uint16_t subFormatTag; // the first two bytes of the extensible sub-format
    uint8_t subFormatRest[14];
};
static_assert(sizeof(WaveFormat) == 40);

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

struct WaveData {
    WaveFormat format;
    const uint8_t* samples; // inside the file's bytes
    uint32_t sampleBytes;   // the "data" chunk's size
};

// The chunk with that identifier: a "RIFF" chunk counts as 4 bytes long (its
// form type), so the walk goes on inside it; every other chunk is skipped by
// its size and, when that is odd, the pad byte after it. False when the walk
// reaches the end of the data first, or the chunk found does not fit in it.
bool WAVE_FindChunk(const uint8_t* data, size_t size, const char id[4], uint32_t& chunkSize, size_t& chunkOffset);

// Reads a wave file: "RIFF" with the form "WAVE", a "fmt " chunk of at least
// 16 bytes with channels, bits and rate not zero, and a "data" chunk. False
// for anything else (the file is not a valid wave file).
bool WAVE_Parse(const uint8_t* data, size_t size, WaveData& wave);

// The format tag, with the extensible format's sub-format in its place.
uint16_t WAVE_GetSampleFormat(const WaveFormat& format);
