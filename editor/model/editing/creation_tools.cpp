// The face and prism creation tools of the 2D views: points placed on the
// grid corner by corner (the last point follows the pointer), the convexity
// guard, and the builders that turn a finished outline into vertices, faces,
// a group and undo records. The thing tool places things of the default
// type.
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/edit_view.h"
#include "editor/model/editing/editing_internal.h"
#include "editor/model/editing/view_tools.h"

#include "core/angle.h"
#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"
#include "editor/model/undo_redo.h"

#include <algorithm>
#include <cmath>

namespace {

// The pointer snapped to the grid on the view's axes; the depth coordinate is
// the views' snapped centre for a face, 0 for a prism.
EditorVertex creation_Point(const EditView& view, int32_t x, int32_t y, bool prism)
{
    // Snapping comes before clamping, so a pointer far outside the world lands on the nearest
    // int16 value rather than wrapping; MAP_InitVertex sets the vertex's other fields first.
    EditorVertex point;
    MAP_InitVertex(&point);
    EDITVIEW_Coord(point, view.horizontal) = EDITVIEW_Clamp(EDITVIEW_Snap(view, EDITVIEW_WorldH(view, x)));
    EDITVIEW_Coord(point, view.vertical) = EDITVIEW_Clamp(EDITVIEW_Snap(view, EDITVIEW_WorldV(view, y)));
    EDITVIEW_Coord(point, view.depth) = prism ? 0 : EDITVIEW_Clamp(EDITVIEW_Snap(view, EDITVIEW_ViewCenter(view.depth)));
    return point;
}

bool creation_OnFirst(const EditView& view, const std::vector<EditorVertex>& points, const EditorVertex& point)
{
    // Only the view's two axes are compared, so a point matches the first corner whatever its
    // depth; an empty list never matches.
    return !points.empty() &&
           EDITVIEW_Coord(points[0], view.horizontal) == EDITVIEW_Coord(point, view.horizontal) &&
           EDITVIEW_Coord(points[0], view.vertical) == EDITVIEW_Coord(point, view.vertical);
}

// Refuses the newest entry when the corner just placed turns the other way
// than the first corner.
void creation_Guard(std::vector<EditorVertex>& points)
{
    // The list holds the corners with the follower last; after a click has pushed a new follower,
    // the newest corner sits at m-2. With m of 4 or less there are at most three corners, whose
    // turn is the first turn itself, so there is nothing to compare.
    const size_t m = points.size();
    if (m <= 4)
        return;
    // The normal of the first turn, from the cross product of its two edges, sets a reference
    // point q off the outline's plane; when the first three corners are collinear the length is 0
    // and q stays on points[0].
    const MapPoint p0 = MAP_VertexPoint(points[0]), p1 = MAP_VertexPoint(points[1]), p2 = MAP_VertexPoint(points[2]);
    const float e1[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const float e2[3] = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    EditorVertex q = points[0];
    if (length > 0) {
        const float unit[3] = {n[0] / length, n[1] / length, n[2] / length};
        q = editing_Lift(points[0], unit);
    }
    // s1 measures the first turn (corners 0, 1, 2) and s2 the newest turn (m-4, m-3, m-2), both
    // against q; e.g. m = 5 compares corners 2,1,0 with 3,2,1. Opposite signs drop the new
    // follower, so the old follower, which had just become the corner, follows the pointer again
    // and the click is undone; a zero on either side is let through.
    const float s1 = MAP_TripleProduct(q, points[2], points[1], points[0]);
    const float s2 = MAP_TripleProduct(q, points[m - 2], points[m - 3], points[m - 4]);
    if ((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0))
        points.pop_back();
}

// Moves the point that follows the pointer; false when it stays.
bool creation_Follow(const EditView& view, std::vector<EditorVertex>& points, int32_t x, int32_t y)
{
    if (points.empty())
        return false;
    // Only the view's two axes are written back, so the follower keeps its depth; returning false
    // when the snapped pointer has not left the follower's grid point lets the caller skip a
    // redraw.
    const EditorVertex at = creation_Point(view, x, y, false);
    EditorVertex& last = points.back();
    const int h = EDITVIEW_Coord(at, view.horizontal), v = EDITVIEW_Coord(at, view.vertical);
    if (EDITVIEW_Coord(last, view.horizontal) == h && EDITVIEW_Coord(last, view.vertical) == v)
        return false;
    EDITVIEW_Coord(last, view.horizontal) = int16_t(h);
    EDITVIEW_Coord(last, view.vertical) = int16_t(v);
    return true;
}

// The first face of a map puts the 3D camera in front of it, looking back.
void creation_PlaceCamera(const EditorFace* face)
{
    CEditorCamera* camera = PLAYER_GetEditorCamera();
    if (!camera)
        return;
    float position[3];
    float extent = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // box holds minimums in 0..2 and maximums in 3..5; the camera starts at the box centre,
        // and extent is the box's longest side.
        position[axis] = float(face->box[axis] + face->box[axis + 3]) * 0.5f;
        extent = std::max(extent, float(face->box[axis + 3] - face->box[axis]));
    }
    const float* n = face->normal;
    // Stepping out by extent along the face normal puts the camera one box-length in front of the
    // face; e.g. a 256 by 128 face at z 0 with normal (0,0,1) puts it at z 256.
    for (int axis = 0; axis < 3; ++axis)
        position[axis] += extent * n[axis];
    camera->SetPosition(position[0], position[1], position[2]);
    // Yaw and pitch come from the reversed offset, so the camera faces back along the normal
    // towards the face.
    const float ex = extent * n[0], ey = extent * n[1], ez = extent * n[2];
    camera->SetYaw(ANGLE_ArcTan(-ex, -ez));
    camera->SetPitch(ANGLE_ArcTan(-ey, std::sqrt(ex * ex + ez * ez)));
}

int creation_PlaceThing(const EditView& view, int32_t x, int32_t y)
{
    const char* name = SETTINGS_GetDefaultThingType();
    EditorObjectType* type = OBJECTTYPE_FindType(name);
    CObject* object = type ? OBJECT_CreateObject(type) : nullptr;
    CMapObject* thing = editing_MapObject(object);
    // An unknown type name, or one that gives no map object, destroys whatever object was made and
    // reports the name; 0 asks for no redraw.
    if (!thing) {
        if (object)
            OBJECT_Destroy(object);
        ERROR_NonFatalError("Invalid default object type, \"%s\"!", name);
        return 0;
    }
    // The depth coordinate stays 0, and unlike outline points the position is snapped but not
    // clamped; the new thing becomes the highlighted one.
    float position[3] = {0, 0, 0};
    position[view.horizontal] = float(EDITVIEW_Snap(view, EDITVIEW_WorldH(view, x)));
    position[view.vertical] = float(EDITVIEW_Snap(view, EDITVIEW_WorldV(view, y)));
    thing->SetPosition(position[0], position[1], position[2]);
    thing->SetYaw(0);
    thing->SetPitch(0);
    MAP_SetHighlightedThing(thing);
    MAP_SuppressNextClick();
    MAP_RelightFaces(false);
    EDITOR_RebuildRenderLists();
    WINMAIN_SetMapModified(true);
    // Only a light invalidates the light map.
    if (editing_IsLight(thing))
        WINMAIN_SetLightMapOutOfDate(true);
    return MAP_REDRAW;
}

} // namespace

