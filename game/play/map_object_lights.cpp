// A map object's side of the lights: the links to the lights whose boxes
// reach it, their fade as they come into and out of sight, and the one
// aggregate light the renderer lights and shadows the object with.
//
// LinkToLights, UnlinkFromLights and UnlinkLightsOutOfRange change the
// lights' lists and run on the main thread. UpdateLightVisibility,
// UpdateLighting and the shadow's faces run on the object workers: they
// write only the object's own links and lighting result, read the lights
// and the map, and set no marks on faces, groups or objects.
#include "game/play/map_object.h"

#include "core/angle.h"
#include "core/cvars.h"
#include "core/renderer.h"
#include "game/play/light_object.h"
#include "game/play/mesh_map_object.h"
#include "game/world/collision.h"
#include "game/world/collision_geometry.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"

#include <algorithm>
#include <cmath>

constexpr float mapobject_UNITS = 1.0f / 65536.0f;
constexpr float mapobject_PER_DEGREE = 11930464.0f;

static bool mapobject_LinksTo(const CMapObject& object, const CObject* light)
{
    return std::any_of(object.lightLinks.begin(), object.lightLinks.end(),
                       [light](const LightLink& link) { return link.light == light; });
}

// Takes the object out of the light's lit objects (its first entry).
static void mapobject_LeaveLight(CObject* light, const CMapObject* object)
{
    CMapObject* holder = MAPOBJECT_GetMapObject(light);
    if (!holder)
        return;
    const auto found = std::find(holder->objectsInRange.begin(), holder->objectsInRange.end(), object);
    if (found != holder->objectsInRange.end())
        holder->objectsInRange.erase(found);
}

// The light of a link, as the map object it is (links are made between map
// objects only): its box and position are read without a run-time cast.
static CMapObjectBase* mapobject_LinkedLight(const LightLink& link)
{
    return static_cast<CMapObjectBase*>(link.light);
}

// Drops the links whose lights' boxes no longer overlap the object's box.
static void mapobject_DropLightsApart(CMapObject& object)
{
    for (size_t i = 0; i < object.lightLinks.size();) {
        CMapObjectBase* light = mapobject_LinkedLight(object.lightLinks[i]);
        if (light && COLLISION_BoxesOverlap(light->box, object.box)) {
            ++i;
            continue;
        }
        mapobject_LeaveLight(light, &object);
        object.lightLinks.erase(object.lightLinks.begin() + std::ptrdiff_t(i));
    }
}

void CMapObject::LinkToLights()
{
    if (!vid_aggregatelighting.GetValue() || !IsDynamicallyLit()) {
        relinkDue = 0;
        return;
    }
    mapobject_DropLightsApart(*this);
    // The lights listed with it in its octree leaves (each leaf keeps its
    // lights apart, in the order of its objects); a light listed in several
    // of them is linked by the first.
    for (const OctreeNode* leaf : octreeLeaves) {
        for (CMapObjectBase* other : leaf->lights) {
            if (!COLLISION_BoxesOverlap(other->box, box) || mapobject_LinksTo(*this, other))
                continue;
            CLightObject* light = static_cast<CLightObject*>(other);
            light->objectsInRange.push_back(this);
            lightLinks.push_back(LightLink{light, 0, 0, 0});
        }
    }
    visibilityTraceDue = lightingDirty = 1;
    relinkDue = 0;
}

// An object that is not drawn with dynamic lighting has no links to drop,
// unless it stopped being drawn so after it was linked: then its links go
// too, so that no light keeps it once it is gone.
void CMapObject::UnlinkFromLights()
{
    for (const LightLink& link : lightLinks)
        mapobject_LeaveLight(link.light, this);
    lightLinks.clear();
}

void CMapObject::UnlinkLightsOutOfRange()
{
    mapobject_DropLightsApart(*this);
    const auto apart = [this](CObject* other) {
        const CMapObject* mapObject = MAPOBJECT_GetMapObject(other);
        return !mapObject || !COLLISION_BoxesOverlap(mapObject->box, box);
    };
    std::erase_if(lightsInRange, apart);
    // On a light: the objects it no longer reaches light without it.
    for (size_t i = 0; i < objectsInRange.size();) {
        if (!apart(objectsInRange[i])) {
            ++i;
            continue;
        }
        if (CMapObject* lit = MAPOBJECT_GetMapObject(objectsInRange[i])) {
            std::erase_if(lit->lightLinks, [this](const LightLink& link) { return link.light == this; });
            lit->lightingDirty = 1;
        }
        objectsInRange.erase(objectsInRange.begin() + std::ptrdiff_t(i));
    }
    rangeCheckDue = 0;
}

