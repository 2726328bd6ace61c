// Fuzz target: arbitrary bytes as a .x file through the hierarchy loader,
// then what the renderer does with what it made: the drawing layouts, the
// skin's conversion for palette skinning, bone lookups and a cloned
// controller playing every set; then the renderer's own load (its
// allocate-hierarchy object with the drawing layouts, palette skinning and
// outline normals, the bone links and the bounding box) and an instance of
// the mesh module playing the sets. Checks that everything made stays
// within its own bounds.
#include "renderer/d3d_mesh.h"
#include "renderer/d3d_renderer.h"
#include "gfx/skin_info.h"
#include "tests/gfx/mesh_test_support.h"
#include "game/world/mesh.h"

#include <cmath>
#include <cstring>

#include <algorithm>
#include <cstdint>

namespace {

// Any failed condition ends the run with a trap, which the fuzzing engine reports as a crash on
// the current input.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Checks that every index names an existing vertex and every adjacency entry is either
// GFX_NO_NEIGHBOUR or a face number. It also checks that each attribute range lies inside the mesh
// and that its faces carry its id and use only its vertex span. For example, a range with
// faceStart 2 and faceCount 3 covers faces 2 to 4, which are indices 6 to 14.
void check_mesh(const GfxMesh* mesh, const u32* adjacency)
{
    const u32 faces = mesh->GetNumFaces(), vertices = mesh->GetNumVertices();
    for (u32 i = 0; i < faces * 3; i++)
        check(mesh->GetIndex(i) < vertices);
    if (adjacency)
        for (u32 i = 0; i < faces * 3; i++)
            check(adjacency[i] == GFX_NO_NEIGHBOUR || adjacency[i] < faces);
    u32 count = 0;
    // The first call, with no buffer, only reports how many ranges there are, so that the second
    // call can fill a vector of exactly that size.
    mesh->GetAttributeTable(nullptr, &count);
    std::vector<GfxAttributeRange> table(count);
    mesh->GetAttributeTable(table.data(), &count);
    for (const GfxAttributeRange& range : table) {
        // Both bounds are checked before the loop below reads the attributes and indices of the
        // range's faces.
        check(range.faceStart + range.faceCount <= faces);
        check(range.vertexStart + range.vertexCount <= vertices);
        for (u32 f = range.faceStart; f < range.faceStart + range.faceCount; f++) {
            check(mesh->GetAttributes()[f] == range.attribId);
            for (u32 c = 0; c < 3; c++) {
                const u32 v = mesh->GetIndex(f * 3 + c);
                check(v >= range.vertexStart && v < range.vertexStart + range.vertexCount);
            }
        }
    }
}

// A 44-byte plain vertex: the position, the normal, one pair of coordinates, and at offset 32
// three floats in the second coordinate slot.
const GfxVertexElement PLAIN[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
    {0, 24, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
    {0, 32, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TEXCOORD, 1},
};
// A 60-byte skinned vertex: three blend weights at 12 and four index bytes at 24, which the loop
// in build_container reads back. The second coordinate slot is at offset 48.
const GfxVertexElement SKINNED[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_BLENDWEIGHT, 0},
    {0, 24, GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_BLENDINDICES, 0},
    {0, 28, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
    {0, 40, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
    {0, 48, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TEXCOORD, 1},
};

// A container without a skin is cloned into PLAIN. A skinned one is converted for palette skinning
// with at most 26 bones, and the result is cloned into SKINNED and checked.
void build_container(const GfxFrame* root, const GfxMeshContainer* container)
{
    const GfxMesh* mesh = container->meshData.mesh;
    check_mesh(mesh, container->adjacency);
    if (!container->skinInfo) {
        GfxMesh* plain = nullptr;
        check(mesh->CloneMesh(mesh->GetOptions(), PLAIN, 4, &plain) == GFX_OK);
        check_mesh(plain, nullptr);
        plain->Release();
        return;
    }
    const GfxSkinInfo* skin = container->skinInfo;
    // The result is not used; the lookup only has to survive bone names that match no frame.
    for (u32 b = 0; b < skin->GetNumBones(); b++)
        GFX_FrameFind(root, skin->GetBoneName(b));
    // For example, 40 bones give a palette of 26, and 3 bones give 3.
    const u32 palette = std::min(skin->GetNumBones(), 26u);
    // The conversion writes three adjacency entries per face, so this is sized from the source
    // mesh's face count.
    std::vector<u32> adjacency(mesh->GetNumFaces() * 3);
    std::vector<u32> faceRemap, vertexRemap;
    GfxMesh* blended = nullptr;
    GfxBoneCombinationTable* table = nullptr;
    u32 influences = 0, combinations = 0;
    const GfxResult result =
        skin->ConvertToIndexedBlendedMesh(mesh, 0, palette, container->adjacency, adjacency.data(), &faceRemap,
                                          &vertexRemap, &influences, &combinations, &table, &blended);
    // The palette holds every face's bones (they are among the skin's, and
    // a face has at most twelve); only a layout with no room left for the
    // two blend elements is refused.
    if (result != GFX_OK) {
        GfxVertexElement elements[GFX_MESH_MAX_ELEMENTS];
        check(mesh->GetDeclaration(elements) + 2 > GFX_MESH_MAX_ELEMENTS);
        return;
    }
    // At most four influences, because the index element holds four bytes.
    check(influences >= 1 && influences <= 4);
    check_mesh(blended, adjacency.data());
    check(vertexRemap.size() == blended->GetNumVertices() && faceRemap.size() == blended->GetNumFaces());
    // Each output vertex maps back to a vertex of the source mesh.
    for (u32 v : vertexRemap)
        check(v < mesh->GetNumVertices());
    // Each combination has one slot per palette entry; a slot that is not used holds GFX_NO_BONE.
    for (u32 c = 0; c < combinations; c++)
        for (u32 e = 0; e < palette; e++) {
            const u32 bone = table->GetCombinations()[c].boneId[e];
            check(bone == GFX_NO_BONE || bone < skin->GetNumBones());
        }
    GfxMesh* drawn = nullptr;
    check(blended->CloneMesh(blended->GetOptions(), SKINNED, 6, &drawn) == GFX_OK);
    GfxVertexElement retyped[GFX_MESH_MAX_ELEMENTS];
    const u32 count = drawn->GetDeclaration(retyped);
    // The third element, which holds the blend indices in SKINNED's order, is given the colour
    // type. The bytes at offset 24 are then still read as four indices.
    retyped[2].type = GFX_DECLTYPE_COLOR;
    check(drawn->UpdateSemantics(retyped, count) == GFX_OK);
    // With a palette of 3, every one of the four index bytes must be 0, 1 or 2.
    for (u32 v = 0; v < drawn->GetNumVertices(); v++) {
        const u8* indices = drawn->GetVertexData() + (size_t)v * 60 + 24;
        for (u32 i = 0; i < 4; i++)
            check(indices[i] < palette);
    }
    // All three objects were created in this function and are released before it returns.
    drawn->Release();
    blended->Release();
    table->Release();
}

// Siblings are walked in the loop and children by recursion. The root is at depth 0, so nesting
// can go no deeper than XFILE_MAX_DEPTH.
void build_frames(const GfxFrame* root, const GfxFrame* frame, int depth)
{
    check(depth <= (int)XFILE_MAX_DEPTH);
    for (; frame; frame = frame->sibling) {
        for (const GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer)
            build_container(root, c);
        build_frames(root, frame->firstChild, depth + 1);
    }
}

} // namespace

// Every outline normal is a unit vector or zero (a position whose normals
// cancel or that has none); every palette index lies in the palette.
void check_drawn(const MeshContainer* container)
{
    const GfxMesh* mesh = container->meshData.mesh;
    check(mesh != nullptr);
    const bool skinned = container->skinInfo != nullptr;
    // The stride depends only on whether the container has a skin.
    check(mesh->GetNumBytesPerVertex() == (skinned ? RENDERER_SKINNED_STRIDE : RENDERER_PLAIN_STRIDE));
    check(container->numMaterials >= 1);
    check_mesh(mesh, nullptr);
    // The outline normal sits at the same offset as the three-float second coordinate of SKINNED
    // or PLAIN.
    const uint32_t outline = skinned ? 48 : 32;
    for (u32 v = 0; v < mesh->GetNumVertices(); v++) {
        const u8* vertex = mesh->GetVertexData() + (size_t)v * mesh->GetNumBytesPerVertex();
        GfxVector3 n;
        memcpy(&n, vertex + outline, 12);
        const float length = GFX_Vec3Length(&n);
        // The tolerance is 1e-3: a length of 0.9995 passes and 0.998 fails.
        check(std::isnan(length) || length == 0.0f || std::fabs(length - 1.0f) < 1e-3f);
        if (skinned)
            for (u32 i = 0; i < 4; i++)
                check(vertex[24 + i] < container->paletteSize);
    }
    if (skinned) {
        check(container->paletteSize >= 1 && container->paletteSize <= RENDERER_MAX_PALETTE);
        check(container->boneMatrixPointers != nullptr);
        // After SetupBoneMatrixPointers, each of the skin's bones must have a matrix pointer.
        for (u32 b = 0; b < container->skinInfo->GetNumBones(); b++)
            check(container->boneMatrixPointers[b] != nullptr);
    }
}

void check_drawn_frames(MeshFrame* frame)
{
    // The casts rely on every frame and container having been made by the renderer's allocator,
    // which the load in renderer_load uses.
    for (; frame; frame = static_cast<MeshFrame*>(frame->sibling)) {
        for (GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer)
            check_drawn(static_cast<const MeshContainer*>(c));
        check_drawn_frames(static_cast<MeshFrame*>(frame->firstChild));
    }
}

void renderer_load(const uint8_t* data, size_t size)
{
    // The renderer is static, so it is built once and shared by every run.
    static CD3DRenderer renderer;
    CD3DAllocateHierarchy allocator;
    GfxFrame* root = nullptr;
    GfxAnimationController* controller = nullptr;
    char error[256];
    if (GFX_LoadMeshHierarchyFromXInMemory(data, size, GFX_MESH_MANAGED, &allocator, &root, &controller, error,
                                           sizeof(error)) != GFX_OK) {
        // A failed load must hand back neither a hierarchy nor a controller.
        check(!root && !controller);
        return;
    }
    MeshFrame* frames = static_cast<MeshFrame*>(root);
    renderer.SetupBoneMatrixPointers(frames, nullptr);
    // The bounds start inverted, so the first point the box calculation takes sets both corners.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    renderer.CalcFrameBoundingBox(frames, nullptr, low, high);
    check_drawn_frames(frames);
    // An object's instance playing every set.
    MeshFrame* copy = nullptr;
    MESH_CloneFrame(frames, &copy);
    // The copy's bone pointers are set up against the copy itself, as an object's own instance
    // would be.
    MESH_SetupBoneMatrixPointers(copy, copy);
    GfxAnimationController* clone = nullptr;
    MESH_CloneAnimationController(controller, &clone);
    GfxMatrix world;
    GFX_MatrixIdentity(&world);
    // A file may have no animation. Otherwise each set is played on track 0 for half its period
    // plus 0.01; a period of 2.0 advances 1.01.
    if (clone)
        for (u32 s = 0; s < clone->GetNumAnimationSets(); s++) {
            GfxAnimationSet* set = nullptr;
            clone->GetAnimationSet(s, &set);
            clone->SetTrackAnimationSet(0, set);
            clone->AdvanceTime(set->GetPeriod() / 2 + 0.01);
            set->Release();
        }
    // The matrices are computed from an identity world, copied into the instance, decomposed and
    // then blended at 0.5.
    MESH_UpdateFrameMatrices(frames, &world);
    MESH_CopyCombinedMatrices(frames, copy);
    MESH_DecomposeFrameMatrices(frames, 1);
    MESH_BlendFrameMatrices(frames, true, 0.5f);
    // The clone and the copy are freed before their sources, and the root is destroyed through the
    // allocator that built it.
    GFX_Release(clone);
    MESH_FreeClonedFrame(copy);
    GFX_Release(controller);
    GFX_FrameDestroy(root, &allocator);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 1 MiB (1048576 bytes) are skipped.
    if (size > (1u << 20))
        return 0;
    LoadedMesh loaded;
    if (loaded.Load(std::string((const char*)data, size)) != GFX_OK) {
        // A refused file must leave nothing allocated; the allocator counts frames and containers.
        check(!loaded.root && loaded.allocator.frames == 0 && loaded.allocator.containers == 0);
        return 0;
    }
    build_frames(loaded.root, loaded.root, 0);
    if (loaded.controller) {
        GfxAnimationController* clone = nullptr;
        // The clone has four tracks, and the sets below use tracks 0 and 1 by turns (s % 2).
        check(loaded.controller->CloneAnimationController(loaded.controller->GetMaxNumAnimationOutputs(),
                                                          loaded.controller->GetMaxNumAnimationSets(), 4,
                                                          loaded.controller->GetMaxNumEvents(), &clone) == GFX_OK);
        for (u32 s = 0; s < clone->GetNumAnimationSets(); s++) {
            GfxAnimationSet* set = nullptr;
            clone->GetAnimationSet(s, &set);
            clone->SetTrackAnimationSet(s % 2, set);
            clone->SetTrackEnable(s % 2, true);
            clone->KeyTrackWeight(s % 2, 0.5f, 0.1, 0.2, GFX_TRANSITION_LINEAR);
            for (int step = 0; step < 4; step++)
                clone->AdvanceTime(set->GetPeriod() / 3 + 0.01);
            set->Release();
        }
        clone->Release();
    }
    // The same bytes then go through the renderer's own load.
    renderer_load(data, size);
    return 0;
}
