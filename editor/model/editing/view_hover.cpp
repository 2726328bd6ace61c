// Hover in the 2D views: the vertex, line, face, zone, group or thing under
// the pointer becomes the highlighted one, and the prism being built learns
// whether the pointer lies inside its top or on its edge.
#include "editor/model/editing/edit_view.h"
#include "editor/model/editing/editing_internal.h"
#include "editor/model/editing/view_tools.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_object.h"

#include <cmath>

namespace {

struct Point2 {
    double h, v;
};

// Projects a vertex onto the view's two axes, dropping its depth coordinate.
Point2 hover_Point(const EditView& view, const EditorVertex& vertex)
{
    return {double(EDITVIEW_Coord(vertex, view.horizontal)), double(EDITVIEW_Coord(vertex, view.vertical))};
}

// Converts the pointer's pixel position to world units on the view's axes, so it can be compared
// with the points from hover_Point.
Point2 hover_Cursor(const EditView& view, int32_t x, int32_t y)
{
    return {double(EDITVIEW_WorldH(view, x)), double(EDITVIEW_WorldV(view, y))};
}

int64_t hover_Distance(const Point2& a, const Point2& b)
{
    // Rounds the Euclidean distance to the nearest integer: (0,0) to (3,4) gives 5, and (0,0) to
    // (1,1) gives 1.414, so 1.
    return std::llround(std::hypot(a.h - b.h, a.v - b.v));
}

// The distance of a point from a segment: to the nearer end when the foot of
// the perpendicular falls outside it (or it has no length), else the
// perpendicular distance; rounded.
int64_t hover_SegmentDistance(const Point2& p, const Point2& a, const Point2& b)
{
    const double dh = b.h - a.h, dv = b.v - a.v;
    const double length2 = dh * dh + dv * dv;
    if (length2 == 0)
        return hover_Distance(p, a);
    // t is where the foot of the perpendicular falls along a to b: 0 at a, 1 at b.
    const double t = ((p.h - a.h) * dh + (p.v - a.v) * dv) / length2;
    if (t < 0 || t > 1)
        return std::min(hover_Distance(p, a), hover_Distance(p, b));
    // The cross product's magnitude divided by the segment's length is the perpendicular distance.
    // With a=(0,0), b=(10,0) and p=(5,3), t is 0.5 and the result is |10*3|/10 = 3. With p=(12,3),
    // t is 1.2, so the branch above returns min(12, 4) = 4.
    return std::llround(std::fabs(dh * (p.v - a.v) - dv * (p.h - a.h)) / std::sqrt(length2));
}

// Whether the point lies on the same side of every edge of the outline (a
// zero on either side counts as inside).
bool hover_SameSide(const std::vector<Point2>& outline, const Point2& p)
{
    // reference keeps the sign of the first nonzero cross product, and every later nonzero one
    // must match it. The sums are done in float. An outline whose cross products are all zero, or
    // an empty outline, passes.
    float reference = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point2& a = outline[i];
        const Point2& b = outline[(i + 1) % outline.size()];
        const float cross = float(b.h - a.h) * float(p.v - a.v) - float(b.v - a.v) * float(p.h - a.h);
        // A zero cross product puts the point on the line through that edge, so the edge casts no
        // vote.
        if (cross == 0.0f)
            continue;
        // For the square (0,0),(10,0),(10,10),(0,10), p=(5,5) gives +50 on every edge and passes.
        // p=(15,5) gives +50 on the first edge and -50 on the second, so it fails.
        if (reference == 0.0f)
            reference = cross;
        else if ((reference > 0.0f) != (cross > 0.0f))
            return false;
    }
    return true;
}

std::vector<Point2> hover_Outline(const EditView& view, const EditorFace* face)
{
    // Missing vertex slots are skipped, so the outline can have fewer points than face->vertices.
    // That is why hover_Holds checks the size twice.
    std::vector<Point2> outline;
    for (uint32_t slot : face->vertices)
        if (const EditorVertex* vertex = MAP_GetVertex(slot))
            outline.push_back(hover_Point(view, *vertex));
    return outline;
}

