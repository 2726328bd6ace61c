// The open map's lightmap as the map file holds it: the bytes of a PNG file.
// The map reader hands a stored lightmap over; the lightmap builder and the
// renderer put a new one here; the map writer stores what is here.
#pragma once

#include <cstddef>
#include <cstdint>

// In a namespace of its own: the game's lightmap builder has operations of
// the same names.
namespace editor {
void LIGHTMAP_SetLightMap(const uint8_t* data, size_t size);
const uint8_t* LIGHTMAP_GetData();
size_t LIGHTMAP_GetSize(); // 0 when there is no lightmap
void LIGHTMAP_FreeLightMap();
} // namespace editor
