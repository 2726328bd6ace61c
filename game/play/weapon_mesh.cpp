// Mesh weapons: the view model's objectdef keys, its set-up, and its mesh,
// textures, controller and frames as the map's precache and a give during
// play link them.
#include "game/play/weapon_object.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/parser.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "gfx/animation_controller.h"
#include "game/world/map.h"
#include "game/world/mesh.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

static const char* const meshweapon_PARSE = "CMeshWeaponObject::ParseEntry";

// Returns the type's default instance read as a mesh weapon block, or null when the type is null,
// has no default instance, or its instance is smaller than the block. The size test is what keeps
// a smaller instance from being written through the longer block.
static MeshWeaponDefaults* meshweapon_Defaults(const ObjectType* type)
{
    return type && type->defaultInstance && type->instanceSize >= sizeof(MeshWeaponDefaults)
               ? reinterpret_cast<MeshWeaponDefaults*>(type->defaultInstance.get())
               : nullptr;
}

// A type without a usable block answers false for every key. A known key is stored and answers
// true. An unknown key goes to the ancestors' parsers (with this function passed along) only when
// tryParents is set, and is false otherwise.
bool MESHWEAPON_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    MeshWeaponDefaults* defaults = meshweapon_Defaults(type);
    if (!defaults)
        return false;
    const auto is = [key](const char* name) { return TEXT_EqualNoCase(key, name); };
    if (is("animcallback")) {
        OBJECTTYPE_ParseAnimCallback(meshweapon_PARSE, type, value);
    } else if (is("mesh")) {
        TEXT_Copy(defaults->meshName, value);
    } else if (is("camerabone")) {
        TEXT_Copy(defaults->cameraBone, value);
    } else if (is("muzzlebone")) {
        TEXT_Copy(defaults->muzzleBone, value);
    } else if (is("pivotbone")) {
        TEXT_Copy(defaults->pivotBone, value);
    } else if (is("textureoverride")) {
        OBJECTTYPE_ParseTextureOverride(meshweapon_PARSE, type, value);
    } else if (is("radius")) {
        // The value is read as a real number and stored 16.16, truncated toward zero: "1.5" gives
        // 98304 (0x18000).
        defaults->radius = int32_t(atof(value) * 65536.0);
    } else if (is("height")) {
        defaults->height = int32_t(atof(value) * 65536.0);
    } else if (is("scalex")) {
        defaults->scale[0] = float(atof(value));
    } else if (is("scaley")) {
        defaults->scale[1] = float(atof(value));
    } else if (is("scalez")) {
        defaults->scale[2] = float(atof(value));
    } else if (is("offset")) {
        // Reads three numbers, the value and then two more tokens, so "offset 1 2 3" fills x, y
        // and z in that order.
        defaults->offset[0] = float(atof(value));
        for (int axis = 1; axis < 3; ++axis)
            defaults->offset[axis] = float(atof(DEFINITION_NextToken()));
    } else if (is("lagpositionoffset")) {
        defaults->lagPositionOffset = float(atof(value));
    } else if (is("lagangleoffset")) {
        defaults->lagAngleOffset = float(atof(value));
    } else {
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, MESHWEAPON_ParseEntry);
    }
    return true;
}

CMeshWeaponObject::~CMeshWeaponObject()
{
    FreeMeshInstance();
}

// Both pointers are nulled after release so a later call, as from the destructor after OnRemove,
// passes null rather than a freed pointer. The bone records keep their names but lose their
// frames, which pointed into the freed copy; FindRotatedBones finds them again.
void CMeshWeaponObject::FreeMeshInstance()
{
    GFX_Release(animationController);
    animationController = nullptr;
    MESH_FreeClonedFrame(frameCopy);
    frameCopy = nullptr;
    for (WeaponBoneRotation& rotation : boneRotations)
        rotation.frame = nullptr;
}

