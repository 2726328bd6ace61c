// Mesh instances and frame matrices: the per-object copies of a record's
// frame tree, their bone links and controllers, and the matrix walks over a
// tree, the look-delta blend among them.
//
// Every walk takes siblings in a loop and children by recursion, so a long
// row of sibling frames costs no stack.
#include "game/world/mesh.h"

#include "core/error.h"
#include "gfx/skin_info.h"

#include <cstring>
#include <new>

// Reads the sibling link as a MeshFrame: the walks here expect every frame of a tree to be a
// MeshFrame, as MESH_CloneFrame builds them.
static MeshFrame* mesh_Next(const GfxFrame* frame)
{
    return static_cast<MeshFrame*>(frame->sibling);
}

static MeshFrame* mesh_Child(const GfxFrame* frame)
{
    return static_cast<MeshFrame*>(frame->firstChild);
}

// Copies the whole container chain in source order. link always points at the slot the next copy
// goes into, so no tail search is needed. If an allocation fails, the fatal error is raised and
// the copies made so far stay linked from *copy.
static void mesh_CloneMeshContainer(const MeshContainer* source, MeshContainer** copy)
{
    *copy = nullptr;
    MeshContainer** link = copy;
    for (; source; source = static_cast<const MeshContainer*>(source->nextMeshContainer)) {
        MeshContainer* made = new (std::nothrow) MeshContainer(*source);
        if (!made) {
            ERROR_FatalError("%s: Failed to allocate %d bytes!", "mesh_CloneMeshContainer", int(sizeof(MeshContainer)));
            return;
        }
        // The copy shares no pointer fields with its source. Bone matrix pointers are filled in
        // later by MESH_SetupBoneMatrixPointers, and the offsets get their own array. This lets
        // MESH_FreeClonedFrame delete each copy's arrays without touching the source's.
        made->nextMeshContainer = nullptr;
        made->boneMatrixPointers = nullptr;
        made->boneOffsetMatrices = nullptr;
        made->sourceMesh = nullptr;
        if (source->skinInfo) {
            const uint32_t bones = source->skinInfo->GetNumBones();
            // At least one element is allocated, so a skin with zero bones still gets a non-null
            // array; for 0 bones the copy loop below runs no times.
            made->boneOffsetMatrices = new (std::nothrow) GfxMatrix[bones ? bones : 1];
            if (!made->boneOffsetMatrices) {
                delete made;
                ERROR_FatalError("%s: Failed to allocate %d bytes!", "mesh_CloneMeshContainer",
                                 int(bones * sizeof(GfxMatrix)));
                return;
            }
            // Offsets come from the source's own array when it has one, and otherwise from the
            // skin info bone by bone.
            for (uint32_t bone = 0; bone < bones; ++bone)
                made->boneOffsetMatrices[bone] = source->boneOffsetMatrices
                                                     ? source->boneOffsetMatrices[bone]
                                                     : *source->skinInfo->GetBoneOffsetMatrix(bone);
        }
        *link = made;
        link = reinterpret_cast<MeshContainer**>(&made->nextMeshContainer);
    }
}

// Siblings are copied in the loop and children by recursion. Each frame's containers and child
// subtree are copied before the next sibling, so *copy ends up holding a tree of the same shape as
// source.
void MESH_CloneFrame(const MeshFrame* source, MeshFrame** copy)
{
    *copy = nullptr;
    MeshFrame** link = copy;
    for (; source; source = mesh_Next(source)) {
        MeshFrame* made = new (std::nothrow) MeshFrame();
        if (!made) {
            ERROR_FatalError("%s: Failed to allocate %d bytes!", "MESH_CloneFrame", int(sizeof(MeshFrame)));
            return;
        }
        // Only values are copied here; the sibling, child and container links are built fresh
        // below, so the copy never points into the source tree.
        made->name = source->name;
        made->transformationMatrix = source->transformationMatrix;
        made->combinedMatrix = source->combinedMatrix;
        // Nothing reads a copy's look-delta matrices before they are set,
        // but they start as a frame's do.
        for (GfxMatrix& blend : made->blendMatrices)
            GFX_MatrixIdentity(&blend);
        GFX_MatrixIdentity(&made->animationMatrix);
        made->textures = source->textures;
        made->muzzleFlags = source->muzzleFlags;
        made->materialEnabled = source->materialEnabled;
        made->materialSlots = source->materialSlots;
        *link = made;
        MeshContainer* containers = nullptr;
        mesh_CloneMeshContainer(static_cast<const MeshContainer*>(source->meshContainer), &containers);
        made->meshContainer = containers;
        MeshFrame* child = nullptr;
        MESH_CloneFrame(mesh_Child(source), &child);
        made->firstChild = child;
        // The next sibling copy attaches to this copy's sibling field.
        link = reinterpret_cast<MeshFrame**>(&made->sibling);
    }
}

