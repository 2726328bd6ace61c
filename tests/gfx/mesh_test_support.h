// Helpers of the mesh tests, the mesh fuzz targets and the mesh benchmark:
// a plain allocate-hierarchy object that counts what it holds, a generated
// skinned and animated .x document, and deep comparisons of documents and
// loaded hierarchies. No OpenGL.
#pragma once

#include "gfx/frame_hierarchy.h"
#include "gfx/xfile.h"

#include <string>

// Frames and containers of the layer's own shape, counted while alive.
class TestAllocateHierarchy : public CGfxAllocateHierarchy {
public:
    GfxResult CreateFrame(const char* name, GfxFrame** newFrame) override;
    GfxResult CreateMeshContainer(const char* name, const GfxMeshData* meshData, const GfxMeshMaterial* materials,
                                  u32 numMaterials, const u32* adjacency, GfxSkinInfo* skinInfo,
                                  GfxMeshContainer** newMeshContainer) override;
    GfxResult DestroyFrame(GfxFrame* frame) override;
    GfxResult DestroyMeshContainer(GfxMeshContainer* meshContainer) override;

    int frames = 0, containers = 0;
    // Refuses the container after this many (-1: never), to test failures.
    int refuseContainerAfter = -1;
};

// A loaded hierarchy that destroys itself.
struct LoadedMesh {
    ~LoadedMesh();
    GfxResult Load(const std::string& bytes);
    TestAllocateHierarchy allocator;
    GfxFrame* root = nullptr;
    GfxAnimationController* controller = nullptr;
    char error[256] = "";
};

// A tube along y of rings x sides quads (two triangles each), flat-shaded
// sides (each position gets the normals of the two sides it joins), two
// materials (lower and upper half), skinned to a chain of bone frames
// "Bone00", "Bone01", ... (each the child of the one before) with up to six
// weights per vertex (more than the four a vertex keeps when converted),
// and the animation sets "idle" and "walk" bending the chain (the last bone
// keyed by matrices, scale keys on every other bone only). Triangles:
// 2 x rings x sides.
XFileDocument TEST_MakeSkinnedTube(u32 rings, u32 sides, u32 bones);

// Human-readable differences between two documents or two hierarchies
// (empty when equal; floats compare bit for bit, NaN equal to NaN, or within
// a relative tolerance when one is given).
std::string TEST_CompareDocuments(const XFileDocument& a, const XFileDocument& b);
std::string TEST_CompareHierarchies(const LoadedMesh& a, const LoadedMesh& b, float tolerance = 0.0f);

// Counts of a hierarchy.
u32 TEST_CountFrames(const GfxFrame* root);
u32 TEST_CountContainers(const GfxFrame* root);
