/*
 * Implements the mesh weapon class. Objectdef keys fill the defaults kept in the type's default
 * instance, and each new weapon copies them in Initialize. A weapon made while the map runs links
 * its mesh and texture overrides at once; otherwise it is reached through the CMeshUser overrides.
 * Each weapon owns a cloned animation controller and a frame copy: Initialize or LinkMeshInstance
 * makes them, ApplyAnimationSets puts the named sets on tracks, UpdateAnimation poses the copy,
 * and FreeMeshInstance lets them go.
 */
#include "game/weapon_object.h"

#include "core/error.h"
#include "core/parser.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/mesh_map_object.h"
#include "game/player.h"
#include "platform/gfx/animation_controller.h"
#include "world/map.h"
#include "world/mesh.h"
#include "world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The defaults are read through reinterpret_cast out of the type's default instance. LendClass
// sizes instances as a weapon object, so that size must cover the defaults.
static_assert(sizeof(CMeshWeaponObject) >= sizeof(MeshWeaponDefaults), "the default instance holds the defaults");

static const char* const meshweapon_PARSE = "CMeshWeaponObject::ParseEntry";

CMeshWeaponObject* MESHWEAPON_Get(CObject* object)
{
    return dynamic_cast<CMeshWeaponObject*>(object);
}

// Null when there is no type or it has no default instance.
static MeshWeaponDefaults* meshweapon_Defaults(const ObjectType* type)
{
    return type && type->defaultInstance ? reinterpret_cast<MeshWeaponDefaults*>(type->defaultInstance.get())
                                         : nullptr;
}

bool MESHWEAPON_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    MeshWeaponDefaults* defaults = meshweapon_Defaults(type);
    // Without a default instance no key is taken, not even from the ancestors.
    if (!defaults)
        return false;
    if (TEXT_EqualNoCase(key, "animcallback")) {
        OBJECTTYPE_ParseAnimCallback(meshweapon_PARSE, type, value);
    } else if (TEXT_EqualNoCase(key, "mesh")) {
        TEXT_Copy(defaults->meshName, value);
    } else if (TEXT_EqualNoCase(key, "camerabone")) {
        TEXT_Copy(defaults->cameraBone, value);
    } else if (TEXT_EqualNoCase(key, "muzzlebone")) {
        TEXT_Copy(defaults->muzzleBone, value);
    } else if (TEXT_EqualNoCase(key, "pivotbone")) {
        TEXT_Copy(defaults->pivotBone, value);
    } else if (TEXT_EqualNoCase(key, "textureoverride")) {
        OBJECTTYPE_ParseTextureOverride(meshweapon_PARSE, type, value);
    } else if (TEXT_EqualNoCase(key, "radius")) {
        // Radius and height are stored as 16.16; for example, "1.5" becomes 98304.
        defaults->radius = int32_t(atof(value) * 65536.0);
    } else if (TEXT_EqualNoCase(key, "height")) {
        defaults->height = int32_t(atof(value) * 65536.0);
    } else if (TEXT_EqualNoCase(key, "scalex")) {
        defaults->scale[0] = float(atof(value));
    } else if (TEXT_EqualNoCase(key, "scaley")) {
        defaults->scale[1] = float(atof(value));
    } else if (TEXT_EqualNoCase(key, "scalez")) {
        defaults->scale[2] = float(atof(value));
    } else if (TEXT_EqualNoCase(key, "offset")) {
        defaults->offset[0] = float(atof(value));
        // The y and z parts are the next two parser tokens. A missing token reads as empty text,
        // which atof makes 0.
        for (int axis = 1; axis < 3; ++axis)
            defaults->offset[axis] = float(atof(PARSER_NextToken() ? PARSER_GetToken() : ""));
    } else if (TEXT_EqualNoCase(key, "lagpositionoffset")) {
        defaults->lagPositionOffset = float(atof(value));
    } else if (TEXT_EqualNoCase(key, "lagangleoffset")) {
        defaults->lagAngleOffset = float(atof(value));
    } else {
        // Unknown keys go up the type's ancestors only when tryParents is set, parsed there by
        // this same function. False means the key was not taken.
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, MESHWEAPON_ParseEntry);
    }
    return true;
}

CMeshWeaponObject::~CMeshWeaponObject()
{
    FreeMeshInstance();
}

void CMeshWeaponObject::FreeMeshInstance()
{
    GFX_Release(animationController);
    animationController = nullptr;
    MESH_FreeClonedFrame(frameCopy);
    frameCopy = nullptr;
    // The rotation frames point into the frame copy, so they are cleared with it. The rotations
    // themselves stay.
    for (WeaponBoneRotation& rotation : boneRotations)
        rotation.frame = nullptr;
}

