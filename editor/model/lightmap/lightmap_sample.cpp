// The light of one texel: the face's base colour, direct light from the
// face's lights with shadow rays, light reflected once off the faces those
// lights light, and ambient occlusion.
#include "editor/model/lightmap/lightmap_internal.h"

#include "core/angle.h"
#include "editor/model/light_object.h"
#include "editor/model/lightmap/shadow_rays.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"

#include <algorithm>
#include <cmath>

static float lightmap_Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static float lightmap_Length(const float v[3])
{
    return std::sqrt(lightmap_Dot(v, v));
}

// A map-unit position in 16.16, truncated and held to 32 bits.
static FixedVector lightmap_Fixed(const float position[3])
{
    return {MAPOBJECT_ToInt32(double(position[0]) * 65536.0), MAPOBJECT_ToInt32(double(position[1]) * 65536.0),
            MAPOBJECT_ToInt32(double(position[2]) * 65536.0)};
}

static bool lightmap_Full(const float colour[3])
{
    return colour[0] >= 1.0f && colour[1] >= 1.0f && colour[2] >= 1.0f;
}

bool lightmap_FaceAxis(const EditorFace& face, LightmapAxis& axis)
{
    const int64_t a = std::abs(int64_t(face.fixedNormal[0])), b = std::abs(int64_t(face.fixedNormal[1])),
                  c = std::abs(int64_t(face.fixedNormal[2]));
    if (a == 0 && b == 0 && c == 0)
        return false;
    axis = b >= a && b >= c ? LIGHTMAP_AXIS_Y : c >= a && c >= b ? LIGHTMAP_AXIS_Z : LIGHTMAP_AXIS_X;
    return true;
}

// The distance of a point from a box, 0 inside it.
static float lightmap_BoxDistance(const float box[6], const float point[3])
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float outside = std::max({box[axis] - point[axis], point[axis] - box[axis + 3], 0.0f});
        sum += outside * outside;
    }
    return std::sqrt(sum);
}

static void lightmap_PrepareReflectors(LightmapLight& light)
{
    for (uint32_t slot : light.light->faces) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face || (face->props.flags & (FACE_LIGHT_CROSS | FACE_DONT_REFLECT_LIGHT)))
            continue;
        LightmapReflector reflector;
        reflector.slot = slot;
        reflector.face = face;
        std::copy(face->normal, face->normal + 3, reflector.normal);
        reflector.planeOffset = float(face->planeDistance) / 65536.0f;
        reflector.lightDistance = lightmap_Dot(reflector.normal, light.position) + reflector.planeOffset;
        // h must lie within 0..radius for any sample (a NaN never does).
        if (!(reflector.lightDistance >= 0.0f && reflector.lightDistance <= light.radius))
            continue;
        for (int i = 0; i < 6; ++i)
            reflector.box[i] = float(face->box[i]);
        reflector.lightBoxDistance = lightmap_BoxDistance(reflector.box, light.position);
        light.reflectors.push_back(reflector);
    }
}

void lightmap_PrepareLights(const LightmapSettings& settings, std::vector<LightmapLight>& lights,
                            LightmapLightIndex& index)
{
    lights.clear();
    index.clear();
    CObjectIterator iterator("LightObject");
    while (CObject* object = iterator.Next()) {
        const CLightObject* source = dynamic_cast<const CLightObject*>(object);
        if (!source || source->IsDynamic())
            continue;
        LightmapLight& light = lights.emplace_back();
        light.light = source;
        std::copy(source->position, source->position + 3, light.position);
        light.fixedPosition = lightmap_Fixed(light.position);
        light.colour[0] = source->red;
        light.colour[1] = source->green;
        light.colour[2] = source->blue;
        light.intensity = source->intensity;
        light.radius = source->lightRadius;
        light.fadeType = source->fadeType;
        const CSpotLight* spot = dynamic_cast<const CSpotLight*>(source);
        light.spot = spot != nullptr;
        if (spot) {
            std::copy(spot->direction, spot->direction + 3, light.direction);
            light.inner = spot->coneOffset[0];
            light.outer = spot->coneOffset[1];
        }
        if (settings.reflectedLighting)
            lightmap_PrepareReflectors(light);
    }
    for (const LightmapLight& light : lights)
        index.emplace(light.light, &light);
}