int MAP_CreationMouseDown(void* window, int32_t x, int32_t y)
{
    const EditView view = EDITVIEW_Get(window);
    switch (WINGDI_GetEditMode()) {
    case EDITMODE_FACES:
    case EDITMODE_CREATE_FACES: {
        // In the plain Faces mode a press over a highlighted face is left alone and returns 0; in
        // the face creation mode the press is always handled.
        if (WINGDI_GetEditMode() == EDITMODE_FACES && MAP_GetHighlightedFace())
            return 0;
        MAP_SuppressNextClick();
        // A press while an outline exists cancels it. Otherwise the press starts one, with the
        // first corner and the follower both at the snapped pointer, and the mode switches to face
        // creation.
        if (!MAP_GetNewFacePoints().empty()) {
            MAP_GetNewFacePoints().clear();
            return MAP_REDRAW;
        }
        MAP_DeselectAllFaces();
        WINGDI_SetEditMode(EDITMODE_CREATE_FACES, window, false);
        const EditorVertex point = creation_Point(view, x, y, false);
        MAP_GetNewFacePoints().assign(2, point);
        return MAP_REDRAW;
    }
    case EDITMODE_CREATE_PRISMS: {
        MAP_SuppressNextClick();
        // Any base or top in progress is cancelled. A new base starts as two entries at the
        // pointer, with depth 0 as all prism points have, the first with its values array zeroed.
        if (!MAP_GetPrismPoints(0).empty() || !MAP_GetPrismPoints(1).empty()) {
            MAP_ClearCreationPoints();
            return MAP_REDRAW;
        }
        const EditorVertex follower = creation_Point(view, x, y, true);
        EditorVertex first = follower;
        for (float& value : first.values)
            value = 0.0f;
        MAP_GetPrismPoints(0) = {first, follower};
        return MAP_REDRAW;
    }
    case EDITMODE_THINGS:
        if (MAP_GetHighlightedThing())
            return 0;
        return creation_PlaceThing(view, x, y);
    default:
        return 0;
    }
}

