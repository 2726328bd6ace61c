/*
 * Gives map objects a mesh. Objectdef keys fill a defaults block kept inside the type's default
 * instance, and Initialize copies that block into each object. Once the map is running, Initialize
 * also finds or loads the mesh and override textures and clones the mesh's animation controller
 * and frame tree for the object. Before play, the precache methods load the mesh or textures of
 * the object's own type and, through temporary objects, of its projectile and give item types; a
 * per-thread stack keeps a type from being precached inside itself. Each tick advances the blend,
 * the shadow fade and the animation, and rebuilds the world matrix when position, angles or a turn
 * have changed; Render makes the same check before drawing. The callbacks and defaults are
 * installed through the class lent under "MeshMapObject".
 */
#include "game/play/mesh_map_object.h"

#include "core/error.h"
#include "core/parser.h"
#include "core/text.h"
#include "core/texture.h"
#include "gfx/animation_controller.h"
#include "gfx/types.h"
#include "game/world/map.h"
#include "game/world/mesh.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// meshmapobject_Block reinterprets the default instance as the defaults block, so the object class
// must be at least as large as that block.
static_assert(sizeof(CMeshMapObject) >= sizeof(MeshMapObjectDefaults), "the default instance holds the defaults");

static const char* const meshmapobject_PARSE = "CMeshMapObject::ParseEntry";

CMeshMapObject* MESHMAPOBJECT_Get(CObject* object)
{
    // This returns null for any object whose class does not derive from CMeshMapObject.
    return dynamic_cast<CMeshMapObject*>(object);
}

const CMeshMapObject* MESHMAPOBJECT_Get(const CObject* object)
{
    return dynamic_cast<const CMeshMapObject*>(object);
}

// The default instance of a type whose class holds a mesh object's block
// (its parents are not yet resolved while its keys are read).
static MeshMapObjectDefaults* meshmapobject_Block(const ObjectType* type)
{
    // The instance size check keeps the reinterpret below within the allocated default instance.
    if (!type || !type->defaultInstance || type->instanceSize < sizeof(MeshMapObjectDefaults))
        return nullptr;
    return reinterpret_cast<MeshMapObjectDefaults*>(type->defaultInstance.get());
}

MeshMapObjectDefaults* MESHMAPOBJECT_GetDefaults(const ObjectType* type)
{
    // Only types descending from the built-in mesh type qualify. ParseEntry uses the raw block
    // instead, because ancestry is not settled while keys are read.
    return OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_MESHMAPOBJECT)) ? meshmapobject_Block(type)
                                                                                        : nullptr;
}

// ---------------------------------------------------------------------------
// objectdef keys.