bool hover_Holds(const EditView& view, const EditorFace* face, const Point2& p)
{
    if (face->vertices.size() < 3)
        return false;
    const std::vector<Point2> outline = hover_Outline(view, face);
    if (outline.size() < 3)
        return false;
    // When fixedNormal has no component on the view's depth axis, the face is tested only by
    // closeness: within 15 world units, after rounding, of a segment between consecutive outline
    // points. The loop starts at 1, so the segment from the last point back to the first is not
    // tried.
    if (face->fixedNormal[view.depth] == 0) {
        for (size_t i = 1; i < outline.size(); ++i)
            if (hover_SegmentDistance(p, outline[i - 1], outline[i]) < 16)
                return true;
        return false;
    }
    // box is read as a minimum at the axis index and a maximum three entries further on. A point
    // outside that rectangle is rejected before the side test.
    const int16_t* box = face->box;
    if (p.h < box[view.horizontal] || p.h > box[view.horizontal + 3] || p.v < box[view.vertical] ||
        p.v > box[view.vertical + 3])
        return false;
    return hover_SameSide(outline, p);
}

// The face's vertex nearest to the point (world distance, the first of
// equals), -1 for none; best carries the distance to beat across faces.
int32_t hover_NearestVertex(const EditView& view, const EditorFace* face, const Point2& p, int64_t& best)
{
    // nearest stays -1 when no vertex of this face beats the best carried in. Callers that walk
    // several faces must keep their earlier answer in that case.
    int32_t nearest = -1;
    for (uint32_t slot : face->vertices) {
        const EditorVertex* vertex = MAP_GetVertex(slot);
        if (!vertex)
            continue;
        const int64_t distance = hover_Distance(p, hover_Point(view, *vertex));
        // The comparison is strict, so the first vertex at an equal distance stays.
        if (distance < best) {
            best = distance;
            nearest = int32_t(slot);
        }
    }
    return nearest;
}

int hover_Result(bool changed)
{
    // Returns MAP_REDRAW only when the highlight changed, and 1 otherwise.
    return changed ? MAP_REDRAW : 1;
}

} // namespace

int MAP_HoverVertex(void* window, int32_t x, int32_t y)
{
    const EditView view = EDITVIEW_Get(window);
    // A face highlighted before is cleared, and that clearing alone counts as a change worth a
    // redraw.
    const bool hadFace = MAP_GetHighlightedFace() != nullptr;
    MAP_ClearHighlightedFace();
    auto nearest = [&](bool selected) {
        int32_t found = -1;
        // best is a squared pixel distance. A vertex must be under 257, so 16 pixels away (256)
        // still counts but 17 (289) does not.
        int64_t best = 257;
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v) {
            const EditorVertex* vertex = MAP_GetVertex(v);
            if (!vertex || (selected ? !vertex->selected : !vertex->active))
                continue;
            // Distances here are measured on screen, not in world units. The pick radius therefore
            // stays fixed as the view zooms.
            const int64_t dh = int64_t(EDITVIEW_ScreenH(view, EDITVIEW_Coord(*vertex, view.horizontal))) - x;
            const int64_t dv = int64_t(EDITVIEW_ScreenV(view, EDITVIEW_Coord(*vertex, view.vertical))) - y;
            if (dh * dh + dv * dv < best) {
                best = dh * dh + dv * dv;
                found = int32_t(v);
            }
        }
        return found;
    };
    // Selected vertices are searched first. Active ones are tried only when no selected vertex
    // lies within reach.
    int32_t vertex = nearest(true);
    if (vertex < 0)
        vertex = nearest(false);
    const bool changed = vertex != MAP_GetHighlightedVertex();
    MAP_SetHighlightedVertex(vertex);
    return hover_Result(changed || hadFace);
}

int MAP_HoverLine(void* window, int32_t x, int32_t y)
{
    const EditView view = EDITVIEW_Get(window);
    const Point2 p = hover_Cursor(view, x, y);
    // A line is named by its face slot and its start vertex slot. {-1, -1} means none.
    HighlightedLine found = {-1, -1};
    // Starting at 17 admits distances up to 16 world units, the same bound the filter below
    // applies.
    int64_t best = 17;
    bool first = false;
    for (size_t f = 0; f < MAP_GetNumFaces() && !first; ++f) {
        const EditorFace* face = MAP_GetFace(f);
        // Only faces that are selected and not hidden offer their edges.
        if (!face || !face->selected || face->hidden)
            continue;
        const size_t n = face->vertices.size();
        for (size_t i = 0; i < n; ++i) {
            const EditorVertex* a = editing_FaceVertex(face, i);
            const EditorVertex* b = editing_FaceVertex(face, (i + 1) % n);
            if (!a || !b)
                continue;
            const int64_t distance = hover_SegmentDistance(p, hover_Point(view, *a), hover_Point(view, *b));
            if (distance > 16)
                continue;
            // An edge whose start vertex is selected wins at once. first ends both loops, so later
            // faces are never tried.
            if (a->selected) {
                found = {int32_t(f), int32_t(face->vertices[i])};
                first = true;
                break;
            }
            if (distance < best) {
                best = distance;
                found = {int32_t(f), int32_t(face->vertices[i])};
            }
        }
    }
    HighlightedLine* line = MAP_GetHighlightedLine();
    const bool changed = line->face != found.face || line->vertex != found.vertex;
    *line = found;
    return hover_Result(changed);
}

