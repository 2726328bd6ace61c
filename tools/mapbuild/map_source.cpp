#include "tools/mapbuild/map_source.h"

#include "core/disk_file.h"
#include "core/memory_file.h"
#include "core/parser.h"
#include "core/text.h"
#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "editor/model/object_type.h"
#include "editor/model/texture_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

// The size a texture gets when its picture is not among the sources.
constexpr uint32_t mapbuild_DEFAULT_TEXTURE_SIZE = 64;

static MapBuildOptions mapbuild_options;

// Every source error unwinds the build through this, with its text.
struct MapBuildError {
    std::string text;
};

static const char* mapbuild_file = "";

[[noreturn]] static void mapbuild_Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void mapbuild_Fail(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    char full[800];
    TEXT_Format(full, sizeof(full), "%s:%d: %s", mapbuild_file, PARSER_GetLine(), text);
    throw MapBuildError{full};
}

// ---------------------------------------------------------------------------
// Tokens.

static std::string mapbuild_Next(const char* what)
{
    if (!PARSER_NextToken())
        mapbuild_Fail("the file ends where %s was expected", what);
    return PARSER_GetToken();
}

static double mapbuild_Number(const char* what)
{
    const std::string token = mapbuild_Next(what);
    char* end = nullptr;
    const double value = strtod(token.c_str(), &end);
    if (token.empty() || *end)
        mapbuild_Fail("\"%s\" is not a number (%s)", token.c_str(), what);
    return value;
}

static long mapbuild_Integer(const char* what, long minimum, long maximum)
{
    const std::string token = mapbuild_Next(what);
    char* end = nullptr;
    const long value = strtol(token.c_str(), &end, 0);
    if (token.empty() || *end)
        mapbuild_Fail("\"%s\" is not a whole number (%s)", token.c_str(), what);
    if (value < minimum || value > maximum)
        mapbuild_Fail("%s %ld is outside %ld to %ld", what, value, minimum, maximum);
    return value;
}

static uint32_t mapbuild_Word(const char* what)
{
    const std::string token = mapbuild_Next(what);
    char* end = nullptr;
    const unsigned long value = strtoul(token.c_str(), &end, 0);
    if (token.empty() || *end || value > 0xFFFFFFFFul)
        mapbuild_Fail("\"%s\" is not a 32-bit value (%s)", token.c_str(), what);
    return uint32_t(value);
}

template <size_t N> static void mapbuild_Text(char (&field)[N], const char* what)
{
    const std::string token = mapbuild_Next(what);
    if (token.size() >= N)
        mapbuild_Fail("%s \"%s\" is longer than %zu characters", what, token.c_str(), N - 1);
    TEXT_Copy(field, token.c_str());
}

static void mapbuild_Point(int16_t out[3], const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = int16_t(mapbuild_Integer(what, -32768, 32767));
}

static void mapbuild_Open(const char* what)
{
    if (mapbuild_Next(what) != "{")
        mapbuild_Fail("expected \"{\" after %s", what);
}

// Calls handle(key) for every key of a block until its "}".
template <class Handle> static void mapbuild_Block(const char* what, Handle handle)
{
    mapbuild_Open(what);
    for (;;) {
        const std::string key = mapbuild_Next("a key or \"}\"");
        if (key == "}")
            return;
        if (!handle(key))
            mapbuild_Fail("unknown key \"%s\" in %s", key.c_str(), what);
    }
}

// ---------------------------------------------------------------------------
// Textures.

static uint32_t mapbuild_PowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

// The picture size from a PNG file's header, or false.
static bool mapbuild_PngSize(const fs::path& path, uint32_t& width, uint32_t& height)
{
    std::ifstream in(path, std::ios::binary);
    uint8_t header[24];
    if (!in.read(reinterpret_cast<char*>(header), sizeof(header)) || memcmp(header, "\x89PNG\r\n\x1a\n", 8) != 0 ||
        memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    width = uint32_t(header[16]) << 24 | uint32_t(header[17]) << 16 | uint32_t(header[18]) << 8 | header[19];
    height = uint32_t(header[20]) << 24 | uint32_t(header[21]) << 16 | uint32_t(header[22]) << 8 | header[23];
    return width && height;
}

static void mapbuild_AddTexture(const char* name)
{
    if (!name[0] || TEXTURE_FindTexture(name))
        return;
    uint32_t width = mapbuild_DEFAULT_TEXTURE_SIZE, height = mapbuild_DEFAULT_TEXTURE_SIZE;
    std::error_code error;
    for (const std::string& folder : mapbuild_options.textureFolders) {
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error) && TEXT_EqualNoCase(it->path().filename().c_str(), name) &&
                mapbuild_PngSize(it->path(), width, height))
                goto found;
        }
    }
