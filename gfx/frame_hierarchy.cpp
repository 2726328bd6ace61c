// Frame hierarchies: loading through the caller's allocator, finding,
// destroying and registering frames with a controller.
#include "gfx/frame_hierarchy.h"
#include "gfx/mesh_build.h"

#include <cstdio>
#include <cstring>
#include <new>

// Searches depth first: a frame, then its whole subtree, then its next sibling, so the first match
// in that order wins. Frames with a null name are skipped.
GfxFrame* GFX_FrameFind(const GfxFrame* root, const char* name) {
    if (!name)
        return nullptr;
    for (const GfxFrame* frame = root; frame; frame = frame->sibling) {
        if (frame->name && std::strcmp(frame->name, name) == 0)
            return const_cast<GfxFrame*>(frame);
        if (GfxFrame* found = GFX_FrameFind(frame->firstChild, name))
            return found;
    }
    return nullptr;
}

// Walks siblings in a loop and recurses only into children, so recursion depth follows tree depth,
// not sibling count. A null root returns GFX_OK with nothing done.
GfxResult GFX_FrameDestroy(GfxFrame* root, CGfxAllocateHierarchy* allocator) {
    if (!allocator)
        return GFX_ERR_INVALID_CALL;
    while (root) {
        // The sibling and the container chain are read before DestroyFrame, because the frame's
        // memory belongs to the allocator and may be gone afterwards.
        GfxFrame* sibling = root->sibling;
        GfxMeshContainer* container = root->meshContainer;
        while (container) {
            // The next link is saved for the same reason before each container is destroyed.
            GfxMeshContainer* next = container->nextMeshContainer;
            allocator->DestroyMeshContainer(container);
            container = next;
        }
        // The children's result is not checked; once the allocator is non-null, the result is
        // GFX_OK.
        GFX_FrameDestroy(root->firstChild, allocator);
        allocator->DestroyFrame(root);
        root = sibling;
    }
    return GFX_OK;
}

// Counts a frame only when its name is non-null and non-empty, so "" from CreateFrame counts as
// unnamed. A repeated name is counted each time it appears. For example, two frames both named
// "Arm" add 2.
u32 GFX_FrameNumNamedMatrices(const GfxFrame* root) {
    u32 count = 0;
    for (const GfxFrame* frame = root; frame; frame = frame->sibling)
        count += (frame->name && frame->name[0] ? 1 : 0) + GFX_FrameNumNamedMatrices(frame->firstChild);
    return count;
}

// Uses the same name test as GFX_FrameNumNamedMatrices, so that count bounds the outputs
// registered here.
GfxResult GFX_FrameRegisterNamedMatrices(GfxFrame* root, GfxAnimationController* controller) {
    if (!controller)
        return GFX_ERR_INVALID_CALL;
    for (GfxFrame* frame = root; frame; frame = frame->sibling) {
        // A name met a second time keeps its first frame.
        if (frame->name && frame->name[0])
            controller->RegisterAnimationOutput(frame->name, &frame->transformationMatrix);
        GFX_FrameRegisterNamedMatrices(frame->firstChild, controller);
    }
    return GFX_OK;
}

namespace {

// Carries the allocator and mesh options through the recursive BuildFrame and keeps the message of
// the step that failed.
struct Loader {
    CGfxAllocateHierarchy* allocator;
    u32 options;
    std::string error;