// The eight ambient-occlusion directions around +Z, turned so that +Z
// becomes the face's normal: pitched up by the normal's angle above the
// horizontal, then turned by its yaw.
static void lightmap_OcclusionRays(const EditorFace& face, FixedVector rays[8])
{
    static const float directions[8][3] = {
        {-0.9899f, 0.0f, 0.1414f},     {0.9899f, 0.0f, 0.1414f},     {0.0f, -0.9899f, 0.1414f},
        {0.0f, 0.9899f, 0.1414f},      {-0.5774f, 0.5774f, 0.5774f}, {0.5774f, 0.5774f, 0.5774f},
        {-0.5774f, -0.5774f, 0.5774f}, {0.5774f, -0.5774f, 0.5774f},
    };
    const float* n = face.normal;
    const uint32_t yawAngle = ANGLE_ArcTan(n[0], n[2]);
    const uint32_t pitchAngle = ANGLE_ArcTan(n[1], std::sqrt(n[0] * n[0] + n[2] * n[2]));
    const double radiansPerUnit = 3.14159265358979323846 / 180.0 / double(ANGLE_UNITS_PER_DEGREE);
    const float yaw = float(double(int32_t(yawAngle)) * radiansPerUnit);
    const float pitch = float(double(int32_t(pitchAngle)) * radiansPerUnit);
    const float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
    for (int i = 0; i < 8; ++i) {
        const float* d = directions[i];
        const float y = d[1] * cp + d[2] * sp, z = -d[1] * sp + d[2] * cp;
        const float turned[3] = {d[0] * cy + z * sy, y, -d[0] * sy + z * cy};
        rays[i] = {int32_t(turned[0] * 65536.0f), int32_t(turned[1] * 65536.0f), int32_t(turned[2] * 65536.0f)};
    }
}

void lightmap_PrepareFace(const LightmapSettings& settings, const LightmapLightIndex& index, LightmapFace& work)
{
    const EditorFace& face = *work.face;
    const uint32_t ambient = face.props.ambientColor;
    const float level = float(face.props.light);
    work.base[0] = float(ambient >> 16 & 0xFF) * level / 65025.0f;
    work.base[1] = float(ambient >> 8 & 0xFF) * level / 65025.0f;
    work.base[2] = float(ambient & 0xFF) * level / 65025.0f;
    // A face without a normal (its corners on one line) has no plane to
    // light: it keeps its base colour.
    const bool hasAxis = lightmap_FaceAxis(face, work.axis);
    work.lit = hasAxis && face.props.tag == 0 &&
               !(face.props.flags & (FACE_DONT_LIGHTMAP | FACE_DONT_RENDER));
    work.noAmbientOcclusion = (face.props.flags & FACE_NO_AMBIENT_OCCLUSION) != 0;
    work.lights.clear();
    if (!work.lit)
        return;
    for (const FaceLight& entry : face.lights) {
        const auto found = index.find(entry.light);
        if (found != index.end())
            work.lights.push_back(found->second);
    }
    if (settings.ambientOcclusion && !work.noAmbientOcclusion)
        lightmap_OcclusionRays(face, work.occlusionRays);
}

void lightmap_SamplePosition(const LightmapFace& work, uint32_t x, uint32_t y, LightmapSample& sample)
{
    const EditorFace& face = *work.face;
    // The axes across (first) and down (second) the rectangle, and the one
    // solved from the plane.
    static const int axes[3][3] = {{2, 1, 0}, {0, 2, 1}, {0, 1, 2}}; // by LightmapAxis X, Y, Z
    const int* axis = axes[work.axis];
    const float firstExtent = float(face.box[axis[0] + 3]) - float(face.box[axis[0]]);
    const float secondExtent = float(face.box[axis[1] + 3]) - float(face.box[axis[1]]);
    const float first = float(face.box[axis[0]]) +
                        (float(x - work.left - 1) + 0.5f) * firstExtent / float(work.right - work.left - 2);
    const float second = float(face.box[axis[1]]) +
                         (float(y - work.top - 1) + 0.5f) * secondExtent / float(work.bottom - work.top - 2);
    const int32_t c = face.fixedNormal[axis[2]];
    float third;
    if (c == 0x10000 || c == -0x10000) {
        third = float(face.box[axis[2]]);
    } else {
        // -(a first + b second + d) / c in 16.16.
        const int64_t a = face.fixedNormal[axis[0]], b = face.fixedNormal[axis[1]];
        const int64_t firstFixed = int64_t(double(first) * 65536.0), secondFixed = int64_t(double(second) * 65536.0);
        const int64_t sum = (a * firstFixed + b * secondFixed) / 65536 + face.planeDistance;
        third = float(double(-(sum * 65536) / c) / 65536.0);
    }
    sample.position[axis[0]] = first;
    sample.position[axis[1]] = second;
    sample.position[axis[2]] = third;
    sample.fixedPosition = lightmap_Fixed(sample.position);
    sample.face = work.slot;
    sample.x = x;
    sample.y = y;
}

