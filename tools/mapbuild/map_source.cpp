/*
 * Reads a map source made of top-level blocks of keyed values, through the shared parser, and
 * builds the editor's map model from them. MAPBUILD_Construct prepares the options, angle tables,
 * object types, map and placeholder texture once; each MAPBUILD_BuildMap call then clears the map,
 * recreates the editor camera, and passes each top-level word to its block reader. Room, box and
 * pillars blocks store their faces in BuildState under a unique name, which later zone and group
 * blocks gather by name, so a name must come before any "faces" list that uses it. Failures raised
 * while reading arrive as MapBuildError; they clear the map and return the message, while a
 * completed read is followed by texture precaching, face refresh and relighting.
 */
#include "tools/mapbuild/map_source.h"

#include "core/angle.h"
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
#include "tools/mapbuild/mapbuild_internal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

// Construct copies the options here; the texture search in the shapes code reads the texture
// folders from this copy.
MapBuildOptions mapbuild_options;

// ---------------------------------------------------------------------------
// Blocks.

struct BuildState {
    // Zone and group names are entered too, with empty lists, so every block name is unique across
    // all kinds of block.
    std::map<std::string, FaceList> named; // faces by the name of their block
    // Script blocks name their files relative to this folder.
    std::string folder;                    // the source's folder
};

static FaceList& mapbuild_Name(BuildState& state, const std::string& name)
{
    // A repeated name fails. On first use, operator[] creates the empty list that the caller
    // fills.
    if (state.named.count(name))
        mapbuild_Fail("the name \"%s\" is used twice", name.c_str());
    return state.named[name];
}

// Handles the style keys shared by box and pillars blocks; returning false hands the key back to
// the block reader as unrecognised.
static bool mapbuild_StyleKey(const std::string& key, FaceStyle& style)
{
    if (key == "scale") {
        // One scale value sets both texture axes.
        style.props.scaleX = style.props.scaleY = float(mapbuild_Number("a scale"));
        return true;
    }
    if (key == "light") {
        style.props.light = uint8_t(mapbuild_Integer("a light level", 0, 255));
        return true;
    }
    if (key == "color") {
        style.props.ambientColor = mapbuild_Word("a face colour");
        return true;
    }
    return false;
}

static void mapbuild_SetTexture(FaceStyle& style, const char* what)
{
    // The name is registered in the texture catalogue as soon as it is read, so every texture a
    // face uses is known before the faces are built.
    mapbuild_Text(style.props.texture, what);
    mapbuild_AddTexture(style.props.texture);
}

static void mapbuild_Room(BuildState& state)
{
    FaceList& faces = mapbuild_Name(state, mapbuild_Next("a room name"));
    int16_t minimum[3] = {}, maximum[3] = {};
    // All three styles start as copies of the same default; all four side walls share the wall
    // style.
    FaceStyle floor = mapbuild_DefaultStyle(), ceiling = floor, wall = floor;
    Opening holes[6];
    // -1 means that no scale or light was given. These values are applied after the block to
    // floor, ceiling and wall alike, so one key covers every surface of the room.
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
            // The index follows the box's side order (-x, +x, -y, +y, -z, +z): west is -x, east
            // +x, south -z and north +z. The floor and ceiling slots are empty and are skipped in
            // the loop, so they can never take an opening.
            static const char* const sides[] = {"west", "east", "", "", "south", "north"};
            int index = -1;
            for (int i = 0; i < 6; ++i)
                if (sides[i][0] && side == sides[i])
                    index = i;
            if (index < 0)
                mapbuild_Fail("\"%s\" is not a wall (north, south, east or west)", side.c_str());
            Opening& hole = holes[index];
            hole.present = true;
            // The four numbers are the opening's start and end along the wall, then its bottom and
            // top heights; the wall code checks them against the wall when the box is built.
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
    // x and z sides use the wall style, the low y side the floor, and the high y side the ceiling.
    const FaceStyle* styles[6] = {&wall, &wall, &floor, &ceiling, &wall, &wall};
    // The box is inward and has its bottom, so all six surfaces look into the room.
    mapbuild_Box(minimum, maximum, false, true, styles, holes, faces);
}

// The index of an "arg0" .. "arg4" key; -1 for any other key.
static int mapbuild_ArgIndex(const std::string& key)
{
    // For example, "arg3" gives 3, while "arg5", "args" and "arg10" give -1.
    return key.size() == 4 && key.compare(0, 3, "arg") == 0 && key[3] >= '0' && key[3] <= '4' ? key[3] - '0' : -1;
}

