// Mesh records: loading through the renderer, lookup by name, the textures
// of their materials and the release of everything a record owns.
#include "game/world/mesh.h"

#include "core/error.h"
#include "core/file.h"
#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "gfx/skin_info.h"
#include "game/world/mesh_user.h"
#include "game/world/object.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <utility>

// A deque keeps every record where it was made while more are appended.
static std::deque<MeshRecord> mesh_records;

const GfxMatrix* MESH_GetIdentityMatrix()
{
    static const GfxMatrix identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    return &identity;
}

char* MESH_CopyName(const char* name, const char* function)
{
    if (!name || !name[0])
        return nullptr;
    const size_t length = strlen(name) + 1;
    char* copy = new (std::nothrow) char[length];
    if (!copy) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", function, int(length));
        return nullptr;
    }
    memcpy(copy, name, length);
    return copy;
}

void MESH_FreeFrame(MeshFrame* frame)
{
    if (!frame)
        return;
    delete[] frame->name;
    delete[] frame->textures;
    delete[] frame->muzzleFlags;
    delete[] frame->materialEnabled;
    delete frame;
}

void MESH_FreeMeshContainer(MeshContainer* container)
{
    if (!container)
        return;
    delete[] container->name;
    delete[] container->adjacency;
    if (container->materials) {
        for (uint32_t i = 0; i < container->numMaterials; ++i)
            delete[] container->materials[i].textureFilename;
        delete[] container->materials;
    }
    delete[] container->boneOffsetMatrices;
    delete[] container->boneMatrixPointers;
    GFX_Release(container->boneCombinations);
    GFX_Release(container->meshData.mesh);
    GFX_Release(container->skinInfo);
    GFX_Release(container->sourceMesh);
    delete container;
}

GfxResult CMeshHierarchyAllocator::DestroyFrame(GfxFrame* frame)
{
    MESH_FreeFrame(static_cast<MeshFrame*>(frame));
    return GFX_OK;
}

GfxResult CMeshHierarchyAllocator::DestroyMeshContainer(GfxMeshContainer* container)
{
    MESH_FreeMeshContainer(static_cast<MeshContainer*>(container));
    return GFX_OK;
}

// Destroys a loaded hierarchy; it makes nothing.
class CMeshHierarchyRelease : public CMeshHierarchyAllocator {
public:
    GfxResult CreateFrame(const char*, GfxFrame**) override { return GFX_ERR_INVALID_CALL; }
    GfxResult CreateMeshContainer(const char*, const GfxMeshData*, const GfxMeshMaterial*, u32, const u32*,
                                  GfxSkinInfo*, GfxMeshContainer**) override
    {
        return GFX_ERR_INVALID_CALL;
    }
};

MeshRecord* MESH_FindMesh(const char* name)
{
    if (!name)
        return nullptr;
    // Records keep the first 127 characters of their names; so does the key.
    char key[MESH_NAME_SIZE];
    TEXT_Copy(key, name);
    for (MeshRecord& record : mesh_records)
        if (TEXT_EqualNoCase(record.name, key))
            return &record;
    return nullptr;
}

static MeshRecord* mesh_CreateMesh(const char* name, const void* data, uint32_t size)
{
    MeshRecord record;
    TEXT_Copy(record.name, name);
    RENDERER_LoadMesh(&record, data, size);
    mesh_records.push_back(std::move(record));
    return &mesh_records.back();
}

MeshRecord* MESH_LoadMesh(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    if (MeshRecord* found = MESH_FindMesh(name))
        return found;
    CMemoryFile file = FILE_GetFileData(name, nullptr);
    const uint32_t size = uint32_t(file.GetSize() > 0 ? file.GetSize() : 0);
    uint8_t* buffer = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (!buffer) {
        file.Close();
        ERROR_FatalError("%s: Failed to allocate %d bytes!", "MESH_LoadMesh", int(size));
        return nullptr;
    }
    if (size)
        memcpy(buffer, file.GetData(), size);
    file.Close();
    MeshRecord* record = nullptr;
    try {
        record = mesh_CreateMesh(name, buffer, size);
    } catch (...) {
        free(buffer);
        throw;
    }
    free(buffer);
    return record;
}

uint32_t MESH_GetNumMeshes()
{
    return uint32_t(mesh_records.size());
}

