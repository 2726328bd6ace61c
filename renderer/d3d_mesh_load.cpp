// Mesh loading: the allocate-hierarchy object, the two drawing layouts, the
// outline normals, the bone links of a loaded tree and its bounding box.
#include "renderer/d3d_mesh.h"
#include "renderer/d3d_renderer.h"

#include "core/console.h"
#include "core/error.h"
#include "gfx/skin_info.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

static const char* const renderer_CREATE_FRAME = "CD3DAllocateHierarchy::CreateFrame";
static const char* const renderer_CREATE_CONTAINER = "CD3DAllocateHierarchy::CreateMeshContainer";

// Position, normal, texture coordinate, then the outline normal at offset 32 as the second texture
// coordinate: 44 bytes a vertex. The offsets 12 and 32 given to D3DRENDERER_CalcCelOutlineNormals
// must match this table.
static const GfxVertexElement renderer_PLAIN_LAYOUT[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
    {0, 24, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
    {0, 32, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TEXCOORD, 1},
};

// The palette indices are made as four bytes and then described as a
// colour, which is how the skinning shader reads them.
static const GfxVertexElement renderer_SKINNED_LAYOUT[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_BLENDWEIGHT, 0},
    {0, 24, GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_BLENDINDICES, 0},
    {0, 28, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
    {0, 40, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
    {0, 48, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TEXCOORD, 1},
};

// Every matrix starts as identity, so a frame with no transform or animation leaves its children
// where they are. If allocation fails, *newFrame stays null and the loader gets out-of-memory.
GfxResult CD3DAllocateHierarchy::CreateFrame(const char* name, GfxFrame** newFrame)
{
    *newFrame = nullptr;
    MeshFrame* frame = new (std::nothrow) MeshFrame();
    if (!frame) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", renderer_CREATE_FRAME, int(sizeof(MeshFrame)));
        return GFX_ERR_OUT_OF_MEMORY;
    }
    GFX_MatrixIdentity(&frame->transformationMatrix);
    GFX_MatrixIdentity(&frame->combinedMatrix);
    for (GfxMatrix& blend : frame->blendMatrices)
        GFX_MatrixIdentity(&blend);
    GFX_MatrixIdentity(&frame->animationMatrix);
    frame->name = MESH_CopyName(name, renderer_CREATE_FRAME);
    *newFrame = frame;
    return GFX_OK;
}

// The skinned mesh: palette skinning of the source mesh, cloned into the
// 60-byte layout with the indices retyped as a colour.
static GfxResult renderer_SetUpSkin(MeshContainer* container)
{
    const uint32_t bones = container->skinInfo->GetNumBones();
    // paletteSize is the bone count capped at RENDERER_MAX_PALETTE, and it is passed to the
    // conversion as the palette size.
    container->paletteSize = bones > RENDERER_MAX_PALETTE ? RENDERER_MAX_PALETTE : bones;
    // The mesh held here is only the extra reference taken in CreateMeshContainer. Releasing it
    // before the conversion means that on any failure below meshData.mesh is null, not stale.
    GFX_Release(container->meshData.mesh);
    container->meshData.mesh = nullptr;
    GfxMesh* blended = nullptr;
    uint32_t influences = 0, combinations = 0;
    // The loader's adjacency (by exact positions) follows the faces into
    // their new order, for the outline normals.
    std::vector<u32> adjacency(size_t(container->sourceMesh->GetNumFaces()) * 3);
    // Converts from the kept source mesh using the container's adjacency. The reordered adjacency
    // comes back in the local vector. Influences and combinations reach the container only on
    // success.
    GfxResult result = container->skinInfo->ConvertToIndexedBlendedMesh(
        container->sourceMesh, 0, container->paletteSize, container->adjacency, adjacency.data(), nullptr, nullptr,
        &influences, &combinations, &container->boneCombinations, &blended);
    if (result != GFX_OK)
        return result;
    container->maxVertexInfluences = influences;
    container->numBoneCombinations = combinations;
    GfxMesh* drawn = nullptr;
    // Clones into the six-element skinned layout, 60 bytes a vertex. The intermediate blended mesh
    // is released whether or not the clone succeeds.
    result = blended->CloneMesh(blended->GetOptions(), renderer_SKINNED_LAYOUT, 6, &drawn);
    blended->Release();
    if (result != GFX_OK)
        return result;
    // Only the declaration changes, not the vertex bytes: the first blend-index element is retyped
    // from four bytes to a colour.
    GfxVertexElement elements[GFX_MESH_MAX_ELEMENTS];
    const uint32_t count = drawn->GetDeclaration(elements);
    for (uint32_t i = 0; i < count; ++i)
        if (elements[i].usage == GFX_DECLUSAGE_BLENDINDICES && elements[i].usageIndex == 0)
            elements[i].type = GFX_DECLTYPE_COLOR;
    drawn->UpdateSemantics(elements, count);
    container->meshData.mesh = drawn;
    // Offsets 28 and 48 are the normal and outline entries of the skinned layout. The adjacency is
    // the one the conversion reordered, so it matches the drawn mesh's faces.
    D3DRENDERER_CalcCelOutlineNormals(drawn, 28, 48, adjacency.data());
    // The source mesh is let go only on success; on the failing paths above it stays held by the
    // container.
    GFX_Release(container->sourceMesh);
    container->sourceMesh = nullptr;
    return GFX_OK;
}

// Accepts only plain mesh data and refuses anything else before allocating. Every failure after
// the container exists frees it and leaves *newMeshContainer null.
GfxResult CD3DAllocateHierarchy::CreateMeshContainer(const char* name, const GfxMeshData* meshData,
                                                     const GfxMeshMaterial* materials, u32 numMaterials,
                                                     const u32* adjacency, GfxSkinInfo* skinInfo,
                                                     GfxMeshContainer** newMeshContainer)
{
    *newMeshContainer = nullptr;
    if (!meshData || meshData->type != GFX_MESHDATA_MESH || !meshData->mesh)
        return GFX_ERR_INVALID_CALL;
    MeshContainer* container = new (std::nothrow) MeshContainer();
    if (!container) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", renderer_CREATE_CONTAINER, int(sizeof(MeshContainer)));
        return GFX_ERR_OUT_OF_MEMORY;
    }
    container->name = MESH_CopyName(name, renderer_CREATE_CONTAINER);
    container->meshData.type = GFX_MESHDATA_MESH;
    GfxMesh* mesh = meshData->mesh;
    const uint32_t faces = mesh->GetNumFaces();
    // Three entries per face, one per edge. A faceless mesh still gets one entry, so the array is
    // never zero-sized.
    container->adjacency = new (std::nothrow) u32[faces ? faces * 3 : 1];
    if (!container->adjacency) {
        MESH_FreeMeshContainer(container);
        ERROR_FatalError("%s: Failed to allocate %d bytes!", renderer_CREATE_CONTAINER, int(faces * 12));
        return GFX_ERR_OUT_OF_MEMORY;
    }
    // The loader's adjacency is copied as is. Otherwise it is generated with zero tolerance, so
    // only exactly equal positions count as shared.
    if (adjacency)
        memcpy(container->adjacency, adjacency, faces * 12);
    else
        mesh->GenerateAdjacency(0.0f, container->adjacency);
    // The adjacency holds for every copy of the mesh with its faces in order.

    // A skin without bones moves nothing: the mesh is drawn plain.
    const bool skinned = skinInfo && skinInfo->GetNumBones() > 0;
    // A failed clone is reported as an invalid call, not as out of memory.
    if (!skinned) {
        GfxMesh* plain = nullptr;
        if (mesh->CloneMesh(mesh->GetOptions(), renderer_PLAIN_LAYOUT, 4, &plain) != GFX_OK) {
            MESH_FreeMeshContainer(container);
            return GFX_ERR_INVALID_CALL;
        }
        container->meshData.mesh = plain;
        // The normal is at 12 and the outline at 32 in the plain layout.
        D3DRENDERER_CalcCelOutlineNormals(plain, 12, 32, container->adjacency);
    } else {
        // A skinned mesh sits here only until renderer_SetUpSkin replaces it with the converted
        // one.
        mesh->AddRef();
        container->meshData.mesh = mesh;
    }

    // There is always at least one material. A mesh without materials gets a single
    // value-initialised one, which the copy loop leaves as is.
    container->numMaterials = numMaterials ? numMaterials : 1;
    container->materials = new (std::nothrow) GfxMeshMaterial[container->numMaterials]();
    if (!container->materials) {
        MESH_FreeMeshContainer(container);
        ERROR_FatalError("%s: Failed to allocate %d bytes!", renderer_CREATE_CONTAINER,
                         int(container->numMaterials * sizeof(GfxMeshMaterial)));
        return GFX_ERR_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < numMaterials; ++i) {
        container->materials[i].material = materials[i].material;
        container->materials[i].textureFilename = MESH_CopyName(materials[i].textureFilename, renderer_CREATE_CONTAINER);
    }

    // The skin and the source mesh each get their own reference, because renderer_SetUpSkin and
    // the bone linking read them from the container.
    if (skinned) {
        skinInfo->AddRef();
        container->skinInfo = skinInfo;
        mesh->AddRef();
        container->sourceMesh = mesh;
        const uint32_t bones = skinInfo->GetNumBones();
        container->boneOffsetMatrices = new (std::nothrow) GfxMatrix[bones];
        if (!container->boneOffsetMatrices) {
            MESH_FreeMeshContainer(container);
            ERROR_FatalError("%s: Failed to allocate %d bytes!", renderer_CREATE_CONTAINER,
                             int(bones * sizeof(GfxMatrix)));
            return GFX_ERR_OUT_OF_MEMORY;
        }
        // Offsets are copied per bone; LinkBones later supplies the frame matrices they are
        // combined with.
        for (uint32_t bone = 0; bone < bones; ++bone)
            container->boneOffsetMatrices[bone] = *skinInfo->GetBoneOffsetMatrix(bone);
        // The conversion runs last, after materials and offsets exist, so a failure frees a fully
        // built container.
        const GfxResult result = renderer_SetUpSkin(container);
        if (result != GFX_OK) {
            MESH_FreeMeshContainer(container);
            return result;
        }
    }
    *newMeshContainer = container;
    return GFX_OK;
}