// "{" x "," y "," z "}" into a 16.16 corner; value is the "{".
static void meshmapobject_ParseBoxCorner(const char* value, int32_t corner[3])
{
    char numbers[3][PARSER_TOKEN_SIZE];
    // The reader returns the character it expected but did not find, or 0 on success.
    if (const char wanted = MAPOBJECT_ReadTriple(value, numbers)) {
        ERROR_FatalError("%s: Expected '%c' in renderingboundingboxoffset definition.", meshmapobject_PARSE, wanted);
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
        corner[axis] = int32_t(atof(numbers[axis]) * 65536.0);
}

bool MESHMAPOBJECT_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    MeshMapObjectDefaults* defaults = meshmapobject_Block(type);
    // A type without a large enough default instance does not take mesh keys at all.
    if (!defaults)
        return false;
    if (TEXT_EqualNoCase(key, "animcallback")) {
        OBJECTTYPE_ParseAnimCallback(meshmapobject_PARSE, type, value);
    } else if (TEXT_EqualNoCase(key, "scalex")) {
        defaults->scale[0] = float(atof(value));
    } else if (TEXT_EqualNoCase(key, "scaley")) {
        defaults->scale[1] = float(atof(value));
    } else if (TEXT_EqualNoCase(key, "scalez")) {
        defaults->scale[2] = float(atof(value));
    } else if (TEXT_EqualNoCase(key, "mesh")) {
        TEXT_Copy(defaults->meshFile, value);
    } else if (TEXT_EqualNoCase(key, "textureoverride")) {
        OBJECTTYPE_ParseTextureOverride(meshmapobject_PARSE, type, value);
    } else if (TEXT_EqualNoCase(key, "renderingboundingboxoffsetmin")) {
        int32_t corner[3];
        meshmapobject_ParseBoxCorner(value, corner);
        defaults->renderingBoxOffset.minX = corner[0];
        defaults->renderingBoxOffset.minY = corner[1];
        defaults->renderingBoxOffset.minZ = corner[2];
    } else if (TEXT_EqualNoCase(key, "renderingboundingboxoffsetmax")) {
        int32_t corner[3];
        meshmapobject_ParseBoxCorner(value, corner);
        defaults->renderingBoxOffset.maxX = corner[0];
        defaults->renderingBoxOffset.maxY = corner[1];
        defaults->renderingBoxOffset.maxZ = corner[2];
    } else if (TEXT_EqualNoCase(key, "customshadertechnique")) {
        TEXT_Copy(defaults->customShaderTechnique, value);
    } else if (TEXT_EqualNoCase(key, "outlinethickness")) {
        defaults->outlineThickness = float(atof(value));
    } else {
        // An unknown key goes to the ancestors only when tryParents is set, and this parser is
        // passed along for them to use. Otherwise it is rejected.
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, MESHMAPOBJECT_ParseEntry);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Set-up and removal.

CMeshMapObject::~CMeshMapObject()
{
    // OnRemove may already have run, so the instance is freed again here.
    FreeMeshInstance();
    GFX_SafeRelease(queryA);
    GFX_SafeRelease(queryB);
}

void CMeshMapObject::FreeMeshInstance()
{
    // Both pointers are set to null after release, so a second call, from the destructor after
    // OnRemove, finds null rather than released pointers.
    GFX_Release(animationController);
    animationController = nullptr;
    MESH_FreeClonedFrame(frameCopy);
    frameCopy = nullptr;
}

// While the map runs: the mesh found (loaded at once when no map loaded it),
// the override textures found (loaded when one is missing), the scale that
// fits the mesh to the object and the object's own controller and frames.
static void meshmapobject_LinkDuringPlay(CMeshMapObject& object)
{
    static const char* const function = "CMeshMapObject::Initialize";
    const ObjectType* type = object.type;
    object.mesh = MESH_FindMesh(object.meshFile);
    // This records whether some map had already loaded the mesh before this object asked for it.
    const bool meshWasLoaded = object.mesh != nullptr;
    // The override textures are looked up without loading. The result says whether any of them is
    // missing.
    const bool textureMissing =
        MESHMAPOBJECT_FindTextureOverrides(type, object.firstNameTextures, object.secondNameTextures);
    if (!meshWasLoaded) {
        // After a load, the map's cached mesh pointers are refreshed so they include the new mesh.
        MESH_LoadMesh(object.meshFile);
        MAP_CacheMeshPointers();
    }
    if (textureMissing) {
        // This loads the missing overrides and then re-sorts the mesh textures, since new ones
        // were added.
        object.LinkMeshTextures(function, true);
        TEXTURE_SortTextures(TEXTURE_MESH);
    }
    if (!meshWasLoaded || textureMissing)
        MAP_CacheMeshTexturePointers();
    // Radius and height are 16.16, so a radius of 0x20000 gives a side of 2.0. The height's sign
    // is dropped.
    const float side = float(object.radius) / 65536.0f;
    RENDERER_SetupMeshScale(object.mesh, side, side, std::fabs(float(object.GetHeight()) / 65536.0f),
                            object.meshScale);
    object.scaleComputed = 1;
    object.transformDirty = 1;
    object.LinkMeshInstance();
}

void CMeshMapObject::Initialize()
{
    CMapObject::Initialize();
    // The defaults are copied only for types that descend from the mesh type and carry a block.
    if (const MeshMapObjectDefaults* defaults = MESHMAPOBJECT_GetDefaults(type)) {
        TEXT_Copy(meshFile, defaults->meshFile);
        TEXT_Copy(customShaderTechnique, defaults->customShaderTechnique);
        std::copy(defaults->scale, defaults->scale + 3, scale);
        renderingBoxOffset = defaults->renderingBoxOffset;
        outlineThickness = defaults->outlineThickness;
    }
    animationState = MESHANIM_NONE;
    animationTime = animationLength = blendTime = 0;
    activeTrack = 0;
    blendElapsed = blendDuration = 0;
    animationSpeed = 1.0f;
    blendFraction = 1.0f;
    // A second set-up (an object restoring itself) lets go of the first's.
    mesh = nullptr;
    FreeMeshInstance();
    std::fill(meshScale, meshScale + 3, 0.0f);
    primaryAnimation[0] = secondaryAnimation[0] = lookDeltaAnimation[0] = 0;
    transformDirty = animationAdvanced = scaleComputed = 0;
    matrixValid = 0;
    shadowFadeElapsed = shadowFadeDuration = 0;
    shadowIntensity = 0;
    // When the map is not running, the mesh is linked later through the precache and link methods
    // instead.
    if (MAP_GetMapState() == MAPSTATE_RUNNING)
        meshmapobject_LinkDuringPlay(*this);
    // The queries are released before new ones are made, so a second set-up does not keep two
    // pairs.
    GFX_SafeRelease(queryA);
    GFX_SafeRelease(queryB);
    RENDERER_CreateMeshObjectQueries(this);
}

void CMeshMapObject::OnRemove()
{
    CMapObject::OnRemove();
    FreeMeshInstance();
    GFX_SafeRelease(queryA);
    GFX_SafeRelease(queryB);
}

void CMeshMapObject::CalcBoundingBox()
{
    // The base box is computed first. The rendering box is that box widened by the type's offsets.
    CMapObject::CalcBoundingBox();
    // Sums are done in 64 bits and clamped. Example: a maxX of INT32_MAX − 10 with an offset of
    // 100 gives INT32_MAX.
    const auto at = [](int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
    renderingBox.minX = at(int64_t(box.minX) + renderingBoxOffset.minX);
    renderingBox.minY = at(int64_t(box.minY) + renderingBoxOffset.minY);
    renderingBox.minZ = at(int64_t(box.minZ) + renderingBoxOffset.minZ);
    renderingBox.maxX = at(int64_t(box.maxX) + renderingBoxOffset.maxX);
    renderingBox.maxY = at(int64_t(box.maxY) + renderingBoxOffset.maxY);
    renderingBox.maxZ = at(int64_t(box.maxZ) + renderingBoxOffset.maxZ);
}

uint32_t CMeshMapObject::SetAngle(int32_t slot, uint32_t value)
{
    // The object is marked dirty before the base call, so the matrix is rebuilt on the next tick
    // or render.
    transformDirty = 1;
    return CMapObject::SetAngle(slot, value);
}

// Whether the world matrix was built for another place or turn than the
// object's.
static bool meshmapobject_TransformStale(const CMeshMapObject& object)
{
    // The compare is byte-wise against the position and angles the matrix was last built from.
    return object.transformDirty || memcmp(&object.position, &object.transformPosition, sizeof(FixedVector)) != 0 ||
           memcmp(object.angles, object.transformAngles, sizeof(object.angles)) != 0;
}

// The world matrix built again, and the frames brought to it before the
// next drawing.
static void meshmapobject_RefreshTransform(CMeshMapObject& object)
{
    object.UpdateTransform();
    object.transformDirty = 0;
    // Flagging the animation as advanced makes the frames follow the new matrix before the next
    // drawing.
    object.animationAdvanced = 1;
}

void CMeshMapObject::Render()
{
    if (meshmapobject_TransformStale(*this))
        meshmapobject_RefreshTransform(*this);
    RENDERER_RenderMeshMapObject(this);
}

void CMeshMapObject::Tick()
{
    // The blend fraction falls from near 1 to 0. Example: with a duration of 4, the ticks give
    // 0.75, 0.5 and 0.25, then the counters reset and the fraction becomes 0.
    if (blendDuration != 0) {
        if (++blendElapsed >= blendDuration) {
            blendElapsed = blendDuration = 0;
            blendFraction = 0.0f;
        } else {
            blendFraction = float(blendDuration - blendElapsed) / float(blendDuration);
        }
    }
    // A turn in progress changes the angles every tick, so the matrix is marked dirty.
    if (turnDuration[0] || turnDuration[1] || turnDuration[2])
        transformDirty = 1;
    CMapObject::Tick();
    // The base tick may remove or hide the object. When it does, animation and the transform
    // update are skipped.
    if ((flags & OBJECT_FLAG_REMOVED) || (flags2 & MAPOBJECT2_HIDDEN))
        return;
    if (shadowFadeDuration > 0 && shadowFadeElapsed < shadowFadeDuration) {
        ++shadowFadeElapsed;
        // The shadow's ceiling shrinks each tick, and min keeps any intensity already below it.
        shadowIntensity = std::min(shadowIntensity, MESHMAPOBJECT_SHADOW_INTENSITY *
                                                        float(shadowFadeDuration - shadowFadeElapsed) /
                                                        float(shadowFadeDuration));
    }
    // The animation runs on the world's time unless the object is exempt
    // from freezing and nothing else.
    const float rate = GetFlags() == MAPOBJECT_NOFREEZE ? 1.0f : MAP_GetTimeScale();
    // Each tick advances the animation by 1/60 of a second, scaled by the object's own speed.
    AdvanceAnimation(float(1.0 / 60.0) * animationSpeed * rate);
    // Advancing the animation can remove the object, so this is checked again before the transform
    // work.
    if (flags & OBJECT_FLAG_REMOVED)
        return;
    if (meshmapobject_TransformStale(*this))
        meshmapobject_RefreshTransform(*this);
}

// ---------------------------------------------------------------------------
// Meshes and textures before play.

// Precaches of projectile and give item types that run now: a type that
// fires itself (or a chain that comes back to one) is loaded once.
static thread_local std::vector<const ObjectType*> meshmapobject_precaching;

// A temporary object of the named type loads its meshes or textures;
// an unknown name is fatal with the message given.
static void meshmapobject_PrecacheType(const char* name, bool textures, const char* function, const char* unknown)
{
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type) {
        ERROR_FatalError(unknown, function, name);
        return;
    }
    // A type already on the stack returns here, which ends cycles such as a projectile that fires
    // its own type.
    if (std::find(meshmapobject_precaching.begin(), meshmapobject_precaching.end(), type) !=
        meshmapobject_precaching.end())
        return;
    meshmapobject_precaching.push_back(type);
    // On a throw the entry is popped before rethrowing, so the stack stays balanced for later
    // precaches.
    try {
        // The temporary object exists only to run its own precache, and it is removed straight
        // away.
        if (CObject* temporary = OBJECT_CreateObject(type)) {
            if (CMeshUser* user = MESHUSER_Get(temporary)) {
                if (textures)
                    user->PrecacheTexture();
                else
                    user->PrecacheMesh();
            }
            OBJECT_RemoveObject(temporary);
        }
    } catch (...) {
        meshmapobject_precaching.pop_back();
        throw;
    }
    meshmapobject_precaching.pop_back();
}

// The object's projectile and give item types, each precached.
static void meshmapobject_PrecacheCarried(CMeshMapObject& object, bool textures, const char* function)
{
    // The object's own type is pushed so that its projectile or give items naming the same type
    // are skipped.
    meshmapobject_precaching.push_back(object.type);
    try {
        // An empty projectile name means there is no projectile to precache.
        if (object.projectile[0])
            meshmapobject_PrecacheType(object.projectile, textures, function, "%s: Invalid projectile type, \"%s\"!");
        if (object.type)
            for (const NamedValue& item : object.type->giveItems)
                meshmapobject_PrecacheType(item.name, textures, function, "%s: Invalid give item type, \"%s\"!");
    } catch (...) {
        meshmapobject_precaching.pop_back();
        throw;
    }
    meshmapobject_precaching.pop_back();
}

void CMeshMapObject::PrecacheMesh()
{
    MESH_LoadMesh(meshFile);
    meshmapobject_PrecacheCarried(*this, false, "CMeshMapObject::PrecacheMesh");
}

void CMeshMapObject::PrecacheTexture()
{
    if (type) {
        // Only complete source and replacement pairs are loaded. Extra entries in the longer list
        // are ignored.
        const size_t pairs = std::min(type->textureOverrideSources.size(), type->textureOverrideReplacements.size());
        for (size_t i = 0; i < pairs; ++i) {
            TEXTURE_LoadTexture(type->textureOverrideSources[i].name, TEXTURE_MESH, true);
            TEXTURE_LoadTexture(type->textureOverrideReplacements[i].name, TEXTURE_MESH, true);
        }
    }
    meshmapobject_PrecacheCarried(*this, true, "CMeshMapObject::PrecacheTexture");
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
    // The scale is computed only while all three factors are zero. It uses the type's default
    // radius and height, not the object's current ones.
    if (meshScale[0] == 0 && meshScale[1] == 0 && meshScale[2] == 0) {
        const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type);
        const float side = defaults ? float(defaults->radius) / 65536.0f : 0.0f;
        const float tall = defaults ? float(std::abs(int64_t(defaults->height))) / 65536.0f : 0.0f;
        RENDERER_SetupMeshScale(mesh, side, side, tall, meshScale);
    }
    scaleComputed = 1;
}

