#include "editor/model/lightmap_image.h"

#include <vector>

static std::vector<uint8_t> lightmap_file;

void LIGHTMAP_SetLightMap(const uint8_t* data, size_t size)
{
    lightmap_file.assign(data, data + size);
}

const uint8_t* LIGHTMAP_GetData()
{
    return lightmap_file.data();
}

size_t LIGHTMAP_GetSize()
{
    return lightmap_file.size();
}

void LIGHTMAP_FreeLightMap()
{
    lightmap_file.clear();
    lightmap_file.shrink_to_fit();
}