// The base set-up runs first, then the block's values are copied over the view-model fields.
// Unless the map is running, this stops after the reset and leaves the mesh, textures, controller
// and frames to the mesh-user link calls.
void CMeshWeaponObject::Initialize()
{
    CWeaponObject::Initialize();
    if (const MeshWeaponDefaults* defaults = meshweapon_Defaults(type)) {
        TEXT_Copy(meshName, defaults->meshName);
        TEXT_Copy(cameraBone, defaults->cameraBone);
        TEXT_Copy(muzzleBone, defaults->muzzleBone);
        TEXT_Copy(pivotBone, defaults->pivotBone);
        radius = defaults->radius;
        height = defaults->height;
        std::copy(defaults->scale, defaults->scale + 3, scale);
        std::copy(defaults->offset, defaults->offset + 3, offset);
        lagPositionOffset = defaults->lagPositionOffset;
        lagAngleOffset = defaults->lagAngleOffset;
    }
    animationState = WEAPONANIM_NONE;
    holdFlag = 0;
    animationPeriod = animationTime = 0;
    animationSpeed = 1.0f;
    std::fill(fitScale, fitScale + 3, 0.0f);
    currentTrack = 0;
    mesh = nullptr;
    owner = nullptr;
    FreeMeshInstance();
    trackAnimation[0][0] = trackAnimation[1][0] = secondaryAnimation[0] = 0;
    // Set-up during a load or precache stops here with no mesh, controller or frame copy.
    if (MAP_GetMapState() != MAPSTATE_RUNNING)
        return;
    // Made during play (given): link to the mesh and textures now, loading
    // what is not loaded yet.
    static const char* const function = "CMeshWeaponObject::Initialize";
    mesh = MESH_FindMesh(meshName);
    const bool meshWasLoaded = mesh != nullptr;
    // Its result decides whether the override textures are linked with loading and the mesh
    // textures sorted again.
    const bool textureMissing = MESHMAPOBJECT_FindTextureOverrides(type, firstNameTextures, secondNameTextures);
    if (!meshWasLoaded) {
        mesh = MESH_LoadMesh(meshName);
        // A newly loaded mesh makes the map cache its mesh pointers again.
        MAP_CacheMeshPointers();
    }
    if (textureMissing) {
        LinkMeshTextures(function, true);
        TEXTURE_SortTextures(TEXTURE_MESH);
    }
    if (!meshWasLoaded || textureMissing)
        MAP_CacheMeshTexturePointers();
    // Here all three axes use the radius; LinkMesh uses the height's magnitude for the third. A
    // radius of 0x18000 scales by 1.5.
    const float r = float(radius) / 65536.0f;
    RENDERER_SetupMeshScale(mesh, r, r, r, fitScale);
    if (mesh && mesh->animController && !animationController)
        MESH_CloneAnimationController(mesh->animController, &animationController);
    // The frames are cloned only once. Their bone matrix pointers are set up within the copy
    // itself, and then the copy is posed at the current animation time.
    if (mesh && mesh->frameRoot && !frameCopy) {
        MESH_CloneFrame(mesh->frameRoot, &frameCopy);
        MESH_SetupBoneMatrixPointers(frameCopy, frameCopy);
        UpdateAnimation();
    }
}

void CMeshWeaponObject::Render()
{
    RENDERER_RenderMeshWeaponObject(this);
}

void CMeshWeaponObject::PrecacheMesh()
{
    MESH_LoadMesh(meshName);
}

// Rebuilds both lists so that entry i of each is the source and replacement texture of pair i.
// Entries beyond the shorter of the type's two lists are ignored, and a null type leaves both
// lists empty.
void CMeshWeaponObject::PrecacheTexture()
{
    firstNameTextures.clear();
    secondNameTextures.clear();
    if (!type)
        return;
    const size_t pairs = std::min(type->textureOverrideSources.size(), type->textureOverrideReplacements.size());
    for (size_t i = 0; i < pairs; ++i) {
        firstNameTextures.push_back(TEXTURE_LoadTexture(type->textureOverrideSources[i].name, TEXTURE_MESH, true));
        secondNameTextures.push_back(
            TEXTURE_LoadTexture(type->textureOverrideReplacements[i].name, TEXTURE_MESH, true));
    }
}

// A mesh that is not loaded is a fatal error. With computeScale, x and y are fitted to the radius
// and the third axis to the height's magnitude: radius 65536 and height -131072 give 1, 1 and 2.
void CMeshWeaponObject::LinkMesh(const char* function, bool computeScale)
{
    mesh = MESH_FindMesh(meshName);
    if (!mesh) {
        ERROR_FatalError("%s: Couldn't find mesh \"%s\" for object \"%s\"!", function, meshName,
                         type ? type->name : "");
        return;
    }
    if (computeScale) {
        const float r = float(radius) / 65536.0f;
        RENDERER_SetupMeshScale(mesh, r, r, std::fabs(float(height) / 65536.0f), fitScale);
    }
}

void CMeshWeaponObject::LinkMeshTextures(const char* function, bool load)
{
    MESHMAPOBJECT_LinkTextureOverrides(type, firstNameTextures, secondNameTextures, function, load);
}

// Without a frame copy every record's frame is null.
void CMeshWeaponObject::FindRotatedBones()
{
    for (WeaponBoneRotation& rotation : boneRotations)
        rotation.frame =
            frameCopy ? static_cast<MeshFrame*>(GFX_FrameFind(frameCopy, rotation.boneName)) : nullptr;
}

// The order matters. The controller must exist before the stored animation names are applied to
// it, and the frame copy must exist before the bones are looked up in it. Without a mesh, nothing
// is done.
void CMeshWeaponObject::LinkMeshInstance()
{
    if (!mesh)
        return;
    if (mesh->animController && !animationController)
        MESH_CloneAnimationController(mesh->animController, &animationController);
    ApplyAnimationSets();
    if (!frameCopy && mesh->frameRoot) {
        MESH_CloneFrame(mesh->frameRoot, &frameCopy);
        MESH_SetupBoneMatrixPointers(frameCopy, frameCopy);
        UpdateAnimation();
    }
    FindRotatedBones();
    CPlayer* player = PLAYER_GetPlayer();
    if (player && player->currentWeapon == this)
        player->SetWeapon(this);
}