void MESHMAPOBJECT_LinkTextureOverrides(const ObjectType* type, TextureList& sources, TextureList& replacements,
                                        const char* function, bool load)
{
    if (!type)
        return;
    // Only complete pairs count. Both lists are resized to that number, with null entries to
    // start.
    const size_t pairs = std::min(type->textureOverrideSources.size(), type->textureOverrideReplacements.size());
    sources.assign(pairs, nullptr);
    replacements.assign(pairs, nullptr);
    for (size_t i = 0; i < pairs; ++i) {
        const char* source = type->textureOverrideSources[i].name;
        const char* replacement = type->textureOverrideReplacements[i].name;
        sources[i] =
            load ? TEXTURE_LoadTexture(source, TEXTURE_MESH, true) : TEXTURE_FindTexture(source, TEXTURE_MESH);
        replacements[i] = load ? TEXTURE_LoadTexture(replacement, TEXTURE_MESH, true)
                               : TEXTURE_FindTexture(replacement, TEXTURE_MESH);
        // A missing replacement is fatal. A missing source is left null in its list.
        if (!replacements[i])
            ERROR_FatalError("%s: Couldn't find replacee texture \"%s\" for object \"%s\"!", function, replacement,
                             type->name);
    }
}

bool MESHMAPOBJECT_FindTextureOverrides(const ObjectType* type, TextureList& sources, TextureList& replacements)
{
    // A null type yields two empty lists and reports nothing missing.
    const size_t pairs =
        type ? std::min(type->textureOverrideSources.size(), type->textureOverrideReplacements.size()) : 0;
    sources.assign(pairs, nullptr);
    replacements.assign(pairs, nullptr);
    bool missing = false;
    for (size_t i = 0; i < pairs; ++i) {
        sources[i] = TEXTURE_FindTexture(type->textureOverrideSources[i].name, TEXTURE_MESH);
        replacements[i] = TEXTURE_FindTexture(type->textureOverrideReplacements[i].name, TEXTURE_MESH);
        // Nothing is loaded here. The result is true if any source or replacement was not found.
        missing = missing || !sources[i] || !replacements[i];
    }
    return missing;
}

