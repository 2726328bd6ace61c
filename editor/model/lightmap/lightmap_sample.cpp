// The light of one texel: the face's base colour, direct light from the
// face's lights with shadow rays, light reflected once off the faces those
// lights light, and ambient occlusion.
#include "editor/model/lightmap/lightmap_internal.h"

#include "editor/model/light_object.h"
#include "editor/model/lightmap/shadow_rays.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"

#include <algorithm>
#include <cmath>

// Callers stop adding light once this holds. lightmap_LightSample caps every channel at 1
// afterwards.
static bool lightmap_Full(const float colour[3])
{
    return colour[0] >= 1.0f && colour[1] >= 1.0f && colour[2] >= 1.0f;
}

// The spot factor of a light for the unit vector from the lit point towards
// the light; false when the point lies outside the outer cone.
static bool lightmap_SpotFactor(const LightmapLight& light, const float toLight[3], float& factor)
{
    factor = 1.0f;
    if (!light.spot)
        return true;
    // toLight points from the point to the light, so a point straight ahead of the spot gives p
    // near -1. As an example, take inner -0.9 and outer -0.7. Then p = -0.8 gives 1 -
    // (-0.1)/(-0.2) = 0.5, p = -0.95 keeps 1, and p = -0.6 is outside.
    const float p = lightmap_Dot(light.direction, toLight);
    if (p > light.outer)
        return false;
    if (p > light.inner)
        factor = std::min(1.0f, 1.0f - (light.inner - p) / (light.inner - light.outer));
    return true;
}

static bool lightmap_Clear(const FixedVector& from, const FixedVector& to, int32_t ignored1, int32_t ignored2)
{
    CollisionSegment segment;
    COLLISION_SetupSegment(segment, from, to);
    return MAP_IsSegmentClear(segment, ignored1, ignored2);
}

// For each light, a sample out of its radius, facing away from it, outside its cone or in its
// shadow gets nothing. The strength is capped at 1 per light before the colour and the spot factor
// scale it.
static void lightmap_DirectLight(const LightmapSettings& settings, const LightmapFace& work, LightmapSample& sample)
{
    const float* normal = work.face->normal;
    for (const LightmapLight* light : work.lights) {
        if (lightmap_Full(sample.colour))
            return;
        float toLight[3] = {light->position[0] - sample.position[0], light->position[1] - sample.position[1],
                            light->position[2] - sample.position[2]};
        const float distance = lightmap_Length(toLight);
        if (distance > light->radius)
            continue;
        // Normalising is skipped at distance 0 to avoid dividing by zero. Using the normal then
        // gives c = 1.
        if (distance > 0.0f) {
            for (float& component : toLight)
                component /= distance;
        } else {
            // A light on the sample itself shines along the normal.
            std::copy(normal, normal + 3, toLight);
        }
        const float c = lightmap_Dot(normal, toLight);
        float spot;
        if (c < 0.0f || !lightmap_SpotFactor(*light, toLight, spot))
            continue;
        // The shadow ray ignores the sample's own face, so the face the sample lies on never
        // shades it.
        if (settings.directLightingShadows &&
            !lightmap_Clear(light->fixedPosition, sample.fixedPosition, int32_t(work.slot), -1))
            continue;
        float a;
        // For example, intensity 1, radius 100 and distance 25 give 1 for fade 0, 0.75 for linear
        // and 0.5625 for quadratic.
        switch (light->fadeType) {
        case 0:
            a = light->intensity;
            break;
        case 1:
            a = light->intensity * (1.0f - distance / light->radius);
            break;
        case 2:
            a = light->intensity * (1.0f - distance / light->radius) * (1.0f - distance / light->radius);
            break;
        default:
            continue; // a fade the game does not know adds nothing
        }
        float v = a * c;
        // With reflected light on, direct light is scaled to three quarters.
        if (settings.reflectedLighting)
            v *= 0.75f;
        v = std::min(v, 1.0f);
        for (int k = 0; k < 3; ++k)
            sample.colour[k] += light->colour[k] * v * spot;
    }
}

