// The playing sounds inside a saved game: for each of the eight channels a
// u32 count, then per sound an f32 volume, u32 priority group, u32 name
// length and the name's bytes (no terminator, at most 259), u32 flags and
// u32 samples played. Little-endian.
#pragma once

#include "core/sound.h"

#include <cstdint>
#include <vector>

class CMemoryFile;

struct SavedSound {
    char name[260];
    float volume;
    uint32_t group;
    uint32_t flags;
    uint32_t samplesPlayed;
};

using SavedChannels = std::vector<SavedSound>[SOUND_NUM_CHANNELS];

// Appends the channels' records at the stream's position.
void SAVEDSOUNDS_Write(CMemoryFile& stream, const SavedChannels& channels);
// Reads the channels' records from the stream's position. False, with the
// lists left empty, when a name is longer than 259 bytes or a count or a
// record runs past the end of the stream.
bool SAVEDSOUNDS_Read(CMemoryFile& stream, SavedChannels& channels);
