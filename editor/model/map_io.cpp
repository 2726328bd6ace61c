/*
 * Converts the editor's model to and from the map file's in-memory form, and drives saving and
 * loading. Export renumbers the slot arrays so that free slots vanish and references follow. It
 * then adds the things, the script, an octree built for the occasion and, when wanted, the
 * lightmap, and MAP_SaveMap writes the result. Loading reads and parses the file, then test-reads
 * every thing record through its type, and MAP_LoadMapData clears the model, imports, and rebuilds
 * textures, meshes, face geometry, render lists and lighting. A failed load through MAP_LoadMap or
 * MAP_LoadMapData leaves the model cleared.
 */
#include "editor/model/map_io.h"

#include "core/error.h"
#include "core/text.h"
#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "mapfile/map_stream.h"
#include "editor/model/octree.h"
#include "editor/model/texture_catalogue.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The attribute lets the compiler check the format against its arguments; TEXT_FormatV writes into
// the fixed buffer, bounded by its size.
static void mapio_Message(char (&message)[MAPFILE_MESSAGE_SIZE], const char* format, ...)
    __attribute__((format(printf, 2, 3)));
static void mapio_Message(char (&message)[MAPFILE_MESSAGE_SIZE], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TEXT_FormatV(message, sizeof(message), format, args);
    va_end(args);
}

// Status text goes only to a registered hook; without one it is dropped.
static void mapio_ShowStatus(const char* text)
{
    if (const EditorHooks& hooks = EDITOR_GetHooks(); hooks.showStatus)
        hooks.showStatus(text);
}

// For every slot, its index once the free slots are left out, or UINT32_MAX
// for a free slot.
template <class Get> static std::vector<uint32_t> mapio_Compaction(size_t count, Get get)
{
    // Example: slots {A, free, B, C} give {0, UINT32_MAX, 1, 2}; get is MAP_GetVertex or
    // MAP_GetFace, and a non-null result marks a used slot.
    std::vector<uint32_t> compacted(count, UINT32_MAX);
    uint32_t used = 0;
    for (size_t slot = 0; slot < count; ++slot)
        if (get(slot))
            compacted[slot] = used++;
    return compacted;
}

// Renumbers slot references into file indexes, clearing out first; a reference past the table or
// to a free slot stops the save, e.g. "zone 3 refers to face slot 7, which holds none".
static bool mapio_Compact(const std::vector<uint32_t>& slots, const std::vector<uint32_t>& compaction,
                          std::vector<uint32_t>& out, const char* what, size_t element, const char* kind,
                          char (&message)[MAPFILE_MESSAGE_SIZE])
{
    out.clear();
    for (uint32_t slot : slots) {
        if (slot >= compaction.size() || compaction[slot] == UINT32_MAX) {
            mapio_Message(message, "%s: The map was not saved: %s %zu refers to %s slot %u, which holds none!",
                          "MAP_SaveMap", what, element, kind, slot);
            return false;
        }
        out.push_back(compaction[slot]);
    }
    return true;
}