void CMeshWeaponObject::Initialize()
{
    CObject::Initialize();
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
    animationState = 0;
    holdFlag = 0;
    animationPeriod = animationTime = 0;
    animationSpeed = 1.0f;
    std::fill(fitScale, fitScale + 3, 0.0f);
    currentTrack = 0;
    mesh = nullptr;
    owner = nullptr;
    // Releases any controller and frame copy that an earlier initialisation left, so
    // re-initialising keeps no stale ones; both are null afterwards.
    FreeMeshInstance();
    trackAnimation[0][0] = trackAnimation[1][0] = secondaryAnimation[0] = 0;
    // Outside a running map the weapon stops here, with no mesh linked and no instance made.
    if (MAP_GetMapState() != MAPSTATE_RUNNING)
        return;
    // Made during play (given): link to the mesh and textures now, loading
    // what is not loaded yet.
    static const char* const function = "CMeshWeaponObject::Initialize";
    mesh = MESH_FindMesh(meshName);
    // Whether the mesh was already loaded decides below which map caches are rebuilt.
    const bool meshWasLoaded = mesh != nullptr;
    const size_t pairs =
        type ? std::min(type->textureOverrideSources.size(), type->textureOverrideReplacements.size()) : 0;
    firstNameTextures.clear();
    secondNameTextures.clear();
    bool textureMissing = false;
    for (size_t i = 0; i < pairs; ++i) {
        firstNameTextures.push_back(TEXTURE_FindTexture(type->textureOverrideSources[i].name, TEXTURE_MESH));
        secondNameTextures.push_back(TEXTURE_FindTexture(type->textureOverrideReplacements[i].name, TEXTURE_MESH));
        // A single missing texture in any pair is enough to link all overrides, with loading,
        // below.
        textureMissing = textureMissing || !firstNameTextures.back() || !secondNameTextures.back();
    }
    if (!meshWasLoaded) {
        MESH_LoadMesh(meshName);
        MAP_CacheMeshPointers();
    }
    if (textureMissing) {
        LinkMeshTextures(function, true);
        TEXTURE_SortTextures(TEXTURE_MESH);
    }
    // The texture pointer cache is rebuilt only when a mesh or texture had to be brought in.
    if (!meshWasLoaded || textureMissing)
        MAP_CacheMeshTexturePointers();
    // Unlike LinkMesh, all three axes take the radius here; for example, a radius of 131072 gives
    // 2.0 for each.
    const float r = float(radius) / 65536.0f;
    RENDERER_SetupMeshScale(mesh, r, r, r, fitScale);
    // Each clone is made only when absent, so an existing controller or frame copy is kept.
    if (mesh && mesh->animController && !animationController)
        MESH_CloneAnimationController(mesh->animController, &animationController);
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

void CMeshWeaponObject::LinkMesh(const char* function, bool computeScale)
{
    mesh = MESH_FindMesh(meshName);
    if (!mesh) {
        // A missing mesh is fatal. The message names the caller, the mesh and the type, or an
        // empty name when there is no type.
        ERROR_FatalError("%s: Couldn't find mesh \"%s\" for object \"%s\"!", function, meshName,
                         type ? type->name : "");
        return;
    }
    if (computeScale) {
        const float r = float(radius) / 65536.0f;
        // Height may be negative, so its magnitude is taken. For example, radius 65536 and height
        // -131072 give scales of 1, 1 and 2.
        RENDERER_SetupMeshScale(mesh, r, r, std::fabs(float(height) / 65536.0f), fitScale);
    }
}

void CMeshWeaponObject::LinkMeshTextures(const char* function, bool load)
{
    MESHMAPOBJECT_LinkTextureOverrides(type, firstNameTextures, secondNameTextures, function, load);
}

void CMeshWeaponObject::LinkMeshInstance()
{
    if (!mesh)
        return;
    if (mesh->animController && !animationController)
        MESH_CloneAnimationController(mesh->animController, &animationController);
    // The sets go on before a new frame copy is made, so the UpdateAnimation below already poses
    // with the chosen tracks.
    ApplyAnimationSets();
    if (!frameCopy && mesh->frameRoot) {
        MESH_CloneFrame(mesh->frameRoot, &frameCopy);
        MESH_SetupBoneMatrixPointers(frameCopy, frameCopy);
        UpdateAnimation();
    }
    for (WeaponBoneRotation& rotation : boneRotations)
        rotation.frame = static_cast<MeshFrame*>(GFX_FrameFind(frameCopy, rotation.boneName));
    CPlayer* player = PLAYER_GetPlayer();
    if (player && player->currentWeapon == this)
        player->SetWeapon(this);
}

// The set of that name with a reference (release it), or null.
static GfxAnimationSet* meshweapon_FindSet(GfxAnimationController* controller, const char* name)
{
    GfxAnimationSet* set = nullptr;
    // An empty name, a missing controller or a failed lookup gives null, with no reference taken.
    if (!controller || !name[0] || controller->GetAnimationSetByName(name, &set) != GFX_OK)
        return nullptr;
    return set;
}

void CMeshWeaponObject::ApplyAnimationSets()
{
    // Track 0 takes the primary set and track 1 is switched off, both with their events dropped.
    // The period is kept for the held state in UpdateAnimation.
    if (GfxAnimationSet* set = meshweapon_FindSet(animationController, trackAnimation[0])) {
        animationController->UnkeyAllTrackEvents(0);
        animationController->UnkeyAllTrackEvents(1);
        animationPeriod = set->GetPeriod();
        // The controller starts again at time 0 with the track at its
        // start: the next update advances both to the animation time, so the
        // pose is that of the animation time and not of twice it.
        animationController->ResetTime();
        currentTrack = 0;
        animationController->SetTrackAnimationSet(0, set);
        animationController->SetTrackPosition(0, 0.0);
        animationController->SetTrackEnable(0, true);
        animationController->SetTrackEnable(1, false);
        animationController->SetTrackWeight(0, 1.0f);
        // Gives back the reference that meshweapon_FindSet took.
        set->Release();
    }
    // The secondary set plays on track 2 beside the primary, at full weight.
    if (GfxAnimationSet* set = meshweapon_FindSet(animationController, secondaryAnimation)) {
        animationController->UnkeyAllTrackEvents(2);
        animationController->SetTrackAnimationSet(2, set);
        animationController->SetTrackPosition(2, 0.0);
        animationController->SetTrackEnable(2, true);
        animationController->SetTrackWeight(2, 1.0f);
        set->Release();
    }
}

void CMeshWeaponObject::UpdateAnimation()
{
    const CPlayer* carrier = dynamic_cast<const CPlayer*>(owner);
    // When a player carrying the weapon has a weapon bone matrix, the weapon's own matrix stays
    // identity. Otherwise it is built from the scale times the fit scale, then the offset.
    if (carrier && carrier->weaponBoneMatrix) {
        GFX_MatrixIdentity(&worldMatrix);
    } else {
        GfxMatrix scaling, moved;
        GFX_MatrixScaling(&scaling, scale[0] * fitScale[0], scale[1] * fitScale[1], scale[2] * fitScale[2]);
        GFX_MatrixTranslation(&moved, offset[0], offset[1], offset[2]);
        GFX_MatrixMultiply(&worldMatrix, &scaling, &moved);
    }
    if (animationController) {
        // State 4 holds the current track at its last pose. Its position sits just short of the
        // period's end, the other track is off at zero weight, and a zero advance applies this.
        if (animationState == 4) {
            animationController->SetTrackPosition(currentTrack, animationPeriod - 0.00001);
            animationController->SetTrackWeight(currentTrack, 1.0f);
            animationController->SetTrackEnable(currentTrack, true);
            animationController->SetTrackEnable(1 - currentTrack, false);
            animationController->SetTrackWeight(1 - currentTrack, 0.0f);
            animationController->AdvanceTime(0.0);
        } else {
            // Advancing by the difference brings the controller's clock to exactly animationTime.
            // For example, with the clock at 1.2 and the animation at 1.5, it advances 0.3.
            animationController->AdvanceTime(animationTime - animationController->GetTime());
        }
    }
    if (mesh && mesh->frameRoot && frameCopy) {
        // The mesh's shared frames are posed with this weapon's matrix. Their combined matrices
        // are then copied into this weapon's own frame copy, so weapons sharing a mesh keep
        // separate poses.
        MESH_UpdateFrameMatrices(mesh->frameRoot, &worldMatrix);
        MESH_CopyCombinedMatrices(mesh->frameRoot, frameCopy);
    }
}

static CObject* meshweapon_Create(ObjectType* type)
{
    CMeshWeaponObject* weapon = new CMeshWeaponObject;
    // The type is set first because Initialize reads the defaults through it.
    weapon->type = type;
    weapon->Initialize();
    return weapon;
}

static void meshweapon_Delete(CObject* object)
{
    // Deleting null does nothing, so an object of another class is not deleted here.
    delete MESHWEAPON_Get(object);
}

static void meshweapon_Init(CObject* object)
{
    if (CMeshWeaponObject* weapon = MESHWEAPON_Get(object))
        weapon->Initialize();
}

static void meshweapon_OnRemove(CObject* object)
{
    if (CMeshWeaponObject* weapon = MESHWEAPON_Get(object))
        weapon->FreeMeshInstance();
}

static void meshweapon_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement)
{
    CMeshWeaponObject* weapon = MESHWEAPON_Get(object);
    // When the carrier is being replaced, the weapon passes to the replacement. A weapon with any
    // other owner is untouched.
    if (weapon && weapon->owner == removed)
        weapon->owner = replacement;
}

void MESHWEAPON_LendClass()
{
    // The static description lives as long as the registration needs it. Its lambda fills in a
    // type's hooks and instance size.
    static const ObjectTypeClass weaponClass = {
        [](ObjectType& type) {
            type.ParseEntry = MESHWEAPON_ParseEntry;
            type.Create = meshweapon_Create;
            type.Delete = meshweapon_Delete;
            type.Init = meshweapon_Init;
            type.OnRemove = meshweapon_OnRemove;
            type.ObjectRemoved = meshweapon_ObjectRemoved;
            type.instanceSize = sizeof(CMeshWeaponObject);
        },
        nullptr,
    };
    OBJECTTYPE_SetBuiltinClass("MeshWeaponObject", &weaponClass);
}
