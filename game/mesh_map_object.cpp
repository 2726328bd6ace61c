#include "game/mesh_map_object.h"

#include "core/error.h"
#include "core/renderer.h"
#include "core/texture.h"
#include "platform/gfx/types.h"
#include "world/mesh.h"
#include "world/object_type.h"

#include <algorithm>
#include <cstdlib>

CMeshMapObject::~CMeshMapObject()
{
    GFX_SafeRelease(occlusionQuery);
    GFX_SafeRelease(shadowQuery);
}

void CMeshMapObject::Render()
{
    RENDERER_RenderMeshMapObject(this);
}

void CMeshMapObject::PrecacheMesh()
{
    MESH_LoadMesh(meshFile);
}

void CMeshMapObject::LinkMesh(const char* function, bool computeScale)
{
    mesh = MESH_FindMesh(meshFile);
    if (!mesh) {
        ERROR_FatalError("%s: Couldn't find mesh \"%s\" for object \"%s\"!", function, meshFile,
                         type ? type->name : "");
        return;
    }
    if (!computeScale)
        return;
    if (meshScale[0] == 0 && meshScale[1] == 0 && meshScale[2] == 0) {
        const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type);
        const float side = defaults ? float(defaults->radius) / 65536.0f : 0.0f;
        const float tall = defaults ? float(std::abs(int64_t(defaults->height))) / 65536.0f : 0.0f;
        RENDERER_SetupMeshScale(mesh, side, side, tall, meshScale);
    }
    scaleComputed = 1;
}

void CMeshMapObject::LinkMeshTextures(const char* function, bool load)
{
    if (!type)
        return;
    const size_t pairs = std::min(type->textureOverrideSources.size(), type->textureOverrideReplacements.size());
    firstNameTextures.assign(pairs, nullptr);
    secondNameTextures.assign(pairs, nullptr);
    for (size_t i = 0; i < pairs; ++i) {
        const char* source = type->textureOverrideSources[i].name;
        const char* replacement = type->textureOverrideReplacements[i].name;
        firstNameTextures[i] =
            load ? TEXTURE_LoadTexture(source, TEXTURE_MESH, true) : TEXTURE_FindTexture(source, TEXTURE_MESH);
        secondNameTextures[i] = load ? TEXTURE_LoadTexture(replacement, TEXTURE_MESH, true)
                                     : TEXTURE_FindTexture(replacement, TEXTURE_MESH);
        if (!secondNameTextures[i])
            ERROR_FatalError("%s: Couldn't find replacee texture \"%s\" for object \"%s\"!", function, replacement,
                             type->name);
    }
}

static CObject* meshmapobject_Create(ObjectType* type)
{
    CMeshMapObject* object = new CMeshMapObject;
    object->type = type;
    object->Initialize();
    RENDERER_CreateMeshObjectQueries(object);
    return object;
}

void MESHMAPOBJECT_LendClass()
{
    static const ObjectTypeClass meshClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.Create = meshmapobject_Create;
            type.instanceSize = sizeof(CMeshMapObject);
        },
        MAPOBJECT_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("MeshMapObject", &meshClass);
}