bool MAP_ExportMapFile(MapFileData& data, bool withLightmap, char (&message)[MAPFILE_MESSAGE_SIZE])
{
    MAPFILE_Clear(data);
    message[0] = 0;
    data.info = *MAP_GetMapInfo();
    // Both tables are built before any record is written, because faces name vertices and zones
    // and groups name faces by compacted index; records are written in slot order, so the nth used
    // slot becomes record n, matching the tables.
    const std::vector<uint32_t> vertexIndex = mapio_Compaction(MAP_GetNumVertices(), MAP_GetVertex);
    const std::vector<uint32_t> faceIndex = mapio_Compaction(MAP_GetNumFaces(), MAP_GetFace);
    data.vertices.reserve(MAP_CountVertices());
    data.faces.reserve(MAP_CountFaces());

    for (size_t slot = 0; slot < MAP_GetNumVertices(); ++slot) {
        if (const EditorVertex* v = MAP_GetVertex(slot)) {
            MapFileVertex out{v->x, v->y, v->z, {}};
            memcpy(out.values, v->values, sizeof(out.values));
            data.vertices.push_back(out);
        }
    }
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face)
            continue;
        MapFileFace out;
        // On failure data is left partly filled and message holds the reason; callers treat the
        // map as not saved.
        if (!mapio_Compact(face->vertices, vertexIndex, out.vertices, "face", slot, "vertex", message))
            return false;
        out.props = face->props;
        data.faces.push_back(std::move(out));
    }
    for (size_t slot = 0; slot < MAP_GetNumZones(); ++slot) {
        const EditorZone* zone = MAP_GetZone(slot);
        if (!zone)
            continue;
        MapFileZone out;
        if (!mapio_Compact(zone->faces, faceIndex, out.faces, "zone", slot, "face", message))
            return false;
        // The zone type is narrowed to 16 bits for the file.
        out.type = uint16_t(zone->type);
        out.tag = zone->tag;
        data.zones.push_back(std::move(out));
    }
    for (size_t slot = 0; slot < MAP_GetNumGroups(); ++slot) {
        const EditorGroup* group = MAP_GetGroup(slot);
        if (!group)
            continue;
        MapFileGroup out;
        if (!mapio_Compact(group->faces, faceIndex, out.faces, "group", slot, "face", message))
            return false;
        data.groups.push_back(std::move(out));
    }

    // Things: map objects whose type writes a record and does not keep them
    // out of the file. A type without a record writer (the player and the
    // camera) leaves its things out whole, name and all, as a name without a
    // record would leave every reader out of step.
    const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        // The cast drops every object that is not a CMapObject before the type checks run.
        CMapObject* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i));
        if (!thing || !thing->type || !thing->IsKindOf(mapObject) || (thing->typeFlags & MAPOBJECT_TYPE_NOT_IN_MAP) ||
            !thing->type->WriteMapData)
            continue;
        MapWriter record;
        // The type writes into a fresh MapWriter; the type name stored beside the record is how
        // loading finds the reader again.
        thing->type->WriteMapData(thing, record);
        MapFileThing out;
        TEXT_Copy(out.type, thing->type->name);
        out.record = std::move(record.Data());
        data.things.push_back(std::move(out));
    }

    data.script = MAP_GetScript();

    // The octree is built from the current faces only for this save and freed at once; only its
    // bytes are kept.
    OCTREE_Construct();
    MapWriter octree;
    OCTREE_Write(octree);
    OCTREE_Free();
    data.octree = std::move(octree.Data());

    // The lightmap goes in when one exists and is current, or when withLightmap asks for it
    // anyway; e.g. out of date with withLightmap false leaves it out. An encoding failure is only
    // reported, and the export still succeeds.
    if (((!WINMAIN_IsLightMapOutOfDate() || withLightmap) && editor::LIGHTMAP_GetSize() > 0) &&
        !editor::LIGHTMAP_GetPngFile(data.lightmap))
        ERROR_NonFatalError("%s: The lightmap could not be encoded; the map is saved without it.", "MAP_SaveMap");
    return true;
}

bool MAP_SaveMap(const char* path, bool withLightmap)
{
    printf("Saving map...\n");
    MapFileData data;
    char message[MAPFILE_MESSAGE_SIZE];
    // Export and write share one message buffer, so the first failure's text is the one shown.
    if (!MAP_ExportMapFile(data, withLightmap, message) || !MAPFILE_Save(path, data, "MAP_SaveMap", message)) {
        ERROR_NonFatalError("%s", message);
        return false;
    }
    return true;
}