// The spot factor of a light for the unit vector from the lit point towards
// the light; false when the point lies outside the outer cone.
static bool lightmap_SpotFactor(const LightmapLight& light, const float toLight[3], float& factor)
{
    factor = 1.0f;
    if (!light.spot)
        return true;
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
        if (settings.directLightingShadows &&
            !lightmap_Clear(light->fixedPosition, sample.fixedPosition, int32_t(work.slot), -1))
            continue;
        float a;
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
        if (settings.reflectedLighting)
            v *= 0.75f;
        v = std::min(v, 1.0f);
        for (int k = 0; k < 3; ++k)
            sample.colour[k] += light->colour[k] * v * spot;
    }
}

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
    if (sampleDistance < -0.01f)
        return false;
    const float reach = light.radius * 1.00001f + 0.01f;
    if (h + sampleDistance > reach ||
        mirror.lightBoxDistance + lightmap_BoxDistance(mirror.box, S) > reach)
        return false;

    const float aim[3] = {L[0] - h * nF[0] + (S[0] - L[0]) * 0.5f, L[1] - h * nF[1] + (S[1] - L[1]) * 0.5f,
                          L[2] - h * nF[2] + (S[2] - L[2]) * 0.5f};
    float D[3] = {aim[0] - L[0], aim[1] - L[1], aim[2] - L[2]};
    const float aimLength = lightmap_Length(D);
    for (float& component : D)
        component /= aimLength;
    const float t = lightmap_Dot(D, nF);
    if (!(t < 0.0f))
        return false;
    const float along = h / -t;
    const float R[3] = {L[0] + D[0] * along, L[1] + D[1] * along, L[2] + D[2] * along};
    const FixedVector fixedR = lightmap_Fixed(R);
    const int32_t point[3] = {fixedR.x, fixedR.y, fixedR.z};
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
    const float c3 = -lightmap_Dot(work.face->normal, V);
    if (!(lightmap_Dot(V, nF) > 0.0f) || !(c3 >= 0.0f))
        return false;
    // The spot's cone for the ray that leaves the light towards R.
    const float towardsLight[3] = {-D1[0], -D1[1], -D1[2]};
    float spot;
    if (!lightmap_SpotFactor(light, towardsLight, spot))
        return false;
    if (settings.reflectedLightingShadows &&
        (!lightmap_Clear(light.fixedPosition, fixedR, int32_t(mirror.slot), -1) ||
         !lightmap_Clear(fixedR, sample.fixedPosition, int32_t(mirror.slot), int32_t(work.slot))))
        return false;
    const float a = lightmap_ReflectionStrength(light.fadeType, light.intensity, light.radius, d1, d2);
    float v = c3 * c1 * a;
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
        if (lightmap_Length(toLight) > light->radius)
            continue;
        for (const LightmapReflector& mirror : light->reflectors) {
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
    const int32_t length = MAPOBJECT_ToInt32(double(settings.ambientOcclusionDistance) * 65536.0);
    int blocked = 0;
    for (const FixedVector& direction : work.occlusionRays) {
        CollisionSegment ray;
        COLLISION_SetupRay(ray, sample.fixedPosition, direction, length);
        if (!MAP_IsSegmentClear(ray, int32_t(work.slot), -1))
            ++blocked;
    }
    if (blocked == 0)
        return;
    const float open = float(8 - blocked) * 0.125f;
    const float f = std::clamp(open * open * settings.ambientOcclusionIntensity, 0.0f, 1.0f);
    for (float& channel : sample.colour)
        channel *= f;
}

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