// For example, intensity 1, radius 100, d1 40 and d2 30 give 1 - 30/60 = 0.5 for fade 0, 0.3 for
// linear and 0.09 for quadratic. Fades 1 and 2 use the whole path, and fade 0 uses what is left of
// the radius after d1.
float lightmap_ReflectionStrength(int32_t fadeType, float intensity, float radius, float d1, float d2)
{
    switch (fadeType) {
    case 0:
        // Nothing is left of the radius once the light reaches R at its edge.
        return radius - d1 > 0.0f ? intensity * (1.0f - d2 / (radius - d1)) : 0.0f;
    case 1:
        return intensity * (1.0f - (d1 + d2) / radius);
    case 2:
        return intensity * (1.0f - (d1 + d2) / radius) * (1.0f - (d1 + d2) / radius);
    default:
        return 0.0f; // a fade the game does not know adds nothing
    }
}

// One reflection of the light off a face towards the sample; false when
// nothing arrives.
static bool lightmap_Reflection(const LightmapSettings& settings, const LightmapFace& work,
                                const LightmapSample& sample, const LightmapLight& light,
                                const LightmapReflector& mirror, float added[3])
{
    const float* nF = mirror.normal;
    const float* L = light.position;
    const float* S = sample.position;
    const float h = mirror.lightDistance;
    // d1 + d2 is at least the light's and the sample's distances from the
    // face (its plane and its box): skip what can never be near enough,
    // leaving the borderline cases to the exact steps below.
    const float sampleDistance = lightmap_Dot(nF, S) + mirror.planeOffset;
    // A sample more than 0.01 behind the mirror's plane gets nothing from it.
    if (sampleDistance < -0.01f)
        return false;
    // The reach is slightly wider than the radius, so float rounding in these bounds never drops a
    // case that the exact radius tests below would accept.
    const float reach = light.radius * 1.00001f + 0.01f;
    if (h + sampleDistance > reach ||
        mirror.lightBoxDistance + lightmap_BoxDistance(mirror.box, S) > reach)
        return false;

    // The aim point is the light's foot on the plane (L - h·nF), moved by half the way from the
    // light to the sample. R is where the ray from L through the aim point meets the plane.
    const float aim[3] = {L[0] - h * nF[0] + (S[0] - L[0]) * 0.5f, L[1] - h * nF[1] + (S[1] - L[1]) * 0.5f,
                          L[2] - h * nF[2] + (S[2] - L[2]) * 0.5f};
    float D[3] = {aim[0] - L[0], aim[1] - L[1], aim[2] - L[2]};
    const float aimLength = lightmap_Length(D);
    for (float& component : D)
        component /= aimLength;
    const float t = lightmap_Dot(D, nF);
    // t must be negative for the ray to head toward the plane from the light's side. A NaN also
    // fails this test.
    if (!(t < 0.0f))
        return false;
    const float along = h / -t;
    const float R[3] = {L[0] + D[0] * along, L[1] + D[1] * along, L[2] + D[2] * along};
    const FixedVector fixedR = lightmap_Fixed(R);
    const int32_t point[3] = {fixedR.x, fixedR.y, fixedR.z};
    // The crossing point must lie inside the mirror face, tested in 16.16.
    if (!MAP_PointInFace(point, mirror.face))
        return false;

    float D1[3] = {R[0] - L[0], R[1] - L[1], R[2] - L[2]};
    const float d1 = lightmap_Length(D1);
    if (!(d1 <= light.radius))
        return false;
    for (float& component : D1)
        component /= d1;
    const float c1 = -lightmap_Dot(D1, nF);
    if (!(c1 >= 0.0f))
        return false;
    float V[3] = {S[0] - R[0], S[1] - R[1], S[2] - R[2]};
    const float d2 = lightmap_Length(V);
    if (!(d1 + d2 <= light.radius))
        return false;
    for (float& component : V)
        component /= d2;
    // V runs from R to the sample. It must leave the mirror on its front side, and it must arrive
    // on the side the sample's face points to.
    const float c3 = -lightmap_Dot(work.face->normal, V);
    if (!(lightmap_Dot(V, nF) > 0.0f) || !(c3 >= 0.0f))
        return false;
    // The spot's cone for the ray that leaves the light towards R.
    const float towardsLight[3] = {-D1[0], -D1[1], -D1[2]};
    float spot;
    if (!lightmap_SpotFactor(light, towardsLight, spot))
        return false;
    // The first segment, from the light to R, ignores the mirror. The second, from R to the
    // sample, ignores both the mirror and the sample's face.
    if (settings.reflectedLightingShadows &&
        (!lightmap_Clear(light.fixedPosition, fixedR, int32_t(mirror.slot), -1) ||
         !lightmap_Clear(fixedR, sample.fixedPosition, int32_t(mirror.slot), int32_t(work.slot))))
        return false;
    const float a = lightmap_ReflectionStrength(light.fadeType, light.intensity, light.radius, d1, d2);
    float v = c3 * c1 * a;
    // With direct light on, reflected light is scaled up by this fixed factor and then capped at 1
    // per reflection.
    if (settings.directLighting)
        v *= 1.06065f;
    v = std::min(v, 1.0f);
    for (int k = 0; k < 3; ++k)
        added[k] = light.colour[k] * v * spot;
    return true;
}

