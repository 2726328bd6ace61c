// The part of the editor's texture catalogue that the map model reads: one
// entry per texture file with its picture size and the size of the texture
// made from it. The application fills the catalogue from the data packages
// (and creates the renderer's textures); the model only looks names up.
#pragma once

#include <cstdint>

struct TextureEntry {
    char name[128];
    uint32_t imageWidth, imageHeight;     // of the picture file
    uint32_t textureWidth, textureHeight; // of the texture made from it (powers of two)
};

// Adds an entry, or replaces the sizes of the entry of that name; the list
// stays sorted by name (compared without regard to case).
TextureEntry* TEXTURE_AddTexture(const char* name, uint32_t imageWidth, uint32_t imageHeight, uint32_t textureWidth,
                                 uint32_t textureHeight);
// The entry of that name (case-insensitive) or null.
const TextureEntry* TEXTURE_FindTexture(const char* name);
void TEXTURE_FreeAll();
