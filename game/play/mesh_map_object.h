// CMeshMapObject: the map object drawn with a .x mesh (monsters, props,
// pick-ups and missiles with a model; sentries and wave missiles derive from
// it). It keeps the mesh file and its loaded record, its own copy of the
// mesh's frame tree and animation controller, the scale that fits the mesh
// to its size, its texture overrides, its animation state and its world
// matrix.
//
// The module is split by concern: mesh_map_object.cpp (objectdef keys,
// set-up, tick, removal, precache and the type callbacks),
// mesh_map_object_anim.cpp (animation tracks, animation events, the world
// matrix), mesh_map_object_save.cpp (the saved-game record) and
// mesh_map_object_access.cpp (the shadow's receivers and fade, and what the
// script commands ask of mesh objects).
//
// Animation. A primary animation plays on track 0 or 1 (the other one fades
// out while a new animation cross-fades in), a secondary animation on track
// 2, and track 3 only serves to capture the poses of the look-delta
// animation, which turns part of the skeleton toward the target. The
// object's own clock (animationTime) drives the controller: the tick moves
// the clock and the drawing brings the controller and the frames to it.
#pragma once

#include "core/renderer.h"
#include "game/play/map_object.h"
#include "gfx/matrix.h"
#include "game/world/mesh_user.h"

#include <vector>

class GfxAnimationController;
class GfxAnimationSet;
struct GfxQuery;
struct MeshFrame;
struct MeshRecord;

// What a mesh type's default instance gives its objects (the block Init
// copies from), after the map object's part.
struct MeshMapObjectDefaults {
    MapObjectDefaults base;
    char meshFile[260];
    char customShaderTechnique[128];
    float scale[3];
    float outlineThickness;
    Box renderingBoxOffset;
};

// Animation states.
enum MeshAnimationState : int32_t {
    MESHANIM_NONE = 0,
    MESHANIM_LOOPING = 1,
    MESHANIM_ONCE = 2,
    MESHANIM_ALMOST_OVER = 3,
    MESHANIM_OVER = 4, // held at its last frame
};

// Flags of SetAnimation.
constexpr int32_t MESHANIM_FLAG_LOOP = 0x1;
constexpr int32_t MESHANIM_FLAG_NOBLEND = 0x2;
constexpr int32_t MESHANIM_FLAG_RANDOMSTART = 0x8;

// The cross-fade between two primary animations, in seconds; a shorter one
// when less than this is left of the animation that plays once.
constexpr double MESHANIM_BLEND_TIME = 0.25;
// An animation played once is "almost over" this long before its end.
constexpr double MESHANIM_ALMOST_OVER_TIME = 0.25;
// The strongest directional shadow an object casts; a fade-out lowers it.
constexpr float MESHMAPOBJECT_SHADOW_INTENSITY = 0.5f;

class CMeshMapObject : public CMapObject, public CMeshUser {
public:
    // Lets go of the controller, the frame copy and the occlusion queries
    // (an unload deletes objects without removing them first).
    ~CMeshMapObject() override;
    // The map object's set-up, the mesh keys of the type, the animation
    // cleared; while the map runs, the mesh and its textures are found (or
    // loaded at once) and the object's own controller and frames made.
    void Initialize() override;
    // Builds the world matrix when the object moved or turned since, and
    // draws the mesh through the renderer.
    void Render() override;
    bool IsDynamicallyLit() const override { return !(flags2 & MAPOBJECT2_NODYNAMICLIGHTING); }
    // The map object's box, then the rendering box: that box widened by the
    // type's rendering box offsets.
    void CalcBoundingBox() override;
    const Box* GetBoundingBox() const override { return &renderingBox; }
    uint32_t SetAngle(int32_t slot, uint32_t value) override;

    // Loads the mesh and those of the projectile and give item types (the
    // textures likewise).
    void PrecacheMesh() override;
    void PrecacheTexture() override;
    void LinkMesh(const char* function, bool computeScale) override;
    void LinkMeshTextures(const char* function, bool load) override;
    void LinkMeshInstance() override;

    // The type callbacks' work.
    void Tick();
    void OnRemove();
    void Save(CMemoryFile& stream);
    void Load(CMemoryFile& stream);

    // Starts a primary animation: ticks is its length (-1 or 0: its own
    // speed), flags MESHANIM_FLAG_*. False (and nothing changes) for an
    // unknown name, an empty one or an object without controller.
    bool SetAnimation(const char* name, int32_t ticks, int32_t flags);
    // The animation on track 2 at full weight.
    bool SetSecondaryAnimation(const char* name);
    // Captures the poses of the look-delta animation at its start and at the
    // two ticks given.
    bool SetLookDeltaAnimation(const char* name, int32_t firstTick, int32_t secondTick);
    // The stored primary and secondary animations back on their tracks
    // (after meshes are linked or a game is loaded).
    void ApplyAnimationSets();
    // The controller at the object's animation time, the frame matrices of
    // the mesh combined with the world matrix and copied into the object's
    // frames.
    void UpdateAnimation();
    // The look-delta poses blended by the direction to the target (at most
    // 75 degrees to either side).
    void UpdateLookDelta();
    // The type's animation events that fall within the next step.
    void SendAnimationEvents(float step);
    // The tick's step of the animation clock: the events it passes, and an
    // animation played once "almost over", then "over".
    void AdvanceAnimation(float step);
    // The world matrix from scale, angles and position.
    void UpdateTransform();
    // The faces and face tag groups that receive the object's shadow.
    void UpdateShadow();
    // Fades the directional shadow out over the ticks.
    void FadeOutShadow(int32_t ticks);
    // The world matrix of the named frame; false when the mesh has none.
    bool GetBoneMatrix(const char* bone, GfxMatrix& matrix);
    // Releases the controller and frees the frame copy.
    void FreeMeshInstance();