// Reads every thing record through its type: into the model, or, with check
// set, only to see that it reads, saying nothing of the types that are left
// out (the load that follows says it). False, with the message, at the first
// record that its type cannot read.
static bool mapio_ReadThings(const MapFileData& data, const char* name, bool check,
                             char (&message)[MAPFILE_MESSAGE_SIZE])
{
    for (size_t i = 0; i < data.things.size(); ++i) {
        const MapFileThing& thing = data.things[i];
        EditorObjectType* type = OBJECTTYPE_FindType(thing.type);
        if (!type) {
            if (!check)
                ERROR_NonFatalError("%s: Unknown object type, \"%s\"! Object will not be loaded.", "MAP_LoadMap",
                                    thing.type);
            continue;
        }
        if (!type->ReadMapData) {
            if (!check)
                ERROR_NonFatalError("%s: Object type \"%s\" is not a map object! Object will not be loaded.",
                                    "MAP_LoadMap", thing.type);
            continue;
        }
        MapReader record(thing.record.data(), thing.record.size());
        (check ? type->CheckMapData : type->ReadMapData)(type, record);
        // Errors surface through the reader's failed state after the call, with Reason giving the
        // text for the message.
        if (record.Failed()) {
            mapio_Message(message, "%s: Map %s is damaged (thing %zu: %s) and was not loaded!", "MAP_LoadMap", name, i,
                          record.Reason());
            return false;
        }
    }
    return true;
}

bool MAP_ImportMapFile(const MapFileData& data, const char* name, char (&message)[MAPFILE_MESSAGE_SIZE])
{
    // Records are appended to whatever model exists; MAP_LoadMapData clears it first. Face vertex
    // lists and zone face lists are copied unchanged, so their file indexes are used directly as
    // slot numbers.
    message[0] = 0;
    *MAP_GetMapInfo() = data.info;
    for (const MapFileVertex& in : data.vertices) {
        EditorVertex* v = MAP_GetVertex(MAP_CreateVertex());
        if (!v)
            return false;
        MAP_InitVertex(v);
        v->x = in.x;
        v->y = in.y;
        v->z = in.z;
        memcpy(v->values, in.values, sizeof(v->values));
    }
    for (const MapFileFace& in : data.faces) {
        EditorFace* face = MAP_GetFace(MAP_CreateFace());
        if (!face)
            return false;
        MAP_InitFace(face);
        face->vertices = in.vertices;
        face->props = in.props;
    }
    for (const MapFileZone& in : data.zones) {
        const uint32_t slot = MAP_CreateZone();
        EditorZone* zone = MAP_GetZone(slot);
        if (!zone)
            return false;
        zone->faces = in.faces;
        zone->type = in.type;
        zone->tag = in.tag;
        // A zone left with no faces is created and then deleted, freeing its slot rather than
        // keeping an empty zone.
        if (zone->faces.empty())
            MAP_DeleteZone(slot);
    }
    for (const MapFileGroup& in : data.groups) {
        const uint32_t slot = MAP_CreateGroup();
        EditorGroup* group = MAP_GetGroup(slot);
        if (!group)
            return false;
        // Group face indexes at or beyond the face slot count are dropped; zone face indexes get
        // no such check.
        for (uint32_t face : in.faces)
            if (face < MAP_GetNumFaces())
                group->faces.push_back(face);
        if (group->faces.empty())
            MAP_DeleteGroup(slot);
    }
    // A thing record that fails to read discards the whole import, not just that thing.
    if (!mapio_ReadThings(data, name, false, message)) {
        MAP_ClearMap();
        return false;
    }
    MAP_GetScript().assign(data.script.begin(), data.script.end());

    // The octree record is read against the file's face count and freed straight away; export
    // builds a new one on each save.
    MapReader octree(data.octree.data(), data.octree.size());
    if (!data.octree.empty())
        OCTREE_Read(octree, uint32_t(data.faces.size()));
    OCTREE_Free();

    // A map stored without a lightmap is lit by the game as it loads: the
    // title's "+" tells the mapper that a prebuilt one would need building.
    if (!data.lightmap.empty())
        editor::LIGHTMAP_SetLightMap(data.lightmap.data(), data.lightmap.size());
    // The out-of-date flag is set exactly when the file carried no lightmap.
    WINMAIN_SetLightMapOutOfDate(data.lightmap.empty());
    return true;
}

