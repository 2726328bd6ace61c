/*
 * Registers the "MeshMapObject" built-in object class and implements a map object drawn with a
 * loaded mesh. Objectdef keys fill a defaults block kept in the type's default instance.
 * Initialize copies that block into each new object. While the map is running, it also finds or
 * loads the mesh and the override textures, fits the mesh to the object's radius and height, and
 * clones the mesh's animation controller and frame tree for this instance. UpdateTransform builds
 * the world matrix from scale, angles and position. UpdateAnimation poses the shared mesh frames
 * with the cloned controller and that matrix, then copies the result into the object's own frames.
 * The tick rebuilds the matrix when the object moved or is turning, and removal and destruction
 * free the instance data.
 */
#include "game/mesh_map_object.h"

#include "core/angle.h"
#include "core/error.h"
#include "core/parser.h"
#include "core/text.h"
#include "core/texture.h"
#include "platform/gfx/animation_controller.h"
#include "platform/gfx/types.h"
#include "world/map.h"
#include "world/mesh.h"
#include "world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The defaults block is read by reinterpreting the type's default instance, whose size is the
// instance size set to sizeof(CMeshMapObject), so the block must fit inside an object.
static_assert(sizeof(CMeshMapObject) >= sizeof(MeshMapObjectDefaults), "the default instance holds the defaults");

// Caller name used in parse errors and passed on to the shared animcallback and textureoverride
// parsers.
static const char* const meshmapobject_PARSE = "CMeshMapObject::ParseEntry";

CMeshMapObject* MESHMAPOBJECT_Get(CObject* object)
{
    // Null for any object that is not a CMeshMapObject; Save, Load and OnRemove use this to choose
    // between the mesh path and the plain map object path.
    return dynamic_cast<CMeshMapObject*>(object);
}

static MeshMapObjectDefaults* meshmapobject_Defaults(const ObjectType* type)
{
    // A null type or a type without a default instance gives null, which makes ParseEntry report
    // the key as unhandled and makes Initialize skip the copy.
    return type && type->defaultInstance ? reinterpret_cast<MeshMapObjectDefaults*>(type->defaultInstance.get())
                                         : nullptr;
}

// The next token of a value that goes on over further tokens; an empty
// string when the file ends.
static const char* meshmapobject_Next()
{
    return PARSER_NextToken() ? PARSER_GetToken() : "";
}

// "{" x "," y "," z "}" into a 16.16 corner; value is the "{".
static void meshmapobject_ParseBoxCorner(const char* value, int32_t corner[3])
{
    const char* function = meshmapobject_PARSE;
    if (strcmp(value, "{") != 0) {
        ERROR_FatalError("%s: Expected '{' in renderingboundingboxoffset definition.", function);
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        // The token is read as a float and scaled to 16.16 fixed point with truncation, so "1.5"
        // becomes 98304 and an empty token at end of file becomes 0.
        corner[axis] = int32_t(atof(meshmapobject_Next()) * 65536.0);
        const char* separator = meshmapobject_Next();
        // The separators alternate with the numbers: after x and y a comma, after z the closing
        // brace, so "{ 1 , 2 , 3 }" gives 65536, 131072, 196608.
        if (axis < 2 && strcmp(separator, ",") != 0) {
            ERROR_FatalError("%s: Expected ',' in renderingboundingboxoffset definition.", function);
            return;
        }
        if (axis == 2 && strcmp(separator, "}") != 0) {
            ERROR_FatalError("%s: Expected '}' in renderingboundingboxoffset definition.", function);
            return;
        }
    }
}

// Keys are matched without regard to case and write the type's defaults, not any live object. It
// returns true when the key is handled here.
bool MESHMAPOBJECT_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    MeshMapObjectDefaults* defaults = meshmapobject_Defaults(type);
    // Without a defaults block there is nowhere to store the value, so even known keys are
    // reported unhandled.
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
        // The min and max corners are separate keys; each one writes only its own three fields of
        // the offset box.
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
        // An unknown key goes to the ancestors' parsers only when tryParents is set, and this
        // parser is handed along as the callback; otherwise it is reported unhandled.
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, MESHMAPOBJECT_ParseEntry);
    }
    return true;
}

