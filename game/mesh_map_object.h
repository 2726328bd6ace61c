// CMeshMapObject: the map object drawn with a mesh. Here it holds what the
// map's mesh precache needs: the mesh file, the loaded record, the scale
// that fits the mesh to the object, and the texture override records.
#pragma once

#include "game/map_object.h"

#include <vector>

struct GfxQuery;
struct MeshRecord;
struct TextureRecord;

class CMeshMapObject : public CMapObject {
public:
    // Releases the occlusion queries.
    ~CMeshMapObject() override;
    // Draws the mesh through the renderer.
    void Render() override;
    void PrecacheMesh() override;
    void LinkMesh(const char* function, bool computeScale) override;
    void LinkMeshTextures(const char* function, bool load) override;

    char meshFile[260] = "";
    MeshRecord* mesh = nullptr;
    float meshScale[3] = {};
    uint8_t scaleComputed = 0;
    std::vector<TextureRecord*> firstNameTextures;  // of each texture override pair
    std::vector<TextureRecord*> secondNameTextures;

    // Drawing and culling. Render flags: bit 0 hidden, bit 2 glow ("bloom"),
    // bit 4 no directional shadow ("nodynamicshadow").
    uint32_t renderFlags = 0;
    uint8_t alpha = 255;
    float shadowIntensity = 0;
    Box shadowBox = {};
    // Occlusion of the body and of its shadow: 1 visible, 2 occluded; the
    // queries are the renderer's.
    uint32_t occlusionState = 1;
    uint32_t shadowOcclusionState = 1;
    GfxQuery* occlusionQuery = nullptr;
    GfxQuery* shadowQuery = nullptr;
};

// Render flag bits of mesh map objects.
constexpr uint32_t MESHRENDER_HIDDEN = 0x1;
constexpr uint32_t MESHRENDER_GLOW = 0x4;
constexpr uint32_t MESHRENDER_NODYNAMICSHADOW = 0x10;

void MESHMAPOBJECT_LendClass();