found:
    TEXTURE_AddTexture(name, width, height, mapbuild_PowerOfTwo(width), mapbuild_PowerOfTwo(height));
}

// ---------------------------------------------------------------------------
// Geometry.

struct FaceStyle {
    FaceProperties props;
};

static FaceStyle mapbuild_DefaultStyle()
{
    EditorFace face;
    MAP_InitFace(&face);
    return {face.props};
}

// Adds an axis-aligned rectangle on the plane axis = at, spanning lo..hi on
// the other two axes, facing towards +axis when facing > 0.
static uint32_t mapbuild_Rect(int axis, int at, const int lo[3], const int hi[3], int facing, const FaceStyle& style)
{
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const int corners[4][2] = {{lo[u], lo[v]}, {hi[u], lo[v]}, {hi[u], hi[v]}, {lo[u], hi[v]}};
    const uint32_t faceSlot = MAP_CreateFace();
    EditorFace* face = MAP_GetFace(faceSlot);
    MAP_InitFace(face);
    face->props = style.props;
    for (const auto& corner : corners) {
        const uint32_t slot = MAP_CreateVertex();
        EditorVertex* vertex = MAP_GetVertex(slot);
        MAP_InitVertex(vertex);
        int position[3];
        position[axis] = at;
        position[u] = corner[0];
        position[v] = corner[1];
        vertex->x = int16_t(position[0]);
        vertex->y = int16_t(position[1]);
        vertex->z = int16_t(position[2]);
        face->vertices.push_back(slot);
    }
    MAP_UpdateFaceGeometry(face);
    if ((face->fixedNormal[axis] > 0) != (facing > 0)) {
        std::reverse(face->vertices.begin(), face->vertices.end());
        MAP_UpdateFaceGeometry(face);
    }
    return faceSlot;
}

using FaceList = std::vector<uint32_t>;

static void mapbuild_Span(int lo[3], int hi[3], const int16_t minimum[3], const int16_t maximum[3])
{
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = minimum[axis];
        hi[axis] = maximum[axis];
    }
}

// A wall with an optional rectangular hole: up to four rectangles around it.
struct Opening {
    bool present = false;
    int a0 = 0, a1 = 0, y0 = 0, y1 = 0; // along the wall's horizontal axis, and in y
};

static void mapbuild_Wall(int axis, int at, int lo[3], int hi[3], int facing, const Opening& hole, const FaceStyle& style,
                          FaceList& faces)
{
    if (!hole.present) {
        faces.push_back(mapbuild_Rect(axis, at, lo, hi, facing, style));
        return;
    }
    const int along = axis == 0 ? 2 : 0;
    if (hole.a0 <= lo[along] || hole.a1 >= hi[along] || hole.y0 < lo[1] || hole.y1 > hi[1] || hole.a0 >= hole.a1 ||
        hole.y0 >= hole.y1)
        mapbuild_Fail("an opening must lie inside its wall");
    int l[3], h[3];
    auto piece = [&](int a0, int a1, int y0, int y1) {
        if (a0 >= a1 || y0 >= y1)
            return;
        std::copy(lo, lo + 3, l);
        std::copy(hi, hi + 3, h);
        l[along] = a0;
        h[along] = a1;
        l[1] = y0;
        h[1] = y1;
        faces.push_back(mapbuild_Rect(axis, at, l, h, facing, style));
    };
    piece(lo[along], hole.a0, lo[1], hi[1]);
    piece(hole.a1, hi[along], lo[1], hi[1]);
    piece(hole.a0, hole.a1, lo[1], hole.y0);
    piece(hole.a0, hole.a1, hole.y1, hi[1]);
}