// The object's centre: its position raised by half its height.
static FixedVector mapobject_Centre(const CMapObject& object)
{
    return {object.position.x, int32_t(uint32_t(object.position.y) + uint32_t(object.GetHeight() / 2)),
            object.position.z};
}

void CMapObject::UpdateLightVisibility()
{
    visibilityTraceDue = 0;
    if (!IsDynamicallyLit())
        return;
    const FixedVector centre = mapobject_Centre(*this);
    for (LightLink& link : lightLinks) {
        const CMapObjectBase* light = mapobject_LinkedLight(link);
        if (!light)
            continue;
        CollisionSegment segment;
        COLLISION_SetupSegment(segment, centre, light->position);
        link.visible = COLLISION_SegmentClearOfFacesFrom(segment, PASS_LIGHT, link.blocker) ? 1 : 0;
        // A light met for the first time shows as it is, without a fade.
        if (!link.seen) {
            link.seen = 1;
            link.fade = link.visible ? 8 : 0;
        }
    }
    lightingDirty = 1;
}

// The aggregate light from the sums: its direction (toward the lights),
// its place on the far side of that direction by the object's size, its
// colour with the largest component 1, and its view of the object.
static void mapobject_SetAggregate(CMapObject& object, float colour[3], float direction[3])
{
    const float r = float(object.radius) * mapobject_UNITS;
    const float h = std::fabs(float(object.GetHeight()) * mapobject_UNITS);
    const FixedVector centre = mapobject_Centre(object);
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (length > 0.0f && std::isfinite(length)) {
        for (int axis = 0; axis < 3; ++axis)
            direction[axis] /= length;
    } else {
        // An object of no size lit by nothing: from straight above.
        direction[0] = direction[2] = 0.0f;
        direction[1] = 1.0f;
    }
    const float reach = std::sqrt(2.25f * r * r + (r / 2.0f + h) * (r / 2.0f + h));
    const float brightness = std::sqrt(colour[0] * colour[0] + colour[1] * colour[1] + colour[2] * colour[2]);
    const float largest = std::max({colour[0], colour[1], colour[2]}) / brightness;
    const bool coloured = brightness > 0.0f && std::isfinite(brightness) && largest > 0.0f;
    const float at[3] = {float(centre.x) * mapobject_UNITS, float(centre.y) * mapobject_UNITS,
                         float(centre.z) * mapobject_UNITS};
    for (int axis = 0; axis < 3; ++axis) {
        object.lightDirection[axis] = direction[axis];
        object.lightPosition[axis] = at[axis] + direction[axis] * reach;
        object.lightColor[axis] = coloured ? colour[axis] / brightness / largest : 1.0f;
    }
    object.lightDirection[3] = object.lightPosition[3] = object.lightColor[3] = 1.0f;
    const float horizontal = std::sqrt(direction[0] * direction[0] + direction[2] * direction[2]);
    const float viewAngles[3] = {float(ANGLE_ArcTan(-direction[0], -direction[2])) / mapobject_PER_DEGREE,
                                 float(ANGLE_ArcTan(-direction[1], horizontal)) / mapobject_PER_DEGREE, 0.0f};
    RENDERER_SetViewMatrix(&object.lightView, object.lightPosition, viewAngles);
}

// Where nothing lights the object: white, from above and behind on the
// left.
static void mapobject_StartSums(const CMapObject& object, float colour[3], float direction[3])
{
    const float r = float(object.radius) * mapobject_UNITS;
    const float h = std::fabs(float(object.GetHeight()) * mapobject_UNITS);
    colour[0] = colour[1] = colour[2] = 1.0f;
    direction[0] = -2.0f * r;
    direction[1] = r + h / 2.0f;
    direction[2] = 0.0f;
}

void CMapObject::SetUnlitLighting()
{
    float colour[3], direction[3];
    mapobject_StartSums(*this, colour, direction);
    mapobject_SetAggregate(*this, colour, direction);
}