bool MAP_ReadMapFile(const char* path, MapFileData& data)
{
    mapio_ShowStatus("Reading map data...");
    std::vector<uint8_t> bytes;
    char message[MAPFILE_MESSAGE_SIZE];
    // A read failure skips parsing; either failure reports the message it filled.
    if (!MAPFILE_ReadFile(path, bytes, "MAP_LoadMap", message) ||
        MAPFILE_Parse(bytes.data(), bytes.size(), data, "MAP_LoadMap", path, message) != MapFileResult::Ok) {
        ERROR_NonFatalError("%s", message);
        return false;
    }
    // After a good parse every thing record is test-read, so a damaged record fails here before
    // the model is touched.
    return MAP_CheckMapThings(data, path);
}

bool MAP_CheckMapThings(const MapFileData& data, const char* path)
{
    char message[MAPFILE_MESSAGE_SIZE];
    if (!mapio_ReadThings(data, path, true, message)) {
        ERROR_NonFatalError("%s", message);
        return false;
    }
    return true;
}

bool MAP_LoadMap(const char* path)
{
    MapFileData data;
    if (!MAP_ReadMapFile(path, data)) {
        MAP_ClearMap();
        return false;
    }
    return MAP_LoadMapData(data, path);
}

bool MAP_LoadMapData(const MapFileData& data, const char* path)
{
    // Clearing first gives the import an empty model to fill.
    MAP_ClearMap();
    char message[MAPFILE_MESSAGE_SIZE];
    if (!MAP_ImportMapFile(data, path, message)) {
        ERROR_NonFatalError("%s", message);
        MAP_ClearMap();
        return false;
    }
    mapio_ShowStatus("Caching textures...");
    // Textures and meshes are resolved before face geometry is recomputed, and the renderer lists
    // are rebuilt only after every face has its geometry.
    MAP_PrecacheTextures();
    MAP_PrecacheMeshes();
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (EditorFace* face = MAP_GetFace(slot))
            MAP_UpdateFaceGeometry(face);
    EDITOR_ResetFaces();
    EDITOR_RebuildRenderLists();
    MAP_RelightFaces(false);
    MAP_SetMapLoaded(true);
    return true;
}

void MAP_PrecacheMeshes()
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    // Without the mesh hook nothing is done; the things' mesh records and texture lists stay as
    // they were.
    if (!hooks.findMesh)
        return;
    // Mesh names already reported in this call, so each missing mesh is reported once.
    std::vector<std::string> missing;
    CObjectIterator iterator("MeshMapObject");
    while (CObject* object = iterator.Next()) {
        CMeshMapObject* thing = dynamic_cast<CMeshMapObject*>(object);
        if (!thing)
            continue;
        // The texture entries may have gone with an archive: found afresh
        // below, or none.
        thing->replaceeTextures.clear();
        thing->replacementTextures.clear();
        // A type that names no mesh is drawn as the editor's cube.
        if (!thing->mesh[0]) {
            thing->meshRecord = nullptr;
            continue;
        }
        const EditorMesh* mesh = hooks.findMesh(thing->mesh);
        if (!mesh) {
            // Not installed, or its archive was removed: the thing is drawn
            // as the cube and keeps its mesh's name, so that the map loses
            // nothing; the error list names the file once.
            thing->meshRecord = nullptr;
            if (std::find(missing.begin(), missing.end(), thing->mesh) == missing.end()) {
                missing.emplace_back(thing->mesh);
                ERROR_NonFatalError("%s: Couldn't find mesh \"%s\"!", "MAP_PrecacheMeshes", thing->mesh);
            }
            continue;
        }
        thing->meshRecord = mesh;
        if (hooks.setupMeshScale)
            hooks.setupMeshScale(mesh, thing->radius, thing->radius, thing->height, thing->fittedScale);
        if (!thing->type)
            continue;
        // The two lists are built in step from the type's override sources and replacements; each
        // entry is whatever TEXTURE_FindTexture returns for that name.
        for (const std::string& name : thing->type->overrideSources)
            thing->replaceeTextures.push_back(TEXTURE_FindTexture(name.c_str()));
        for (const std::string& name : thing->type->overrideReplacements)
            thing->replacementTextures.push_back(TEXTURE_FindTexture(name.c_str()));
    }
}