int MAP_HoverFace(void* window, int32_t x, int32_t y)
{
    const EditView view = EDITVIEW_Get(window);
    const Point2 p = hover_Cursor(view, x, y);
    EditorFace* hit = nullptr;
    // Pass 0 looks only at selected faces, and pass 1 at every visible face. The first face in
    // slot order that holds the point wins, not the closest one.
    for (int pass = 0; pass < 2 && !hit; ++pass) {
        for (size_t f = 0; f < MAP_GetNumFaces() && !hit; ++f) {
            EditorFace* face = MAP_GetFace(f);
            if (face && !face->hidden && (pass == 1 || face->selected) && hover_Holds(view, face, p))
                hit = face;
        }
    }
    int32_t vertex = -1;
    if (hit) {
        int64_t best = INT64_MAX;
        // The highlighted vertex becomes the hit face's vertex nearest the pointer, in world
        // distance.
        vertex = hover_NearestVertex(view, hit, p, best);
    }
    const bool changed = hit != MAP_GetHighlightedFace() || vertex != MAP_GetHighlightedVertex();
    MAP_SetHighlightedFace(hit);
    MAP_SetHighlightedVertex(vertex);
    return hover_Result(changed);
}

// Zones and groups: the first one in slot order that lists a face under the
// pointer, with the nearest vertex of its faces.
template <class T>
static int hover_Container(void* window, int32_t x, int32_t y, size_t count, T* (*get)(size_t), T* (*highlighted)(),
                           void (*highlight)(T*))
{
    const EditView view = EDITVIEW_Get(window);
    const Point2 p = hover_Cursor(view, x, y);
    // Each face under the pointer is marked once, so containers sharing a face don't repeat the
    // geometry test.
    std::vector<uint8_t> hit(MAP_GetNumFaces(), 0);
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (const EditorFace* face = MAP_GetFace(f); face && !face->hidden && hover_Holds(view, face, p))
            hit[f] = 1;
    T* found = nullptr;
    for (size_t i = 0; i < count && !found; ++i)
        if (T* element = get(i))
            for (uint32_t face : element->faces)
                if (face < hit.size() && hit[face]) {
                    found = element;
                    break;
                }
    int32_t vertex = -1;
    if (found) {
        // best is shared across all of the container's faces, so vertex ends as the nearest over
        // all of them. The nearest >= 0 guard keeps an earlier face's answer when a later face
        // cannot beat it.
        int64_t best = INT64_MAX;
        for (uint32_t slot : found->faces)
            if (const EditorFace* face = MAP_GetFace(slot))
                if (const int32_t nearest = hover_NearestVertex(view, face, p, best); nearest >= 0)
                    vertex = nearest;
    }
    const bool changed = found != highlighted() || vertex != MAP_GetHighlightedVertex();
    highlight(found);
    MAP_SetHighlightedVertex(vertex);
    return hover_Result(changed);
}

int MAP_HoverZone(void* window, int32_t x, int32_t y)
{
    return hover_Container(window, x, y, MAP_GetNumZones(), MAP_GetZone, MAP_GetHighlightedZone,
                           MAP_SetHighlightedZone);
}

int MAP_HoverGroup(void* window, int32_t x, int32_t y)
{
    return hover_Container(window, x, y, MAP_GetNumGroups(), MAP_GetGroup, MAP_GetHighlightedGroup,
                           MAP_SetHighlightedGroup);
}

int MAP_HoverThing(void* window, int32_t x, int32_t y)
{
    const EditView view = EDITVIEW_Get(window);
    const Point2 p = hover_Cursor(view, x, y);
    CMapObject* found = nullptr;
    int64_t best = INT64_MAX;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (CMapObject* thing : editing_MapObjects()) {
            const int32_t h = MAPOBJECT_ToInt32(thing->position[view.horizontal]);
            const int32_t v = MAPOBJECT_ToInt32(thing->position[view.vertical]);
            const int64_t sh = EDITVIEW_ScreenH(view, h), sv = EDITVIEW_ScreenV(view, v);
            // A thing is in reach only when it is under 16 pixels off on each screen axis, a
            // square rather than a circle.
            if (std::llabs(sh - x) >= 16 || std::llabs(sv - y) >= 16)
                continue;
            // Pass 0 takes the first selected thing in reach. Pass 1 runs only when pass 0 found
            // none, and then picks the nearest thing in reach by world distance.
            if (pass == 0) {
                if (thing->selected) {
                    found = thing;
                    break;
                }
                continue;
            }
            const int64_t distance = hover_Distance(p, {double(h), double(v)});
            if (distance < best) {
                best = distance;
                found = thing;
            }
        }
    }
    // When the highlight is unchanged, nothing is set and no status message goes out.
    if (found == MAP_GetHighlightedThing())
        return 1;
    MAP_SetHighlightedThing(found);
    EDITOR_MainWindowMessage(EDITOR_MESSAGE_STATUS, window, 256);
    return MAP_REDRAW;
}

