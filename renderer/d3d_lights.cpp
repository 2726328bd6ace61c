// The dynamic light passes of the opaque scene: each point or spot light of
// the frame adds its light to the faces and face tag groups it reaches. The
// lightmap pass wrote the static light into the target and the texture
// passes multiply it by the surfaces, so a light pass adds light alone.
#include "renderer/d3d_lights.h"

#include "core/angle.h"
#include "core/texture.h"
#include "game/play/light_object.h"
#include "gfx/effect.h"
#include "renderer/d3d_map_data.h"
#include "renderer/d3d_renderer.h"
#include "game/world/map.h"

#include <algorithm>
#include <cmath>

static LightParameters renderer_lightParameters;

LightParameters& renderer_GetLightParameters()
{
    return renderer_lightParameters;
}

GfxVector4 RENDERER_LightAttenuation(uint32_t fadeType, float intensity)
{
    return GfxVector4{fadeType == 0 ? intensity : 0.0f, fadeType == 1 ? intensity : 0.0f,
                      fadeType == 2 ? intensity : 0.0f, 1.0f};
}

GfxVector3 RENDERER_SpotDirection(uint32_t yaw, uint32_t pitch)
{
    const float c = ANGLE_Cos(pitch);
    return GfxVector3{c * ANGLE_Sin(yaw), ANGLE_Sin(pitch), c * ANGLE_Cos(yaw)};
}

float RENDERER_SpotConeTerm(uint32_t yaw, uint32_t pitch, float coneDegrees)
{
    const GfxVector3 d = RENDERER_SpotDirection(yaw, pitch);
    // Degrees to a binary angle, truncated toward zero.
    const uint32_t turn = uint32_t(int32_t(double(coneDegrees) * 11930464.0));
    const GfxVector3 edge = RENDERER_SpotDirection(yaw, pitch - turn);
    return -GFX_Vec3Dot(&d, &edge);
}

// A face the lightmap already lit that takes dynamic light: opaque, drawn,
// no sky portal, not excluded.
static bool renderer_StaticFaceTakesLight(uint32_t face)
{
    const MapFace* mapFace = MAP_GetFace(face);
    return mapFace && !(mapFace->texture && mapFace->texture->hasAlpha) && mapFace->alpha == 255 &&
           !(mapFace->flags & (FACE_NOT_RENDERED | FACE_SKYBOX_VIEW | FACE_NO_DYNAMIC_LIGHT));
}

static bool renderer_GroupFaceTakesLight(uint32_t face)
{
    const MapFace* mapFace = MAP_GetFace(face);
    return mapFace && !(mapFace->flags & (FACE_NOT_RENDERED | FACE_NO_DYNAMIC_LIGHT));
}

void CD3DRenderer::SetLightParameters(const CLightObject* light, bool spot)
{
    LightParameters& staged = renderer_lightParameters;
    const float intensity = light->GetIntensity();
    staged.positionIntensity = GfxVector4{float(light->position.x) / 65536.0f, float(light->position.y) / 65536.0f,
                                          float(light->position.z) / 65536.0f, intensity};
    staged.attenuation = RENDERER_LightAttenuation(light->fadeType, intensity);
    staged.colourRadius = GfxVector4{light->colour[0], light->colour[1], light->colour[2], light->lightRadius};
    GFX_EffectSetVector(m_effect, "g_v4dLightPositionIntensity", &staged.positionIntensity);
    GFX_EffectSetVector(m_effect, "g_v4dLightAttenuation", &staged.attenuation);
    GFX_EffectSetVector(m_effect, "g_v4dLightColorRadius", &staged.colourRadius);
    if (spot) {
        const CSpotLight* spotLight = static_cast<const CSpotLight*>(light);
        const uint32_t yaw = light->angles[0], pitch = light->angles[1];
        const GfxVector3 d = RENDERER_SpotDirection(yaw, pitch);
        staged.directionFadeOutType = GfxVector4{d.x, d.y, d.z, float(light->fadeType)};
        staged.typePhiTheta.x = 0.0f;
        staged.typePhiTheta.y = RENDERER_SpotConeTerm(yaw, pitch, spotLight->inner);
        staged.typePhiTheta.z = RENDERER_SpotConeTerm(yaw, pitch, spotLight->outer);
        GFX_EffectSetVector(m_effect, "g_v4dLightDirectionFadeOutType", &staged.directionFadeOutType);
    } else {
        staged.typePhiTheta.x = 1.0f;
    }
    GFX_EffectSetVector(m_effect, "g_v4dLightTypePhiTheta", &staged.typePhiTheta);
}

