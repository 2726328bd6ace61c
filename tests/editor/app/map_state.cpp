/*
 * Builds comparable snapshots of a map. MAPSTATE_Whole exports the editor's map into file form and
 * MAPSTATE_OfFile parses saved bytes; both hand the vertices, faces, zones and groups to
 * mapstate_Elements, which writes one named line for each. Whole also lists the editor's things
 * with every field of their records and encodes the file's bytes, while OfFile lists things by
 * type and record size and keeps the bytes it was given. MAPSTATE_Difference compares two
 * snapshots and names the first line that differs, or says that only the bytes differ.
 */
#include "tests/editor/app/map_state.h"

#include "editor/model/map_io.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "mapfile/map_file.h"
#include "tests/editor/model/fields/record_fields.h"

#include <algorithm>
#include <sstream>

// One line for the map's properties, and one a vertex, face, zone and
// group of the file's image, each field named.
static void mapstate_Elements(const MapFileData& data, std::vector<std::string>& lines)
{
    MapInfo info = data.info;
    lines.push_back("map " + FIELDS_Line(FIELDS_Places(info, FIELDS_MapInfo())));
    for (size_t i = 0; i < data.vertices.size(); ++i) {
        const MapFileVertex& v = data.vertices[i];
        std::ostringstream line;
        // Each vertex line ends with its four values in index order, so a change to any one of
        // them shows.
        line << "vertex " << i << " at (" << v.x << ", " << v.y << ", " << v.z << ") values " << v.values[0] << " "
             << v.values[1] << " " << v.values[2] << " " << v.values[3];
        lines.push_back(line.str());
    }
    for (size_t i = 0; i < data.faces.size(); ++i) {
        FaceProperties props = data.faces[i].props;
        std::ostringstream line;
        line << "face " << i << " of vertices";
        // A face's vertex indices are printed in their stored order, so a reversed winding gives a
        // different line.
        for (uint32_t vertex : data.faces[i].vertices)
            line << " " << vertex;
        line << " " << FIELDS_Line(FIELDS_Places(props, FIELDS_Face()));
        lines.push_back(line.str());
    }
    for (size_t i = 0; i < data.zones.size(); ++i) {
        std::ostringstream line;
        line << "zone " << i << " type " << data.zones[i].type << " tag " << data.zones[i].tag << " of faces";
        for (uint32_t face : data.zones[i].faces)
            line << " " << face;
        lines.push_back(line.str());
    }
    for (size_t i = 0; i < data.groups.size(); ++i) {
        std::ostringstream line;
        line << "group " << i << " of faces";
        for (uint32_t face : data.groups[i].faces)
            line << " " << face;
        lines.push_back(line.str());
    }
}

MapState MAPSTATE_Whole()
{
    MapFileData data;
    char message[MAPFILE_MESSAGE_SIZE];
    MapState state;
    // If the export fails, the state holds only the failure line and no bytes, so it differs from
    // any successful state.
    if (!MAP_ExportMapFile(data, false, message)) {
        state.lines.push_back(std::string("the map cannot be written: ") + message);
        return state;
    }
    // The octree and lightmap are cleared before both the listing and the encoding, so neither
    // reaches the bytes being compared.
    data.octree.clear();
    data.lightmap.clear();
    mapstate_Elements(data, state.lines);
    // Things as the editor holds them (the file leaves out the camera the 3D
    // view looks through), each field of their records named.
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        // Objects that are not CMapObject are skipped, but i counts every object, so each thing
        // line carries its number in the object list.
        const auto* thing = dynamic_cast<const CMapObject*>(OBJECT_GetObject(i));
        if (!thing)
            continue;
        state.lines.push_back("thing " + std::to_string(i) + " " + thing->typeName + " " +
                              FIELDS_Line(FIELDS_Thing(*const_cast<CMapObject*>(thing))));
    }
    // A failed encoding adds its line after the things, so the comparison fails and names the
    // cause.
    if (!MAPFILE_Encode(data, state.bytes, "test", message))
        state.lines.push_back(std::string("the map cannot be encoded: ") + message);
    return state;
}

MapState MAPSTATE_OfFile(const std::string& bytes)
{
    MapFileData data;
    char message[MAPFILE_MESSAGE_SIZE];
    MapState state;
    state.bytes.assign(bytes.begin(), bytes.end());
    // On a parse failure the state holds the given bytes and, as its only line, the parser's
    // message.
    if (MAPFILE_Parse(state.bytes.data(), state.bytes.size(), data, "test", "the saved map", message) !=
        MapFileResult::Ok) {
        state.lines.push_back(message);
        return state;
    }
    mapstate_Elements(data, state.lines);
    // Unlike the thing lines in MAPSTATE_Whole, these give the record's size rather than its
    // fields.
    for (size_t i = 0; i < data.things.size(); ++i)
        state.lines.push_back("thing " + std::to_string(i) + " " + data.things[i].type + " of " +
                              std::to_string(data.things[i].record.size()) + " bytes");
    return state;
}

std::string MAPSTATE_Difference(const MapState& expected, const MapState& shown)
{
    if (expected == shown)
        return "";
    // Walks to the longer list's length and puts "nothing" on the shorter side. For example, an
    // expected state of 3 lines against a shown one of 2 that match so far differs at index 2, and
    // is reported as holding nothing where it held the third line (2 lines, not 3).
    for (size_t i = 0; i < std::max(expected.lines.size(), shown.lines.size()); ++i) {
        const std::string a = i < expected.lines.size() ? expected.lines[i] : "nothing";
        const std::string b = i < shown.lines.size() ? shown.lines[i] : "nothing";
        if (a != b)
            return "it holds " + b + "\n  where it held " + a + " (" + std::to_string(shown.lines.size()) +
                   " lines, not " + std::to_string(expected.lines.size()) + ")";
    }
    // Reached only when every line matches, so the encoded bytes are what differ.
    return "its file differs from the one expected, though every vertex, face, "
           "zone, group and thing is alike";
}