// The six sides of a box; outward faces look out of it, inward ones in.
static void mapbuild_Box(const int16_t minimum[3], const int16_t maximum[3], bool outward, bool bottom,
                         const FaceStyle* styles[6], const Opening holes[6], FaceList& faces)
{
    for (int axis = 0; axis < 3; ++axis)
        if (minimum[axis] >= maximum[axis])
            mapbuild_Fail("a box's minimum must lie below its maximum on every axis");
    int lo[3], hi[3];
    mapbuild_Span(lo, hi, minimum, maximum);
    // Sides in the order: -x, +x, -y, +y, -z, +z.
    for (int side = 0; side < 6; ++side) {
        const int axis = side / 2;
        const bool high = side % 2 == 1;
        if (axis == 1 && !high && !bottom)
            continue;
        const int facing = (high ? 1 : -1) * (outward ? 1 : -1);
        mapbuild_Wall(axis, high ? hi[axis] : lo[axis], lo, hi, facing, holes[side], *styles[side], faces);
    }
}

// ---------------------------------------------------------------------------
// Blocks.

struct BuildState {
    std::map<std::string, FaceList> named; // faces by the name of their block
    std::string folder;                    // the source's folder
};

static FaceList& mapbuild_Name(BuildState& state, const std::string& name)
{
    if (state.named.count(name))
        mapbuild_Fail("the name \"%s\" is used twice", name.c_str());
    return state.named[name];
}

static bool mapbuild_StyleKey(const std::string& key, FaceStyle& style)
{
    if (key == "scale") {
        style.props.scaleX = style.props.scaleY = float(mapbuild_Number("a scale"));
        return true;
    }
    if (key == "light") {
        style.props.light = uint8_t(mapbuild_Integer("a light level", 0, 255));
        return true;
    }
    return false;
}

static void mapbuild_SetTexture(FaceStyle& style, const char* what)
{
    mapbuild_Text(style.props.texture, what);
    mapbuild_AddTexture(style.props.texture);
}

static void mapbuild_Room(BuildState& state)
{
    FaceList& faces = mapbuild_Name(state, mapbuild_Next("a room name"));
    int16_t minimum[3] = {}, maximum[3] = {};
    FaceStyle floor = mapbuild_DefaultStyle(), ceiling = floor, wall = floor;
    Opening holes[6];
    float scale = -1.0f;
    int light = -1;
    mapbuild_Block("room", [&](const std::string& key) {
        if (key == "min")
            mapbuild_Point(minimum, "a room corner");
        else if (key == "max")
            mapbuild_Point(maximum, "a room corner");
        else if (key == "floor")
            mapbuild_SetTexture(floor, "a texture");
        else if (key == "ceiling")
            mapbuild_SetTexture(ceiling, "a texture");
        else if (key == "wall")
            mapbuild_SetTexture(wall, "a texture");
        else if (key == "scale")
            scale = float(mapbuild_Number("a scale"));
        else if (key == "light")
            light = int(mapbuild_Integer("a light level", 0, 255));
        else if (key == "opening") {
            const std::string side = mapbuild_Next("a wall");
            static const char* const sides[] = {"west", "east", "", "", "south", "north"};
            int index = -1;
            for (int i = 0; i < 6; ++i)
                if (sides[i][0] && side == sides[i])
                    index = i;
            if (index < 0)
                mapbuild_Fail("\"%s\" is not a wall (north, south, east or west)", side.c_str());
            Opening& hole = holes[index];
            hole.present = true;
            hole.a0 = int(mapbuild_Integer("an opening", -32768, 32767));
            hole.a1 = int(mapbuild_Integer("an opening", -32768, 32767));
            hole.y0 = int(mapbuild_Integer("an opening", -32768, 32767));
            hole.y1 = int(mapbuild_Integer("an opening", -32768, 32767));
        } else
            return false;
        return true;
    });
    for (FaceStyle* style : {&floor, &ceiling, &wall}) {
        if (scale > 0.0f)
            style->props.scaleX = style->props.scaleY = scale;
        if (light >= 0)
            style->props.light = uint8_t(light);
    }
    const FaceStyle* styles[6] = {&wall, &wall, &floor, &ceiling, &wall, &wall};
    mapbuild_Box(minimum, maximum, false, true, styles, holes, faces);
}