CMeshMapObject::~CMeshMapObject()
{
    FreeMeshInstance();
    GFX_SafeRelease(queryA);
    GFX_SafeRelease(queryB);
}

void CMeshMapObject::FreeMeshInstance()
{
    // The pointers are nulled so that this can run from both OnRemove and the destructor, and so
    // that LinkMeshInstance, which clones only into null pointers, builds a fresh instance.
    GFX_Release(animationController);
    animationController = nullptr;
    MESH_FreeClonedFrame(frameCopy);
    frameCopy = nullptr;
}

void CMeshMapObject::Initialize()
{
    CMapObject::Initialize();
    // Per-object copies of the type's values; members a type has no defaults for keep their
    // initialisers.
    if (const MeshMapObjectDefaults* defaults = meshmapobject_Defaults(type)) {
        TEXT_Copy(meshFile, defaults->meshFile);
        TEXT_Copy(customShaderTechnique, defaults->customShaderTechnique);
        std::copy(defaults->scale, defaults->scale + 3, scale);
        renderingBoxOffset = defaults->renderingBoxOffset;
        outlineThickness = defaults->outlineThickness;
    }
    animationState = MESHANIM_NONE;
    animationTime = animationLength = animationExtra = 0;
    animationWord = 0;
    blendElapsed = blendDuration = 0;
    animationSpeed = 1.0f;
    blendFraction = 1.0f;
    // A re-initialised object drops the previous mesh and its cloned controller and frames before
    // anything is linked again.
    mesh = nullptr;
    FreeMeshInstance();
    // All-zero meshScale marks the fit as not yet computed; LinkMesh only computes it while all
    // three are zero.
    std::fill(meshScale, meshScale + 3, 0.0f);
    primaryAnimation[0] = secondaryAnimation[0] = lookDeltaAnimation[0] = 0;
    transformDirty = animationAdvanced = scaleComputed = 0;
    activeTrack = 0;
    matrixValid = 0;
    // Outside a running map nothing is linked here: mesh stays null, so LinkMeshInstance and
    // UpdateAnimation do nothing until LinkMesh finds the mesh.
    if (MAP_GetMapState() == MAPSTATE_RUNNING) {
        static const char* const function = "CMeshMapObject::Initialize";
        mesh = MESH_FindMesh(meshFile);
        // Recorded before any loading, so the map's cached mesh pointers are refreshed only when
        // this call had to load the mesh.
        const bool meshWasLoaded = mesh != nullptr;
        // Only as many override pairs as the shorter list holds are used; extra entries in the
        // longer list are ignored.
        const size_t pairs =
            type ? std::min(type->textureOverrideSources.size(), type->textureOverrideReplacements.size()) : 0;
        firstNameTextures.clear();
        secondNameTextures.clear();
        bool textureMissing = false;
        // This pass only looks textures up. If any source or replacement is missing,
        // LinkMeshTextures below redoes all pairs with loading on, and then the mesh textures are
        // sorted and their cached pointers refreshed.
        for (size_t i = 0; i < pairs; ++i) {
            firstNameTextures.push_back(TEXTURE_FindTexture(type->textureOverrideSources[i].name, TEXTURE_MESH));
            secondNameTextures.push_back(
                TEXTURE_FindTexture(type->textureOverrideReplacements[i].name, TEXTURE_MESH));
            textureMissing = textureMissing || !firstNameTextures.back() || !secondNameTextures.back();
        }
        if (!meshWasLoaded) {
            MESH_LoadMesh(meshFile);
            MAP_CacheMeshPointers();
        }
        if (textureMissing) {
            LinkMeshTextures(function, true);
            TEXTURE_SortTextures(TEXTURE_MESH);
        }
        if (!meshWasLoaded || textureMissing)
            MAP_CacheMeshTexturePointers();
        // Radius and height are 16.16 fixed point: a radius of 1048576 gives a side of 16.0 for
        // both width and depth, and the height is taken as an absolute value.
        const float side = float(radius) / 65536.0f;
        RENDERER_SetupMeshScale(mesh, side, side, std::fabs(float(GetHeight()) / 65536.0f), meshScale);
        transformDirty = 1;
        LinkMeshInstance();
    }
    // The occlusion queries are created whether or not the map is running.
    RENDERER_CreateMeshObjectQueries(this);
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
    // A missing mesh is fatal, naming the caller, the file and the type.
    if (!mesh) {
        ERROR_FatalError("%s: Couldn't find mesh \"%s\" for object \"%s\"!", function, meshFile,
                         type ? type->name : "");
        return;
    }
    if (!computeScale)
        return;
    // A scale already computed by Initialize or restored by Load is kept. Only an all-zero scale
    // is fitted, and the fit uses the type's default radius and height, not the object's own.
    if (meshScale[0] == 0 && meshScale[1] == 0 && meshScale[2] == 0) {
        const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type);
        const float side = defaults ? float(defaults->radius) / 65536.0f : 0.0f;
        // The height is widened to 64 bits before abs so that the most negative 32-bit value does
        // not overflow.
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
    const size_t pairs = std::min(type->textureOverrideSources.size(), type->textureOverrideReplacements.size());
    // Both lists are reset to one null per pair, so entries left over from an earlier link never
    // remain.
    sources.assign(pairs, nullptr);
    replacements.assign(pairs, nullptr);
    for (size_t i = 0; i < pairs; ++i) {
        const char* source = type->textureOverrideSources[i].name;
        const char* replacement = type->textureOverrideReplacements[i].name;
        // With load set the textures are loaded, otherwise only looked up; a source that is not
        // found stays null without an error.
        sources[i] =
            load ? TEXTURE_LoadTexture(source, TEXTURE_MESH, true) : TEXTURE_FindTexture(source, TEXTURE_MESH);
        replacements[i] = load ? TEXTURE_LoadTexture(replacement, TEXTURE_MESH, true)
                                     : TEXTURE_FindTexture(replacement, TEXTURE_MESH);
        if (!replacements[i])
            ERROR_FatalError("%s: Couldn't find replacee texture \"%s\" for object \"%s\"!", function, replacement,
                             type->name);
    }
}

