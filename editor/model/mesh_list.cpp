/*
 * Keeps the editor's list of ".x" mesh records, each holding its own copy of the file's bytes.
 * Building and releasing renderer meshes is left to the loadMesh and releaseMesh hooks. Loading
 * walks the "meshes" folder of one source, or of all sources when the source is null. It appends a
 * record for each mesh file and builds that record's mesh at once if the hook is set. Records can
 * be rebuilt later from the kept bytes, released together, or removed by source, and name lookups
 * return the first case-insensitive match.
 */
#include "editor/model/mesh_list.h"

#include "core/file.h"
#include "core/text.h"
#include "editor/model/editor_services.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Records are held by pointer: mesh things keep the address of theirs while
// the list grows.
static std::vector<std::unique_ptr<EditorMesh>> mesh_meshes;

static bool mesh_IsMeshFile(const char* name)
{
    const char* dot = strrchr(name, '.');
    // The extension is taken from the last dot, so "a.b.X" counts and a name with no dot never
    // does.
    return dot && TEXT_EqualNoCase(dot, ".x");
}

static void mesh_Release(EditorMesh& mesh)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    if (mesh.rendererMesh && hooks.releaseMesh)
        hooks.releaseMesh(&mesh);
    // The pointer and material lists are cleared even when no releaseMesh hook is set, while
    // fileData stays so the mesh can be built again.
    mesh.rendererMesh = nullptr;
    mesh.materialTextures.clear();
    mesh.materials.clear();
}

static void mesh_Build(EditorMesh& mesh)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    // A record that already has a mesh, or has no bytes, is skipped, so calling
    // MESH_CreateRendererMeshes again is harmless.
    if (!mesh.rendererMesh && !mesh.fileData.empty() && hooks.loadMesh)
        hooks.loadMesh(&mesh, mesh.fileData.data(), mesh.fileData.size());
}

// Every mesh file of the folder, of one source or (null) of all.
static void mesh_LoadFromSubdirectory(const char* folder, const char* source)
{
    FILE_ResetDirectorySearch(source);
    for (FileSearchResult result = FILE_GetNextFileInDirectory(folder); result.found;
         result = FILE_GetNextFileInDirectory(folder)) {
        if (mesh_IsMeshFile(result.entry->name)) {
            auto mesh = std::make_unique<EditorMesh>();
            TEXT_Copy(mesh->name, result.entry->name);
            TEXT_Copy(mesh->source, result.source);
            const uint8_t* bytes = result.data.GetData();
            // A negative size is clamped to zero and gives an empty copy.
            mesh->fileData.assign(bytes, bytes + std::max(result.data.GetSize(), 0));
            mesh_meshes.push_back(std::move(mesh));
            // The build runs after the push, so the hook sees the record at its final heap
            // address.
            mesh_Build(*mesh_meshes.back());
        }
        result.data.Close();
    }
    FILE_ResetDirectorySearch();
}

void MESH_Construct()
{
    mesh_LoadFromSubdirectory("meshes", nullptr);
}

void MESH_LoadArchive(const char* source)
{
    if (source && source[0])
        mesh_LoadFromSubdirectory("meshes", source);
}

EditorMesh* MESH_FindMesh(const char* name)
{
    if (!name)
        return nullptr;
    for (const std::unique_ptr<EditorMesh>& mesh : mesh_meshes)
        if (TEXT_EqualNoCase(mesh->name, name))
            return mesh.get();
    return nullptr;
}

void MESH_CreateRendererMeshes()
{
    for (const std::unique_ptr<EditorMesh>& mesh : mesh_meshes)
        mesh_Build(*mesh);
}

void MESH_ReleaseRendererMeshes()
{
    for (const std::unique_ptr<EditorMesh>& mesh : mesh_meshes)
        mesh_Release(*mesh);
}

void MESH_UnloadMesh(const char* source)
{
    if (!source)
        return;
    // The index moves on only when nothing was erased, because erase shifts the next record into
    // slot i.
    for (size_t i = 0; i < mesh_meshes.size();) {
        if (TEXT_EqualNoCase(mesh_meshes[i]->source, source)) {
            mesh_Release(*mesh_meshes[i]);
            mesh_meshes.erase(mesh_meshes.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void MESH_FreeAllMeshes()
{
    for (const std::unique_ptr<EditorMesh>& mesh : mesh_meshes)
        mesh_Release(*mesh);
    mesh_meshes.clear();
}

size_t MESH_GetNumMeshes()
{
    return mesh_meshes.size();
}

EditorMesh* MESH_GetMesh(size_t index)
{
    return index < mesh_meshes.size() ? mesh_meshes[index].get() : nullptr;
}