static void mapbuild_BoxBlock(BuildState& state)
{
    FaceList& faces = mapbuild_Name(state, mapbuild_Next("a box name"));
    int16_t minimum[3] = {}, maximum[3] = {};
    FaceStyle style = mapbuild_DefaultStyle();
    bool bottom = true;
    mapbuild_Block("box", [&](const std::string& key) {
        FaceProperties& p = style.props;
        if (key == "min")
            mapbuild_Point(minimum, "a box corner");
        else if (key == "max")
            mapbuild_Point(maximum, "a box corner");
        else if (key == "texture")
            mapbuild_SetTexture(style, "a texture");
        else if (key == "tag")
            p.tag = uint16_t(mapbuild_Integer("a tag", 0, 65535));
        else if (key == "flags")
            p.flags = mapbuild_Word("face flags");
        else if (key == "action")
            mapbuild_Text(p.action, "a face action");
        else if (key == "activation")
            p.activation = uint32_t(mapbuild_Integer("an activation", 0, 4));
        else if (key == "activatedby")
            p.activatedBy = uint8_t(mapbuild_Integer("activated-by flags", 0, 15));
        else if (key == "effects")
            p.shaderEffects = mapbuild_Word("shader effects");
        else if (key == "nobottom")
            bottom = false;
        else
            return mapbuild_StyleKey(key, style);
        return true;
    });
    const FaceStyle* styles[6] = {&style, &style, &style, &style, &style, &style};
    const Opening holes[6];
    mapbuild_Box(minimum, maximum, true, bottom, styles, holes, faces);
}

static void mapbuild_Pillars(BuildState& state)
{
    FaceList& faces = mapbuild_Name(state, mapbuild_Next("a pillars name"));
    int16_t origin[3] = {};
    int countX = 1, countZ = 1, width = 16, height = 64, spacing = 64;
    FaceStyle style = mapbuild_DefaultStyle();
    mapbuild_Block("pillars", [&](const std::string& key) {
        if (key == "min")
            mapbuild_Point(origin, "a corner");
        else if (key == "count") {
            countX = int(mapbuild_Integer("a count", 1, 256));
            countZ = int(mapbuild_Integer("a count", 1, 256));
        } else if (key == "size") {
            width = int(mapbuild_Integer("a width", 1, 4096));
            height = int(mapbuild_Integer("a height", 1, 4096));
        } else if (key == "spacing")
            spacing = int(mapbuild_Integer("a spacing", 1, 8192));
        else if (key == "texture")
            mapbuild_SetTexture(style, "a texture");
        else
            return mapbuild_StyleKey(key, style);
        return true;
    });
    const FaceStyle* styles[6] = {&style, &style, &style, &style, &style, &style};
    const Opening holes[6];
    for (int i = 0; i < countX; ++i) {
        for (int k = 0; k < countZ; ++k) {
            const int x = origin[0] + i * spacing, z = origin[2] + k * spacing;
            if (x + width > 32767 || z + width > 32767 || origin[1] + height > 32767)
                mapbuild_Fail("the pillars reach beyond the map's coordinates");
            const int16_t minimum[3] = {int16_t(x), origin[1], int16_t(z)};
            const int16_t maximum[3] = {int16_t(x + width), int16_t(origin[1] + height), int16_t(z + width)};
            mapbuild_Box(minimum, maximum, true, false, styles, holes, faces);
        }
    }
}

static FaceList mapbuild_FacesOf(BuildState& state)
{
    FaceList faces;
    for (;;) {
        const char* next = PARSER_PeekToken();
        if (!next || strcmp(next, "}") == 0 || !state.named.count(next))
            break;
        const FaceList& named = state.named[mapbuild_Next("a name")];
        faces.insert(faces.end(), named.begin(), named.end());
    }
    if (faces.empty())
        mapbuild_Fail("\"faces\" must name at least one room, box or pillars block");
    return faces;
}

static void mapbuild_Zone(BuildState& state)
{
    mapbuild_Name(state, mapbuild_Next("a zone name"));
    EditorZone* zone = MAP_GetZone(MAP_CreateZone());
    zone->type = ZONE_NORMAL;
    mapbuild_Block("zone", [&](const std::string& key) {
        if (key == "type") {
            const std::string type = mapbuild_Next("a zone type");
            if (type == "normal")
                zone->type = ZONE_NORMAL;
            else if (type == "secret")
                zone->type = ZONE_SECRET;
            else if (type == "bigsecret")
                zone->type = ZONE_BIG_SECRET;
            else
                mapbuild_Fail("\"%s\" is not a zone type (normal, secret or bigsecret)", type.c_str());
        } else if (key == "tag")
            zone->tag = uint16_t(mapbuild_Integer("a tag", 0, 65535));
        else if (key == "faces")
            zone->faces = mapbuild_FacesOf(state);
        else
            return false;
        return true;
    });
    if (zone->faces.empty())
        mapbuild_Fail("a zone needs faces");
}

