// Carve: the outline of a face cut out of the coplanar face it overlaps. The
// overlap of two convex faces is one face clipped by the other's edges; the
// rest of the target falls into convex pieces, one outside each edge of the
// overlap, each clipped from what the earlier pieces left. Pieces keep the
// target's properties, plane and winding; the target and the overlap go.
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/edit_view.h"
#include "editor/model/editing/editing_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map_geometry.h"
#include "editor/model/undo_redo.h"

#include <array>
#include <cmath>

namespace {

struct Point2 {
    double u, v;
};
using Polygon = std::vector<Point2>;

// A face's plane seen along the axis its normal points most along.
struct Projection {
    int drop, a, b;
    double normal[3];
    double d;

    explicit Projection(const EditorFace* face)
    {
        const float* n = face->normal;
        drop = std::fabs(n[0]) >= std::fabs(n[1]) && std::fabs(n[0]) >= std::fabs(n[2]) ? 0
               : std::fabs(n[1]) >= std::fabs(n[2])                                      ? 1
                                                                                         : 2;
        a = drop == 0 ? 1 : 0;
        b = drop == 2 ? 1 : 2;
        for (int i = 0; i < 3; ++i)
            normal[i] = n[i];
        const EditorVertex* first = editing_FaceVertex(face, 0);
        d = first ? normal[0] * first->x + normal[1] * first->y + normal[2] * first->z : 0.0;
    }
    Point2 Flat(const EditorVertex& vertex) const
    {
        return {double(EDITVIEW_Coord(vertex, a)), double(EDITVIEW_Coord(vertex, b))};
    }
    // The point back in the plane, each coordinate rounded.
    void Lift(const Point2& p, int32_t out[3]) const
    {
        out[a] = int32_t(std::lround(p.u));
        out[b] = int32_t(std::lround(p.v));
        out[drop] = int32_t(std::lround((d - normal[a] * out[a] - normal[b] * out[b]) / normal[drop]));
    }
};

Polygon carve_Flat(const Projection& projection, const EditorFace* face)
{
    Polygon polygon;
    for (uint32_t slot : face->vertices)
        if (const EditorVertex* vertex = MAP_GetVertex(slot))
            polygon.push_back(projection.Flat(*vertex));
    return polygon;
}

double carve_Area(const Polygon& polygon)
{
    double area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point2& p = polygon[i];
        const Point2& q = polygon[(i + 1) % polygon.size()];
        area += p.u * q.v - q.u * p.v;
    }
    return area / 2;
}

// The part of the polygon on one side of the line through a and b: inside
// (the side the outline's turn sense puts its inside on) or outside; points
// on the line belong to both.
Polygon carve_Clip(const Polygon& polygon, const Point2& a, const Point2& b, double sense, bool inside)
{
    auto side = [&](const Point2& p) {
        const double s = sense * ((b.u - a.u) * (p.v - a.v) - (b.v - a.v) * (p.u - a.u));
        return inside ? s : -s;
    };
    Polygon out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point2& p = polygon[i];
        const Point2& q = polygon[(i + 1) % polygon.size()];
        const double sp = side(p), sq = side(q);
        if (sp >= 0)
            out.push_back(p);
        if ((sp > 0 && sq < 0) || (sp < 0 && sq > 0)) {
            const double t = sp / (sp - sq);
            out.push_back({p.u + t * (q.u - p.u), p.v + t * (q.v - p.v)});
        }
    }
    return out;
}

// Target clipped by every edge of the cutter: their overlap.
Polygon carve_Intersection(const Polygon& target, const Polygon& cutter)
{
    const double area = carve_Area(cutter);
    if (area == 0)
        return {};
    const double sense = area > 0 ? 1.0 : -1.0;
    Polygon overlap = target;
    for (size_t i = 0; i < cutter.size() && !overlap.empty(); ++i)
        overlap = carve_Clip(overlap, cutter[i], cutter[(i + 1) % cutter.size()], sense, true);
    return overlap;
}

// The polygon's corners lifted back into the plane, repeated corners left
// out; empty when fewer than three remain or no area does.
std::vector<std::array<int32_t, 3>> carve_Corners(const Projection& projection, const Polygon& polygon)
{
    std::vector<std::array<int32_t, 3>> corners;
    Polygon rounded;
    for (const Point2& p : polygon) {
        std::array<int32_t, 3> corner;
        projection.Lift(p, corner.data());
        if (!corners.empty() && corners.back() == corner)
            continue;
        corners.push_back(corner);
        rounded.push_back({double(corner[projection.a]), double(corner[projection.b])});
    }
    while (corners.size() > 1 && corners.front() == corners.back()) {
        corners.pop_back();
        rounded.pop_back();
    }
    if (corners.size() < 3 || std::fabs(carve_Area(rounded)) < 0.5)
        return {};
    return corners;
}

bool carve_InRange(const std::vector<std::array<int32_t, 3>>& corners)
{
    for (const auto& corner : corners)
        for (int32_t c : corner)
            if (c < INT16_MIN || c > INT16_MAX)
                return false;
    return true;
}

// A face of new vertices at the corners, with the properties of the face it
// replaces part of (or the defaults); its geometry current.
uint32_t carve_MakeFace(const std::vector<std::array<int32_t, 3>>& corners, const EditorFace* like)
{
    const uint32_t slot = MAP_CreateFace();
    EditorFace* face = MAP_GetFace(slot);
    MAP_InitFace(face);
    if (like) {
        face->props = like->props;
        face->texture = like->texture;
        face->unsavedWord = like->unsavedWord;
    }
    for (const auto& corner : corners)
        face->vertices.push_back(editing_NewVertex(corner[0], corner[1], corner[2]));
    MAP_UpdateFaceGeometry(face);
    return slot;
}