void CMeshMapObject::LinkMeshTextures(const char* function, bool load)
{
    MESHMAPOBJECT_LinkTextureOverrides(type, firstNameTextures, secondNameTextures, function, load);
}

void CMeshMapObject::LinkMeshInstance()
{
    if (!mesh)
        return;
    // The controller and the frame copy are each cloned only once, while still null, so repeated
    // links keep the existing instance.
    if (mesh->animController && !animationController) {
        MESH_CloneAnimationController(mesh->animController, &animationController);
        // The stored primary and secondary sets go onto the new controller before the first pose
        // below.
        ApplyAnimationSets();
    }
    if (!frameCopy && mesh->frameRoot) {
        MESH_CloneFrame(mesh->frameRoot, &frameCopy);
        // The bone matrix pointers are aimed at the copy itself, so skinning reads this object's
        // frames and not the shared mesh's.
        MESH_SetupBoneMatrixPointers(frameCopy, frameCopy);
        UpdateAnimation();
    }
}

// The set of that name with a reference (release it), or null.
static GfxAnimationSet* meshmapobject_FindSet(GfxAnimationController* controller, const char* name)
{
    GfxAnimationSet* set = nullptr;
    // An unset animation (empty name) or a missing controller skips the lookup altogether.
    if (!controller || !name[0] || controller->GetAnimationSetByName(name, &set) != GFX_OK)
        return nullptr;
    return set;
}