// For each corner, sums the normals at normalOffset of the distinct vertices that share its exact
// position and are reachable through adjacency across faces around it. The normalised sum is
// written at outlineOffset. Nothing is done when there are no faces or when either 12-byte field
// runs past the stride. For example, a cube corner split into three vertices with normals along x,
// y and z gets about 0.577 on each axis in all three.
void D3DRENDERER_CalcCelOutlineNormals(GfxMesh* mesh, uint32_t normalOffset, uint32_t outlineOffset,
                                       const u32* givenAdjacency)
{
    const uint32_t faces = mesh->GetNumFaces(), stride = mesh->GetNumBytesPerVertex();
    const uint32_t corners = faces * 3;
    if (!corners || normalOffset + 12 > stride || outlineOffset + 12 > stride)
        return;
    const void* indexBits = mesh->LockIndexBuffer(GFX_LOCK_READONLY);
    if (!indexBits) {
        ERROR_FatalError("%s: Failed to lock memory for index buffer", "D3DRENDERER_CalcCelOutlineNormals");
        return;
    }
    std::vector<uint32_t> indices(corners);
    // Indices are widened to 32 bits, so the flood need not care about the buffer's format.
    if (mesh->GetOptions() & GFX_MESH_32BIT)
        memcpy(indices.data(), indexBits, corners * 4);
    else
        for (uint32_t i = 0; i < corners; ++i)
            indices[i] = static_cast<const uint16_t*>(indexBits)[i];
    mesh->UnlockIndexBuffer();
    std::vector<u32> generated;
    const u32* adjacency = givenAdjacency;
    // Without given adjacency, it is generated from the mesh as it stands, with zero tolerance.
    if (!adjacency) {
        generated.resize(corners);
        mesh->GenerateAdjacency(0.0f, generated.data());
        adjacency = generated.data();
    }

    uint8_t* vertices = static_cast<uint8_t*>(mesh->LockVertexBuffer(0));
    const auto position = [&](uint32_t vertex) { return reinterpret_cast<const float*>(vertices + size_t(vertex) * stride); };
    const auto normal = [&](uint32_t vertex) {
        GfxVector3 n;
        memcpy(&n, vertices + size_t(vertex) * stride + normalOffset, 12);
        return n;
    };
    // The flood goes both ways round a position, so every corner it reaches
    // at that position has the same set: one flood serves them all. Visits
    // and vertex entries are stamped with the flood's number, so nothing is
    // cleared between floods.
    std::vector<uint32_t> cornerStamp(corners, 0), vertexStamp(mesh->GetNumVertices(), 0);
    std::vector<uint8_t> done(corners, 0);
    std::vector<uint32_t> faceStack, reached;
    uint32_t stamp = 0;
    // Each corner that no earlier flood reached starts a flood from its own face.
    for (uint32_t c = 0; c < corners; ++c) {
        if (done[c])
            continue;
        ++stamp;
        const float* at = position(indices[c]);
        GfxVector3 sum{0, 0, 0};
        reached.clear();
        faceStack.assign(1, c / 3);
        while (!faceStack.empty()) {
            const uint32_t face = faceStack.back();
            faceStack.pop_back();
            for (uint32_t corner = face * 3; corner < face * 3 + 3; ++corner) {
                if (cornerStamp[corner] == stamp)
                    continue;
                cornerStamp[corner] = stamp;
                const uint32_t vertex = indices[corner];
                const float* p = position(vertex);
                // A corner at another position is marked visited for this flood but is neither
                // collected nor crossed from.
                if (p[0] != at[0] || p[1] != at[1] || p[2] != at[2])
                    continue;
                reached.push_back(corner);
                // A vertex counts once per flood, however many corners use it, so a vertex shared
                // by many triangles does not outweigh a split one.
                if (vertexStamp[vertex] != stamp) {
                    vertexStamp[vertex] = stamp;
                    sum = sum + normal(vertex);
                }
                // Round the position both ways: across the edge leaving the
                // corner and the edge arriving at it.
                for (const u32 across : {adjacency[corner], adjacency[face * 3 + (corner + 2) % 3]})
                    if (across != GFX_NO_NEIGHBOUR && across < faces)
                        faceStack.push_back(across);
            }
        }
        // Every corner reached gets the same normalised sum. Marking them done stops another flood
        // from starting at them.
        GFX_Vec3Normalize(&sum, &sum);
        for (uint32_t corner : reached) {
            done[corner] = 1;
            memcpy(vertices + size_t(indices[corner]) * stride + outlineOffset, &sum, 12);
        }
    }
    mesh->UnlockVertexBuffer();
}

