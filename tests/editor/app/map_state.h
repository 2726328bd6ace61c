// The whole map the editor holds, as its saved file would hold it (without
// the octree and the lightmap, which follow from the rest), for tests that
// compare the map before and after an edit, an Undo and a Redo: a line for
// the map's properties and one a vertex, face, zone, group and thing, each
// with every field its record holds, so that a difference can be named; and
// the encoded bytes of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MapState {
    std::vector<std::string> lines;
    std::vector<uint8_t> bytes;
    bool operator==(const MapState& other) const { return lines == other.lines && bytes == other.bytes; }
};

MapState MAPSTATE_Whole();
// A saved map file: the same lines of its vertices, faces, zones and groups,
// a line a thing (its type and the size of its record), and its bytes whole.
MapState MAPSTATE_OfFile(const std::string& bytes);
// Empty when alike; else the first line that differs.
std::string MAPSTATE_Difference(const MapState& expected, const MapState& shown);
