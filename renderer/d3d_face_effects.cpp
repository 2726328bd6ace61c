// The run-time switches of a face tag group's volumetric and gradient fog,
// and the test whether a map object covers the centre of the view.
#include "renderer/d3d_map_data.h"

#include "game/play/map_object.h"
#include "renderer/d3d_renderer.h"

#include <algorithm>
#include <cmath>

static FaceTagRenderRecord* renderer_FindTag(int32_t tag)
{
    // Matches only the low 16 bits of the tag, so 0x10005 finds the record whose tag is 5. The
    // first match wins.
    for (FaceTagRenderRecord& record : renderer_GetMapData().tagGroups)
        if (record.tag == (uint32_t(tag) & 0xFFFF))
            return &record;
    return nullptr;
}

static void renderer_SetColour(FaceTagRenderRecord& record, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    // Maps 0..255 to 0..1 with no clamping, so 510 would give 2.0.
    record.fogColour[0] = float(red) / 255.0f;
    record.fogColour[1] = float(green) / 255.0f;
    record.fogColour[2] = float(blue) / 255.0f;
    record.fogColour[3] = float(alpha) / 255.0f;
}

void CD3DRenderer::SetVolumetricFogColor(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    // Volumetric and gradient fog share fogColour and fogRange, so setting one kind's values
    // overwrites the other's. An unknown tag does nothing.
    if (FaceTagRenderRecord* record = renderer_FindTag(tag)) {
        record->volumetricFog = 1;
        renderer_SetColour(*record, red, green, blue, alpha);
    }
}

void CD3DRenderer::SetVolumetricFogRange(int32_t tag, int32_t start, int32_t end)
{
    if (FaceTagRenderRecord* record = renderer_FindTag(tag)) {
        record->volumetricFog = 1;
        record->fogRange[0] = float(start);
        record->fogRange[1] = float(end);
    }
}

void CD3DRenderer::DisableVolumetricFog(int32_t tag)
{
    // Only the flag is cleared; colour and range stay for a later enable.
    if (FaceTagRenderRecord* record = renderer_FindTag(tag))
        record->volumetricFog = 0;
}

void CD3DRenderer::SetGradientFogColor(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    if (FaceTagRenderRecord* record = renderer_FindTag(tag)) {
        record->gradientFog = 1;
        renderer_SetColour(*record, red, green, blue, alpha);
    }
}

void CD3DRenderer::SetGradientFogRange(int32_t tag, int32_t start, int32_t end, int32_t direction)
{
    if (FaceTagRenderRecord* record = renderer_FindTag(tag)) {
        record->gradientFog = 1;
        record->fogRange[0] = float(start);
        record->fogRange[1] = float(end);
        // Stored as given. RenderGradientFogPass skips a group whose direction has no technique.
        record->gradientDirection = direction;
    }
}

void CD3DRenderer::DisableGradientFog(int32_t tag)
{
    if (FaceTagRenderRecord* record = renderer_FindTag(tag))
        record->gradientFog = 0;
}

bool CD3DRenderer::IsObjectOnScreen(CMapObject* object)
{
    // Builds its own camera from the view rather than from the frame's matrices: a square 640 by
    // 640 viewport, aspect 1, a vertical field of view of 2·atan(0.75) (about 73.7 degrees), and
    // depth from 1 to 65536 units.
    RenderView view;
    renderer_ReadView(view);
    if (!object || !view.hasCamera)
        return false;
    const float position[3] = {float(view.cameraPosition[0]) / 65536.0f, float(view.cameraPosition[1]) / 65536.0f,
                               float(view.cameraPosition[2]) / 65536.0f};
    float angles[3];
    for (int k = 0; k < 3; k++)
        angles[k] = float(double(view.cameraAngles[k]) / 4294967296.0 * 360.0);
    GfxMatrix viewMatrix, projection;
    SetViewMatrix(&viewMatrix, position, angles);
    GFX_MatrixPerspectiveFovLH(&projection, 2.0f * std::atan(0.75f), 1.0f, 1.0f, 65536.0f);
    const GfxViewport viewport{0, 0, 640, 640, 0.0f, 1.0f};
    const double x = double(object->position.x) / 65536.0, y = double(object->position.y) / 65536.0;
    const double z = double(object->position.z) / 65536.0, r = double(object->radius) / 65536.0;
    const double h = double(object->GetHeight()) / 65536.0;
    bool counted = false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int corner = 0; corner < 8; corner++) {
        // Corners of a box x ± radius and z ± radius, running from the object's y up to y +
        // height.
        const GfxVector3 point{float(corner & 1 ? x + r : x - r), float(corner & 2 ? y + h : y),
                               float(corner & 4 ? z + r : z - r)};
        GfxVector3 screen;
        GFX_Vec3Project(&screen, &point, &viewport, &projection, &viewMatrix, nullptr);
        // Corners behind the eye or past the far plane are left out. If none remains, the object
        // is not on screen.
        if (!(screen.z > 0.0f && screen.z < 1.0f))
            continue;
        const float left = std::floor(screen.x), right = std::ceil(screen.x);
        const float top = std::floor(screen.y), bottom = std::ceil(screen.y);
        if (!counted) {
            minX = left, maxX = right, minY = top, maxY = bottom;
            counted = true;
        } else {
            minX = std::min(minX, left), maxX = std::max(maxX, right);
            minY = std::min(minY, top), maxY = std::max(maxY, bottom);
        }
    }
    // True when the centre pixel (320, 320) falls inside the screen rectangle around the visible
    // corners, rounded outward.
    return counted && minX <= 320.0f && 320.0f <= maxX && minY <= 320.0f && 320.0f <= maxY;
}
