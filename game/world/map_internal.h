// Shared by the map module's source files only.
#pragma once

#include "game/world/map.h"

#include <cstddef>
#include <cstdint>

class CMemoryFile;

// The size of the map held in memory (a Workshop map); 0 when there is none.
uint32_t map_GetMapBufferSize();
// Forgets the buffer without freeing it (the stream that read it owns it).
void map_ReleaseMapBuffer();
// A stream over a copy of the map held in memory, which the caller closes;
// no buffer when there is none. The map keeps its bytes while it is the
// current map, so that a restart can place its things again.
CMemoryFile map_OpenMapBufferCopy();

// The map music name and loop flag that play starts with.
void map_SetMapMusic(const char* name, uint8_t loop);
// Unload: closes every listed music stream and empties the list.
void map_UnloadMapMusic();

// Unload: empties both section bit vectors. The saved map state reads the
// sections one by one into the empty vectors and writes them back.
void map_ClearSectionVectors();
void map_AppendSection(uint8_t complete, uint8_t checkpoint);
bool map_GetSection(uint32_t section, uint8_t& complete, uint8_t& checkpoint);

// Hands the fog the group keeps to the renderer: the gradient fog, then the
// volumetric fog, each when it is on (a saved game's load).
void map_ApplyGroupFog(const FaceTagGroup& group);

// Reads a map file's things from the stream: a u16 type name, then the
// type's own record (a u32 length and that many bytes), which the type's
// map-read callback reads. The stream is put past the record whatever the
// callback read. An unknown type is fatal, naming function.
void map_ReadThing(CMemoryFile& stream, const char* function, bool print);

// The map file's sections after the map information: the counts, then each
// vertex, face, zone and group record is skipped or read by the loader.
struct MapCounts {
    uint32_t vertices, faces, zones, groups, things;
};
