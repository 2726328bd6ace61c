// The map file codec's whole-file check, run by the map loader before it
// keeps any of a map file. The codec sits beside the editor's map model, so
// the check is declared here for the world and defined with the codec
// (mapfile/map_file_check.cpp); its own unit keeps the codec's records
// apart from the map module's, which share their names.
#pragma once

#include <cstddef>
#include <cstdint>

enum MapFileCheck { MAPCHECK_OK, MAPCHECK_OTHER_FORMAT, MAPCHECK_DAMAGED };

// MAPCHECK_OK for a sound map of the current format; otherwise message holds
// the codec's report naming caller and the map.
MapFileCheck MAP_CheckMapFile(const uint8_t* bytes, size_t size, const char* caller, const char* name, char* message,
                              size_t messageSize);