int MAP_CreationFollow(void* window, int32_t x, int32_t y)
{
    const EditView view = EDITVIEW_Get(window);
    // A face outline follows the pointer all through creation; a prism base follows only until its
    // top exists, after which clicks start drags instead.
    if (WINGDI_GetEditMode() == EDITMODE_CREATE_FACES)
        return creation_Follow(view, MAP_GetNewFacePoints(), x, y) ? MAP_REDRAW : 0;
    if (WINGDI_GetEditMode() == EDITMODE_CREATE_PRISMS && MAP_GetPrismPoints(1).empty())
        return creation_Follow(view, MAP_GetPrismPoints(0), x, y) ? MAP_REDRAW : 0;
    return 0;
}

int MAP_CreationLeftButtonDown(void* window, int32_t x, int32_t y)
{
    const EditView view = EDITVIEW_Get(window);
    const EditorVertex point = creation_Point(view, x, y, WINGDI_GetEditMode() == EDITMODE_CREATE_PRISMS);
    if (WINGDI_GetEditMode() == EDITMODE_CREATE_FACES) {
        std::vector<EditorVertex>& points = MAP_GetNewFacePoints();
        const size_t n = points.size();
        if (n == 0)
            return 0;
        const bool onFirst = creation_OnFirst(view, points, point);
        // n counts the corners plus the follower. With n == 3 there are only two corners, too few
        // to close, so the click is refused with 1 and no redraw. From n == 4, clicking the first
        // corner drops the follower and builds from the remaining n-1 corners; e.g. four entries
        // give a triangle.
        if (n == 3 && onFirst)
            return 1;
        if (n >= 4 && onFirst) {
            points.pop_back();
            if (const EditorHooks& hooks = EDITOR_GetHooks(); hooks.centerViewsOnNewFace)
                hooks.centerViewsOnNewFace();
            MAP_CreateFaceFromPoints();
            WINGDI_SetEditMode(EDITMODE_FACES, window, false);
            MAP_RelightFaces(false);
            return MAP_REDRAW;
        }
        // The follower becomes a corner; a face holds at most 128.
        if (!editing_CornersFit(n, "MAP_CreationLeftButtonDown"))
            return 1;
        // The pushed point is the new follower, and the guard may take it off again.
        points.push_back(point);
        creation_Guard(points);
        return MAP_REDRAW;
    }
    if (WINGDI_GetEditMode() != EDITMODE_CREATE_PRISMS)
        return 0;
    std::vector<EditorVertex>& base = MAP_GetPrismPoints(0);
    std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
    // With no base, or with a top already made, the click starts a drag instead of adding a point.
    if (base.empty() || !top.empty()) {
        MAP_StartDrag(window, x, y);
        return MAP_REDRAW;
    }
    const size_t n = base.size();
    // n >= 3 already allows a two-corner base, which MAP_BuildPrism turns into a wall; the
    // follower is dropped and the top starts as a copy of the base.
    if (n >= 3 && creation_OnFirst(view, base, point)) {
        base.pop_back();
        if (const EditorHooks& hooks = EDITOR_GetHooks(); hooks.centerViewsOnNewPrism)
            hooks.centerViewsOnNewPrism();
        top = base;
        return MAP_REDRAW;
    }
    if (n > MAP_MAX_PRISM_SIDES) {
        ERROR_NonFatalError("%s: Prisms must have 126 sides or less.", "MAP_CreationLeftButtonDown");
        return 1;
    }
    base.push_back(point);
    creation_Guard(base);
    return MAP_REDRAW;
}

void MAP_CreateFaceFromPoints()
{
    std::vector<EditorVertex>& points = MAP_GetNewFacePoints();
    // Fewer than MAP_MIN_FACE_VERTICES corners, or more than a face holds, discard the outline
    // without building anything.
    if (points.size() < MAP_MIN_FACE_VERTICES || !editing_CornersFit(points.size(), "MAP_CreateFaceFromPoints")) {
        points.clear();
        return;
    }
    // The face gets the default texture, and its undo record is posted after the face lists are
    // reset; the new face ends highlighted and selected.
    const uint32_t slot = editing_FaceFromPoints(points, SETTINGS_GetDefaultFaceTexture());
    EditorFace* face = MAP_GetFace(slot);
    EDITOR_ResetFaces();
    EDITOR_RebuildRenderLists();
    UNDOREDO_AddCreateFace(slot);
    points.clear();
    MAP_SetHighlightedFace(face);
    face->selected = 1;
    MAP_SuppressNextClick();
    // Only the map's first face moves the camera.
    if (MAP_GetNumFaces() == 1)
        creation_PlaceCamera(face);
}