// ---------------------------------------------------------------------------
// The prism being built.

static std::vector<Point2> hover_PrismOutline(const EditView& view)
{
    std::vector<Point2> outline;
    // The outline is the prism's top points, from MAP_GetPrismPoints(1), projected onto the view's
    // axes.
    for (const EditorVertex& point : MAP_GetPrismPoints(1))
        outline.push_back(hover_Point(view, point));
    return outline;
}

bool MAP_HoverPrismInside(void* window, int32_t x, int32_t y)
{
    const EditView view = EDITVIEW_Get(window);
    const std::vector<Point2> outline = hover_PrismOutline(view);
    if (outline.empty())
        return false;
    const Point2 p = hover_Cursor(view, x, y);
    // line stays true while every point is collinear with the first two in this view. With one or
    // two points the loop does not run, so line stays true.
    bool line = true;
    for (size_t i = 2; i < outline.size() && line; ++i) {
        const double cross = (outline[1].h - outline[0].h) * (outline[i].v - outline[0].v) -
                             (outline[1].v - outline[0].v) * (outline[i].h - outline[0].h);
        line = cross == 0;
    }
    // A top seen face-on uses the same-side test.
    if (!line)
        return hover_SameSide(outline, p);
    // Seen edge-on: near one of the segments between consecutive points.
    for (size_t i = 0; i + 1 < outline.size(); ++i)
        if (hover_SegmentDistance(p, outline[i], outline[i + 1]) <= 16)
            return true;
    // A single point has no segments, so only its own distance, at most 16 world units, counts.
    return outline.size() == 1 && hover_Distance(p, outline[0]) <= 16;
}

bool MAP_HoverPrismEdge(void* window, int32_t x, int32_t y)
{
    const EditView view = EDITVIEW_Get(window);
    const std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
    // The edge test works in pixels. Its reach therefore stays the same on screen at any zoom.
    std::vector<Point2> pixels;
    for (const EditorVertex& point : top)
        pixels.push_back({double(EDITVIEW_ScreenH(view, EDITVIEW_Coord(point, view.horizontal))),
                          double(EDITVIEW_ScreenV(view, EDITVIEW_Coord(point, view.vertical)))});
    const Point2 p = {double(x), double(y)};
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The modulo closes the outline from the last point back to the first. A single point
        // makes a zero-length segment, so its distance is measured to that point.
        const int64_t distance = hover_SegmentDistance(p, pixels[i], pixels[(i + 1) % pixels.size()]);
        // distance * distance < 256 holds for a rounded distance up to 15 pixels.
        if (distance * distance < 256)
            return true;
    }
    return false;
}

int MAP_HoverPrism(void* window, int32_t x, int32_t y)
{
    PrismHover* hover = MAP_GetPrismHover();
    const PrismHover before = *hover;
    hover->onEdge = MAP_HoverPrismEdge(window, x, y);
    // onEdge is tested first and inside only when it is false, so the two flags are never both
    // set.
    hover->inside = !hover->onEdge && MAP_HoverPrismInside(window, x, y);
    // nearest indexes the top point closest to the pointer in world units, the first of equals.
    // drag_Prism moves the prism from that point. It is -1 when the pointer is neither inside nor
    // on the edge.
    hover->nearest = -1;
    if (hover->onEdge || hover->inside) {
        const EditView view = EDITVIEW_Get(window);
        const Point2 p = hover_Cursor(view, x, y);
        const std::vector<Point2> outline = hover_PrismOutline(view);
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < outline.size(); ++i)
            if (const int64_t distance = hover_Distance(p, outline[i]); distance < best) {
                best = distance;
                hover->nearest = int32_t(i);
            }
    }
    // A change of nearest alone does not ask for a redraw. Only a change in inside or onEdge does.
    return hover_Result(before.inside != hover->inside || before.onEdge != hover->onEdge);
}