// Returns true even when loading fails, after printing the loader's reason if it gave one and
// raising a fatal error; the record's tree fields are then left as they were.
bool CD3DRenderer::LoadMesh(MeshRecord* mesh, const void* data, uint32_t length)
{
    mesh->extraObject = nullptr;
    CD3DAllocateHierarchy allocator;
    GfxFrame* root = nullptr;
    GfxAnimationController* controller = nullptr;
    char reason[256] = "";
    if (GFX_LoadMeshHierarchyFromXInMemory(data, length, GFX_MESH_MANAGED, &allocator, &root, &controller, reason,
                                           sizeof(reason)) != GFX_OK) {
        if (reason[0])
            CONSOLE_Printf(0, "%s: %s: %s\n", "CD3DRenderer::LoadMesh", mesh->name, reason);
        ERROR_FatalError("%s: Failed to load mesh, %s!", "CD3DRenderer::LoadMesh", mesh->name);
        return true;
    }
    mesh->frameRoot = static_cast<MeshFrame*>(root);
    mesh->animController = controller;
    // This is the number of animation sets, or zero without a controller.
    mesh->animationSetCount = controller ? controller->GetNumAnimationSets() : 0;
    // skinned is set only when linking met at least one skin; it is never cleared here.
    if (mesh->frameRoot && SetupBoneMatrixPointers(mesh->frameRoot, nullptr))
        mesh->skinned = 1;
    // The bounds start inverted, so the first vertex sets both ends.
    float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    CalcFrameBoundingBox(mesh->frameRoot, nullptr, low, high);
    // A hierarchy without vertices has no box: it gets an empty one at the
    // origin rather than the unconvertible extremes.
    const bool empty = low[0] > high[0] || low[1] > high[1] || low[2] > high[2];
    // Converts to saturating 16.16 fixed point. For example, 1.5 becomes 98304, while 40000.0
    // scales past the int32 range and becomes INT32_MAX. NaN and the empty box give 0.
    const auto fixed = [empty](float value) {
        const double scaled = double(value) * 65536.0;
        if (empty || std::isnan(scaled))
            return int32_t(0);
        return int32_t(scaled <= double(INT32_MIN) ? INT32_MIN : scaled >= double(INT32_MAX) ? INT32_MAX : scaled);
    };
    // bounds holds the three lows, then the three highs.
    for (int axis = 0; axis < 3; ++axis) {
        mesh->bounds[axis] = fixed(low[axis]);
        mesh->bounds[3 + axis] = fixed(high[axis]);
    }
    return true;
}

