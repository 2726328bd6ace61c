// The texture system: every image the game draws is a texture record, loaded
// once from the package file system, turned into a device texture by the
// renderer, filed in one of six category lists and found by name (ignoring
// case). Lookups are binary searches over lists sorted after each batch of
// loading.
//
// A record reference stays valid only until another record is added to the
// same list (the list may move): take references after loading, with
// TEXTURE_FindTexture.
#pragma once

#include <cstdint>

struct GfxTexture;

constexpr int TEXTURE_NAME_SIZE = 128;
constexpr int TEXTURE_NUM_EXTRAS = 6;

enum TextureCategory : uint32_t {
    TEXTURE_GENERAL = 0,     // start-up precache, general screen images
    TEXTURE_MAP = 1,         // faces, switches, sky boxes of the map
    TEXTURE_MESH = 2,
    TEXTURE_MENU = 3,
    TEXTURE_TITLE = 4,
    TEXTURE_LOADING = 5,     // loading screens and storyboards
    TEXTURE_NUM_CATEGORIES = 6,
};

struct TextureRecord {
    char name[TEXTURE_NAME_SIZE]; // file name without folder
    uint32_t imageHeight;         // of the image file
    uint32_t imageWidth;
    uint32_t textureHeight;       // of the device texture (a power of two)
    uint32_t textureWidth;
    uint32_t hasAlpha;            // a texel below full opacity: drawn in the translucent pass
    GfxTexture* texture;          // owned; released by TEXTURE_FreeTextures
    // Bloom map, normal map, bump map, extra textures 5 to 7 (extratexturedef);
    // null when absent.
    TextureRecord* extras[TEXTURE_NUM_EXTRAS];
};

// Start-up, after the renderer: the precache of category 0.
void TEXTURE_PrecacheTextures();
// Shutdown: frees every category.
void TEXTURE_FreeAllTextures();

// Loads the image unless a record of that name exists in any category
// (which is returned). Null for an empty name or a file that does not
// exist. With loadExtras the image's extra textures load into the same
// category and are linked.
TextureRecord* TEXTURE_LoadTexture(const char* name, uint32_t category, bool loadExtras);
// A record from image bytes; null (with a console message) when the name is
// loaded already. The image the renderer cannot read is fatal.
TextureRecord* texture_LoadTexture(const char* name, const void* data, uint32_t length, uint32_t category);
// Every file under the folder, by its name without folder; once the game is
// asked to end (MAIN_RequestEnd), none after the one it is loading.
void texture_LoadFromSubdirectory(const char* folder, uint32_t category);
// Linear search of every list (categories 0, 1, 2, 4, 3, 5).
TextureRecord* TEXTURE_FindLoadedTexture(const char* name);
// Binary search of the category's list, which must be sorted.
TextureRecord* TEXTURE_FindTexture(const char* name, uint32_t category);
// Sorts the list by name and links the extra textures.
void TEXTURE_SortTextures(uint32_t category);
// Releases the device textures (unless the renderer is shut down) and
// empties the list.
void TEXTURE_FreeTextures(uint32_t category);
uint32_t TEXTURE_GetNumTextures(uint32_t category);

// The extra-texture table of the gameplay code (EXTRATEXTURE_FindExtraTexture):
// the six names of an image's extra textures, empty where none. Installed by
// the game's start-up; without it no image has extras.
using ExtraTextureLookup = bool (*)(const char* name, const char* (&extras)[TEXTURE_NUM_EXTRAS]);
void TEXTURE_SetExtraTextureLookup(ExtraTextureLookup lookup);
// The decal module's texture (DECAL_SetDecalTexture), told at precache.
void TEXTURE_SetDecalTextureReceiver(void (*receiver)(TextureRecord* record));
