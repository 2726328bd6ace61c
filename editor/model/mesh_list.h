// The editor's mesh list: one record per ".x" file of the folder "meshes"
// that the file system offers, in load order. Mesh things and the map model
// find meshes here by name. The renderer builds each record's mesh from the
// file's bytes (through the loadMesh hook of editor_services.h) when it
// starts, or at once when it is running, and releases them when it shuts
// down. A record keeps its file's bytes, so that a renderer started again
// (after Close map, New map) builds the mesh again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GfxMesh;
struct TextureEntry;

// A material of a mesh as the file gives it (68 bytes): colours r, g, b, a.
struct EditorMeshMaterial {
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float emissive[4];
    float power;
};

struct EditorMesh {
    char name[128];           // the file's name as the file system lists it
    GfxMesh* rendererMesh;    // the renderer's mesh, null until it is built
    // One per material, in file order: the texture the material names (null
    // for none, or one the catalogue does not have) and the material.
    std::vector<const TextureEntry*> materialTextures;
    std::vector<EditorMeshMaterial> materials;
    char source[260];         // the archive (or folder) the file came from
    std::vector<uint8_t> fileData;
};

// Loads the mesh files of every source.
void MESH_Construct();
// Loads the mesh files of one source (an archive just added).
void MESH_LoadArchive(const char* source);
// The first record of that name (case-insensitive), or null.
EditorMesh* MESH_FindMesh(const char* name);
// Builds the renderer mesh of every record that has none (renderer start).
void MESH_CreateRendererMeshes();
// Releases every renderer mesh (renderer shutdown).
void MESH_ReleaseRendererMeshes();
// Removes every record that came from the source (case-insensitive).
void MESH_UnloadMesh(const char* source);
void MESH_FreeAllMeshes();

size_t MESH_GetNumMeshes();
EditorMesh* MESH_GetMesh(size_t index);