// Links the skinned containers below frame to the bones' frames of the
// tree being loaded (root); answers whether it met a skin. A bone that
// names no frame of the tree follows the identity matrix and is named on
// the console: exporters write such files, and the mesh still draws.
bool CD3DRenderer::LinkBones(MeshFrame* root, MeshFrame* frame)
{
    bool skinned = false;
    for (; frame; frame = static_cast<MeshFrame*>(frame->sibling)) {
        for (GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer) {
            MeshContainer* container = static_cast<MeshContainer*>(c);
            if (!container->skinInfo)
                continue;
            skinned = true;
            const uint32_t bones = container->skinInfo->GetNumBones();
            // Any pointer array from an earlier link is freed first, so the tree can be linked
            // again.
            delete[] container->boneMatrixPointers;
            // The array always has at least one entry, even for a skin with no bones.
            container->boneMatrixPointers = new (std::nothrow) const GfxMatrix*[bones ? bones : 1];
            if (!container->boneMatrixPointers) {
                ERROR_FatalError("%s: Failed to allocate %d bytes!", "CD3DRenderer::SetupBoneMatrixPointers",
                                 int(bones * sizeof(GfxMatrix*)));
                // On allocation failure linking stops at once: this container's array is null and
                // later containers and frames stay unlinked.
                return skinned;
            }
            // The shared bone matrix buffer grows to the largest bone count met.
            GrowBoneMatrices(bones);
            for (uint32_t bone = 0; bone < bones; ++bone) {
                const char* boneName = container->skinInfo->GetBoneName(bone);
                const MeshFrame* boneFrame = static_cast<const MeshFrame*>(GFX_FrameFind(root, boneName));
                if (!boneFrame)
                    CONSOLE_Printf(2, "%s: Bone \"%s\" has no frame; it stays in place!",
                                   "CD3DRenderer::SetupBoneMatrixPointers", boneName ? boneName : "");
                // Pointing at combinedMatrix makes the bone follow its frame whenever that matrix
                // is recomputed. The pointer is valid only while the tree lives.
                container->boneMatrixPointers[bone] = boneFrame ? &boneFrame->combinedMatrix : MESH_GetIdentityMatrix();
            }
        }
        // The recursive call comes before the || so every subtree is linked even after a skin has
        // been met.
        skinned = LinkBones(root, static_cast<MeshFrame*>(frame->firstChild)) || skinned;
    }
    return skinned;
}