void CMeshMapObject::ApplyAnimationSets()
{
    if (GfxAnimationSet* set = meshmapobject_FindSet(animationController, primaryAnimation)) {
        // Events keyed on tracks 0 and 1 are cleared so that an earlier blend between the two
        // primary tracks cannot act on the new set.
        animationController->UnkeyAllTrackEvents(0);
        animationController->UnkeyAllTrackEvents(1);
        // The set's period becomes animationLength, which the over state uses to hold the last
        // frame.
        animationLength = set->GetPeriod();
        // The controller starts again at time 0 with the track at its
        // start: the next update advances both to the animation time, so the
        // pose is that of the animation time and not of twice it.
        animationController->ResetTime();
        animationController->SetTrackAnimationSet(0, set);
        animationController->SetTrackPosition(0, 0.0);
        animationController->SetTrackEnable(0, true);
        animationController->SetTrackWeight(0, 1.0f);
        animationController->SetTrackEnable(1, false);
        activeTrack = 0;
        // Drops the reference meshmapobject_FindSet returned.
        set->Release();
    }
    if (GfxAnimationSet* set = meshmapobject_FindSet(animationController, secondaryAnimation)) {
        animationController->UnkeyAllTrackEvents(2);
        animationController->SetTrackAnimationSet(2, set);
        animationController->SetTrackPosition(2, 0.0);
        animationController->SetTrackEnable(2, true);
        animationController->SetTrackWeight(2, 1.0f);
        set->Release();
    }
}

void CMeshMapObject::UpdateAnimation()
{
    // The flag is cleared at the start, so it stays clear when there is nothing to pose.
    animationAdvanced = 0;
    if (!mesh || !mesh->frameRoot || !frameCopy)
        return;
    // The look-delta turn comes with the gameplay code; until a look-delta
    // animation is set the mesh's blend stays cleared.
    MESH_ResetAnimationMatrices(mesh->frameRoot);
    if (animationController) {
        // A finished animation enables only the active track at full weight, places it just before
        // the end and advances by zero. With a length of 2.0 the position is 1.99999, so the last
        // frame is held rather than wrapping to the start.
        if (animationState == MESHANIM_OVER) {
            for (uint32_t track = 0; track < 4; ++track)
                animationController->SetTrackEnable(track, track == activeTrack);
            animationController->SetTrackWeight(activeTrack, 1.0f);
            animationController->SetTrackPosition(activeTrack, animationLength - 0.00001);
            animationController->AdvanceTime(0.0);
        } else {
            // Advances by the gap between the object's time and the controller's time: an object
            // at 1.5 with the controller at 1.2 advances 0.3.
            animationController->AdvanceTime(animationTime - animationController->GetTime());
        }
    }
    // The world matrix is rebuilt unless UpdateTransform ran since the last update; clearing
    // matrixValid afterwards makes the next update rebuild it again.
    if (!matrixValid)
        UpdateTransform();
    MESH_UpdateFrameMatrices(mesh->frameRoot, &worldMatrix);
    MESH_CopyCombinedMatrices(mesh->frameRoot, frameCopy);
    matrixValid = 0;
}

void CMeshMapObject::UpdateTransform()
{
    // Angles are 32-bit binary angles where 2^32 is a full turn, so 0x40000000 is a quarter turn
    // (pi/2 radians).
    constexpr double toRadians = 6.283185307179586 / 4294967296.0;
    const float yaw = float(double(angles[0]) * toRadians);
    // Pitch alone is read as signed, so 0xC0000000 is -pi/2 and not 3pi/2.
    const float pitch = float(double(int32_t(angles[1])) * toRadians);
    const float roll = float(double(angles[2]) * toRadians);
    float size[3];
    for (int axis = 0; axis < 3; ++axis)
        size[axis] = (flags2 & MAPOBJECT2_NOAUTOSCALE) ? scale[axis] : scale[axis] * meshScale[axis];
    // The lift added to y is half the height in world units times ANGLE_Cos of the pitch advanced
    // a quarter turn.
    const float lift = ANGLE_Cos(angles[1] + 0x40000000u) * (float(GetHeight()) / 65536.0f / 2.0f);
    GfxMatrix scaling, rolled, pitched, turned, moved;
    GFX_MatrixScaling(&scaling, size[0], size[1], size[2]);
    GFX_MatrixRotationZ(&rolled, roll);
    GFX_MatrixRotationX(&pitched, -pitch);
    GFX_MatrixRotationY(&turned, yaw);
    GFX_MatrixTranslation(&moved, float(position.x) / 65536.0f, float(position.y) / 65536.0f + lift,
                          float(position.z) / 65536.0f);
    // The product is built as scaling, roll, pitch, yaw, then translation into worldMatrix.
    GfxMatrix m = scaling;
    if (GetFlags() & MAPOBJECT_MISSILE) {
        // A missile rolls about its flight axis, which its mesh has along y.
        GfxMatrix down, up;
        GFX_MatrixRotationX(&down, -1.5707963f);
        GFX_MatrixRotationX(&up, 1.5707963f);
        GFX_MatrixMultiply(&m, &m, &down);
        GFX_MatrixMultiply(&m, &m, &rolled);
        GFX_MatrixMultiply(&m, &m, &up);
    } else {
        GFX_MatrixMultiply(&m, &m, &rolled);
    }
    GFX_MatrixMultiply(&m, &m, &pitched);
    GFX_MatrixMultiply(&m, &m, &turned);
    GFX_MatrixMultiply(&worldMatrix, &m, &moved);
    matrixValid = 1;
}

