// The editor's texture catalogue: every picture that the data packages offer,
// in three lists kept sorted by name: 0 the editor's own pictures
// ("graphics/editor"), 1 the face textures ("textures"), 2 the mesh textures
// ("meshtextures"). Faces, things, the renderer and the texture chooser find
// textures here by file name. A texture the renderer cannot make yet (there
// is no renderer before the first map is opened) keeps its file's bytes until
// TEXTURE_CreatePendingTextures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int TEXTURE_LIST_EDITOR = 0;
constexpr int TEXTURE_LIST_FACES = 1;
constexpr int TEXTURE_LIST_MESHES = 2;
constexpr int TEXTURE_NUM_LISTS = 3;

struct TextureEntry {
    char name[128];                       // file name within its folder
    uint32_t imageWidth, imageHeight;     // of the picture file
    uint32_t textureWidth, textureHeight; // of the texture made from it (powers of two)
    uint8_t hasAlpha;
    void* rendererTexture;         // null until the renderer made it
    char package[260];             // the package the file came from; empty when none
    std::vector<uint8_t> fileData; // kept while the renderer texture is missing
    uint8_t used;                  // some face of the open map uses it (texture chooser)
};

// Loads the three folders from every package, sorts the lists and reports
// duplicate names.
void TEXTURE_LoadAll();
// The same for the folders of one package, appended to the lists.
void TEXTURE_LoadAdditional(const char* package);
// Makes the renderer textures that are still missing.
void TEXTURE_CreatePendingTextures();
// Releases every renderer texture (renderer reset and shutdown).
void TEXTURE_ReleaseTextures();
// Drops every entry that came from the package.
void TEXTURE_UnloadPackage(const char* package);
void TEXTURE_FreeAll();

// The entry of that name (case-insensitive): the editor's list first, then
// the face textures, then the mesh textures; null when none has it.
const TextureEntry* TEXTURE_FindTexture(const char* name);
// The entry, or, when the file system has a file of that name, a new entry
// made from it in the given list; null when there is no such file.
const TextureEntry* TEXTURE_FindOrLoadTexture(const char* name, int list);

// The face textures (list 1).
size_t TEXTURE_GetNumTextures();
TextureEntry* TEXTURE_GetTexture(size_t index);
size_t TEXTURE_GetListSize(int list);
TextureEntry* TEXTURE_GetListEntry(int list, size_t index);

// Adds an entry of known sizes without file bytes to a list (the build tools
// and tests), or replaces the sizes of the entry of that name; the list stays
// sorted.
TextureEntry* TEXTURE_AddTexture(const char* name, uint32_t imageWidth, uint32_t imageHeight, uint32_t textureWidth,
                                 uint32_t textureHeight, int list = TEXTURE_LIST_FACES);

// The size of a PNG, JPEG, BMP or TGA picture from its header; false when the
// bytes are none of these.
bool TEXTURE_ReadPictureSize(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height);