void CMeshMapObject::LinkMeshTextures(const char* function, bool load)
{
    MESHMAPOBJECT_LinkTextureOverrides(type, firstNameTextures, secondNameTextures, function, load);
}

void CMeshMapObject::LinkMeshInstance()
{
    // Without a mesh there is nothing to clone.
    if (!mesh)
        return;
    // The controller and the frame tree are each cloned only once per object. The animation sets
    // are applied to the new controller.
    if (mesh->animController && !animationController) {
        MESH_CloneAnimationController(mesh->animController, &animationController);
        ApplyAnimationSets();
    }
    if (!frameCopy && mesh->frameRoot) {
        MESH_CloneFrame(mesh->frameRoot, &frameCopy);
        // The copy's bone matrix pointers are set up against the copy itself, and the animation is
        // updated so the copied frames have a pose.
        MESH_SetupBoneMatrixPointers(frameCopy, frameCopy);
        UpdateAnimation();
    }
}

// ---------------------------------------------------------------------------
// The type "MeshMapObject".

static CObject* meshmapobject_Create(ObjectType* type)
{
    CMeshMapObject* object = new CMeshMapObject;
    object->type = type;
    // The type is set before Initialize, which reads its defaults.
    object->Initialize();
    return object;
}

void MESHMAPOBJECT_Tick(CObject* object)
{
    if (CMeshMapObject* meshObject = MESHMAPOBJECT_Get(object))
        meshObject->Tick();
}

