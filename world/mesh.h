// The mesh module as the map's precache and unload call it: one shared
// record per mesh file, loaded once, found again by file name, its textures
// resolved before play, all freed at map unload and shutdown.
#pragma once

struct MeshRecord;

// Null for a null or empty name; the record already loaded under the name
// (ignoring case); otherwise loads the file.
MeshRecord* MESH_LoadMesh(const char* name);
// The loaded record of that name (ignoring case), or null.
MeshRecord* MESH_FindMesh(const char* name);
// Resolves the textures of every loaded record.
void MESH_PrecacheTextures();
// Frees every record and the mesh textures.
void MESH_FreeAllMeshes();
