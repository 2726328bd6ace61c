// Map precache: before play every texture and mesh the map needs is loaded
// and every name is turned into a record, so that nothing is loaded or
// looked up by name during play.
#include "game/world/map_internal.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/renderer.h"
#include "core/skybox.h"
#include "core/texture.h"
#include "core/timer.h"
#include "game/world/map_object_base.h"
#include "game/world/mesh.h"
#include "game/world/mesh_user.h"
#include "game/world/object.h"
#include "game/world/switch.h"

#include <cstdio>

void MAP_PrecacheTextures()
{
    uint32_t watch;
    // The stopwatch total is printed at the end as seconds and milliseconds: 2345 prints "2.345".
    TIMER_StartStopwatch(&watch);
    const uint32_t faces = MAP_GetNumFaces();
    // Every face texture and the switch textures are loaded before the sort, so the sort covers
    // them all; face pointers are only taken after it.
    for (uint32_t i = 0; i < faces; ++i)
        TEXTURE_LoadTexture(MAP_GetFace(i)->textureName, TEXTURE_MAP, true);
    SWITCH_PrecacheSwitchTextures();

    const MapListEntry* entry = MAP_GetMapInfo();
    // Without a map list entry the name is empty, so the sky box is cleared, just as for a map
    // that names none.
    const char* skyBoxName = entry ? entry->info.skybox : "";
    if (skyBoxName[0]) {
        if (!SKYBOX_SetSkyBox(skyBoxName))
            ERROR_FatalError("%s: Invalid skybox, \"%s\"!", "MAP_PrecacheTextures", skyBoxName);
        // Sky box images go into the map texture set too; these pointers are replaced by fresh
        // lookups after the sort.
        if (SkyBox* skyBox = SKYBOX_GetSkyBox())
            for (int side = 0; side < SKYBOX_NUM_FACES; ++side)
                skyBox->textures[side] = TEXTURE_LoadTexture(skyBox->images[side], TEXTURE_MAP, true);
    } else {
        SKYBOX_SetSkyBox(nullptr);
    }
    TEXTURE_SortTextures(TEXTURE_MAP);

    // The fallback record is looked up only once, when the first face without a texture is met.
    TextureRecord* missing = nullptr;
    for (uint32_t i = 0; i < faces; ++i) {
        MapFace* face = MAP_GetFace(i);
        face->texture = TEXTURE_FindTexture(face->textureName, TEXTURE_MAP);
        if (face->texture)
            continue;
        if (!missing)
            missing = TEXTURE_FindTexture("-notexture-.png", TEXTURE_GENERAL);
        face->texture = missing;
        // A tagged face is always reported. Other faces are reported only in developer mode, and
        // only when they are rendered and are not sky box view faces.
        if (face->tag || (gm_developer.GetValue() && !(face->flags & (FACE_NOT_RENDERED | FACE_SKYBOX_VIEW))))
            CONSOLE_Printf(2, "%s: Unknown texture, \"%s\" on face %d!", "MAP_PrecacheTextures", face->textureName,
                           int(i));
    }
    // The switch textures' pointers are also taken only after the sort.
    SWITCH_CacheSwitchTextures();
    if (SkyBox* skyBox = SKYBOX_GetSkyBox())
        for (int side = 0; side < SKYBOX_NUM_FACES; ++side)
            skyBox->textures[side] = TEXTURE_FindTexture(skyBox->images[side], TEXTURE_MAP);
    TIMER_StopStopwatch(&watch);
    printf("Cached map/skybox textures in %d.%03d seconds\n", int(watch / 1000), int(watch % 1000));
}

// Every live map object (of any type derived from MapObject, objectdef
// types included).
template <class Visit> static void map_ForEachMapObject(Visit visit)
{
    // The iterator also yields derived types; MAPOBJECT_Get returns null for any object that is
    // not a map object, which skips it.
    CObjectIterator it("MapObject");
    for (CObject* object = it.Next(); object; object = it.Next())
        if (CMapObjectBase* mapObject = MAPOBJECT_Get(object))
            visit(mapObject);
}

// Every live object of the type (or derived) that shows a mesh.
template <class Visit> static void map_ForEachMeshUser(const char* typeName, Visit visit)
{
    CObjectIterator it(typeName);
    for (CObject* object = it.Next(); object; object = it.Next())
        if (CMeshUser* user = MESHUSER_Get(object))
            visit(user);
}

static const char* const map_MESH_OBJECTS = "MeshMapObject";
static const char* const map_MESH_WEAPONS = "MeshWeaponObject";

void MAP_PrecacheMeshes()
{
    static const char* const function = "MAP_PrecacheMeshes";
    // A missing bounding mesh stops the game. The victory mesh's result is ignored.
    const MeshRecord* bounding = MESH_LoadMesh(MAP_BOUNDING_MESH);
    if (!bounding)
        ERROR_FatalError("%s: Couldn't load bounding mesh: %s!", function, MAP_BOUNDING_MESH);
    RENDERER_SetBoundingMesh(bounding);
    MESH_LoadMesh(MAP_VICTORY_MESH);
    // Meshes are loaded first, then linked, then their textures are precached, and only after
    // MESH_PrecacheTextures are the texture links and instances made.
    map_ForEachMapObject([](CMapObjectBase* object) { object->PrecacheMesh(); });
    map_ForEachMeshUser(map_MESH_WEAPONS, [](CMeshUser* weapon) { weapon->PrecacheMesh(); });
    map_ForEachMeshUser(map_MESH_OBJECTS, [](CMeshUser* object) { object->LinkMesh(function, true); });
    map_ForEachMeshUser(map_MESH_WEAPONS, [](CMeshUser* weapon) { weapon->LinkMesh(function, true); });
    map_ForEachMapObject([](CMapObjectBase* object) { object->PrecacheTexture(); });
    map_ForEachMeshUser(map_MESH_WEAPONS, [](CMeshUser* weapon) { weapon->PrecacheTexture(); });
    MESH_PrecacheTextures();
    for (const char* typeName : {map_MESH_OBJECTS, map_MESH_WEAPONS})
        map_ForEachMeshUser(typeName, [](CMeshUser* user) {
            user->LinkMeshTextures(function, false);
            user->LinkMeshInstance();
        });
}

void MAP_CacheMeshPointers()
{
    // This only finds meshes by name again, loading nothing, and relinks each mesh user.
    RENDERER_SetBoundingMesh(MESH_FindMesh(MAP_BOUNDING_MESH));
    for (const char* typeName : {map_MESH_OBJECTS, map_MESH_WEAPONS})
        map_ForEachMeshUser(typeName, [](CMeshUser* user) { user->LinkMesh("MAP_CacheMeshPointers", false); });
}

void MAP_CacheMeshTexturePointers()
{
    // Textures are precached again before every mesh user relinks its texture pointers.
    MESH_PrecacheTextures();
    for (const char* typeName : {map_MESH_OBJECTS, map_MESH_WEAPONS})
        map_ForEachMeshUser(typeName,
                            [](CMeshUser* user) { user->LinkMeshTextures("MAP_CacheMeshTexturePointers", true); });
}
