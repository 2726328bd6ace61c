// What the lightmap tests and the lightmap benchmark share: the sample maps
// built into the editor's model, and the texels of the built image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorFace;

// Starts the model with the sample data's object types (once per process is
// enough) and builds the sample map of that name (E1L1, E1L2) from its
// source; false with the message when it does not build.
bool LIGHTMAPTEST_LoadSampleMap(const char* name, std::string& error);

// The texel (blue, green, red) at (x, y) of the current lightmap image, a
// built BMP.
const uint8_t* LIGHTMAPTEST_Texel(uint32_t x, uint32_t y);
// The texel in the middle of a texel row and column of the face's inner
// rectangle: (i, j) from 0 at its first inner column and row.
const uint8_t* LIGHTMAPTEST_FaceTexel(const EditorFace& face, uint32_t i, uint32_t j);

// The lightmap settings to their defaults.
void LIGHTMAPTEST_DefaultSettings();
