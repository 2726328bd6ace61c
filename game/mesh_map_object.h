// CMeshMapObject: the map object drawn with a .x mesh (monsters, props,
// pick-ups and missiles with a model). It keeps the mesh file and its
// loaded record, its own copy of the mesh's frame tree and animation
// controller, the scale that fits the mesh to its size, its texture
// overrides, its animation state and its world matrix. Here it holds what
// the map's precache, the renderer and the objectdef keys need; ticks and
// animation requests come with the gameplay code.
#pragma once

#include "core/renderer.h"
#include "game/map_object.h"
#include "platform/gfx/matrix.h"
#include "world/mesh_user.h"

#include <vector>

class GfxAnimationController;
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
    MESHANIM_OVER = 4,
};

class CMeshMapObject : public CMapObject, public CMeshUser {
public:
    // Lets go of the controller, the frame copy and the occlusion queries
    // (an unload deletes objects without removing them first).
    ~CMeshMapObject() override;
    void Initialize() override;
    // Draws the mesh through the renderer.
    void Render() override;

    bool IsDynamicallyLit() const override { return !(flags2 & MAPOBJECT2_NODYNAMICLIGHTING); }
    void PrecacheMesh() override;
    void PrecacheTexture() override {}
    void LinkMesh(const char* function, bool computeScale) override;
    void LinkMeshTextures(const char* function, bool load) override;
    void LinkMeshInstance() override;

    // The stored primary and secondary animations back on their tracks.
    void ApplyAnimationSets();
    // The controller at the object's animation time, the frame matrices of
    // the mesh combined with the world matrix and copied into the object's
    // frames.
    void UpdateAnimation();
    // The world matrix from scale, angles and position.
    void UpdateTransform();
    // Releases the controller and frees the frame copy.
    void FreeMeshInstance();

    GfxAnimationController* animationController = nullptr;
    MeshFrame* frameCopy = nullptr;
    GfxQuery* queryA = nullptr;      // occlusion of the body
    GfxQuery* queryB = nullptr;      // occlusion of its shadow
    std::vector<uint32_t> shadowFaces;
    std::vector<uint32_t> shadowTagGroups;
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
    double animationTime = 0;
    double animationLength = 0;      // period of the primary animation
    double animationExtra = 0;
    float animationSpeed = 1.0f;
    int32_t animationWord = 0;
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
    uint32_t activeTrack = 0;        // 0 or 1: the track of the primary animation
    GfxMatrix worldMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    uint8_t matrixValid = 0;
    // Occlusion states (1 visible, 2 occluded) and the shadow's strength.
    uint32_t occlusionState = 1, shadowOcclusionState = 1;
    float shadowIntensity = 0;

    // The directional shadow the object casts, set up with its lighting:
    // the light's place (x, y, z, 1), the direction toward the light and the
    // light's view.
    float shadowLight[4] = {0, 0, 0, 1};
    float shadowDirection[3] = {};
    GfxMatrix shadowView = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

// The object as a mesh map object, or null.
CMeshMapObject* MESHMAPOBJECT_Get(CObject* object);

// The textures of the type's override pairs, loaded (load) or found: the
// textures a mesh names and the ones drawn in their place. A replacement
// that cannot be found is fatal, naming function and type.
void MESHMAPOBJECT_LinkTextureOverrides(const ObjectType* type, TextureList& sources, TextureList& replacements,
                                        const char* function, bool load);

// objectdef keys of mesh types; others go to the ancestors' parsers.
bool MESHMAPOBJECT_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents);

void MESHMAPOBJECT_LendClass();