// Frees a tree made by MESH_CloneFrame, including each container's two arrays; a null tree does
// nothing.
void MESH_FreeClonedFrame(MeshFrame* copy)
{
    while (copy) {
        // The sibling is read before the frame is deleted.
        MeshFrame* next = mesh_Next(copy);
        for (GfxMeshContainer* c = copy->meshContainer; c;) {
            MeshContainer* container = static_cast<MeshContainer*>(c);
            // The next container is read before this one is deleted.
            c = c->nextMeshContainer;
            delete[] container->boneMatrixPointers;
            delete[] container->boneOffsetMatrices;
            delete container;
        }
        MESH_FreeClonedFrame(mesh_Child(copy));
        delete copy;
        copy = next;
    }
}

// root is the tree searched for bone names, and frame is the subtree whose containers are linked.
// Containers without skin info are skipped.
void MESH_SetupBoneMatrixPointers(MeshFrame* root, MeshFrame* frame)
{
    for (; frame; frame = mesh_Next(frame)) {
        // Every skinned container of the frame gets its links: a frame may
        // hold more than one mesh on the same skeleton.
        for (GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer) {
            MeshContainer* container = static_cast<MeshContainer*>(c);
            if (!container->skinInfo)
                continue;
            const uint32_t bones = container->skinInfo->GetNumBones();
            // The old array is freed first, so linking again does not leak.
            delete[] container->boneMatrixPointers;
            container->boneMatrixPointers = new (std::nothrow) const GfxMatrix*[bones ? bones : 1];
            if (!container->boneMatrixPointers) {
                ERROR_FatalError("%s: Failed to allocate %d bytes!", "MESH_SetupBoneMatrixPointers",
                                 int(bones * sizeof(GfxMatrix*)));
                return;
            }
            for (uint32_t bone = 0; bone < bones; ++bone) {
                const MeshFrame* boneFrame =
                    static_cast<const MeshFrame*>(GFX_FrameFind(root, container->skinInfo->GetBoneName(bone)));
                // Each pointer targets a frame's combinedMatrix, so it follows every
                // MESH_UpdateFrameMatrices without relinking. A bone name not found in root falls
                // back to the shared identity matrix.
                container->boneMatrixPointers[bone] =
                    boneFrame ? &boneFrame->combinedMatrix : MESH_GetIdentityMatrix();
            }
        }
        MESH_SetupBoneMatrixPointers(root, mesh_Child(frame));
    }
}

// A null source, or a failed clone, leaves *copy null. The copy always has four tracks, whatever
// the source had.
void MESH_CloneAnimationController(const GfxAnimationController* source, GfxAnimationController** copy)
{
    *copy = nullptr;
    if (!source)
        return;
    GfxAnimationController* made = nullptr;
    if (source->CloneAnimationController(source->GetMaxNumAnimationOutputs(), source->GetMaxNumAnimationSets(), 4,
                                         source->GetMaxNumEvents(), &made) != GFX_OK)
        return;
    for (uint32_t track = 0; track < 4; ++track) {
        made->SetTrackSpeed(track, 1.0f);
        // Tracks 0 and 1 get high priority and tracks 2 and 3 low; all four are enabled with speed
        // and weight 1.
        made->SetTrackPriority(track, track < 2 ? GFX_PRIORITY_HIGH : GFX_PRIORITY_LOW);
        made->SetTrackEnable(track, true);
        made->SetTrackWeight(track, 1.0f);
    }
    *copy = made;
}

// out = a x b for row-vector matrices, without the general helper's
// aliasing copies (the walks below never alias).
static inline void mesh_Multiply(GfxMatrix* out, const GfxMatrix* a, const GfxMatrix* b)
{
    for (int r = 0; r < 4; ++r) {
        // Element (r, c) is row r of a dotted with column c of b. Row r is cached first.
        const float a0 = a->m[r][0], a1 = a->m[r][1], a2 = a->m[r][2], a3 = a->m[r][3];
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = a0 * b->m[0][c] + a1 * b->m[1][c] + a2 * b->m[2][c] + a3 * b->m[3][c];
    }
}

