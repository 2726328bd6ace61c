// The map file codec's whole-file check, run by the map loader before it
// keeps any of a map file. It is a module of its own because the codec's
// records share names with the map module's (world/map_records.h).
#pragma once

#include <cstddef>
#include <cstdint>

enum MapFileCheck { MAPCHECK_OK, MAPCHECK_OTHER_FORMAT, MAPCHECK_DAMAGED };

// MAPCHECK_OK for a sound map of the current format; otherwise message holds
// the codec's report naming caller and the map.
MapFileCheck MAP_CheckMapFile(const uint8_t* bytes, size_t size, const char* caller, const char* name, char* message,
                              size_t messageSize);
