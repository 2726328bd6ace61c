// Where drawing can reach: a face's pixels, a mesh's rectangle (a shadow
// caster's in the shadow map, the weapon's on the screen) and the shadow
// receivers' pixels that meet a caster.
#include "renderer/d3d_reach.h"

#include "renderer/d3d_map_data.h"
#include "game/world/mesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

// Nearer the light's plane than this, a corner's projection is not trusted.
static constexpr float reach_NEAREST_W = 1e-4f;

static void reach_Widen(ClipRect* rect, float x, float y)
{
    rect->low[0] = std::min(rect->low[0], x);
    rect->low[1] = std::min(rect->low[1], y);
    rect->high[0] = std::max(rect->high[0], x);
    rect->high[1] = std::max(rect->high[1], y);
}

namespace {

struct MeshBounds {
    const GfxMatrix* viewProjection;
    ClipRect rect;
    bool behind = false;

    // Points the mesh's vertices are blends of (weights of one in sum), in
    // clip space: the corners of each box they lie in, moved.
    std::vector<GfxVector4> hull;

    void AddBox(const float boxLow[3], const float boxHigh[3], const GfxMatrix& world)
    {
        GfxMatrix toClip;
        GFX_MatrixMultiply(&toClip, &world, viewProjection);
        for (int corner = 0; corner < 8; ++corner) {
            const GfxVector4 local{corner & 1 ? boxHigh[0] : boxLow[0], corner & 2 ? boxHigh[1] : boxLow[1],
                                   corner & 4 ? boxHigh[2] : boxLow[2], 1.0f};
            GfxVector4 clip;
            GFX_Vec4Transform(&clip, &local, &toClip);
            hull.push_back(clip);
        }
    }

    // Only the part of the hull in front of the near plane (clip z at least
    // nought) is drawn. Its corners are the points there and the points
    // where a segment between one there and one behind crosses the plane.
    void AddHull()
    {
        auto add = [this](const GfxVector4& point) {
            if (!(point.w > reach_NEAREST_W))
                behind = true;
            else
                reach_Widen(&rect, point.x / point.w, point.y / point.w);
        };
        for (const GfxVector4& a : hull) {
            if (a.z < 0.0f)
                continue;
            add(a);
            for (const GfxVector4& b : hull)
                if (b.z < 0.0f) {
                    const float t = a.z / (a.z - b.z);
                    add(GfxVector4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0f, a.w + (b.w - a.w) * t});
                }
        }
        hull.clear();
    }

    // A skinned vertex is a blend, with weights of one in sum, of the vertex
    // moved by each of its bones: it lies within the hull of the boxes the
    // container's box makes under every bone. A rigid container follows its
    // frame.
    void AddFrames(const MeshFrame* frame)
    {
        for (; frame && !behind; frame = static_cast<const MeshFrame*>(frame->sibling)) {
            for (const GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer) {
                const MeshContainer* container = static_cast<const MeshContainer*>(c);
                if (!container->meshData.mesh || container->boundsMin[0] > container->boundsMax[0])
                    continue;
                if (!container->skinInfo) {
                    AddBox(container->boundsMin, container->boundsMax, frame->combinedMatrix);
                    AddHull();
                    continue;
                }
                const uint32_t bones = container->skinInfo->GetNumBones();
                for (uint32_t bone = 0; bone < bones; ++bone) {
                    const GfxMatrix* follows = container->boneMatrixPointers && container->boneMatrixPointers[bone]
                                                   ? container->boneMatrixPointers[bone]
                                                   : MESH_GetIdentityMatrix();
                    GfxMatrix skin;
                    GFX_MatrixMultiply(&skin, &container->boneOffsetMatrices[bone], follows);
                    AddBox(container->boundsMin, container->boundsMax, skin);
                }
                AddHull();
            }
            AddFrames(static_cast<const MeshFrame*>(frame->firstChild));
        }
    }
};

// A polygon corner in the light's clip space and the eye's.
struct ReachCorner {
    GfxVector4 light, eye;
};

ReachCorner reach_Lerp(const ReachCorner& a, const ReachCorner& b, float t)
{
    auto lerp = [t](const GfxVector4& p, const GfxVector4& q) {
        return GfxVector4{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t,
                          p.w + (q.w - p.w) * t};
    };
    return ReachCorner{lerp(a.light, b.light), lerp(a.eye, b.eye)};
}

// Keeps the part of the polygon where side(corner) >= 0.
template <typename Side>
void reach_Clip(std::vector<ReachCorner>& polygon, std::vector<ReachCorner>& scratch, Side side)
{
    scratch.clear();
    const size_t count = polygon.size();
    for (size_t i = 0; i < count; ++i) {
        const ReachCorner& a = polygon[i];
        const ReachCorner& b = polygon[(i + 1) % count];
        const float da = side(a), db = side(b);
        if (da >= 0.0f)
            scratch.push_back(a);
        if ((da >= 0.0f) != (db >= 0.0f))
            scratch.push_back(reach_Lerp(a, b, da / (da - db)));
    }
    polygon.swap(scratch);
}

} // namespace