    // Makes the frame and everything in it; the frame is stored in *slot as
    // soon as it exists, so that a failure leaves a tree that can be destroyed.
    GfxResult BuildFrame(const XFileFrame& source, GfxFrame** slot) {
        GfxFrame* frame = nullptr;
        GfxResult result = allocator->CreateFrame(source.name.c_str(), &frame);
        if (result != GFX_OK || !frame) {
            error = "the allocator refused frame \"" + source.name + "\"";
            return result != GFX_OK ? result : GFX_ERR_OUT_OF_MEMORY;
        }
        // The links are reset before the frame goes into *slot, so GFX_FrameDestroy never follows
        // an unset pointer.
        frame->transformationMatrix = source.transform;
        frame->meshContainer = nullptr;
        frame->sibling = nullptr;
        frame->firstChild = nullptr;
        *slot = frame;
        // containerSlot is the tail of the chain, so containers keep file order: with meshes A and
        // B, meshContainer is A and A->nextMeshContainer is B.
        GfxMeshContainer** containerSlot = &frame->meshContainer;
        for (const XFileMesh& mesh : source.meshes) {
            GfxBuiltMesh built;
            if (!gfx_BuildMesh(mesh, options, &built, &error))
                return GFX_ERR_INVALID_DATA;
            // No container is made for this mesh, so the chain can be shorter than source.meshes.
            if (!built.mesh)
                continue; // nothing to draw
            const GfxMeshData data{GFX_MESHDATA_MESH, built.mesh};
            GfxMeshContainer* container = nullptr;
            result = allocator->CreateMeshContainer(mesh.name.c_str(), &data,
                                                    built.materials.empty() ? nullptr : built.materials.data(),
                                                    (u32)built.materials.size(), built.adjacency.data(), built.skin,
                                                    &container);
            // A GFX_OK result with a null container still fails, reported as out of memory.
            if (result != GFX_OK || !container) {
                error = "the allocator refused mesh \"" + mesh.name + "\"";
                return result != GFX_OK ? result : GFX_ERR_OUT_OF_MEMORY;
            }
            container->nextMeshContainer = nullptr;
            *containerSlot = container;
            containerSlot = &container->nextMeshContainer;
        }
        // The children are linked the same way. A child that fails after its frame was made is
        // already in the tree, so the caller's destroy reaches it.
        GfxFrame** childSlot = &frame->firstChild;
        for (const XFileFrame& child : source.children) {
            result = BuildFrame(child, childSlot);
            if (result != GFX_OK)
                return result;
            childSlot = &(*childSlot)->sibling;
        }
        return GFX_OK;
    }
};

} // namespace

GfxResult GFX_LoadMeshHierarchyFromXInMemory(const void* data, size_t size, u32 options,
                                             CGfxAllocateHierarchy* allocator, GfxFrame** frameRoot,
                                             GfxAnimationController** controller, char* error,
                                             size_t errorCapacity) {
    // The outputs are cleared first, so every early return, including GFX_ERR_INVALID_CALL, leaves
    // null results and an empty message.
    if (error && errorCapacity)
        error[0] = 0;
    if (frameRoot)
        *frameRoot = nullptr;
    if (controller)
        *controller = nullptr;
    if (!data || !allocator || !frameRoot)
        return GFX_ERR_INVALID_CALL;
    Loader loader{allocator, options, {}};
    GfxResult result = GFX_OK;
    GfxFrame* root = nullptr;
    // Catches std::bad_alloc thrown while reading or building, so it becomes GFX_ERR_OUT_OF_MEMORY
    // with the partial tree destroyed below.
    try {
        XFileDocument document;
        char reason[256];
        if (!GFX_ReadXFile(data, size, &document, reason, sizeof(reason))) {
            loader.error = reason;
            result = GFX_ERR_INVALID_DATA;
        } else if (document.frames.empty()) {
            loader.error = "no frame or mesh in the file";
            result = GFX_ERR_INVALID_DATA;
        } else {
            // The top-level frames are chained as siblings of root, in file order.
            GfxFrame** slot = &root;
            for (const XFileFrame& frame : document.frames) {
                result = loader.BuildFrame(frame, slot);
                if (result != GFX_OK)
                    break;
                slot = &(*slot)->sibling;
            }
        }
        // A controller is made only when one is wanted, every frame was built and the file has
        // animation sets.
        if (result == GFX_OK && controller && !document.animationSets.empty()) {
            GfxAnimationController* made = nullptr;
            // The output capacity is the named-frame count, duplicates included.
            GFX_CreateAnimationController(GFX_FrameNumNamedMatrices(root), (u32)document.animationSets.size(),
                                          GFX_LOADED_TRACKS, GFX_LOADED_EVENTS, &made);
            GFX_FrameRegisterNamedMatrices(root, made);
            for (const XFileAnimationSet& source : document.animationSets) {
                GfxAnimationSet* set = gfx_BuildAnimationSet(source, root);
                made->RegisterAnimationSet(set);
                // The loader drops its own reference right after registering.
                set->Release();
            }
            // Set 0 goes on track 0; the reference from GetAnimationSet is released once the track
            // holds the set.
            GfxAnimationSet* first = nullptr;
            made->GetAnimationSet(0, &first);
            made->SetTrackAnimationSet(0, first);
            GFX_SafeRelease(first);
            made->SetTrackEnable(0, true);
            made->SetTrackWeight(0, 1.0f);
            *controller = made;
        }
    } catch (const std::bad_alloc&) {
        loader.error = "out of memory";
        result = GFX_ERR_OUT_OF_MEMORY;
    }
    // root may be null or partial here. snprintf truncates the message to errorCapacity,
    // terminator included.
    if (result != GFX_OK) {
        GFX_FrameDestroy(root, allocator);
        if (error && errorCapacity)
            std::snprintf(error, errorCapacity, "%s", loader.error.c_str());
        return result;
    }
    *frameRoot = root;
    return GFX_OK;
}