static void mapbuild_BoxBlock(BuildState& state)
{
    FaceList& faces = mapbuild_Name(state, mapbuild_Next("a box name"));
    int16_t minimum[3] = {}, maximum[3] = {};
    FaceStyle style = mapbuild_DefaultStyle();
    bool bottom = true;
    mapbuild_Block("box", [&](const std::string& key) {
        // p refers to the style's properties, so each key writes straight into the style used for
        // all six sides.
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
        else if (const int arg = mapbuild_ArgIndex(key); arg >= 0)
            mapbuild_Text(p.args[arg], "a face action argument");
        else if (key == "effects")
            p.shaderEffects = mapbuild_Word("shader effects");
        else if (key == "nobottom")
            bottom = false;
        else
            return mapbuild_StyleKey(key, style);
        return true;
    });
    const FaceStyle* styles[6] = {&style, &style, &style, &style, &style, &style};
    // No opening is set, so every side is built as one whole rectangle.
    const Opening holes[6];
    // Boxes face outward; "nobottom" drops their underside.
    mapbuild_Box(minimum, maximum, true, bottom, styles, holes, faces);
}

static void mapbuild_Pillars(BuildState& state)
{
    FaceList& faces = mapbuild_Name(state, mapbuild_Next("a pillars name"));
    int16_t origin[3] = {};
    // Without keys, the block makes one pillar 16 units wide and 64 high at the origin.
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
            // Pillars form a grid, i along x and k along z, starting at the min corner, with
            // spacing measured start to start. For example, count 2 2 with spacing 64 and width 16
            // puts 16-wide pillars at x and z of 0 and 64.
            const int x = origin[0] + i * spacing, z = origin[2] + k * spacing;
            // The sums are checked in int before being narrowed to int16_t, since origin plus
            // offset can pass 32767.
            if (x + width > 32767 || z + width > 32767 || origin[1] + height > 32767)
                mapbuild_Fail("the pillars reach beyond the map's coordinates");
            const int16_t minimum[3] = {int16_t(x), origin[1], int16_t(z)};
            const int16_t maximum[3] = {int16_t(x + width), int16_t(origin[1] + height), int16_t(z + width)};
            // Every pillar is an outward box without an underside, and all of them go into the one
            // list under the block's name.
            mapbuild_Box(minimum, maximum, true, false, styles, holes, faces);
        }
    }
}

static FaceList mapbuild_FacesOf(BuildState& state)
{
    FaceList faces;
    for (;;) {
        const char* next = PARSER_PeekToken();
        // The list ends at "}", at the end of the input, or at the first word that is not a known
        // name; that word is only peeked, so it stays for the block reader as its next key.
        if (!next || strcmp(next, "}") == 0 || !state.named.count(next))
            break;
        // A name given twice adds its faces twice, and a zone or group name adds nothing, because
        // its list is empty.
        const FaceList& named = state.named[mapbuild_Next("a name")];
        faces.insert(faces.end(), named.begin(), named.end());
    }
    // At least one face must be gathered.
    if (faces.empty())
        mapbuild_Fail("\"faces\" must name at least one room, box or pillars block");
    return faces;
}

static void mapbuild_Zone(BuildState& state)
{
    // The zone's name is reserved only to keep names unique; no faces are stored under it.
    mapbuild_Name(state, mapbuild_Next("a zone name"));
    // The zone exists before its block is read, so each key writes straight into it.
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
    // A zone without a "faces" key is refused.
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
    // The angle is reduced to a degree value below 360 and converted to angle units, with the
    // fraction dropped toward zero. For example, 450 degrees becomes 90. fmod keeps the sign, so
    // negative degrees stay negative and wrap when cast to uint32_t.
    return uint32_t(int64_t(std::fmod(degrees, 360.0) * double(ANGLE_UNITS_PER_DEGREE)));
}