static void mapbuild_Group(BuildState& state)
{
    mapbuild_Name(state, mapbuild_Next("a group name"));
    EditorGroup* group = MAP_GetGroup(MAP_CreateGroup());
    mapbuild_Block("group", [&](const std::string& key) {
        if (key != "faces")
            return false;
        group->faces = mapbuild_FacesOf(state);
        return true;
    });
    if (group->faces.empty() || group->faces.size() > MAP_MAX_GROUP_FACES)
        mapbuild_Fail("a group holds 1 to 128 faces, this one %zu", group->faces.size());
}

static uint32_t mapbuild_Angle(double degrees)
{
    return uint32_t(int64_t(std::fmod(degrees, 360.0) * double(ANGLE_UNITS_PER_DEGREE)));
}

static void mapbuild_Thing()
{
    const std::string typeName = mapbuild_Next("a thing type");
    EditorObjectType* type = OBJECTTYPE_FindType(typeName.c_str());
    if (!type || !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)))
        mapbuild_Fail("\"%s\" is not a map object type", typeName.c_str());
    // The editor camera of the new map exists already: its block moves it.
    CMapObject* thing = type == OBJECTTYPE_GetBuiltinType(BUILTIN_EDITORCAMERA)
                            ? PLAYER_GetEditorCamera()
                            : dynamic_cast<CMapObject*>(OBJECT_CreateObject(type));
    if (!thing)
        mapbuild_Fail("a thing of type \"%s\" cannot be created", typeName.c_str());
    CLightObject* light = dynamic_cast<CLightObject*>(thing);
    CSpotLight* spot = dynamic_cast<CSpotLight*>(thing);
    float position[3] = {};
    double yaw = 0.0, pitch = 0.0;
    mapbuild_Block("thing", [&](const std::string& key) {
        if (key == "position") {
            for (float& coordinate : position)
                coordinate = float(mapbuild_Number("a position"));
        } else if (key == "yaw")
            yaw = mapbuild_Number("a yaw");
        else if (key == "pitch")
            pitch = mapbuild_Number("a pitch");
        else if (key == "tag")
            thing->tag = uint16_t(mapbuild_Integer("a tag", 0, 65535));
        else if (key == "flags")
            thing->placementFlags = mapbuild_Word("thing flags");
        else if (key == "action")
            mapbuild_Text(thing->action, "an action");
        else if (key == "activation")
            thing->activation = uint8_t(mapbuild_Integer("an activation", 0, 4));
        else if (key.size() == 4 && key.compare(0, 3, "arg") == 0 && key[3] >= '0' && key[3] <= '4')
            mapbuild_Text(thing->properties[key[3] - '0'], "a property");
        else if (light && key == "color") {
            light->red = float(mapbuild_Number("a colour"));
            light->green = float(mapbuild_Number("a colour"));
            light->blue = float(mapbuild_Number("a colour"));
        } else if (light && key == "intensity")
            light->intensity = float(mapbuild_Number("an intensity"));
        else if (light && key == "radius")
            light->lightRadius = float(mapbuild_Number("a radius"));
        else if (light && key == "fade")
            light->fadeType = int32_t(mapbuild_Integer("a fade type", 0, 2));
        else if (spot && key == "inner")
            spot->inner = float(mapbuild_Number("a cone angle"));
        else if (spot && key == "outer")
            spot->outer = float(mapbuild_Number("a cone angle"));
        else if (key == "script" && dynamic_cast<CDynamicLight*>(thing))
            mapbuild_Text(static_cast<CDynamicLight*>(thing)->script.text, "a light script");
        else if (key == "script" && dynamic_cast<CDynamicSpotLight*>(thing))
            mapbuild_Text(static_cast<CDynamicSpotLight*>(thing)->script.text, "a light script");
        else if (key == "corona" && dynamic_cast<CCoronaObject*>(thing))
            static_cast<CCoronaObject*>(thing)->color = mapbuild_Word("a corona colour");
        else if (key == "spawntag" && dynamic_cast<CSpawnerObject*>(thing))
            static_cast<CSpawnerObject*>(thing)->spawnTag = uint16_t(mapbuild_Integer("a spawn tag", 0, 65535));
        else
            return false;
        return true;
    });
    thing->SetPosition(position[0], position[1], position[2]);
    thing->SetYaw(mapbuild_Angle(yaw));
    thing->SetPitch(mapbuild_Angle(pitch));
}