// combined = transformation x animation x parent with row vectors: a point goes through
// transformationMatrix, then animationMatrix, then the parent's combined matrix. Siblings share
// parentMatrix, and children receive this frame's result.
void MESH_UpdateFrameMatrices(MeshFrame* frame, const GfxMatrix* parentMatrix)
{
    for (; frame; frame = mesh_Next(frame)) {
        GfxMatrix product;
        mesh_Multiply(&product, &frame->transformationMatrix, &frame->animationMatrix);
        mesh_Multiply(&frame->combinedMatrix, &product, parentMatrix);
        MESH_UpdateFrameMatrices(mesh_Child(frame), &frame->combinedMatrix);
    }
}

void MESH_CopyCombinedMatrices(const MeshFrame* source, MeshFrame* destination)
{
    // Walks both trees in step and stops at the end of the shorter row on each level, so trees of
    // different shape copy only matching positions.
    for (; source && destination; source = mesh_Next(source), destination = mesh_Next(destination)) {
        destination->combinedMatrix = source->combinedMatrix;
        MESH_CopyCombinedMatrices(mesh_Child(source), mesh_Child(destination));
    }
}

void MESH_CopyFrameMatrices(const MeshFrame* source, MeshFrame* destination)
{
    for (; source && destination; source = mesh_Next(source), destination = mesh_Next(destination)) {
        // Copies every look-delta slot at once.
        memcpy(destination->blendMatrices, source->blendMatrices, sizeof(source->blendMatrices));
        MESH_CopyFrameMatrices(mesh_Child(source), mesh_Child(destination));
    }
}

// With identity animation matrices, the next update gives combined = transformation x parent.
void MESH_ResetAnimationMatrices(MeshFrame* frame)
{
    for (; frame; frame = mesh_Next(frame)) {
        GFX_MatrixIdentity(&frame->animationMatrix);
        MESH_ResetAnimationMatrices(mesh_Child(frame));
    }
}

void MESH_DecomposeFrameMatrices(MeshFrame* frame, uint32_t slot)
{
    for (; frame; frame = mesh_Next(frame)) {
        // A slot of 3 or more stores nothing but still walks the whole tree.
        if (slot < 3) {
            GfxVector3 scale{1, 1, 1};
            // Only the scale is wanted. The diagonal is divided by it, e.g. an x scale of 2 turns
            // m[0][0] = 2 into 1.
            GFX_MatrixDecompose(&scale, nullptr, nullptr, &frame->transformationMatrix);
            GfxMatrix unscaled = frame->transformationMatrix;
            // A zero scale would leave infinities in the blend; that axis keeps its element.
            if (scale.x != 0)
                unscaled.m[0][0] /= scale.x;
            if (scale.y != 0)
                unscaled.m[1][1] /= scale.y;
            if (scale.z != 0)
                unscaled.m[2][2] /= scale.z;
            frame->blendMatrices[slot] = unscaled;
        }
        MESH_DecomposeFrameMatrices(mesh_Child(frame), slot);
    }
}

// Normalises three elements of m as one 3-vector.
static void mesh_Normalize(float& a, float& b, float& c)
{
    GfxVector3 v{a, b, c};
    GFX_Vec3Normalize(&v, &v);
    a = v.x, b = v.y, c = v.z;
}

// Interpolates element by element from slot 0 towards slot 1 (towardsFirst) or slot 2. For
// example, an element going from 0 to 1 with factor 0.25 becomes 0.25; factor 0 gives slot 0 and
// factor 1 gives the target.
void MESH_BlendFrameMatrices(MeshFrame* frame, bool towardsFirst, float factor)
{
    for (; frame; frame = mesh_Next(frame)) {
        const GfxMatrix& from = frame->blendMatrices[0];
        const GfxMatrix& target = frame->blendMatrices[towardsFirst ? 1 : 2];
        GfxMatrix blended;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                blended.m[r][c] = from.m[r][c] + factor * (target.m[r][c] - from.m[r][c]);
        // Order matters: m[0][1] and m[0][2] are normalised with row 0 first, then again as part
        // of columns 1 and 2.
        mesh_Normalize(blended.m[0][0], blended.m[0][1], blended.m[0][2]);
        mesh_Normalize(blended.m[0][1], blended.m[1][1], blended.m[2][1]);
        mesh_Normalize(blended.m[0][2], blended.m[1][2], blended.m[2][2]);
        GfxMatrix inverse;
        // animationMatrix becomes inverse(blended) x from. When the normalised blend equals from,
        // this is identity. A singular blend falls back to identity rather than leaving the old
        // value.
        if (GFX_MatrixInverse(&inverse, nullptr, &blended))
            mesh_Multiply(&frame->animationMatrix, &inverse, &from);
        else
            GFX_MatrixIdentity(&frame->animationMatrix);
        // Children are blended with the same direction and factor.
        MESH_BlendFrameMatrices(mesh_Child(frame), towardsFirst, factor);
    }
}