int MAP_BuildPrism(void* window)
{
    std::vector<EditorVertex>& base = MAP_GetPrismPoints(0);
    std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
    // The build runs only in prism mode once a top exists, and the two lists must match in size
    // with at least two points each.
    if (WINGDI_GetEditMode() != EDITMODE_CREATE_PRISMS || top.empty())
        return 0;
    const size_t n = base.size();
    if (n != top.size() || n < 2) {
        ERROR_NonFatalError("%s: The prism's top and base do not match.", "MAP_BuildPrism");
        return 0;
    }
    // Too many sides is reported but still asks for a redraw.
    if (n > MAP_MAX_PRISM_SIDES) {
        ERROR_NonFatalError("%s: Prisms must have 126 sides or less.", "MAP_BuildPrism");
        return MAP_REDRAW;
    }
    // The build reads copies of both lists, because MAP_ClearCreationPoints empties the originals
    // before the group is filled. The action is named before any record is posted, and the new
    // group starts unselected.
    const std::vector<EditorVertex> B = base, T = top;
    UNDOREDO_NameAction("create prism");
    const uint32_t group = MAP_CreateGroup();
    MAP_GetGroup(group)->selected = 0;
    WINGDI_SetEditMode(EDITMODE_FACES, window, true);

    // The centre is the mean of all 2n points; e.g. a square base at z 0 with its top at z 64
    // gives a centre at z 32.
    MapPoint centre = {0, 0, 0};
    for (const std::vector<EditorVertex>* list : {&B, &T})
        for (const EditorVertex& point : *list) {
            centre.x += point.x;
            centre.y += point.y;
            centre.z += point.z;
        }
    centre = {centre.x / float(2 * n), centre.y / float(2 * n), centre.z / float(2 * n)};

    std::vector<uint32_t> created;
    bool inward = false;
    // add builds one face, selects it, posts its undo record and remembers its slot for the group.
    auto add = [&](const std::vector<EditorVertex>& points, const char* texture) {
        const uint32_t slot = editing_FaceFromPoints(points, texture);
        MAP_GetFace(slot)->selected = 1;
        EDITOR_ResetFaces();
        UNDOREDO_AddCreateFace(slot);
        created.push_back(slot);
        return slot;
    };
    // A base of two points has no caps: two sides make a wall.
    if (n >= 3) {
        // The bottom is the base reversed, so it winds against the top. d is the centre's signed
        // distance from the bottom's plane along its normal; a positive d means the normal points
        // into the prism, and then every face is carved with. A two-point base leaves inward
        // false.
        const uint32_t bottom =
            add(std::vector<EditorVertex>(B.rbegin(), B.rend()), SETTINGS_GetDefaultPrismBottomTexture());
        const EditorFace* face = MAP_GetFace(bottom);
        const float d = face->normal[0] * (centre.x - B[0].x) + face->normal[1] * (centre.y - B[0].y) +
                        face->normal[2] * (centre.z - B[0].z);
        inward = d > 0;
        if (inward)
            MAP_CarveWithFace(bottom, true);
        const uint32_t cap = add(T, SETTINGS_GetDefaultPrismTopTexture());
        if (inward)
            MAP_CarveWithFace(cap, true);
    }
    for (size_t i = 1; i <= n; ++i) {
        // b wraps through i % n, so for n = 4 the sides join corners 0-1, 1-2, 2-3 and 3-0, each
        // quad running base a, base b, top b, top a. With n = 2 the two sides are the same wall in
        // both windings.
        const size_t a = i - 1, b = i % n;
        const uint32_t side = add({B[a], B[b], T[b], T[a]}, SETTINGS_GetDefaultPrismSideTexture());
        if (inward)
            MAP_CarveWithFace(side, true);
    }
    MAP_RelightFaces(false);
    MAP_ClearCreationPoints();

    EditorGroup* record = MAP_GetGroup(group);
    // Only slots that still hold a face join the group; if none do, the group is deleted instead
    // of being recorded for undo.
    for (uint32_t slot : created)
        if (MAP_GetFace(slot))
            record->faces.push_back(slot);
    if (record->faces.empty())
        MAP_DeleteGroup(group);
    else
        UNDOREDO_AddCreateGroup(group);
    editing_Status(15);
    EDITOR_ResetFaces();
    EDITOR_RebuildRenderLists();
    return MAP_REDRAW;
}