// The cosine of a cone's edge about a spot light's axis: the axis with its
// pitch turned by the cone angle (degrees).
static float mapobject_ConeEdge(float degrees, uint32_t yaw, uint32_t pitch)
{
    const double scaled = double(degrees) * double(mapobject_PER_DEGREE);
    const uint32_t cone = std::isfinite(scaled) && std::fabs(scaled) < 9e18 ? uint32_t(int64_t(scaled)) : 0;
    const float cy = ANGLE_Cos(yaw), sy = ANGLE_Sin(yaw);
    return ANGLE_Cos(pitch - cone) * ANGLE_Cos(pitch) * (cy * cy + sy * sy) +
           ANGLE_Sin(pitch - cone) * ANGLE_Sin(pitch);
}

// How much of a spot light reaches a point at the distance along toPoint
// (from the light): 1 inside the inner cone, 0 outside the outer one, in
// between linearly in the cosine.
static float mapobject_SpotFactor(const CSpotLight& spot, const float toPoint[3], float distance)
{
    if (distance <= 0.0f)
        return 1.0f;
    const uint32_t yaw = spot.angles[0], pitch = spot.angles[1];
    const float cosPitch = ANGLE_Cos(pitch);
    const float forward[3] = {cosPitch * ANGLE_Sin(yaw), ANGLE_Sin(pitch), cosPitch * ANGLE_Cos(yaw)};
    const float cosine =
        (forward[0] * toPoint[0] + forward[1] * toPoint[1] + forward[2] * toPoint[2]) / distance;
    const float inner = mapobject_ConeEdge(spot.inner, yaw, pitch);
    const float outer = mapobject_ConeEdge(spot.outer, yaw, pitch);
    if (cosine < outer)
        return 0.0f;
    if (cosine >= inner || inner <= outer)
        return 1.0f;
    return std::min((cosine - outer) / (inner - outer), 1.0f);
}

// The space the object's shadow may fall in, from the aggregate light 256
// units away from it, spread 45 degrees every way; and the light the shadow
// is cast from.
static void mapobject_SetShadowSpace(CMeshMapObject& object)
{
    const GfxVector3 away{-object.lightDirection[0] * 256.0f, -object.lightDirection[1] * 256.0f,
                          -object.lightDirection[2] * 256.0f};
    const GfxVector3 origin{object.lightPosition[0], object.lightPosition[1], object.lightPosition[2]};
    GfxVector3 points[6] = {origin, origin + away};
    GfxMatrix turns[4];
    GFX_MatrixRotationY(&turns[0], 0.785398f);
    GFX_MatrixRotationY(&turns[1], -0.785398f);
    GFX_MatrixRotationX(&turns[2], 0.785398f);
    GFX_MatrixRotationX(&turns[3], -0.785398f);
    for (int i = 0; i < 4; ++i) {
        GfxVector4 turned;
        GFX_Vec3Transform(&turned, &away, &turns[i]);
        points[2 + i] = origin + GfxVector3{turned.x, turned.y, turned.z};
    }
    GfxVector3 low = points[0], high = points[0];
    for (const GfxVector3& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    object.shadowBox = Box{MAPOBJECT_ToFixed(low.x),  MAPOBJECT_ToFixed(low.y),  MAPOBJECT_ToFixed(low.z),
                           MAPOBJECT_ToFixed(high.x), MAPOBJECT_ToFixed(high.y), MAPOBJECT_ToFixed(high.z)};

    for (int axis = 0; axis < 3; ++axis) {
        object.shadowLight[axis] = object.lightPosition[axis];
        object.shadowDirection[axis] = object.lightDirection[axis];
    }
    object.shadowLight[3] = 1.0f;
    object.shadowView = object.lightView;
}

void CMapObject::UpdateLighting()
{
    lightingDirty = 0;
    if (!IsDynamicallyLit())
        return;
    float colour[3], direction[3];
    mapobject_StartSums(*this, colour, direction);
    const FixedVector centreFixed = mapobject_Centre(*this);
    const float centre[3] = {float(centreFixed.x) * mapobject_UNITS, float(centreFixed.y) * mapobject_UNITS,
                             float(centreFixed.z) * mapobject_UNITS};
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
    mapobject_SetAggregate(*this, colour, direction);
    if (!(flags2 & MAPOBJECT2_NODYNAMICSHADOW) && IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_MESHMAPOBJECT))) {
        CMeshMapObject& mesh = static_cast<CMeshMapObject&>(*this);
        mapobject_SetShadowSpace(mesh);
        mesh.UpdateShadow();
    }
}