bool RENDERER_MeshClipRect(const MeshFrame* frame, const GfxMatrix& viewProjection, float margin, ClipRect* rect)
{
    if (!frame)
        return false;
    MeshBounds bounds;
    bounds.viewProjection = &viewProjection;
    bounds.AddFrames(frame);
    if (bounds.behind)
        return false;
    *rect = ClipRect{};
    if (bounds.rect.low[0] > bounds.rect.high[0])
        return true;
    for (int axis = 0; axis < 2; ++axis) {
        rect->low[axis] = bounds.rect.low[axis] - margin;
        rect->high[axis] = bounds.rect.high[axis] + margin;
    }
    return true;
}

// Clips the polygon to the eye's view (within its sides, beyond its near
// plane) and widens window by the pixels of what is left, and mapped (when
// given) by where that lies in the light's clip space.
static bool reach_Window(std::vector<ReachCorner>& polygon, std::vector<ReachCorner>& scratch,
                         const GfxViewport& viewport, GfxRect* window, ClipRect* mapped)
{
    reach_Clip(polygon, scratch, [](const ReachCorner& c) { return c.eye.x + c.eye.w; });
    reach_Clip(polygon, scratch, [](const ReachCorner& c) { return c.eye.w - c.eye.x; });
    reach_Clip(polygon, scratch, [](const ReachCorner& c) { return c.eye.y + c.eye.w; });
    reach_Clip(polygon, scratch, [](const ReachCorner& c) { return c.eye.w - c.eye.y; });
    reach_Clip(polygon, scratch, [](const ReachCorner& c) { return c.eye.z; });
    if (polygon.empty())
        return false;

    const float left = float(viewport.x), top = float(viewport.y);
    const float right = left + float(viewport.width), bottom = top + float(viewport.height);
    ClipRect pixels;
    ClipRect reached;
    for (const ReachCorner& corner : polygon) {
        if (mapped)
            reach_Widen(&reached, corner.light.x / corner.light.w, corner.light.y / corner.light.w);
        if (!(corner.eye.w > 0.0f)) {
            // Within the view's sides w is never below nought; at nought the
            // corner lies on the eye: take the whole viewport rather than guess.
            reach_Widen(&pixels, left, top);
            reach_Widen(&pixels, right, bottom);
            continue;
        }
        reach_Widen(&pixels, left + (corner.eye.x / corner.eye.w * 0.5f + 0.5f) * float(viewport.width),
                    top + (0.5f - corner.eye.y / corner.eye.w * 0.5f) * float(viewport.height));
    }
    auto pixel = [](float value, float lowest, float highest) { return int32_t(std::clamp(value, lowest, highest)); };
    const GfxRect drawn{pixel(std::floor(pixels.low[0]) - 1.0f, left, right),
                        pixel(std::floor(pixels.low[1]) - 1.0f, top, bottom),
                        pixel(std::ceil(pixels.high[0]) + 1.0f, left, right),
                        pixel(std::ceil(pixels.high[1]) + 1.0f, top, bottom)};
    if (drawn.right <= drawn.left || drawn.bottom <= drawn.top)
        return false;
    if (window->right <= window->left || window->bottom <= window->top) {
        *window = drawn;
    } else {
        window->left = std::min(window->left, drawn.left);
        window->top = std::min(window->top, drawn.top);
        window->right = std::max(window->right, drawn.right);
        window->bottom = std::max(window->bottom, drawn.bottom);
    }
    if (mapped) {
        reach_Widen(mapped, reached.low[0], reached.low[1]);
        reach_Widen(mapped, reached.high[0], reached.high[1]);
    }
    return true;
}

// The polygon's corners in the eye's clip space and (with toLight) the
// light's.
static void reach_Corners(const GfxVector3* points, uint32_t count, const GfxMatrix* toLight, const GfxMatrix& toEye,
                          std::vector<ReachCorner>& polygon)
{
    polygon.clear();
    for (uint32_t i = 0; i < count; ++i) {
        ReachCorner corner{};
        if (toLight)
            GFX_Vec3Transform(&corner.light, &points[i], toLight);
        GFX_Vec3Transform(&corner.eye, &points[i], &toEye);
        polygon.push_back(corner);
    }
}

