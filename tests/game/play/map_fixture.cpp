/*
 * Builds test maps in memory and turns them into map file bytes with the map file codec.
 * FIXTURE_Room and FIXTURE_AddRectangle append four fresh vertices and one quad face per
 * rectangle, choosing each face's winding so its cross-product normal agrees with the asked
 * direction. FIXTURE_Words and FIXTURE_ThingRecord serialise thing records as little-endian bytes
 * with a length prefix. FIXTURE_Encode copies the whole FixtureMap into a MapFileData and returns
 * the encoded bytes as a string, throwing when the codec fails.
 */
#include "tests/game/play/map_fixture.h"

#include "core/text.h"
#include "mapfile/map_file.h"

#include <cstring>
#include <stdexcept>

FixtureMap FIXTURE_Room(int16_t half, int16_t height)
{
    FixtureMap map;
    const int16_t lo = int16_t(-half), hi = half;
    FIXTURE_AddRectangle(map, {lo, 0, lo}, {hi, 0, hi}, {0, 1, 0});
    FIXTURE_AddRectangle(map, {lo, height, lo}, {hi, height, hi}, {0, -1, 0});
    FIXTURE_AddRectangle(map, {lo, 0, lo}, {lo, height, hi}, {1, 0, 0});
    FIXTURE_AddRectangle(map, {hi, 0, lo}, {hi, height, hi}, {-1, 0, 0});
    FIXTURE_AddRectangle(map, {lo, 0, lo}, {hi, height, lo}, {0, 0, 1});
    FIXTURE_AddRectangle(map, {lo, 0, hi}, {hi, height, hi}, {0, 0, -1});
    // Zone type 0 lists exactly faces 0 to 5, the room made just above, so faces added later
    // belong to no zone.
    map.zones.push_back({0, {0, 1, 2, 3, 4, 5}});
    return map;
}

uint32_t FIXTURE_AddRectangle(FixtureMap& map, std::array<int16_t, 3> a, std::array<int16_t, 3> b,
                              std::array<int, 3> normal)
{
    // The facing axis is the first nonzero component of the normal, so the normal must have one.
    int flat = 0;
    while (normal[flat] == 0)
        ++flat;
    // The other two axes are in cyclic order: for a y normal, u is z and v is x.
    const int u = (flat + 1) % 3, v = (flat + 2) % 3;
    std::array<std::array<int16_t, 3>, 4> corners;
    // The corners run a, then b along u, then b, then b along v, going round the rectangle.
    const int16_t us[4] = {a[u], b[u], b[u], a[u]}, vs[4] = {a[v], a[v], b[v], b[v]};
    for (int k = 0; k < 4; ++k) {
        // The flat coordinate comes from a alone, and b's value on that axis is ignored.
        corners[k][flat] = a[flat];
        corners[k][u] = us[k];
        corners[k][v] = vs[k];
    }
    // The winding whose normal points the asked way.
    const int64_t e1[3] = {corners[1][0] - corners[0][0], corners[1][1] - corners[0][1], corners[1][2] - corners[0][2]};
    const int64_t e2[3] = {corners[2][0] - corners[1][0], corners[2][1] - corners[1][1], corners[2][2] - corners[1][2]};
    const int64_t n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    // For the floor (normal 0,1,0 from -512 to 512), e1 is (0,0,1024) and e2 is (1024,0,0). Their
    // cross product is (0,1048576,0), which agrees with the normal, so no reversal. The ceiling's
    // -y normal flips the order. int64 holds the products of edges up to 65535 long.
    const bool reverse = n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2] < 0;
    FixtureFace face;
    for (int k = 0; k < 4; ++k) {
        face.vertices.push_back(uint32_t(map.vertices.size()));
        map.vertices.push_back(corners[reverse ? 3 - k : k]);
    }
    map.faces.push_back(face);
    return uint32_t(map.faces.size() - 1);
}

static void fixture_Put(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

static void fixture_PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // The low byte is written first, as the map file expects.
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    fixture_Put(bytes, b, 4);
}

static void fixture_PutText(std::vector<uint8_t>& bytes, const std::string& text)
{
    // A two-byte little-endian length precedes the bytes, with no terminator.
    const uint8_t length[2] = {uint8_t(text.size()), uint8_t(text.size() >> 8)};
    fixture_Put(bytes, length, 2);
    fixture_Put(bytes, text.data(), text.size());
}

std::vector<uint8_t> FIXTURE_Words(const std::vector<float>& floats, const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> bytes;
    for (float value : floats) {
        uint32_t bits;
        // The float's bit pattern is copied unchanged: 1.0f is written as 00 00 80 3F.
        memcpy(&bits, &value, 4);
        fixture_PutU32(bytes, bits);
    }
    for (uint32_t word : words)
        fixture_PutU32(bytes, word);
    return bytes;
}

std::vector<uint8_t> FIXTURE_ThingRecord(float x, float y, float z, uint32_t yaw, uint32_t pitch, uint32_t spawnFlags,
                                         uint16_t tag, const std::vector<uint8_t>& tail, const std::string& firstText)
{
    std::vector<uint8_t> body = FIXTURE_Words({x, y, z}, {yaw, pitch, spawnFlags});
    // The empty action name.
    fixture_PutText(body, "");
    body.push_back(0); // trigger
    const uint8_t tagBytes[2] = {uint8_t(tag), uint8_t(tag >> 8)};
    fixture_Put(body, tagBytes, 2);
    fixture_PutText(body, firstText);
    // Together with firstText these make the five texts of the common part.
    for (int i = 0; i < 4; ++i)
        fixture_PutText(body, "");
    body.insert(body.end(), tail.begin(), tail.end());
    std::vector<uint8_t> record;
    // The length counts only the body, not the four prefix bytes.
    fixture_PutU32(record, uint32_t(body.size()));
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

std::string FIXTURE_Encode(const FixtureMap& map)
{
    MapFileData data;
    MAPFILE_Clear(data);
    TEXT_Copy(data.info.name, map.name.c_str());
    TEXT_Copy(data.info.nextMap, map.nextMap.c_str());
    TEXT_Copy(data.info.music, map.music.c_str());
    TEXT_Copy(data.info.skybox, map.skybox.c_str());
    for (const auto& v : map.vertices)
        data.vertices.push_back({v[0], v[1], v[2], {1, 1, 1, 1}});
    for (const FixtureFace& f : map.faces) {
        MapFileFace face{};
        face.vertices = f.vertices;
        face.props.flags = f.flags;
        TEXT_Copy(face.props.texture, f.texture.c_str());
        face.props.scaleX = face.props.scaleY = 1;
        face.props.light = f.light;
        face.props.ambientColor = f.colour;
        face.props.friction = 1;
        face.props.tag = f.tag;
        data.faces.push_back(face);
    }
    for (const auto& [type, faces] : map.zones)
        data.zones.push_back({faces, type, 0});
    for (const FixtureThing& t : map.things) {
        MapFileThing thing{};
        TEXT_Copy(thing.type, t.type.c_str());
        thing.record = t.record;
        data.things.push_back(thing);
    }
    data.script.assign(map.script.begin(), map.script.end());
    std::vector<uint8_t> bytes;
    char message[MAPFILE_MESSAGE_SIZE];
    if (!MAPFILE_Encode(data, bytes, "FIXTURE_Encode", message))
        throw std::runtime_error(message);
    // The result may hold zero bytes, so it is copied by range rather than as C text.
    return std::string(bytes.begin(), bytes.end());
}
