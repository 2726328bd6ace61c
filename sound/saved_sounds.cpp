/*
 * Turns the per-channel sound lists into the record layout the header gives, and back again. Write
 * appends every record. Read checks each count and each field against what remains in the stream.
 * It either fills every list or leaves them all empty. Each number is written and read as the raw
 * bytes of its in-memory value.
 */
#include "sound/saved_sounds.h"

#include "core/memory_file.h"

#include <cstring>

// The smallest record: volume, group, name length, flags, samples played.
static constexpr int32_t savedsounds_MIN_RECORD = 20;

// Writes the value's own bytes; Get below reads them back the same way.
template <class T> static void savedsounds_Put(CMemoryFile& stream, T value)
{
    stream.Write(&value, sizeof(value));
}

void SAVEDSOUNDS_Write(CMemoryFile& stream, const SavedChannels& channels)
{
    for (const std::vector<SavedSound>& channel : channels) {
        savedsounds_Put(stream, uint32_t(channel.size()));
        for (const SavedSound& sound : channel) {
            // The length is bounded to 259, so a name that fills the array without a terminator
            // still writes no more than the reader accepts.
            const uint32_t length = uint32_t(strnlen(sound.name, sizeof(sound.name) - 1));
            savedsounds_Put(stream, sound.volume);
            savedsounds_Put(stream, sound.group);
            savedsounds_Put(stream, length);
            stream.Write(sound.name, int32_t(length));
            savedsounds_Put(stream, sound.flags);
            savedsounds_Put(stream, sound.samplesPlayed);
        }
    }
}

template <class T> static bool savedsounds_Get(CMemoryFile& stream, T& value)
{
    return stream.Read(&value, sizeof(value)) == int32_t(sizeof(value));
}

static bool savedsounds_ReadChannels(CMemoryFile& stream, SavedChannels& channels)
{
    for (std::vector<SavedSound>& channel : channels) {
        uint32_t count;
        if (!savedsounds_Get(stream, count))
            return false;
        // The bytes left after the count. A count that could not fit at 20 bytes per record fails
        // here, before any loop or allocation: 100 bytes left allow at most 5 records.
        const int32_t left = stream.GetSize() - stream.GetPosition();
        if (count > uint32_t(left / savedsounds_MIN_RECORD))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            SavedSound sound{};
            uint32_t length;
            if (!savedsounds_Get(stream, sound.volume) || !savedsounds_Get(stream, sound.group) ||
                !savedsounds_Get(stream, length) || length >= sizeof(sound.name))
                return false;
            if (stream.Read(sound.name, int32_t(length)) != int32_t(length))
                return false;
            sound.name[length] = '\0';
            if (!savedsounds_Get(stream, sound.flags) || !savedsounds_Get(stream, sound.samplesPlayed))
                return false;
            channel.push_back(sound);
        }
    }
    return true;
}

bool SAVEDSOUNDS_Read(CMemoryFile& stream, SavedChannels& channels)
{
    // Cleared first, so the records are appended to empty lists, not to what the caller passed in.
    for (std::vector<SavedSound>& channel : channels)
        channel.clear();
    if (savedsounds_ReadChannels(stream, channels))
        return true;
    // A failure part way leaves earlier channels filled; clearing them keeps the result all or
    // nothing.
    for (std::vector<SavedSound>& channel : channels)
        channel.clear();
    return false;
}