static void mapbuild_Info()
{
    MapInfo& info = *MAP_GetMapInfo();
    mapbuild_Block("info", [&](const std::string& key) {
        if (key == "name")
            mapbuild_Text(info.name, "a map name");
        else if (key == "storyboard")
            mapbuild_Text(info.storyboard, "a storyboard");
        else if (key == "skybox")
            mapbuild_Text(info.skybox, "a sky box");
        else if (key == "nextmap")
            mapbuild_Text(info.nextMap, "a map name");
        else if (key == "partime")
            info.parTime = uint16_t(mapbuild_Integer("a par time", 0, 65535));
        else if (key == "parscore")
            info.parScore = mapbuild_Word("a par score");
        else if (key == "quickplayorder")
            info.quickPlayOrder = uint16_t(mapbuild_Integer("a quick play order", 0, 65535));
        else if (key == "author")
            mapbuild_Text(info.author, "an author");
        else if (key == "description")
            mapbuild_Text(info.description, "a description");
        else if (key == "music")
            mapbuild_Text(info.music, "a music file");
        else if (key == "bossmusic")
            mapbuild_Text(info.bossMusic, "a music file");
        else if (key == "ambientsound")
            mapbuild_Text(info.ambientSound, "a sound file");
        else if (key == "ambientvolume")
            info.ambientVolume = float(mapbuild_Number("a volume"));
        else if (key == "fog") {
            info.fogEnabled = 1;
            info.fogColor = mapbuild_Word("a fog colour");
            info.fogStart = float(mapbuild_Number("a fog start"));
            info.fogEnd = float(mapbuild_Number("a fog end"));
        } else if (key == "flags")
            info.flags = mapbuild_Word("map flags");
        else
            return false;
        return true;
    });
}

static void mapbuild_Script(const BuildState& state)
{
    const std::string name = mapbuild_Next("a script file");
    const std::string path = (fs::path(state.folder) / name).string();
    const size_t errors = ERROR_GetNumNonFatalErrors();
    if (!MAP_LoadScript(path.c_str()) || ERROR_GetNumNonFatalErrors() != errors)
        mapbuild_Fail("the script \"%s\" cannot be read", path.c_str());
}

// ---------------------------------------------------------------------------

void MAPBUILD_Construct(const MapBuildOptions& options)
{
    mapbuild_options = options;
    OBJECTTYPE_Construct(&mapbuild_options.definitionFiles);
    MAP_Construct();
    mapbuild_AddTexture("-notexture-.png");
}

bool MAPBUILD_BuildMap(const char* sourcePath, std::string& error)
{
    MAP_ClearMap();
    MAP_CreateEditorCamera();
    WINMAIN_SetLightMapOutOfDate(true);
    CDiskFile file;
    if (!file.Open(sourcePath, "rb") || file.GetSize() < 0) {
        error = std::string(sourcePath) + ": cannot be read";
        return false;
    }
    uint8_t* text = static_cast<uint8_t*>(malloc(size_t(file.GetSize()) + 1));
    if (!text || file.Read(text, file.GetSize()) != file.GetSize()) {
        free(text);
        error = std::string(sourcePath) + ": cannot be read";
        return false;
    }
    CMemoryFile stream;
    stream.AttachBuffer(text, file.GetSize());
    mapbuild_file = sourcePath;
    PARSER_SetLine(1);
    PARSER_OpenFile(sourcePath, stream);
    BuildState state;
    state.folder = fs::path(sourcePath).parent_path().string();
    try {
        while (PARSER_NextToken()) {
            const std::string block = PARSER_GetToken();
            if (block == "info")
                mapbuild_Info();
            else if (block == "room")
                mapbuild_Room(state);
            else if (block == "box")
                mapbuild_BoxBlock(state);
            else if (block == "pillars")
                mapbuild_Pillars(state);
            else if (block == "zone")
                mapbuild_Zone(state);
            else if (block == "group")
                mapbuild_Group(state);
            else if (block == "thing")
                mapbuild_Thing();
            else if (block == "script")
                mapbuild_Script(state);
            else
                mapbuild_Fail("unknown block \"%s\"", block.c_str());
        }
    } catch (const MapBuildError& failure) {
        PARSER_CloseFile();
        error = failure.text;
        MAP_ClearMap();
        return false;
    }
    PARSER_CloseFile();

    MAP_PrecacheTextures();
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (EditorFace* face = MAP_GetFace(slot))
            MAP_RefreshFace(face, false);
    MAP_RelightFaces(false);
    return true;
}
