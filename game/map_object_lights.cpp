// A map object's side of the dynamic lights: the links to the lights whose
// boxes reach it, their fade as they come into and out of sight, and the
// one aggregate light the renderer lights and shadows the object with.
//
// LinkToLights, UnlinkFromLights and UnlinkLightsOutOfRange change the
// lights' lists and run on the main thread; UpdateLightVisibility and
// UpdateLighting run on the object workers and write only the object's own
// links and lighting result. Nothing here marks the objects it meets, so no
// mark is shared between threads.
#include "game/map_object.h"

#include "core/angle.h"
#include "core/cvars.h"
#include "core/renderer.h"
#include "game/light_object.h"
#include "world/collision_geometry.h"
#include "world/object_type.h"
#include "world/octree.h"

#include <algorithm>
#include <cmath>

constexpr float mapobject_UNITS = 1.0f / 65536.0f;
constexpr float mapobject_PER_DEGREE = 11930464.0f;

static void mapobject_DropFirst(std::vector<CObject*>& list, const CObject* entry)
{
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found != list.end())
        list.erase(found);
}

void CMapObject::LinkToLights()
{
    if (!vid_aggregatelighting.GetValue() || !IsDynamicallyLit()) {
        relinkDue = 0;
        return;
    }
    // Lights that no longer reach the object.
    for (size_t i = 0; i < lightLinks.size();) {
        CMapObject* light = MAPOBJECT_GetMapObject(lightLinks[i].light);
        if (light && COLLISION_BoxesOverlap(light->box, box)) {
            ++i;
            continue;
        }
        if (light)
            mapobject_DropFirst(light->objectsInRange, this);
        lightLinks.erase(lightLinks.begin() + std::ptrdiff_t(i));
    }
    // Lights listed with it in its octree leaves; one listed in several
    // leaves is linked at its first meeting and found linked after.
    // A leaf holds objects of few types: the last type's answer is kept.
    const ObjectType* lightType = OBJECTTYPE_GetBuiltinType(BUILTIN_LIGHTOBJECT);
    const ObjectType* lastType = nullptr;
    bool lastIsLight = false;
    for (const OctreeNode* leaf : octreeLeaves) {
        for (CMapObjectBase* other : leaf->objects) {
            if (other->type != lastType) {
                lastType = other->type;
                lastIsLight = OBJECTTYPE_IsKindOf(lastType, lightType);
            }
            if (!lastIsLight || !COLLISION_BoxesOverlap(other->box, box))
                continue;
            CMapObject* light = static_cast<CMapObject*>(other);
            if (std::any_of(lightLinks.begin(), lightLinks.end(),
                            [light](const LightLink& link) { return link.light == light; }))
                continue;
            light->objectsInRange.push_back(this);
            lightLinks.push_back(LightLink{light, 0, 0, 0});
        }
    }
    visibilityTraceDue = lightingDirty = 1;
    relinkDue = 0;
}

void CMapObject::UnlinkFromLights()
{
    if (!IsDynamicallyLit())
        return;
    for (const LightLink& link : lightLinks)
        if (CMapObject* light = MAPOBJECT_GetMapObject(link.light))
            mapobject_DropFirst(light->objectsInRange, this);
    lightLinks.clear();
}

void CMapObject::UnlinkLightsOutOfRange()
{
    const auto apart = [this](const CMapObject* other) { return !other || !COLLISION_BoxesOverlap(other->box, box); };
    // The lights it left.
    for (size_t i = 0; i < lightLinks.size();) {
        CMapObject* light = MAPOBJECT_GetMapObject(lightLinks[i].light);
        if (!apart(light)) {
            ++i;
            continue;
        }
        if (light)
            mapobject_DropFirst(light->objectsInRange, this);
        lightLinks.erase(lightLinks.begin() + std::ptrdiff_t(i));
    }
    std::erase_if(lightsInRange, [&](CObject* light) { return apart(MAPOBJECT_GetMapObject(light)); });
    // On a light: the objects it no longer reaches.
    for (size_t i = 0; i < objectsInRange.size();) {
        CMapObject* lit = MAPOBJECT_GetMapObject(objectsInRange[i]);
        if (!apart(lit)) {
            ++i;
            continue;
        }
        if (lit)
            std::erase_if(lit->lightLinks, [this](const LightLink& link) { return link.light == this; });
        objectsInRange.erase(objectsInRange.begin() + std::ptrdiff_t(i));
    }
    rangeCheckDue = 0;
}

// Every linked light counts as seen from the object: the trace of each
// link's line of sight on the worker threads comes with the light objects.
// A link met for the first time starts fully faded in.
void CMapObject::UpdateLightVisibility()
{
    for (LightLink& link : lightLinks) {
        link.visible = 1;
        if (!link.seen) {
            link.seen = 1;
            link.fade = link.visible ? 8 : 0;
        }
    }
    visibilityTraceDue = 0;
    lightingDirty = 1;
}

