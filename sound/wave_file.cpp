#include "sound/wave_file.h"

#include "core/byte_order.h"

#include <cstring>

bool WAVE_FindChunk(const uint8_t* data, size_t size, const char id[4], uint32_t& chunkSize, size_t& chunkOffset)
{
    size_t offset = 0;
    while (size >= 8 && offset <= size - 8) {
        const uint8_t* header = data + offset;
        // The RIFF chunk holds the others; only its form type is its own.
        const uint32_t length = memcmp(header, "RIFF", 4) == 0 ? 4 : BYTEORDER_ReadU32(header + 4);
        const size_t body = offset + 8;
        if (length > size - body)
            return false;
        if (memcmp(header, id, 4) == 0) {
            chunkSize = length;
            chunkOffset = body;
            return true;
        }
        // RIFF pads a chunk of odd size with one byte that its size leaves
        // out. At most one past the end of the data, which ends the walk.
        offset = body + length + (length & 1);
    }
    return false;
}

bool WAVE_Parse(const uint8_t* data, size_t size, WaveData& wave)
{
    uint32_t length;
    size_t offset;
    if (!WAVE_FindChunk(data, size, "RIFF", length, offset) || length < 4 || memcmp(data + offset, "WAVE", 4) != 0)
        return false;
    if (!WAVE_FindChunk(data, size, "fmt ", length, offset) || length < 16)
        return false;
    wave.format = WaveFormat{};
    memcpy(&wave.format, data + offset, length < sizeof(WaveFormat) ? length : sizeof(WaveFormat));
    if (wave.format.channels == 0 || wave.format.bitsPerSample == 0 || wave.format.samplesPerSec == 0)
        return false;
    if (!WAVE_FindChunk(data, size, "data", length, offset))
        return false;
    wave.samples = data + offset;
    wave.sampleBytes = length;
    return true;
}

uint16_t WAVE_GetSampleFormat(const WaveFormat& format)
{
    if (format.formatTag == WAVE_FORMAT_EXTENSIBLE && format.extraSize >= 22)
        return format.subFormatTag;
    return format.formatTag;
}