static CObject* meshmapobject_Create(ObjectType* type)
{
    CMeshMapObject* object = new CMeshMapObject;
    // The type is set before Initialize, which reads the type's defaults and texture overrides.
    object->type = type;
    object->Initialize();
    return object;
}

// The map object's tick; the drawing then follows an object that moved or
// turned. (Animation steps come with the mesh objects' own tick.)
static void meshmapobject_Tick(CObject* object)
{
    // The type's Create made it a mesh map object.
    CMeshMapObject* meshObject = static_cast<CMeshMapObject*>(object);
    // Position and angles are captured before the tick and compared byte by byte afterwards.
    const FixedVector before = meshObject->position;
    const uint32_t angles[3] = {meshObject->angles[0], meshObject->angles[1], meshObject->angles[2]};
    meshObject->Tick();
    // A removed object is left alone, since its mesh instance may already be freed.
    if (meshObject->flags & OBJECT_FLAG_REMOVED)
        return;
    const bool moved = memcmp(&before, &meshObject->position, sizeof(before)) != 0 ||
                       memcmp(angles, meshObject->angles, sizeof(angles)) != 0;
    if (moved || meshObject->turnDuration[0] || meshObject->turnDuration[1] || meshObject->turnDuration[2]) {
        meshObject->UpdateTransform();
        // Marks the frames as behind the new matrix so that they are brought up to date before
        // drawing.
        meshObject->animationAdvanced = 1;
    }
}

static void meshmapobject_OnRemove(CObject* object)
{
    // The map object's removal runs first; for objects that are not mesh map objects nothing more
    // happens.
    MAPOBJECT_OnRemove(object);
    if (CMeshMapObject* meshObject = MESHMAPOBJECT_Get(object)) {
        meshObject->FreeMeshInstance();
        GFX_SafeRelease(meshObject->queryA);
        GFX_SafeRelease(meshObject->queryB);
    }
}

static void meshmapobject_SetDefaults(ObjectType& type)
{
    MAPOBJECT_SetDefaults(type);
    MeshMapObjectDefaults* defaults = meshmapobject_Defaults(&type);
    // Every type starts with scale 1 on each axis and an outline of 0.5 before its objectdef keys
    // are parsed.
    std::fill(defaults->scale, defaults->scale + 3, 1.0f);
    defaults->outlineThickness = 0.5f;
}

void MESHMAPOBJECT_LendClass()
{
    // The first entry installs the map object's callbacks and then replaces parsing, creation,
    // removal and tick with the mesh versions; the second fills the defaults block.
    static const ObjectTypeClass meshClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.ParseEntry = MESHMAPOBJECT_ParseEntry;
            type.Create = meshmapobject_Create;
            type.OnRemove = meshmapobject_OnRemove;
            type.Tick = meshmapobject_Tick;
            type.instanceSize = sizeof(CMeshMapObject);
        },
        meshmapobject_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("MeshMapObject", &meshClass);
}