// The texture of a material: loaded into the mesh category (found again
// when it is loaded already), or the general placeholder.
static TextureRecord* mesh_MaterialTexture(const char* file)
{
    TextureRecord* texture = file && file[0] ? TEXTURE_LoadTexture(file, TEXTURE_MESH, true) : nullptr;
    return texture ? texture : TEXTURE_FindTexture("notexture.png", TEXTURE_GENERAL);
}

// One frame: its arrays are made on the first pass, as long as its largest
// container needs, with every material shown and the muzzle materials
// marked; later passes only take the texture pointers again.
static void mesh_PrecacheOneFrame(MeshFrame* frame)
{
    uint32_t slots = 0;
    for (GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer)
        if (c->numMaterials > slots)
            slots = c->numMaterials;
    if (!slots)
        return;
    const bool fresh = !frame->textures;
    if (fresh) {
        frame->textures = new (std::nothrow) TextureRecord*[slots];
        frame->muzzleFlags = new (std::nothrow) uint8_t[slots];
        frame->materialEnabled = new (std::nothrow) uint8_t[slots];
        if (!frame->textures || !frame->muzzleFlags || !frame->materialEnabled) {
            delete[] frame->textures;
            delete[] frame->muzzleFlags;
            delete[] frame->materialEnabled;
            frame->textures = nullptr;
            frame->muzzleFlags = frame->materialEnabled = nullptr;
            ERROR_FatalError("%s: Failed to allocate %d bytes!", "mesh_PrecacheFrameTextures",
                             int(slots * (sizeof(TextureRecord*) + 2)));
            return;
        }
        frame->materialSlots = slots;
        for (uint32_t i = 0; i < slots; ++i) {
            frame->textures[i] = nullptr;
            frame->muzzleFlags[i] = 0;
            frame->materialEnabled[i] = 1;
        }
    }
    for (GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer)
        for (uint32_t i = 0; i < c->numMaterials && i < frame->materialSlots; ++i) {
            const char* file = c->materials[i].textureFilename;
            if (fresh && file && TEXT_CompareNoCaseN(file, "muzz", 4) == 0)
                frame->muzzleFlags[i] = 1;
            frame->textures[i] = mesh_MaterialTexture(file);
        }
}

// The whole tree: siblings in a loop, children by recursion (frames nest
// only as deep as the file did).
static void mesh_PrecacheFrameTextures(MeshFrame* frame)
{
    for (; frame; frame = static_cast<MeshFrame*>(frame->sibling)) {
        mesh_PrecacheOneFrame(frame);
        mesh_PrecacheFrameTextures(static_cast<MeshFrame*>(frame->firstChild));
    }
}

static void mesh_ResolveNamedTextures(MeshRecord& record)
{
    record.textures.clear();
    for (const MeshTextureName& name : record.textureNames)
        record.textures.push_back(name.name[0] ? TEXTURE_LoadTexture(name.name, TEXTURE_MESH, true) : nullptr);
}

void MESH_PrecacheTextures()
{
    for (MeshRecord& record : mesh_records) {
        if (record.textureNames.empty())
            mesh_PrecacheFrameTextures(record.frameRoot);
        else
            mesh_ResolveNamedTextures(record);
    }
    TEXTURE_SortTextures(TEXTURE_MESH);
    // Sorting moved the records: take every pointer again.
    for (MeshRecord& record : mesh_records) {
        if (record.textureNames.empty())
            mesh_PrecacheFrameTextures(record.frameRoot);
        else
            mesh_ResolveNamedTextures(record);
    }
}

static void mesh_ReleaseMesh(MeshRecord& record)
{
    record.textures.clear();
    record.textureNames.clear();
    record.materials.clear();
    // The layer keeps resources on the CPU once the device is gone, so the
    // hierarchy is freed even after the renderer shut down.
    GFX_Release(record.extraObject);
    record.extraObject = nullptr;
    GFX_Release(record.animController);
    record.animController = nullptr;
    if (record.frameRoot) {
        CMeshHierarchyRelease release;
        GFX_FrameDestroy(record.frameRoot, &release);
        record.frameRoot = nullptr;
    }
}

void MESH_FreeAllMeshes()
{
    for (MeshRecord& record : mesh_records)
        mesh_ReleaseMesh(record);
    mesh_records.clear();
    TEXTURE_FreeTextures(TEXTURE_MESH);
}

CMeshUser* MESHUSER_Get(CObject* object)
{
    return dynamic_cast<CMeshUser*>(object);
}
