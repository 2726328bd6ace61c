#include "editor/model/lightmap_image.h"

#include <vector>

static std::vector<uint8_t> lightmap_file;

void editor::LIGHTMAP_SetLightMap(const uint8_t* data, size_t size)
{
    lightmap_file.assign(data, data + size);
}

const uint8_t* editor::LIGHTMAP_GetData()
{
    return lightmap_file.data();
}

size_t editor::LIGHTMAP_GetSize()
{
    return lightmap_file.size();
}

void editor::LIGHTMAP_FreeLightMap()
{
    lightmap_file.clear();
    lightmap_file.shrink_to_fit();
}
