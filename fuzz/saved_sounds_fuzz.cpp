// Fuzz target: an arbitrary stream read as the playing sounds of a saved
// game. What is read must write back and read again alike.
#include "core/memory_file.h"
#include "sound/saved_sounds.h"

#include <cstdlib>
#include <cstring>

static CMemoryFile fuzz_Stream(const uint8_t* data, size_t size)
{
    // One byte is allocated even for empty input, so the buffer is never a zero-size allocation.
    uint8_t* buffer = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (size)
        memcpy(buffer, data, size);
    CMemoryFile stream;
    stream.AttachBuffer(buffer, int32_t(size));
    return stream;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 16 MiB are skipped, which also keeps the int32_t size conversion exact.
    if (size > (1u << 24))
        return 0;
    CMemoryFile in = fuzz_Stream(data, size);
    SavedChannels channels;
    const bool read = SAVEDSOUNDS_Read(in, channels);
    in.Close();
    if (!read)
        return 0;
    CMemoryFile out;
    SAVEDSOUNDS_Write(out, channels);
    // The written bytes go through the same copy-and-attach path as the input.
    CMemoryFile again = fuzz_Stream(out.GetData(), size_t(out.GetSize()));
    out.Close();
    SavedChannels second;
    if (!SAVEDSOUNDS_Read(again, second))
        abort();
    again.Close();
    for (int c = 0; c < SOUND_NUM_CHANNELS; ++c) {
        if (channels[c].size() != second[c].size())
            abort();
        for (size_t i = 0; i < channels[c].size(); ++i) {
            const SavedSound &a = channels[c][i], &b = second[c][i];
            // The volume is compared as raw bytes, so a NaN volume matches itself, which a float
            // comparison would not.
            if (strcmp(a.name, b.name) != 0 || memcmp(&a.volume, &b.volume, 4) != 0 || a.group != b.group ||
                a.flags != b.flags || a.samplesPlayed != b.samplesPlayed)
                abort();
        }
    }
    return 0;
}
