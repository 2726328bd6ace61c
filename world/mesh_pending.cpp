// Placeholder of the mesh module until it lands: it loads no file and
// answers every lookup as if the mesh were there, so that a map loads
// without its meshes. The mesh module deletes this file.
#include "world/mesh.h"

#include "core/text.h"

#include <deque>

struct MeshRecord {
    char name[128];
};

static std::deque<MeshRecord> mesh_pendingRecords;

MeshRecord* MESH_LoadMesh(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    return MESH_FindMesh(name);
}

MeshRecord* MESH_FindMesh(const char* name)
{
    for (MeshRecord& record : mesh_pendingRecords)
        if (TEXT_EqualNoCase(record.name, name ? name : ""))
            return &record;
    MeshRecord& record = mesh_pendingRecords.emplace_back();
    TEXT_Copy(record.name, name ? name : "");
    return &record;
}

void MESH_PrecacheTextures()
{
}

void MESH_FreeAllMeshes()
{
    mesh_pendingRecords.clear();
}