void MESHMAPOBJECT_OnRemove(CObject* object)
{
    // An object that is not a mesh object falls back to the plain map-object removal.
    if (CMeshMapObject* meshObject = MESHMAPOBJECT_Get(object))
        meshObject->OnRemove();
    else
        MAPOBJECT_OnRemove(object);
}

void MESHMAPOBJECT_SetCallbacks(ObjectType& type)
{
    MAPOBJECT_SetCallbacks(type);
    type.ParseEntry = MESHMAPOBJECT_ParseEntry;
    type.OnRemove = MESHMAPOBJECT_OnRemove;
    type.Save = MESHMAPOBJECT_Save;
    type.Load = MESHMAPOBJECT_Load;
    // The instance size is what meshmapobject_Block later checks against the defaults block.
    type.instanceSize = sizeof(CMeshMapObject);
}

void MESHMAPOBJECT_SetDefaults(ObjectType& type)
{
    MAPOBJECT_SetDefaults(type);
    // The block is used here without a null check; it relies on MAPOBJECT_SetDefaults having
    // created a default instance of the mesh size.
    MeshMapObjectDefaults* defaults = meshmapobject_Block(&type);
    std::fill(defaults->scale, defaults->scale + 3, 1.0f);
    defaults->outlineThickness = 0.5f;
}

void MESHMAPOBJECT_LendClass()
{
    static const ObjectTypeClass meshClass = {
        [](ObjectType& type) {
            MESHMAPOBJECT_SetCallbacks(type);
            type.Create = meshmapobject_Create;
            type.Tick = MESHMAPOBJECT_Tick;
        },
        MESHMAPOBJECT_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("MeshMapObject", &meshClass);
}
