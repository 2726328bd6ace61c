// The game's lightmap builder, for maps stored without a lightmap: every
// face gets a block of texels in one image, lit by the static lights that
// reach it, padded at its border and blurred within its block; the result
// is a 24-bit BMP image in memory that the map loader hands to the renderer.
// Runs on the map loading thread, on one thread.
#pragma once

#include <cstdint>

// The largest image side the builder makes; a map that needs more is
// refused.
constexpr uint32_t LIGHTMAP_MAX_SIZE = 8192;

// Start-up: clears the image and its size.
void LIGHTMAP_Init();
// Builds the image for the loaded map and writes every face's rectangle.
// A map whose lightmap would exceed the largest size is refused with a
// recoverable error.
void LIGHTMAP_BuildLightMap();
const uint8_t* LIGHTMAP_GetData();
uint32_t LIGHTMAP_GetSize();
uint32_t LIGHTMAP_GetWidth();
uint32_t LIGHTMAP_GetHeight();
// Frees the image; its size, width and height keep their values.
void LIGHTMAP_FreeLightMap();
