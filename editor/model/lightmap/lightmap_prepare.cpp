// What the workers read of the map, made ready before they start: the
// static lights with the faces that reflect them, each rectangle's face,
// and the position of a texel on its face.
#include "editor/model/lightmap/lightmap_internal.h"

#include "core/angle.h"
#include "editor/model/light_object.h"
#include "editor/model/map.h"

#include <algorithm>
#include <cmath>

// The components are widened to 64 bits before std::abs, so a component of INT32_MIN cannot
// overflow. For example, magnitudes (46341, 46341, 0) give Y, because b >= a and b >= c both hold.
bool lightmap_FaceAxis(const EditorFace& face, LightmapAxis& axis)
{
    const int64_t a = std::abs(int64_t(face.fixedNormal[0])), b = std::abs(int64_t(face.fixedNormal[1])),
                  c = std::abs(int64_t(face.fixedNormal[2]));
    if (a == 0 && b == 0 && c == 0)
        return false;
    axis = b >= a && b >= c ? LIGHTMAP_AXIS_Y : c >= a && c >= b ? LIGHTMAP_AXIS_Z : LIGHTMAP_AXIS_X;
    return true;
}

bool lightmap_FaceLit(const EditorFace& face, LightmapAxis& axis)
{
    const bool hasAxis = lightmap_FaceAxis(face, axis);
    // The axis is written whenever the face has a normal, even when the face turns out unlit,
    // because the call is made before the tag and flag tests.
    return hasAxis && face.props.tag == 0 && !(face.props.flags & (FACE_DONT_LIGHTMAP | FACE_DONT_RENDER));
}

// Only faces in the light's own face list are considered. A slot without a face is skipped, and so
// is a face flagged as light-crossing or non-reflecting.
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
        // The plane distance is held in 16.16 and is turned into map units here, to match the
        // float normal and position.
        reflector.planeOffset = float(face->planeDistance) / 65536.0f;
        // This is a signed distance, positive on the side the normal faces. A light behind the
        // plane gives a negative h and is skipped just below.
        reflector.lightDistance = lightmap_Dot(reflector.normal, light.position) + reflector.planeOffset;
        // h must lie within 0..radius for any sample (a NaN never does).
        if (!(reflector.lightDistance >= 0.0f && reflector.lightDistance <= light.radius))
            continue;
        for (int i = 0; i < 6; ++i)
            reflector.box[i] = float(face->box[i]);
        // This is worked out once per light, so the per-sample test in lightmap_Reflection only
        // needs the sample's own distance from the box.
        reflector.lightBoxDistance = lightmap_BoxDistance(reflector.box, light.position);
        light.reflectors.push_back(reflector);
    }
}

// Both outputs are cleared first. Objects that are not a CLightObject, and dynamic lights, are
// skipped.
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
        // The direction and cone are only set for a spot. For other lights they stay unset, and
        // lightmap_SpotFactor returns before reading them.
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
    // The index is filled only after the loop, because emplace_back may reallocate and move
    // earlier records. The stored pointers stay valid only while the vector is left unchanged.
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
    // The yaw comes from the normal's x and z. The pitch comes from its y against its horizontal
    // length. Both are read as signed 32-bit values before being scaled to radians.
    const uint32_t yawAngle = ANGLE_ArcTan(n[0], n[2]);
    const uint32_t pitchAngle = ANGLE_ArcTan(n[1], std::sqrt(n[0] * n[0] + n[2] * n[2]));
    const double radiansPerUnit = 3.14159265358979323846 / 180.0 / double(ANGLE_UNITS_PER_DEGREE);
    const float yaw = float(double(int32_t(yawAngle)) * radiansPerUnit);
    const float pitch = float(double(int32_t(pitchAngle)) * radiansPerUnit);
    const float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
    for (int i = 0; i < 8; ++i) {
        const float* d = directions[i];
        // First a turn about X by the pitch (y and z), then a turn about Y by the yaw (x and z).
        // The components lie within about ±1, so a plain truncating cast to 16.16 fits.
        const float y = d[1] * cp + d[2] * sp, z = -d[1] * sp + d[2] * cp;
        const float turned[3] = {d[0] * cy + z * sy, y, -d[0] * sy + z * cy};
        rays[i] = {int32_t(turned[0] * 65536.0f), int32_t(turned[1] * 65536.0f), int32_t(turned[2] * 65536.0f)};
    }
}

// Each channel (0..255) is multiplied by the face's light level and divided by 65025 (255 × 255).
// For example, 255 at level 255 gives 1.0, and 128 at level 255 gives about 0.502.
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
    work.lit = lightmap_FaceLit(face, work.axis);
    work.noAmbientOcclusion = (face.props.flags & FACE_NO_AMBIENT_OCCLUSION) != 0;
    // The lights are cleared before the early return, so an unlit face never keeps lights from an
    // earlier use of the record.
    work.lights.clear();
    if (!work.lit)
        return;
    // Lights missing from the index (dynamic ones, or objects that are not lights) are dropped.
    // The rest keep the face's order.
    for (const FaceLight& entry : face.lights) {
        const auto found = index.find(entry.light);
        if (found != index.end())
            work.lights.push_back(found->second);
    }
    // Without ambient occlusion the rays are left as they were. lightmap_LightSample reads them
    // only under the same condition.
    if (settings.ambientOcclusion && !work.noAmbientOcclusion)
        lightmap_OcclusionRays(face, work.occlusionRays);
}

// The rectangle keeps a one-texel border, so the inner texels left + 1 .. right - 2 span the box,
// each taken at its centre. For example, left 10 and right 14 put x = 11 at a quarter of the
// extent and x = 12 at three quarters.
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
    // A normal of exactly ±1 on the solved axis means an axis-aligned plane, so the box's minimum
    // on that axis is the plane itself.
    if (c == 0x10000 || c == -0x10000) {
        third = float(face.box[axis[2]]);
    } else {
        // -(a first + b second + d) / c in 16.16.
        const int64_t a = face.fixedNormal[axis[0]], b = face.fixedNormal[axis[1]];
        // The plane equation a·first + b·second + c·third + d = 0 is solved for third in 16.16.
        // The products are taken in 64 bits, and each division truncates toward zero.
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
