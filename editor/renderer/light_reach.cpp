#include "editor/renderer/light_reach.h"

#include <algorithm>
#include <cmath>

namespace editor {

// How far outside a side or behind a plane a point must lie, beyond the
// rounding of the shaders' and the clipper's arithmetic, for a length of
// that size.
static float lightreach_Margin(float size)
{
    return 0.01f + 0.001f * size;
}

bool LIGHTREACH_FanMayShowInCubeFace(const EditorRenderVertex* fan, uint32_t count, const float light[3], int axis,
                                     float sign)
{
    const int across[2] = {(axis + 1) % 3, (axis + 2) % 3};
    // The four sides: along >= +-across for each of the two other axes.
    for (int side = 0; side < 4; ++side) {
        const int other = across[side / 2];
        const float turn = side % 2 ? -1.0f : 1.0f;
        bool outside = true;
        for (uint32_t i = 0; i < count && outside; ++i) {
            const float position[3] = {fan[i].x, fan[i].y, fan[i].z};
            const float along = sign * (position[axis] - light[axis]);
            const float off = turn * (position[other] - light[other]);
            outside = along - off < -lightreach_Margin(std::fabs(along) + std::fabs(off));
        }
        if (outside)
            return false;
    }
    return true;
}

bool LIGHTREACH_IsBehindFan(const EditorRenderVertex* fan, uint32_t count, const float light[3])
{
    if (count < 3)
        return false;
    const float normal[3] = {fan[0].nx, fan[0].ny, fan[0].nz};
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(length > 0.5f))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Every corner carries the same normal, so that the shader's facing
        // is the same plane's everywhere on the fan.
        if (fan[i].nx != normal[0] || fan[i].ny != normal[1] || fan[i].nz != normal[2])
            return false;
        const float toLight[3] = {light[0] - fan[i].x, light[1] - fan[i].y, light[2] - fan[i].z};
        const float distance =
            std::sqrt(toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]);
        const float facing = (normal[0] * toLight[0] + normal[1] * toLight[1] + normal[2] * toLight[2]) / length;
        if (!(facing < -lightreach_Margin(distance)))
            return false;
    }
    return true;
}

// A corner in clip coordinates: x, y and w.
struct ClipPoint {
    float x, y, w;
};

static ClipPoint lightreach_Clip(const GfxMatrix& m, const EditorRenderVertex& v)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]};
}

bool LIGHTREACH_FanOffPicture(const GfxMatrix& viewProjection, const EditorRenderVertex* fan, uint32_t count)
{
    // The sides x = -w, x = w, y = -w, y = w and the eye's plane w = 0.
    for (int side = 0; side < 5; ++side) {
        bool outside = count > 0;
        for (uint32_t i = 0; i < count && outside; ++i) {
            const ClipPoint p = lightreach_Clip(viewProjection, fan[i]);
            const float along = side == 4 ? p.w : side < 2 ? p.x : p.y;
            const float in = side == 4 ? p.w : (side % 2 ? p.w - along : p.w + along);
            outside = in < -lightreach_Margin(std::fabs(along) + std::fabs(p.w));
        }
        if (outside)
            return true;
    }
    return false;
}

} // namespace editor
