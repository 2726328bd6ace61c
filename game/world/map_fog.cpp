// The fog of the face tag groups as map scripts set it: each change is kept
// with the group of the tag and handed to the renderer, and a saved game's
// load hands the kept fog to the renderer again.
#include "game/world/map_internal.h"

#include "core/renderer.h"

// The group of the tag, or null.
static FaceTagGroup* map_FogGroup(int32_t tag)
{
    const int32_t index = tag > 0 && tag <= 0xFFFF ? MAP_FindFaceTagGroup(uint32_t(tag)) : -1;
    return index >= 0 ? MAP_GetFaceTagGroup(uint32_t(index)) : nullptr;
}

// 0xAARRGGBB of each channel's low 8 bits.
static uint32_t map_PackColour(int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    return uint32_t(alpha & 0xFF) << 24 | uint32_t(red & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 |
           uint32_t(blue & 0xFF);
}

// Hands a kept colour to one of the renderer's two colour setters.
static void map_GiveColour(void (*set)(int32_t, int32_t, int32_t, int32_t, int32_t), int32_t tag, uint32_t colour)
{
    set(tag, int32_t(colour >> 16 & 0xFF), int32_t(colour >> 8 & 0xFF), int32_t(colour & 0xFF), int32_t(colour >> 24));
}

void MAP_SetVolumetricFogColour(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    FaceTagGroup* group = map_FogGroup(tag);
    if (!group)
        return;
    group->volumetricFog = 1;
    group->volumetricFogColour = map_PackColour(red, green, blue, alpha);
    map_GiveColour(RENDERER_SetVolumetricFogColor, tag, group->volumetricFogColour);
}

void MAP_SetVolumetricFogRange(int32_t tag, int32_t start, int32_t end)
{
    FaceTagGroup* group = map_FogGroup(tag);
    if (!group)
        return;
    group->volumetricFog = 1;
    group->volumetricFogRange[0] = start;
    group->volumetricFogRange[1] = end;
    RENDERER_SetVolumetricFogRange(tag, start, end);
}

void MAP_DisableVolumetricFog(int32_t tag)
{
    if (FaceTagGroup* group = map_FogGroup(tag)) {
        group->volumetricFog = 0;
        RENDERER_DisableVolumetricFog(tag);
    }
}

void MAP_SetGradientFogColour(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    FaceTagGroup* group = map_FogGroup(tag);
    if (!group)
        return;
    group->gradientFog = 1;
    group->gradientFogColour = map_PackColour(red, green, blue, alpha);
    map_GiveColour(RENDERER_SetGradientFogColor, tag, group->gradientFogColour);
}

void MAP_SetGradientFogRange(int32_t tag, int32_t start, int32_t end, int32_t direction)
{
    FaceTagGroup* group = map_FogGroup(tag);
    if (!group)
        return;
    group->gradientFog = 1;
    group->gradientFogRange[0] = uint32_t(start);
    group->gradientFogRange[1] = uint32_t(end);
    group->gradientFogRange[2] = uint32_t(direction);
    RENDERER_SetGradientFogRange(tag, start, end, direction);
}

void MAP_DisableGradientFog(int32_t tag)
{
    if (FaceTagGroup* group = map_FogGroup(tag)) {
        group->gradientFog = 0;
        RENDERER_DisableGradientFog(tag);
    }
}

void map_ApplyGroupFog(const FaceTagGroup& group)
{
    // The renderer keeps one colour and one range per tag for both fogs:
    // where a group has both, the volumetric fog's are handed last.
    if (group.gradientFog) {
        map_GiveColour(RENDERER_SetGradientFogColor, group.tag, group.gradientFogColour);
        RENDERER_SetGradientFogRange(group.tag, int32_t(group.gradientFogRange[0]), int32_t(group.gradientFogRange[1]),
                                     int32_t(group.gradientFogRange[2]));
    }
    if (group.volumetricFog) {
        map_GiveColour(RENDERER_SetVolumetricFogColor, group.tag, group.volumetricFogColour);
        RENDERER_SetVolumetricFogRange(group.tag, group.volumetricFogRange[0], group.volumetricFogRange[1]);
    }
}
