// The whole-file check of a map file with the map file codec, before the
// game reads it. This header names none of the game's map records, so that
// its source can include the codec, whose editor records share their names.
#pragma once

#include <cstddef>
#include <cstdint>

enum MapFileCheck { MAPCHECK_OK, MAPCHECK_OTHER_FORMAT, MAPCHECK_DAMAGED };

// MAPCHECK_OK for a sound map of the current format; otherwise message holds
// the codec's report naming caller and the map.
MapFileCheck MAP_CheckMapFile(const uint8_t* bytes, size_t size, const char* caller, const char* name,
                              char* message, size_t messageSize);