static void lightmap_ReflectedLight(const LightmapSettings& settings, const LightmapFace& work,
                                    LightmapSample& sample)
{
    const EditorFace& face = *work.face;
    for (const LightmapLight* light : work.lights) {
        const float toLight[3] = {light->position[0] - sample.position[0], light->position[1] - sample.position[1],
                                  light->position[2] - sample.position[2]};
        // A light whose radius does not reach the sample cannot reach it by way of a mirror
        // either, since d1 + d2 is never shorter than the straight distance.
        if (lightmap_Length(toLight) > light->radius)
            continue;
        for (const LightmapReflector& mirror : light->reflectors) {
            // The sample's own face is skipped as a mirror, and so is any face with exactly the
            // same 16.16 normal.
            if (mirror.slot == work.slot || (mirror.face->fixedNormal[0] == face.fixedNormal[0] &&
                                             mirror.face->fixedNormal[1] == face.fixedNormal[1] &&
                                             mirror.face->fixedNormal[2] == face.fixedNormal[2]))
                continue;
            float added[3];
            if (!lightmap_Reflection(settings, work, sample, *light, mirror, added))
                continue;
            for (int k = 0; k < 3; ++k)
                sample.colour[k] += added[k];
            if (lightmap_Full(sample.colour))
                return;
        }
    }
}

static void lightmap_AmbientOcclusion(const LightmapSettings& settings, const LightmapFace& work,
                                      LightmapSample& sample)
{
    // Each of the eight rays runs this far from the sample and ignores the sample's own face.
    const int32_t length = MAPOBJECT_ToInt32(double(settings.ambientOcclusionDistance) * 65536.0);
    int blocked = 0;
    for (const FixedVector& direction : work.occlusionRays) {
        CollisionSegment ray;
        COLLISION_SetupRay(ray, sample.fixedPosition, direction, length);
        if (!MAP_IsSegmentClear(ray, int32_t(work.slot), -1))
            ++blocked;
    }
    // With no ray blocked the colour is left unchanged, whatever the intensity.
    if (blocked == 0)
        return;
    // For example, 2 rays blocked give open = 0.75, and f = 0.5625 × intensity, clamped to 0..1.
    const float open = float(8 - blocked) * 0.125f;
    const float f = std::clamp(open * open * settings.ambientOcclusionIntensity, 0.0f, 1.0f);
    for (float& channel : sample.colour)
        channel *= f;
}

// The steps run in this order: base colour, direct light, then reflected light only while some
// channel is below 1, then a cap at 1, then ambient occlusion scaling the capped colour. An unlit
// face returns its base colour without the cap.
void lightmap_LightSample(const LightmapSettings& settings, const LightmapFace& work, LightmapSample& sample)
{
    std::copy(work.base, work.base + 3, sample.colour);
    if (!work.lit)
        return;
    if (settings.directLighting)
        lightmap_DirectLight(settings, work, sample);
    if (settings.reflectedLighting &&
        (sample.colour[0] < 1.0f || sample.colour[1] < 1.0f || sample.colour[2] < 1.0f))
        lightmap_ReflectedLight(settings, work, sample);
    for (float& channel : sample.colour)
        channel = std::min(channel, 1.0f);
    if (settings.ambientOcclusion && !work.noAmbientOcclusion)
        lightmap_AmbientOcclusion(settings, work, sample);
}
