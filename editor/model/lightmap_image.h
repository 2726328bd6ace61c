// The open map's lightmap image: the 24-bit BMP that the lightmap builder
// makes (lightmap/lightmap_builder.h), or the picture file that a map file
// brought along (a PNG). The map writer stores it as a PNG; the renderer
// reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// In a namespace of its own: the game's lightmap builder has operations of
// the same names.
namespace editor {
// Replaces the image by a copy of the bytes; its width and height are read
// from the picture's own header (a PNG's IHDR, a BMP's offsets 18 and 22),
// 0 x 0 when it is neither.
void LIGHTMAP_SetLightMap(const uint8_t* data, size_t size);
// The same without a copy: the image takes the vector's bytes over (the
// lightmap builder's new image) and leaves it empty.
void LIGHTMAP_AdoptLightMap(std::vector<uint8_t>& image);
const uint8_t* LIGHTMAP_GetData();
size_t LIGHTMAP_GetSize(); // 0 when there is no lightmap
uint32_t LIGHTMAP_GetWidth();
uint32_t LIGHTMAP_GetHeight();
// Frees the image: afterwards there is none (size 0, width and height 0).
void LIGHTMAP_FreeLightMap();

// The image as the map file stores it: a PNG. A built image (a BMP, whose
// first row is the picture's bottom row) is encoded the way picture readers
// see it; a PNG read from a file is handed on as it came. False, leaving the
// bytes empty, when there is no image or it cannot be encoded.
bool LIGHTMAP_GetPngFile(std::vector<uint8_t>& png);

// The picture size that a PNG or BMP header gives; false for other bytes.
bool LIGHTMAP_ReadImageSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
} // namespace editor