static void mapbuild_Thing()
{
    const std::string typeName = mapbuild_Next("a thing type");
    EditorObjectType* type = OBJECTTYPE_FindType(typeName.c_str());
    // The type must exist and be a kind of the built-in map object type.
    if (!type || !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)))
        mapbuild_Fail("\"%s\" is not a map object type", typeName.c_str());
    // The editor camera of the new map exists already: its block moves it.
    CMapObject* thing = type == OBJECTTYPE_GetBuiltinType(BUILTIN_EDITORCAMERA)
                            ? PLAYER_GetEditorCamera()
                            : dynamic_cast<CMapObject*>(OBJECT_CreateObject(type));
    // A created object that is not a CMapObject leaves thing null here and fails.
    if (!thing)
        mapbuild_Fail("a thing of type \"%s\" cannot be created", typeName.c_str());
    // The casts are made once; a null one turns its type-specific keys into unknown keys, so, for
    // example, "intensity" on a thing that is not a light is refused.
    CLightObject* light = dynamic_cast<CLightObject*>(thing);
    CSpotLight* spot = dynamic_cast<CSpotLight*>(thing);
    CSentryObject* sentry = dynamic_cast<CSentryObject*>(thing);
    // Position and angles are collected and applied after the block, so their keys may come in any
    // order; a thing with no position stands at the origin.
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
        else if (const int arg = mapbuild_ArgIndex(key); arg >= 0)
            mapbuild_Text(thing->properties[arg], "a property");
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
        else if (sentry && key == "amplitude")
            for (int32_t& amplitude : sentry->amplitude)
                amplitude = int32_t(mapbuild_Integer("an amplitude", -32768, 32767));
        else if (sentry && key == "frequency")
            for (float& frequency : sentry->frequency)
                frequency = float(mapbuild_Number("a frequency"));
        else if (sentry && key == "timeoffset")
            sentry->timeOffset = int32_t(mapbuild_Integer("a time offset", INT32_MIN, INT32_MAX));
        else if (sentry && key == "cosine")
            for (uint8_t& cosine : sentry->cosine)
                cosine = uint8_t(mapbuild_Integer("a cosine flag", 0, 1));
        else if (sentry && key == "facing")
            sentry->angleAdjustment = uint32_t(mapbuild_Integer("a facing", 0, 2));
        else
            return false;
        return true;
    });
    // Applied only after the whole block has been read, so these setters run once with the final
    // values.
    thing->SetPosition(position[0], position[1], position[2]);
    thing->SetYaw(mapbuild_Angle(yaw));
    thing->SetPitch(mapbuild_Angle(pitch));
}

static void mapbuild_Info()
{
    // Keys write straight into the map's info record.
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
            // The "fog" key turns fog on and takes three values in order: colour, start and end.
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
    // The script file is named relative to the source's folder.
    const std::string name = mapbuild_Next("a script file");
    const std::string path = (fs::path(state.folder) / name).string();
    // The error count is taken before loading; any message the load adds counts as failure even
    // when MAP_LoadScript returns true.
    const size_t errors = ERROR_GetNumErrors();
    if (!MAP_LoadScript(path.c_str()) || ERROR_GetNumErrors() != errors)
        mapbuild_Fail("the script \"%s\" cannot be read", path.c_str());
}

// ---------------------------------------------------------------------------

void MAPBUILD_Construct(const MapBuildOptions& options)
{
    // The copy is kept because the texture search reads the folders later, while each map is
    // built.
    mapbuild_options = options;
    ANGLE_Construct(); // spot lights aim by the sine table
    OBJECTTYPE_Construct(&mapbuild_options.definitionFiles);
    MAP_Construct();
    // The placeholder texture is registered once, before any map is built.
    mapbuild_AddTexture("-notexture-.png");
}

bool MAPBUILD_BuildMap(const char* sourcePath, std::string& error)
{
    // Each build starts from an empty map and a new editor camera; a thing block of the camera
    // type then moves this camera instead of creating one.
    MAP_ClearMap();
    MAP_CreateEditorCamera();
    WINMAIN_SetLightMapOutOfDate(true);
    CDiskFile file;
    std::vector<uint8_t> text;
    if (!file.Open(sourcePath, "rb") || !file.ReadAll(text)) {
        error = std::string(sourcePath) + ": cannot be read";
        return false;
    }
    CMemoryFile stream;
    // The source is copied into a memory stream, which is what the parser reads.
    stream.Write(text.data(), int32_t(text.size()));
    mapbuild_file = sourcePath;
    // The source name and line counter are reset for each map before the parser opens it.
    PARSER_SetLine(1);
    PARSER_OpenFile(sourcePath, stream);
    BuildState state;
    state.folder = fs::path(sourcePath).parent_path().string();
    try {
        // Blocks are handled in file order, so the faces a zone or group names must be built by
        // earlier blocks.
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
        // On failure the parser is closed and the partly built map cleared, and the message from
        // the failure is returned.
        PARSER_CloseFile();
        error = failure.text;
        MAP_ClearMap();
        return false;
    }
    PARSER_CloseFile();

    MAP_PrecacheTextures();
    // Empty slots, where MAP_GetFace returns null, are skipped.
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (EditorFace* face = MAP_GetFace(slot))
            MAP_RefreshFace(face, false);
    // Relighting runs after every face has been refreshed.
    MAP_RelightFaces(false);
    return true;
}