void CMapObject::SetUnlitLighting()
{
    const float r = float(radius) / 65536.0f, h = std::fabs(float(GetHeight()) / 65536.0f);
    float direction[3] = {-2.0f * r, r + h / 2.0f, 0.0f};
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
    if (length > 0)
        direction[0] /= length, direction[1] /= length;
    else
        direction[1] = 1.0f;
    const float reach = std::sqrt(2.25f * r * r + (r / 2.0f + h) * (r / 2.0f + h));
    const float centre[3] = {float(position.x) / 65536.0f, float(position.y) / 65536.0f + h / 2.0f,
                             float(position.z) / 65536.0f};
    for (int axis = 0; axis < 3; ++axis) {
        lightDirection[axis] = direction[axis];
        lightPosition[axis] = centre[axis] + direction[axis] * reach;
        lightColor[axis] = 1.0f;
    }
    lightDirection[3] = lightPosition[3] = lightColor[3] = 1.0f;
}

// How much of a spot light's cone reaches the point: 1 inside the inner
// cone, 0 outside the outer one, in between linearly in the cosine.
static float mapobject_SpotFactor(const CSpotLight& spot, const float toPoint[3], float distance)
{
    const float cosPitch = ANGLE_Cos(spot.angles[1]);
    const float forward[3] = {cosPitch * ANGLE_Sin(spot.angles[0]), ANGLE_Sin(spot.angles[1]),
                              cosPitch * ANGLE_Cos(spot.angles[0])};
    if (distance <= 0.0f)
        return 1.0f;
    const float cosine =
        (forward[0] * toPoint[0] + forward[1] * toPoint[1] + forward[2] * toPoint[2]) / distance;
    const float inner = ANGLE_Cos(uint32_t(int64_t(spot.inner * mapobject_PER_DEGREE)));
    const float outer = ANGLE_Cos(uint32_t(int64_t(spot.outer * mapobject_PER_DEGREE)));
    if (cosine < outer)
        return 0.0f;
    if (cosine >= inner || inner <= outer)
        return 1.0f;
    return std::min((cosine - outer) / (inner - outer), 1.0f);
}

void CMapObject::UpdateLighting()
{
    lightingDirty = 0;
    if (!IsDynamicallyLit())
        return;
    const float r = float(radius) * mapobject_UNITS, h = std::fabs(float(GetHeight()) * mapobject_UNITS);
    const float centre[3] = {float(position.x) * mapobject_UNITS, float(position.y) * mapobject_UNITS + h / 2.0f,
                             float(position.z) * mapobject_UNITS};
    float colour[3] = {1.0f, 1.0f, 1.0f};
    float direction[3] = {-2.0f * r, r + h / 2.0f, 0.0f};
    const ObjectType* lightType = OBJECTTYPE_GetBuiltinType(BUILTIN_LIGHTOBJECT);
    const ObjectType* spotType = OBJECTTYPE_GetBuiltinType(BUILTIN_SPOTLIGHT);
    for (const LightLink& link : lightLinks) {
        if (link.fade == 0 || !link.light || !link.light->IsKindOf(lightType))
            continue;
        const CLightObject* light = static_cast<const CLightObject*>(link.light);
        const float offset[3] = {float(light->position.x) * mapobject_UNITS - centre[0],
                                 float(light->position.y) * mapobject_UNITS - centre[1],
                                 float(light->position.z) * mapobject_UNITS - centre[2]};
        const float d = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
        if (d > light->lightRadius)
            continue;
        float a = 1.0f;
        if (light->fadeType == 1 || light->fadeType == 2) {
            a = light->lightRadius > 0.0f ? 1.0f - d / light->lightRadius : 0.0f;
            if (light->fadeType == 2)
                a *= a;
        }
        if (light->IsKindOf(spotType)) {
            const float toPoint[3] = {-offset[0], -offset[1], -offset[2]};
            a *= mapobject_SpotFactor(*static_cast<const CSpotLight*>(light), toPoint, d);
            if (a <= 0.0f)
                continue;
        }
        const float intensity = light->GetIntensity();
        const float c[3] = {light->colour[0] * intensity, light->colour[1] * intensity, light->colour[2] * intensity};
        const float f = float(8 - std::min<uint32_t>(link.fade, 8)) * 0.125f;
        const float w = (1.0f - f * f) * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) * a;
        for (int axis = 0; axis < 3; ++axis) {
            colour[axis] += w * c[axis];
            direction[axis] += offset[axis] * w;
        }
    }
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (length > 0.0f)
        for (float& axis : direction)
            axis /= length;
    else
        direction[0] = direction[2] = 0.0f, direction[1] = 1.0f;
    const float reach = std::sqrt(2.25f * r * r + (r / 2.0f + h) * (r / 2.0f + h));
    const float brightness = std::sqrt(colour[0] * colour[0] + colour[1] * colour[1] + colour[2] * colour[2]);
    for (float& channel : colour)
        channel /= brightness;
    const float largest = std::max({colour[0], colour[1], colour[2]});
    for (int axis = 0; axis < 3; ++axis) {
        lightDirection[axis] = direction[axis];
        lightPosition[axis] = centre[axis] + direction[axis] * reach;
        lightColor[axis] = largest > 0.0f ? colour[axis] / largest : 1.0f;
    }
    lightDirection[3] = lightPosition[3] = lightColor[3] = 1.0f;
    const float horizontal = std::sqrt(direction[0] * direction[0] + direction[2] * direction[2]);
    const float viewAngles[3] = {float(ANGLE_ArcTan(-direction[0], -direction[2])) / mapobject_PER_DEGREE,
                                 float(ANGLE_ArcTan(-direction[1], horizontal)) / mapobject_PER_DEGREE, 0.0f};
    RENDERER_SetViewMatrix(&lightView, lightPosition, viewAngles);
}