// The overlap polygon of two faces in the target's plane, in its winding.
Polygon carve_Overlap(const Projection& projection, const EditorFace* cutter, const EditorFace* target)
{
    return carve_Intersection(carve_Flat(projection, target), carve_Flat(projection, cutter));
}

} // namespace

int32_t MAP_BuildOverlapFace(uint32_t a, uint32_t b)
{
    const EditorFace* cutter = MAP_GetFace(a);
    const EditorFace* target = MAP_GetFace(b);
    if (!cutter || !target || cutter->vertices.size() < 3 || target->vertices.size() < 3)
        return -1;
    const Projection projection(target);
    const auto corners = carve_Corners(projection, carve_Overlap(projection, cutter, target));
    if (corners.empty() || corners.size() > MAP_MAX_FACE_VERTICES || !carve_InRange(corners))
        return -1;
    return int32_t(carve_MakeFace(corners, nullptr));
}

void MAP_CarveFace(uint32_t cutterSlot, uint32_t targetSlot)
{
    const int32_t overlapSlot = MAP_BuildOverlapFace(cutterSlot, targetSlot);
    if (overlapSlot < 0)
        return;
    const uint32_t overlap = uint32_t(overlapSlot);
    map_WindToMatch(targetSlot, overlap);
    const EditorFace* target = MAP_GetFace(targetSlot);
    const Projection projection(target);
    const Polygon hole = carve_Flat(projection, MAP_GetFace(overlap));
    const double area = carve_Area(hole);
    std::vector<std::vector<std::array<int32_t, 3>>> pieces;
    if (area != 0) {
        const double sense = area > 0 ? 1.0 : -1.0;
        Polygon rest = carve_Flat(projection, target);
        for (size_t i = 0; i < hole.size() && !rest.empty(); ++i) {
            const Point2& a = hole[i];
            const Point2& b = hole[(i + 1) % hole.size()];
            auto corners = carve_Corners(projection, carve_Clip(rest, a, b, sense, false));
            if (!corners.empty()) {
                if (corners.size() > MAP_MAX_FACE_VERTICES || !carve_InRange(corners)) {
                    ERROR_NonFatalError("%s: Faces must contain 128 vertices or less.", "MAP_CarveFace");
                    MAP_DeleteFace(overlap, true, false);
                    return;
                }
                pieces.push_back(std::move(corners));
            }
            rest = carve_Clip(rest, a, b, sense, true);
        }
    }
    for (const auto& corners : pieces) {
        const uint32_t slot = carve_MakeFace(corners, MAP_GetFace(targetSlot));
        EditorFace* piece = MAP_GetFace(slot);
        if ((piece->fixedNormal[0] == 0 && piece->fixedNormal[1] == 0 && piece->fixedNormal[2] == 0) ||
            !MAP_RemoveDuplicateVertices(slot)) {
            if (MAP_GetFace(slot))
                MAP_DeleteFace(slot, true, false);
            continue;
        }
        map_WindToMatch(targetSlot, slot);
        MAP_RefreshFace(MAP_GetFace(slot), true);
        editing_JoinHoldersOf(slot, targetSlot);
        UNDOREDO_AddCreateFace(slot);
    }
    UNDOREDO_AddDeleteFace(targetSlot, false);
    MAP_DeleteFace(overlap, true, false);
    MAP_DeleteFace(targetSlot, true, true);
}

// Whether the two faces overlap with some area, as carving needs.
static bool carve_Overlaps(uint32_t a, uint32_t b)
{
    if (a == b || !MAP_FacesIntersect(a, b))
        return false;
    const EditorFace* target = MAP_GetFace(b);
    const Projection projection(target);
    return !carve_Corners(projection, carve_Overlap(projection, MAP_GetFace(a), target)).empty();
}

void MAP_CarveWithFace(uint32_t face, bool prismForm)
{
    const size_t count = MAP_GetNumFaces();
    for (size_t g = 0; g < count; ++g) {
        if (!MAP_GetFace(face) || !MAP_GetFace(g) || !carve_Overlaps(face, uint32_t(g)))
            continue;
        if (!prismForm) {
            MAP_CarveFace(face, uint32_t(g));
            return;
        }
        const int32_t overlap = MAP_BuildOverlapFace(face, uint32_t(g));
        if (overlap < 0)
            continue;
        map_WindToMatch(uint32_t(g), uint32_t(overlap));
        MAP_UpdateFaceGeometry(MAP_GetFace(uint32_t(overlap)));
        MAP_CarveFace(uint32_t(overlap), uint32_t(g));
        MAP_CarveFace(uint32_t(overlap), face);
        MAP_DeleteFace(uint32_t(overlap), true, false);
        return;
    }
}

void MAP_Carve()
{
    std::vector<uint32_t> selected;
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (const EditorFace* face = MAP_GetFace(f); face && face->selected)
            selected.push_back(uint32_t(f));
    bool carved = false;
    for (uint32_t s : selected) {
        if (!MAP_GetFace(s))
            continue;
        for (size_t t = 0; t < MAP_GetNumFaces(); ++t) {
            if (!MAP_GetFace(t) || !carve_Overlaps(s, uint32_t(t)))
                continue;
            MAP_CarveFace(s, uint32_t(t));
            carved = true;
            break;
        }
    }
    if (carved)
        UNDOREDO_NameAction("carve");
    MAP_ClearHighlightedFace();
    MAP_RelightFaces(false);
    EDITOR_ResetFaces();
    EDITOR_RebuildRenderLists();
}
