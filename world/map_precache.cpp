// Map precache: before play every texture and mesh the map needs is loaded
// and every name is turned into a record, so that nothing is loaded or
// looked up by name during play.
#include "world/map_internal.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/renderer.h"
#include "core/skybox.h"
#include "core/texture.h"
#include "core/timer.h"
#include "world/map_object_base.h"
#include "world/mesh.h"
#include "world/object.h"
#include "world/switch.h"

#include <cstdio>

// Every face's texture, the switch textures and each skybox side image are loaded first; the face
// and skybox texture pointers are then looked up only after TEXTURE_SortTextures.
void MAP_PrecacheTextures()
{
    uint32_t watch;
    TIMER_StartStopwatch(&watch);
    const uint32_t faces = MAP_GetNumFaces();
    for (uint32_t i = 0; i < faces; ++i)
        TEXTURE_LoadTexture(MAP_GetFace(i)->textureName, TEXTURE_MAP, true);
    SWITCH_PrecacheSwitchTextures();

    const MapListEntry* entry = MAP_GetMapInfo();
    // A map with no list entry is handled as one with no skybox, and an empty skybox name clears
    // the skybox.
    const char* skyBoxName = entry ? entry->info.skybox : "";
    if (skyBoxName[0]) {
        // A named skybox that SKYBOX_SetSkyBox rejects ends the program.
        if (!SKYBOX_SetSkyBox(skyBoxName))
            ERROR_FatalError("%s: Invalid skybox, \"%s\"!", "MAP_PrecacheTextures", skyBoxName);
        if (SkyBox* skyBox = SKYBOX_GetSkyBox())
            for (int side = 0; side < SKYBOX_NUM_FACES; ++side)
                skyBox->textures[side] = TEXTURE_LoadTexture(skyBox->images[side], TEXTURE_MAP, true);
    } else {
        SKYBOX_SetSkyBox(nullptr);
    }
    TEXTURE_SortTextures(TEXTURE_MAP);

    // The general "-notexture-.png" record is looked up once, at the first face whose texture
    // isn't found, and is then given to every such face.
    TextureRecord* missing = nullptr;
    for (uint32_t i = 0; i < faces; ++i) {
        MapFace* face = MAP_GetFace(i);
        face->texture = TEXTURE_FindTexture(face->textureName, TEXTURE_MAP);
        if (face->texture)
            continue;
        if (!missing)
            missing = TEXTURE_FindTexture("-notexture-.png", TEXTURE_GENERAL);
        face->texture = missing;
        // A tagged face is always reported; with gm_developer set, so is any face that is neither
        // FACE_NOT_RENDERED nor FACE_SKYBOX_VIEW.
        if (face->tag || (gm_developer.GetValue() && !(face->flags & (FACE_NOT_RENDERED | FACE_SKYBOX_VIEW))))
            CONSOLE_Printf(2, "%s: Unknown texture, \"%s\" on face %d!", "MAP_PrecacheTextures", face->textureName,
                           int(i));
    }
    SWITCH_CacheSwitchTextures();
    if (SkyBox* skyBox = SKYBOX_GetSkyBox())
        for (int side = 0; side < SKYBOX_NUM_FACES; ++side)
            skyBox->textures[side] = TEXTURE_FindTexture(skyBox->images[side], TEXTURE_MAP);
    TIMER_StopStopwatch(&watch);
    // The stopwatch value is printed as seconds and thousandths: 2345 prints "2.345".
    printf("Cached map/skybox textures in %d.%03d seconds\n", int(watch / 1000), int(watch % 1000));
}

// Every live map object (of any type derived from MapObject, objectdef
// types included), or only the mesh map objects.
template <class Visit> static void map_ForEachMapObject(const char* typeName, Visit visit)
{
    // Objects of the type for which MAPOBJECT_Get answers null are skipped.
    CObjectIterator it(typeName);
    for (CObject* object = it.Next(); object; object = it.Next())
        if (CMapObjectBase* mapObject = MAPOBJECT_Get(object))
            visit(mapObject);
}

// The bounding and victory meshes must load or the program ends; then each map object precaches
// its mesh, mesh map objects link their meshes, each map object precaches its texture, the mesh
// textures are resolved, and only then do mesh map objects link those textures.
void MAP_PrecacheMeshes()
{
    const MeshRecord* bounding = MESH_LoadMesh(MAP_BOUNDING_MESH);
    if (!bounding)
        ERROR_FatalError("%s: Couldn't load bounding mesh: %s!", "MAP_PrecacheMeshes", MAP_BOUNDING_MESH);
    RENDERER_SetBoundingMesh(bounding);
    if (!MESH_LoadMesh(MAP_VICTORY_MESH))
        ERROR_FatalError("%s: Couldn't load bounding mesh: %s!", "MAP_PrecacheMeshes", MAP_VICTORY_MESH);
    map_ForEachMapObject("MapObject", [](CMapObjectBase* object) { object->PrecacheMesh(); });
    map_ForEachMapObject("MeshMapObject",
                         [](CMapObjectBase* object) { object->LinkMesh("MAP_PrecacheMeshes", true); });
    map_ForEachMapObject("MapObject", [](CMapObjectBase* object) { object->PrecacheTexture(); });
    MESH_PrecacheTextures();
    map_ForEachMapObject("MeshMapObject",
                         [](CMapObjectBase* object) { object->LinkMeshTextures("MAP_PrecacheMeshes", false); });
}

void MAP_CacheMeshPointers()
{
    // Only looks up: a mesh not already loaded leaves the renderer with a null bounding mesh.
    RENDERER_SetBoundingMesh(MESH_FindMesh(MAP_BOUNDING_MESH));
    map_ForEachMapObject("MeshMapObject",
                         [](CMapObjectBase* object) { object->LinkMesh("MAP_CacheMeshPointers", false); });
}

void MAP_CacheMeshTexturePointers()
{
    // Mesh textures are resolved before the objects link them, as in MAP_PrecacheMeshes.
    MESH_PrecacheTextures();
    map_ForEachMapObject("MeshMapObject", [](CMapObjectBase* object) {
        object->LinkMeshTextures("MAP_CacheMeshTexturePointers", true);
    });
}