    GfxAnimationController* animationController = nullptr;
    MeshFrame* frameCopy = nullptr;
    GfxQuery* queryA = nullptr;      // occlusion of the body
    GfxQuery* queryB = nullptr;      // occlusion of its shadow
    std::vector<uint32_t> shadowFaces;     // faces that receive the shadow
    std::vector<uint32_t> shadowTagGroups; // face tag groups that receive it
    TextureList firstNameTextures;   // of each texture override pair
    TextureList secondNameTextures;
    char meshFile[260] = "";
    MeshRecord* mesh = nullptr;
    float meshScale[3] = {};
    float scale[3] = {1, 1, 1};
    int32_t animationState = MESHANIM_NONE;
    char primaryAnimation[32] = "";
    char secondaryAnimation[32] = "";
    char lookDeltaAnimation[32] = "";
    double animationTime = 0;        // seconds into the primary animation
    double animationLength = 0;      // period of the primary animation
    double blendTime = 0;            // of the running cross-fade, seconds
    float animationSpeed = 1.0f;
    int32_t activeTrack = 0;         // 0 or 1: the track of the primary animation
    Box shadowBox = {};
    Box renderingBox = {};
    Box renderingBoxOffset = {};
    int32_t blendElapsed = 0, blendDuration = 0;
    float blendFraction = 1.0f;
    char customShaderTechnique[128] = "";
    float outlineThickness = 0.5f;
    uint8_t transformDirty = 0;
    uint8_t animationAdvanced = 0;   // the controller moved: bring the frames up to date before drawing
    uint8_t scaleComputed = 0;
    GfxMatrix worldMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    uint8_t matrixValid = 0;
    // Where the world matrix was last built for.
    FixedVector transformPosition = {};
    uint32_t transformAngles[3] = {};
    // Occlusion states (1 visible, 2 occluded) and the shadow's strength.
    uint32_t occlusionState = 1, shadowOcclusionState = 1;
    float shadowIntensity = 0;
    // The shadow's fade-out: ticks run and its length (0: none).
    int32_t shadowFadeElapsed = 0, shadowFadeDuration = 0;

    // The directional shadow the object casts, set up with its lighting:
    // the light's place (x, y, z, 1), the direction toward the light and the
    // light's view.
    float shadowLight[4] = {0, 0, 0, 1};
    float shadowDirection[3] = {};
    GfxMatrix shadowView = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

// The object as a mesh map object, or null.
CMeshMapObject* MESHMAPOBJECT_Get(CObject* object);
const CMeshMapObject* MESHMAPOBJECT_Get(const CObject* object);
// The mesh type's defaults block; null for a type that is no mesh type.
MeshMapObjectDefaults* MESHMAPOBJECT_GetDefaults(const ObjectType* type);

// The textures of the type's override pairs, loaded (load) or found: the
// textures a mesh names and the ones drawn in their place. A replacement
// that cannot be found is fatal, naming function and type.
void MESHMAPOBJECT_LinkTextureOverrides(const ObjectType* type, TextureList& sources, TextureList& replacements,
                                        const char* function, bool load);
// The animation set of that name on the controller, with a reference
// (release it), or null.
GfxAnimationSet* MESHMAPOBJECT_FindAnimationSet(GfxAnimationController* controller, const char* name);
// The set on the track from its start, enabled at the weight.
void MESHMAPOBJECT_PutOnTrack(GfxAnimationController* controller, uint32_t track, GfxAnimationSet* set,
                              float weight = 1.0f);
// The secondary animation: the set of that name from its start on track 2,
// at full weight, with the track's pending events dropped; false (nothing
// changed) when the controller has no such set.
bool MESHMAPOBJECT_PlaySecondaryAnimation(GfxAnimationController* controller, const char* name);
// The textures of the override pairs found among those loaded, for an
// object made during play; true when one is not loaded yet.
bool MESHMAPOBJECT_FindTextureOverrides(const ObjectType* type, TextureList& sources, TextureList& replacements);

// objectdef keys of mesh types; others go to the ancestors' parsers.
bool MESHMAPOBJECT_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents);

// The callbacks of the type "MeshMapObject", for the classes derived from
// it (sentries, wave missiles) to build on.
void MESHMAPOBJECT_Tick(CObject* object);
void MESHMAPOBJECT_OnRemove(CObject* object);
void MESHMAPOBJECT_Save(CObject* object, CMemoryFile& stream);
void MESHMAPOBJECT_Load(CObject* object, CMemoryFile& stream);
// The map object's callbacks with the mesh object's own (all but Create
// and Tick, which each class sets), and the defaults of its default
// instance (radius 8, height 16, mass 1, scale 1, outline 0.5).
void MESHMAPOBJECT_SetCallbacks(ObjectType& type);
void MESHMAPOBJECT_SetDefaults(ObjectType& type);
void MESHMAPOBJECT_LendClass();

// The script commands' work on mesh map objects that takes more than a
// member (mesh_map_object_access.cpp). Each does nothing (or answers false)
// for an object of another class.
//
// UpdateTransform, the controller's recorded time to 0, UpdateAnimation. The pose of the object's animation
// time, shown at once: the world matrix and the frames built again without moving the clock.
void MESHMAPOBJECT_ForceUpdateAnimation(CObject* object);
// The scale and mesh scale of one mesh object given to another (a gib takes its monster's).
void MESHMAPOBJECT_CopyMeshScale(CObject* to, const CObject* from);
// The world matrix (row vectors, translation in 12-14) of the named frame of the mesh; false when it has
// none.
bool MESHMAPOBJECT_GetBoneMatrix(CObject* object, const char* bone, float matrix[16]);