// The pixels of the target a light can reach (the whole viewport when its
// sphere reaches behind the eye). Beyond its radius a light adds nothing at
// all, so fragments outside them would change no pixel. False when they
// miss the viewport.
static bool renderer_LightArea(const float centre[3], float radius, const GfxMatrix& viewProjection,
                               const GfxViewport& viewport, GfxRect* area)
{
    if (!GFX_SphereScreenRect(viewProjection, centre, radius, viewport, area)) {
        *area = GfxRect{int32_t(viewport.x), int32_t(viewport.y), int32_t(viewport.x + viewport.width),
                        int32_t(viewport.y + viewport.height)};
        return true;
    }
    return area->right > area->left && area->bottom > area->top;
}

// Whether every point of the face lies beyond the light's reach, where the
// light adds nothing at all: the box round the face's corners (the map keeps
// it) holds every point drawn of it, so its distance from the light bounds
// theirs. The margin keeps the shader's rounding of the distance on the
// safe side.
static bool renderer_FaceOutOfReach(uint32_t face, const float centre[3], float radius)
{
    const MapFace* mapFace = MAP_GetFace(face);
    if (!(radius > 0.0f) || !mapFace || mapFace->vertexIndices.empty())
        return false;
    const Box& box = mapFace->bounds;
    const double low[3] = {box.minX / 65536.0, box.minY / 65536.0, box.minZ / 65536.0};
    const double high[3] = {box.maxX / 65536.0, box.maxY / 65536.0, box.maxZ / 65536.0};
    double distance = 0.0;
    for (int k = 0; k < 3; k++) {
        const double gap = std::max({low[k] - centre[k], centre[k] - high[k], 0.0});
        distance += gap * gap;
    }
    const double reach = double(radius) * 1.001 + 1.0;
    return distance > reach * reach;
}

void CD3DRenderer::RenderLightPass(const char* technique, const std::vector<CMapObject*>& lights, bool spot)
{
    if (!m_effect)
        return;
    SetWorldViewProjection(nullptr);
    uint32_t passes;
    if (!BeginTechnique(technique, &passes))
        return;
    const RenderMapData& map = renderer_GetMapData();
    static const char* const function = "CD3DRenderer::RenderFaceLean";
    const GfxMatrix& viewProjection = renderer_GetFrameView().viewProjection;
    // Static faces are drawn where their vertices lie while the world
    // transform is the identity.
    const bool placedAsStored = GFX_MatrixIsIdentity(&m_world);
    GfxViewport viewport;
    GFX_GetViewport(&viewport);
    GfxRect savedScissor;
    GFX_GetScissorRect(&savedScissor);
    const uint32_t savedScissorTest = GFX_GetRenderState(GFX_RS_SCISSORTESTENABLE);
    for (uint32_t pass = 0; pass < passes; pass++) {
        GFX_EffectBeginPass(m_effect, pass);
        for (CMapObject* object : lights) {
            const CLightObject* light = dynamic_cast<const CLightObject*>(object);
            if (!light || (spot && !dynamic_cast<const CSpotLight*>(light)))
                continue;
            const float centre[3] = {float(light->position.x) / 65536.0f, float(light->position.y) / 65536.0f,
                                     float(light->position.z) / 65536.0f};
            GfxRect area;
            if (!renderer_LightArea(centre, light->lightRadius, viewProjection, viewport, &area))
                continue;
            if (savedScissorTest) {
                area = GfxRect{std::max(area.left, savedScissor.left), std::max(area.top, savedScissor.top),
                               std::min(area.right, savedScissor.right), std::min(area.bottom, savedScissor.bottom)};
                if (area.right <= area.left || area.bottom <= area.top)
                    continue;
            }
            GFX_SetScissorRect(&area);
            GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
            SetLightParameters(light, spot);
            SetWorldViewProjection(nullptr);
            for (uint32_t face : light->faces)
                if (face < map.faces.size() && renderer_StaticFaceTakesLight(face) &&
                    !(placedAsStored && renderer_FaceOutOfReach(face, centre, light->lightRadius)))
                    DrawFace(face, function);
            for (uint32_t group : light->faceTagGroups) {
                if (group >= map.tagGroups.size() || map.tagGroups[group].translucent)
                    continue;
                const GfxMatrix transform = TagGroupTransform(group);
                SetWorldViewProjection(&transform);
                for (uint32_t face : map.tagGroups[group].faces)
                    if (renderer_GroupFaceTakesLight(face))
                        DrawFace(face, function);
            }
        }
        GFX_EffectEndPass(m_effect);
    }
    GFX_SetScissorRect(&savedScissor);
    GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, savedScissorTest);
    EndTechnique();
}

void CD3DRenderer::RenderPointLightPass()
{
    RenderLightPass("PointLight_NoShadow", renderer_GetFrameLists().pointLights, false);
}

void CD3DRenderer::RenderSpotLightPass()
{
    RenderLightPass("SpotLight_NoShadow", renderer_GetFrameLists().spotLights, true);
}
