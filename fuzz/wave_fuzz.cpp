// Fuzz target: an arbitrary file read as a sound effect's wave file. Every
// part the reader hands out must lie inside the file.
#include "sound/wave_file.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that reading one byte past the end is caught.
    std::vector<uint8_t> file(data, data + size);
    WaveData wave;
    if (!WAVE_Parse(file.data(), file.size(), wave))
        return 0;
    if (wave.format.channels == 0 || wave.format.bitsPerSample == 0 || wave.format.samplesPerSec == 0)
        abort();
    if (wave.samples < file.data() || size_t(wave.samples - file.data()) + wave.sampleBytes > file.size())
        abort();
    uint8_t sum = 0;
    for (uint32_t i = 0; i < wave.sampleBytes; ++i)
        sum = uint8_t(sum + wave.samples[i]);
    volatile uint8_t keep = sum;
    (void)keep;
    (void)WAVE_GetSampleFormat(wave.format);
    return 0;
}