// The matrix argument is unused. The tree rooted at frame is both searched for bone frames and
// walked for skins.
bool CD3DRenderer::SetupBoneMatrixPointers(MeshFrame* frame, const GfxMatrix*)
{
    return LinkBones(frame, frame);
}

// The buffer only ever grows, under the mutex. Growing replaces every matrix with a
// zero-initialised one, so earlier contents are lost.
void CD3DRenderer::GrowBoneMatrices(uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_meshDraw.boneMutex);
    if (count > m_meshDraw.boneMatrices.size())
        m_meshDraw.boneMatrices.assign(count, GfxMatrix{});
}

// Walks the tree, combining each frame's transform with its parent's. It widens low and high by
// every vertex moved into the root's space and sets each container's own box from its unmoved
// vertices. A container without a mesh keeps an inverted box.
void CD3DRenderer::CalcFrameBoundingBox(MeshFrame* frame, const GfxMatrix* parent, float low[3], float high[3])
{
    for (; frame; frame = static_cast<MeshFrame*>(frame->sibling)) {
        GfxMatrix combined = frame->transformationMatrix;
        // At the top frame, combined is the frame's own matrix; below it, it is the product with
        // the parent's combined matrix.
        if (parent)
            GFX_MatrixMultiply(&combined, &frame->transformationMatrix, parent);
        for (GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer) {
            MeshContainer* container = static_cast<MeshContainer*>(c);
            for (int axis = 0; axis < 3; ++axis) {
                container->boundsMin[axis] = FLT_MAX;
                container->boundsMax[axis] = -FLT_MAX;
            }
            const GfxMesh* mesh = container->meshData.mesh;
            if (!mesh)
                continue;
            const uint8_t* bits = mesh->GetVertexData();
            const uint32_t stride = mesh->GetNumBytesPerVertex(), count = mesh->GetNumVertices();
            for (uint32_t v = 0; v < count; ++v) {
                GfxVector4 p;
                // The position is the first 12 bytes of a vertex in both layouts.
                memcpy(&p, bits + size_t(v) * stride, 12);
                p.w = 1.0f;
                const float local[3] = {p.x, p.y, p.z};
                GfxVector4 moved;
                GFX_Vec4Transform(&moved, &p, &combined);
                const float world[3] = {moved.x, moved.y, moved.z};
                for (int axis = 0; axis < 3; ++axis) {
                    container->boundsMin[axis] = std::min(container->boundsMin[axis], local[axis]);
                    container->boundsMax[axis] = std::max(container->boundsMax[axis], local[axis]);
                    low[axis] = std::min(low[axis], world[axis]);
                    high[axis] = std::max(high[axis], world[axis]);
                }
            }
        }
        CalcFrameBoundingBox(static_cast<MeshFrame*>(frame->firstChild), &combined, low, high);
    }
}