bool RENDERER_ReceiverReach(const GfxVector3* points, uint32_t count, const GfxMatrix& toLight,
                            const GfxMatrix& toEye, const ClipRect& rect, const GfxViewport& viewport,
                            GfxRect* window, ClipRect* mapped)
{
    thread_local std::vector<ReachCorner> polygon, scratch;
    reach_Corners(points, count, &toLight, toEye, polygon);
    // The light's rectangle: x over w within it, in front of the light.
    reach_Clip(polygon, scratch, [](const ReachCorner& c) { return c.light.w - reach_NEAREST_W; });
    reach_Clip(polygon, scratch, [&](const ReachCorner& c) { return c.light.x - rect.low[0] * c.light.w; });
    reach_Clip(polygon, scratch, [&](const ReachCorner& c) { return rect.high[0] * c.light.w - c.light.x; });
    reach_Clip(polygon, scratch, [&](const ReachCorner& c) { return c.light.y - rect.low[1] * c.light.w; });
    reach_Clip(polygon, scratch, [&](const ReachCorner& c) { return rect.high[1] * c.light.w - c.light.y; });
    return reach_Window(polygon, scratch, viewport, window, mapped);
}

bool RENDERER_PolygonWindow(const GfxVector3* points, uint32_t count, const GfxMatrix& toEye,
                            const GfxViewport& viewport, GfxRect* window)
{
    thread_local std::vector<ReachCorner> polygon, scratch;
    reach_Corners(points, count, nullptr, toEye, polygon);
    return reach_Window(polygon, scratch, viewport, window, nullptr);
}

enum class FacePoints { NoTriangle, Unknown, Known };

// The face's points, when they are known.
static FacePoints reach_FacePoints(const RenderMapData& map, uint32_t face, std::vector<GfxVector3>& points)
{
    if (face >= map.faces.size() || map.faces[face].vertexCount < 3)
        return FacePoints::NoTriangle;
    points.clear();
    for (uint32_t index : map.faces[face].vertices) {
        if (index >= map.vertices.size())
            return FacePoints::Unknown;
        const MapRenderVertex& vertex = map.vertices[index];
        points.push_back(GfxVector3{vertex.x, vertex.y, vertex.z});
    }
    return FacePoints::Known;
}

// A face whose points are not known reaches the whole viewport.
static void reach_Whole(const GfxViewport& viewport, GfxRect* window)
{
    *window = GfxRect{int32_t(viewport.x), int32_t(viewport.y), int32_t(viewport.x + viewport.width),
                      int32_t(viewport.y + viewport.height)};
}

bool RENDERER_FaceReach(const RenderMapData& map, uint32_t face, const GfxMatrix& world,
                        const GfxMatrix& lightViewProjection, const GfxMatrix& viewProjection,
                        const ClipRect& rect, const GfxViewport& viewport, GfxRect* window,
                        ClipRect* mapped)
{
    thread_local std::vector<GfxVector3> points;
    const FacePoints known = reach_FacePoints(map, face, points);
    if (known == FacePoints::Unknown) {
        reach_Whole(viewport, window);
        *mapped = rect;
    }
    if (known != FacePoints::Known)
        return known == FacePoints::Unknown;
    GfxMatrix toLight, toEye;
    GFX_MatrixMultiply(&toLight, &world, &lightViewProjection);
    GFX_MatrixMultiply(&toEye, &world, &viewProjection);
    return RENDERER_ReceiverReach(points.data(), uint32_t(points.size()), toLight, toEye, rect, viewport, window,
                                  mapped);
}

bool RENDERER_FaceWindow(const RenderMapData& map, uint32_t face, const GfxMatrix& viewProjection,
                         const GfxViewport& viewport, GfxRect* window)
{
    thread_local std::vector<GfxVector3> points;
    const FacePoints known = reach_FacePoints(map, face, points);
    if (known == FacePoints::Unknown)
        reach_Whole(viewport, window);
    return known == FacePoints::Known
               ? RENDERER_PolygonWindow(points.data(), uint32_t(points.size()), viewProjection, viewport, window)
               : known == FacePoints::Unknown;
}

GfxRect RENDERER_ClipRectPixels(const ClipRect& rect, uint32_t width, uint32_t height, int32_t spare)
{
    if (rect.low[0] > rect.high[0] || rect.low[1] > rect.high[1])
        return GfxRect{0, 0, 0, 0};
    auto pixel = [spare](float value, float extent, bool high) {
        const float edge = high ? std::ceil(value * extent) + float(spare) : std::floor(value * extent) - float(spare);
        return int32_t(std::clamp(edge, 0.0f, extent));
    };
    const float w = float(width), h = float(height);
    return GfxRect{pixel(rect.low[0] * 0.5f + 0.5f, w, false), pixel(0.5f - rect.high[1] * 0.5f, h, false),
                   pixel(rect.high[0] * 0.5f + 0.5f, w, true), pixel(0.5f - rect.low[1] * 0.5f, h, true)};
}
