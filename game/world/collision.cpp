// The collision queries and the movement sweep. Every walk starts at a
// tree's root, enters the nodes its shape meets and tests the items of the
// leaves it reaches. A face, group or object listed in several leaves is
// marked on first meeting and skipped afterwards; the public query clears
// the marks it set before it returns.
#include "game/world/collision.h"

#include "core/texture.h"
#include "game/world/face_action.h"
#include "game/world/face_marks.h"
#include "game/world/map.h"
#include "game/world/map_front_end.h"
#include "game/world/map_object_base.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

static int32_t collision_ignoreFace = -1;
static std::vector<CMapObjectBase*> collision_ignoreList;
static std::vector<CMapObjectBase*> collision_hitObjects;
static std::vector<uint32_t> collision_touchedFaces;
static std::vector<MapFace*> collision_markedFaces;
static std::vector<FaceTagGroup*> collision_markedGroups;
static std::vector<CMapObjectBase*> collision_markedObjects;
static uint8_t collision_ceilingMode;

// The movement's candidates: faces it crossed (or touched while they let
// it pass) and items or pass-through objects it met, by distance.
struct CrossedFace {
    int32_t distance;
    uint32_t face;
};
struct TouchedObject {
    int32_t distance;
    CMapObjectBase* object;
};
static std::vector<CrossedFace> collision_crossedFaces;
static std::vector<TouchedObject> collision_touchedObjects;

// Slope limit of a ground contact (about 45 degrees).
constexpr int32_t COLLISION_SLOPE_LIMIT = 46300;

// ---------------------------------------------------------------------------
// Marks.

static bool collision_Visit(MapFace& face)
{
    if (face.octreeLeaves.size() < 2)
        return true;
    if (face.collisionMark)
        return false;
    face.collisionMark = 1;
    collision_markedFaces.push_back(&face);
    return true;
}

static bool collision_Visit(FaceTagGroup& group)
{
    if (group.octreeLeaves.size() < 2)
        return true;
    if (group.collisionMark)
        return false;
    group.collisionMark = 1;
    collision_markedGroups.push_back(&group);
    return true;
}

static bool collision_Visit(CMapObjectBase& object)
{
    if (object.quadtreeLeaves.size() < 2)
        return true;
    if (object.collisionMark)
        return false;
    object.collisionMark = 1;
    collision_markedObjects.push_back(&object);
    return true;
}

static void collision_ClearFaceMarks()
{
    for (MapFace* face : collision_markedFaces)
        face->collisionMark = 0;
    collision_markedFaces.clear();
    for (FaceTagGroup* group : collision_markedGroups)
        group->collisionMark = 0;
    collision_markedGroups.clear();
}

static void collision_ClearObjectMarks()
{
    for (CMapObjectBase* object : collision_markedObjects)
        object->collisionMark = 0;
    collision_markedObjects.clear();
}

static void collision_ClearResult(TraceResult& result)
{
    result = {};
    result.distance = COLLISION_NO_DISTANCE;
    result.face = -1;
}

static bool collision_Ignored(const CMapObjectBase* object)
{
    return std::find(collision_ignoreList.begin(), collision_ignoreList.end(), object) != collision_ignoreList.end();
}

// ---------------------------------------------------------------------------
// Walks.

struct FaceWalk {
    bool mark = true;           // faces and groups in several leaves are visited once
    bool skipIgnoreFace = true; // the ignore face is passed over
    const Box* groupBounds = nullptr; // a group's faces only when its bounds meet this box
    FaceBlocker* blocker = nullptr;   // told the leaf's face and the way down when a visit ends the walk
    FaceMarks* threadMarks = nullptr; // without mark: a leaf's faces met before are passed over all the same
};

// The walk ended at a face of a leaf's own list (a face of a tag group is
// not kept), or one step above the node it ended in.
static void collision_NoteBlocker(const FaceWalk& walk, uint32_t face, size_t slot)
{
    if (walk.blocker)
        *walk.blocker = FaceBlocker{face, uint32_t(slot), 0, 0};
}

static void collision_NoteStep(const FaceWalk& walk, size_t child)
{
    FaceBlocker* blocker = walk.blocker;
    if (!blocker || blocker->face == FaceBlocker::NONE)
        return;
    if (blocker->depth >= FaceBlocker::MAX_DEPTH) {
        *blocker = FaceBlocker{};
        return;
    }
    blocker->path = blocker->path << 3 | uint64_t(child);
    ++blocker->depth;
}

// Walks the collision octree: enters the nodes that nodeTest accepts and
// hands each face to visit (face index, face) until visit answers true (a
// hit that ends the walk). Answers whether it ended so.
//
// meets is the query's test of a face's bounds, which visit would make
// anyway and which leaves visit without effect when it fails: it runs
// before the face is marked, so that the many faces of a leaf that lie
// apart from the query cost one look at their bounds. A face that fails it
// fails it in every leaf, so it is skipped as before.
template <class NodeTest, class Meets, class Visit>
static bool collision_WalkFaces(const OctreeNode& node, const NodeTest& nodeTest, const FaceWalk& walk,
                                const Meets& meets, Visit& visit)
{
    if (!nodeTest(node.box))
        return false;
    if (!node.children.empty()) {
        for (size_t child = 0; child < node.children.size(); ++child) {
            if (collision_WalkFaces(node.children[child], nodeTest, walk, meets, visit)) {
                collision_NoteStep(walk, child);
                return true;
            }
        }
        return false;
    }
    // The faces are one array: a leaf's indices are looked up there
    // directly.
    const uint32_t faceCount = MAP_GetNumFaces();
    MapFace* const faces = faceCount ? MAP_GetFace(0) : nullptr;
    for (size_t slot = 0; slot < node.faces.size(); ++slot) {
        const uint32_t index = node.faces[slot];
        MapFace* face = index < faceCount ? &faces[index] : nullptr;
        if (!face || !meets(face->bounds) || (walk.skipIgnoreFace && int32_t(index) == collision_ignoreFace))
            continue;
        if (walk.mark ? !collision_Visit(*face) : walk.threadMarks && !FACEMARKS_Visit(*walk.threadMarks, index))
            continue;
        if (visit(index, *face)) {
            collision_NoteBlocker(walk, index, slot);
            return true;
        }
    }
    for (uint32_t groupIndex : node.tagGroups) {
        FaceTagGroup* group = MAP_GetFaceTagGroup(groupIndex);
        if (!group || (walk.mark && !collision_Visit(*group)))
            continue;
        if (walk.groupBounds && !COLLISION_BoxesIntersect(group->bounds, *walk.groupBounds))
            continue;
        for (uint32_t index : group->faceIndices) {
            MapFace* face = index < faceCount ? &faces[index] : nullptr;
            if (!face || !meets(face->bounds) || (walk.skipIgnoreFace && int32_t(index) == collision_ignoreFace))
                continue;
            if (visit(index, *face)) {
                collision_NoteBlocker(walk, FaceBlocker::NONE, 0);
                return true;
            }
        }
    }
    return false;
}

// Walks the quadtree in the same way, handing each object once; meets tests
// the object's box before it is marked.
template <class NodeTest, class Meets, class Visit>
static bool collision_WalkObjects(const QuadtreeNode& node, const NodeTest& nodeTest, const Meets& meets,
                                  Visit& visit)
{
    if (!nodeTest(node.box))
        return false;
    if (!node.children.empty()) {
        for (const QuadtreeNode& child : node.children)
            if (collision_WalkObjects(child, nodeTest, meets, visit))
                return true;
        return false;
    }
    for (CMapObjectBase* object : node.objects)
        if (meets(object->box) && collision_Visit(*object) && visit(*object))
            return true;
    return false;
}

static const OctreeNode& collision_Faces()
{
    return *OCTREE_GetOctree(OCTREE_COLLISION);
}

static const QuadtreeNode& collision_Objects()
{
    return *QUADTREE_GetQuadtree();
}

// Whether the walk would meet the blocker's face in the leaf it was met in
// (every node on the way down accepted, the leaf listing the face at its
// slot) and the face would end the walk there. A walk that would does end,
// whatever it meets first; the blocker of a rebuilt tree leads nowhere.
template <class NodeTest, class Meets, class Visit>
static bool collision_StillBlocks(const FaceBlocker& blocker, const NodeTest& nodeTest, const Meets& meets,
                                  Visit& visit)
{
    if (blocker.face == FaceBlocker::NONE || blocker.depth > FaceBlocker::MAX_DEPTH)
        return false;
    const OctreeNode* node = &collision_Faces();
    uint64_t path = blocker.path;
    for (uint32_t step = 0;; ++step) {
        if (!nodeTest(node->box))
            return false;
        if (step == blocker.depth)
            break;
        const size_t child = size_t(path & 7);
        path >>= 3;
        if (child >= node->children.size())
            return false;
        node = &node->children[child];
    }
    if (!node->children.empty() || blocker.slot >= node->faces.size() || node->faces[blocker.slot] != blocker.face ||
        blocker.face >= MAP_GetNumFaces())
        return false;
    MapFace& face = *MAP_GetFace(blocker.face);
    return meets(face.bounds) && visit(blocker.face, face);
}

// ---------------------------------------------------------------------------
// Masks and lists.

uint32_t COLLISION_MoverMask(const CMapObjectBase* object, bool movement)
{
    const uint32_t flags = object->GetFlags();
    uint32_t mask = 0;
    if (object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)))
        mask |= PASS_PLAYER;
    if (flags & MAPOBJECT_MISSILE)
        mask |= PASS_PROJECTILE;
    if (movement && (flags & MAPOBJECT_RIPPING))
        mask |= PASS_THROUGH_OBJECTS;
    if (mask == 0 || (flags & MAPOBJECT_MONSTER))
        mask |= PASS_MONSTER;
    if (movement && (flags & MAPOBJECT_COLLECTS))
        mask |= PASS_COLLECT;
    return mask;
}

void COLLISION_SetIgnoreFace(int32_t faceIndex)
{
    collision_ignoreFace = faceIndex;
}

void COLLISION_IgnoreObject(CMapObjectBase* object)
{
    if (object && !object->quadtreeLeaves.empty())
        collision_ignoreList.push_back(object);
}

void COLLISION_ClearIgnoreList()
{
    collision_ignoreList.clear();
}

const std::vector<CMapObjectBase*>& COLLISION_GetHitObjects()
{
    return collision_hitObjects;
}

const std::vector<uint32_t>& COLLISION_GetTouchedFaces()
{
    return collision_touchedFaces;
}

void COLLISION_ClearTouchedFaces()
{
    collision_touchedFaces.clear();
}

void COLLISION_ActivateTouchedFaces(CMapObjectBase* toucher)
{
    // Taken first: an action started here may move objects itself.
    std::vector<uint32_t> faces;
    faces.swap(collision_touchedFaces);
    std::vector<MapFace*> marked;
    for (uint32_t index : faces) {
        MapFace* face = MAP_GetFace(index);
        if (!face || face->collisionMark)
            continue;
        face->collisionMark = 1;
        marked.push_back(face);
        if (face->faceAction[0] && MAP_CanActivateFaceAction(*face, toucher))
            MAP_ActivateFaceAction(*face, toucher);
    }
    for (MapFace* face : marked)
        face->collisionMark = 0;
}

// ---------------------------------------------------------------------------
// Segment queries.

// The node test of the segment walks. A node that the segment's bounds miss
// holds no face the segment can reach within its length (the point where it
// would cross a face lies in a leaf that it touches), so the ray test runs
// only on the nodes the bounds meet.
//
// The ray test (COLLISION_SegmentTouchesBox) accepts the segment's end, or a
// point where the ray enters one of the box's side planes, when it lies in
// the box; such a point is the ray at some distance t >= 0 with each
// coordinate rounded, so it lies within half a 16.16 step of the ray. A ray
// that passes further than that from the box on some axis is therefore
// turned away by a few multiplications, without the ray test's divisions:
// the slab test below measures the ray against the box grown by a margin
// far above that half step and the error of its floating point. A box side
// at the end of the 32-bit range grows without bound, since the ray test
// holds its points to that range.
struct SegmentReach {
    const CollisionSegment* segment;
    double start[3];   // the segment's start
    double inverse[3]; // 65536 over each direction component, 0 for none
};

constexpr double COLLISION_RAY_MARGIN = 16.0;

static SegmentReach collision_SegmentReach(const CollisionSegment& segment)
{
    SegmentReach reach = {&segment, {double(segment.start.x), double(segment.start.y), double(segment.start.z)}, {}};
    const int32_t direction[3] = {segment.direction.x, segment.direction.y, segment.direction.z};
    for (int axis = 0; axis < 3; ++axis)
        reach.inverse[axis] = direction[axis] ? 65536.0 / double(direction[axis]) : 0.0;
    return reach;
}

static bool collision_RayNearBox(const SegmentReach& reach, const Box& box)
{
    const int32_t low[3] = {box.minX, box.minY, box.minZ};
    const int32_t high[3] = {box.maxX, box.maxY, box.maxZ};
    double enter = 0.0, leave = HUGE_VAL;
    for (int axis = 0; axis < 3; ++axis) {
        const double lo = low[axis] == INT32_MIN ? -HUGE_VAL : double(low[axis]) - COLLISION_RAY_MARGIN;
        const double hi = high[axis] == INT32_MAX ? HUGE_VAL : double(high[axis]) + COLLISION_RAY_MARGIN;
        const double s = reach.start[axis];
        if (reach.inverse[axis] == 0.0) {
            if (s < lo || s > hi)
                return false;
            continue;
        }
        // The distances along the ray at which it reaches the two sides.
        double first = (lo - s) * reach.inverse[axis], last = (hi - s) * reach.inverse[axis];
        if (first > last)
            std::swap(first, last);
        enter = std::max(enter, first);
        leave = std::min(leave, last);
    }
    return enter <= leave;
}

// A node that holds the segment's start or end meets it (the ray test says
// so at once); only the others take the slab test and the ray test.
static bool collision_SegmentMeetsNode(const SegmentReach& reach, const Box& box)
{
    const CollisionSegment& segment = *reach.segment;
    return COLLISION_BoxesIntersect(box, segment.bounds) &&
           (COLLISION_PointInBox(segment.start, box) || COLLISION_PointInBox(segment.end, box) ||
            (collision_RayNearBox(reach, box) && COLLISION_SegmentTouchesBox(segment, box)));
}

// A face or object that the segment can meet has bounds that meet the
// segment's.
static auto collision_MeetsSegment(const CollisionSegment& segment)
{
    return [&segment](const Box& bounds) { return COLLISION_BoxesIntersect(bounds, segment.bounds); };
}

static bool collision_SegmentWalk(const CollisionSegment& segment, uint32_t passMask, const FaceWalk& walk)
{
    const SegmentReach reach = collision_SegmentReach(segment);
    const auto nodeTest = [&reach](const Box& box) { return collision_SegmentMeetsNode(reach, box); };
    auto visit = [&](uint32_t, MapFace& face) { return COLLISION_SegmentCrossesFace(face, segment, passMask); };
    return collision_WalkFaces(collision_Faces(), nodeTest, walk, collision_MeetsSegment(segment), visit);
}

bool COLLISION_LineOfSight(const CollisionSegment& segment, uint32_t passMask)
{
    COLLISION_SetPassMask(passMask);
    const bool blocked = collision_SegmentWalk(segment, passMask, FaceWalk{});
    collision_ClearFaceMarks();
    return !blocked;
}

bool COLLISION_SegmentClearOfFaces(const CollisionSegment& segment, uint32_t passMask)
{
    FaceMarks marks = FACEMARKS_Start();
    FaceWalk walk;
    walk.mark = false;
    walk.skipIgnoreFace = false;
    walk.threadMarks = &marks;
    return !collision_SegmentWalk(segment, passMask, walk);
}

bool COLLISION_SegmentClearOfFacesFrom(const CollisionSegment& segment, uint32_t passMask, FaceBlocker& blocker)
{
    const SegmentReach reach = collision_SegmentReach(segment);
    const auto nodeTest = [&reach](const Box& box) { return collision_SegmentMeetsNode(reach, box); };
    const auto meets = collision_MeetsSegment(segment);
    auto visit = [&](uint32_t, MapFace& face) { return COLLISION_SegmentCrossesFace(face, segment, passMask); };
    if (collision_StillBlocks(blocker, nodeTest, meets, visit))
        return false;
    blocker = FaceBlocker{};
    FaceMarks marks = FACEMARKS_Start();
    FaceWalk walk;
    walk.mark = false;
    walk.skipIgnoreFace = false;
    walk.blocker = &blocker;
    walk.threadMarks = &marks;
    return !collision_WalkFaces(collision_Faces(), nodeTest, walk, meets, visit);
}

void COLLISION_TraceSegment(TraceResult& result, const CollisionSegment& segment, uint32_t passMask)
{
    collision_hitObjects.clear();
    collision_ClearResult(result);
    COLLISION_SetPassMask(passMask);
    const SegmentReach reach = collision_SegmentReach(segment);
    const auto nodeTest = [&reach](const Box& box) { return collision_SegmentMeetsNode(reach, box); };
    auto visitFace = [&](uint32_t index, MapFace& face) {
        COLLISION_SegmentNearestFace(index, face, segment, result);
        return false;
    };
    collision_WalkFaces(collision_Faces(), nodeTest, FaceWalk{}, collision_MeetsSegment(segment), visitFace);
    auto visitObject = [&](CMapObjectBase& object) {
        const uint32_t flags = object.GetFlags();
        if (collision_Ignored(&object) ||
            ((flags & MAPOBJECT_NOCOLLISIONAGAINST) && !(flags & MAPOBJECT_PASSTHROUGH)) ||
            (flags & MAPOBJECT_PICKUPITEM))
            return false;
        TraceResult hit;
        COLLISION_SegmentHitsBox(hit, segment, object.box);
        if (!hit.hit || hit.distance >= result.distance)
            return false;
        if ((flags & MAPOBJECT_PASSTHROUGH) || (passMask & PASS_LIST_OBJECTS)) {
            collision_hitObjects.push_back(&object);
            return false;
        }
        result.hit = 1;
        result.distance = hit.distance;
        result.plane = hit.plane;
        result.face = -1;
        result.object = &object;
        return false;
    };
    collision_WalkObjects(collision_Objects(), nodeTest, collision_MeetsSegment(segment), visitObject);
    collision_ClearFaceMarks();
    collision_ClearObjectMarks();
}

// ---------------------------------------------------------------------------
// Box queries.

bool COLLISION_SegmentBlocked(const CMapObjectBase* object, const Box& box)
{
    const uint32_t flags = object->GetFlags();
    if (flags & MAPOBJECT_NOCOLLISION)
        return false;
    const uint32_t mask = COLLISION_MoverMask(object, false);
    COLLISION_SetPassMask(mask);
    const auto nodeTest = [&box](const Box& nodeBox) { return COLLISION_BoxesOverlap(nodeBox, box); };
    FaceWalk walk;
    walk.groupBounds = &box;
    const auto overlaps = [&box](const Box& bounds) { return COLLISION_BoxesOverlap(box, bounds); };
    auto visitFace = [&](uint32_t, MapFace& face) {
        return !COLLISION_FaceLetsPass(face, mask) && COLLISION_BoxTouchesFace(box, face);
    };
    bool blocked = collision_WalkFaces(collision_Faces(), nodeTest, walk, overlaps, visitFace);
    collision_ClearFaceMarks();
    if (!blocked && !(flags & MAPOBJECT_NOTHINGCOLLISION)) {
        const auto objectNodeTest = [&box](const Box& nodeBox) { return COLLISION_BoxesIntersect(nodeBox, box); };
        auto visitObject = [&](CMapObjectBase& other) {
            const uint32_t otherFlags = other.GetFlags();
            return !collision_Ignored(&other) &&
                   !(otherFlags & (MAPOBJECT_NOCOLLISIONAGAINST | MAPOBJECT_PASSTHROUGH | MAPOBJECT_PICKUPITEM));
        };
        blocked = collision_WalkObjects(collision_Objects(), objectNodeTest, overlaps, visitObject);
        collision_ClearObjectMarks();
    }
    return blocked;
}

// Whether a face's bounds reach the flat box: across it on x and z, and
// touching it on y.
static bool collision_FlatMeetsFace(const Box& flat, const Box& b)
{
    return flat.minX < b.maxX && flat.maxX > b.minX && flat.minZ < b.maxZ && flat.maxZ > b.minZ &&
           flat.minY <= b.maxY && flat.maxY >= b.minY;
}

// A face's contact with the flat box under (or, in ceiling mode, over) an
// object: chosen against the contact found so far. The walk has tested the
// face's bounds (collision_FlatMeetsFace).
static void collision_GroundFace(TraceResult& result, const Box& flat, uint32_t index, MapFace& face, uint32_t mask)
{
    if (COLLISION_FaceLetsPass(face, mask) || !COLLISION_BoxReachesFace(flat, face))
        return;
    Plane plane;
    uint8_t onFacePlane;
    if (PLANE_Distance(face.plane, PLANE_LowCorner(flat, face.plane)) == 0) {
        plane = face.plane;
        onFacePlane = 1;
    } else {
        const auto clip = std::find_if(face.clipPlanes.begin(), face.clipPlanes.end(), [&flat](const Plane& p) {
            return PLANE_Distance(p, PLANE_LowCorner(flat, p)) == 0;
        });
        if (clip == face.clipPlanes.end())
            return;
        plane = *clip;
        onFacePlane = 0;
    }
    if (collision_ceilingMode ? plane.b > -COLLISION_SLOPE_LIMIT : plane.b < COLLISION_SLOPE_LIMIT)
        return;
    if (face.faceAction[0] && face.activation == FACE_ACTIVATION_TOUCH)
        collision_touchedFaces.push_back(index);
    bool replace = !result.hit;
    if (!replace && result.face >= 0) {
        const MapFace* current = MAP_GetFace(uint32_t(result.face));
        replace = (face.tag && !current->tag) || face.friction > current->friction ||
                  std::abs(plane.b) < std::abs(result.plane.b) || (onFacePlane && !result.onFacePlane);
    }
    if (!replace)
        return;
    result.hit = 1;
    result.plane = plane;
    result.onFacePlane = onFacePlane;
    result.object = nullptr;
    result.face = int32_t(index);
}

void COLLISION_CheckObjectPosition(TraceResult& result, const CMapObjectBase* object)
{
    collision_ClearResult(result);
    const uint32_t flags = object->GetFlags();
    if (flags & MAPOBJECT_NOCOLLISION)
        return;
    const uint32_t mask = COLLISION_MoverMask(object, false);
    COLLISION_SetPassMask(mask);
    Box flat = object->box;
    collision_ceilingMode = object->gravityMode == GRAVITY_INVERTED;
    if (collision_ceilingMode)
        flat.minY = flat.maxY;
    else
        flat.maxY = flat.minY;
    const auto nodeTest = [&flat](const Box& box) { return COLLISION_BoxesIntersect(box, flat); };
    FaceWalk walk;
    walk.skipIgnoreFace = false;
    walk.groupBounds = &flat;
    auto visitFace = [&](uint32_t index, MapFace& face) {
        collision_GroundFace(result, flat, index, face, mask);
        return false;
    };
    const auto meetsFace = [&flat](const Box& bounds) { return collision_FlatMeetsFace(flat, bounds); };
    collision_WalkFaces(collision_Faces(), nodeTest, walk, meetsFace, visitFace);
    collision_ClearFaceMarks();
    if (flags & MAPOBJECT_NOTHINGCOLLISION)
        return;
    // An object whose top the flat box lies on, across it on x and z.
    const auto meetsObject = [&flat](const Box& b) {
        return flat.minX < b.maxX && flat.maxX > b.minX && flat.minZ < b.maxZ && flat.maxZ > b.minZ &&
               flat.minY == b.maxY;
    };
    auto visitObject = [&](CMapObjectBase& other) {
        const uint32_t otherFlags = other.GetFlags();
        if (collision_Ignored(&other) ||
            (otherFlags & (MAPOBJECT_NOCOLLISIONAGAINST | MAPOBJECT_PASSTHROUGH | MAPOBJECT_PICKUPITEM)))
            return false;
        const Box& b = other.box;
        if (result.hit) {
            if (result.object)
                return false;
            const MapFace* face = MAP_GetFace(uint32_t(result.face));
            if (!face || !(face->friction > 1.0f))
                return false;
        }
        result.hit = 1;
        result.plane = Plane{0, 65536, 0, int32_t(-int64_t(b.maxY))};
        result.onFacePlane = 0;
        result.object = &other;
        result.face = -1;
        return false;
    };
    collision_WalkObjects(collision_Objects(), nodeTest, meetsObject, visitObject);
    collision_ClearObjectMarks();
}

static Box collision_Cube(const FixedVector& point, int32_t radius)
{
    const auto low = [radius](int32_t v) { return int32_t(std::max<int64_t>(int64_t(v) - radius, INT32_MIN)); };
    const auto high = [radius](int32_t v) { return int32_t(std::min<int64_t>(int64_t(v) + radius, INT32_MAX)); };
    return Box{low(point.x), low(point.y), low(point.z), high(point.x), high(point.y), high(point.z)};
}

void COLLISION_ForEachObjectInRadius(const FixedVector& point, int32_t radius, std::vector<CMapObjectBase*>& list,
                                     uint8_t sight)
{
    const Box cube = collision_Cube(point, radius);
    const auto nodeTest = [&cube](const Box& box) { return COLLISION_BoxesIntersect(box, cube); };
    auto visit = [&](CMapObjectBase& object) {
        const uint32_t flags = object.GetFlags();
        if ((flags & MAPOBJECT_PICKUPITEM) ||
            ((flags & MAPOBJECT_NOCOLLISIONAGAINST) && !(flags & MAPOBJECT_PASSTHROUGH)))
            return false;
        if (sight) {
            const FixedVector centre = {object.position.x, object.position.y + object.GetHeight() / 2,
                                        object.position.z};
            CollisionSegment segment;
            COLLISION_SetupSegment(segment, point, centre);
            if (!COLLISION_LineOfSight(segment, PASS_SIGHT))
                return false;
        }
        list.push_back(&object);
        return false;
    };
    collision_WalkObjects(collision_Objects(), nodeTest, nodeTest, visit);
    collision_ClearObjectMarks();
}

void COLLISION_GetFacesNearPoint(const FixedVector& point, int32_t radius, std::vector<uint32_t>& faces)
{
    const Box cube = collision_Cube(point, radius);
    const auto nodeTest = [&cube](const Box& box) { return COLLISION_BoxesIntersect(box, cube); };
    FaceWalk walk;
    walk.skipIgnoreFace = false;
    auto visit = [&](uint32_t index, MapFace&) {
        faces.push_back(index);
        return false;
    };
    collision_WalkFaces(collision_Faces(), nodeTest, walk, nodeTest, visit);
    collision_ClearFaceMarks();
}

bool COLLISION_TouchesTransparentFace(const CMapObjectBase* object)
{
    Box flat = object->box;
    flat.maxY = flat.minY;
    const auto nodeTest = [&flat](const Box& box) { return COLLISION_BoxesIntersect(box, flat); };
    FaceWalk walk;
    walk.mark = false;
    walk.skipIgnoreFace = false;
    auto visit = [&](uint32_t, MapFace& face) {
        return face.alpha < 255 || (face.texture && face.texture->hasAlpha);
    };
    return collision_WalkFaces(collision_Faces(), nodeTest, walk, nodeTest, visit);
}

// ---------------------------------------------------------------------------
// Movement.

// A face the movement meets: crossed (listed), touched (listed) or solid
// (the result when nearest).
static void collision_MoveFace(TraceResult& result, const CMapObjectBase& mover, const CollisionSegment& movement,
                               const Box& sweep, uint32_t mask, uint32_t index, MapFace& face)
{
    const bool passes = COLLISION_FaceLetsPass(face, mask);
    if (passes) {
        if (face.activation == FACE_ACTIVATION_CROSS) {
            if (!COLLISION_BoxesIntersect(face.bounds, movement.bounds))
                return;
            const int64_t approach = int64_t(face.plane.a) * movement.direction.x +
                                     int64_t(face.plane.b) * movement.direction.y +
                                     int64_t(face.plane.c) * movement.direction.z;
            const int64_t start = PLANE_Distance(face.plane, movement.start);
            if (approach >= 0 || start < 0)
                return;
            const double exact = double(start) / (double(-approach) / 4294967296.0);
            const int64_t t = int64_t(std::min(exact, 1e15));
            if (t >= result.distance || t > movement.length)
                return;
            FixedVector point;
            COLLISION_PointAlongSegment(point, movement, face.plane, t);
            for (const Plane& clip : face.clipPlanes)
                if (PLANE_Distance(clip, point) > 0)
                    return;
            collision_crossedFaces.push_back({int32_t(t), index});
            return;
        }
        if (face.activation != FACE_ACTIVATION_TOUCH)
            return;
    }
    if (!COLLISION_BoxesIntersect(face.bounds, sweep))
        return;
    TraceResult contact;
    COLLISION_SweepBoxFace(contact, mover.box, movement, index);
    if (!contact.hit || contact.distance > result.distance || contact.distance > movement.length ||
        (contact.distance == result.distance && !(contact.onFacePlane && !result.onFacePlane)))
        return;
    if (passes) {
        collision_crossedFaces.push_back({contact.distance, index});
        return;
    }
    result.hit = 1;
    result.distance = contact.distance;
    result.face = int32_t(index);
    result.object = nullptr;
    result.plane = contact.plane;
    result.onFacePlane = contact.onFacePlane;
}

static void collision_MoveObjectTest(TraceResult& result, const CMapObjectBase& mover, const CollisionSegment& movement,
                                     const Box& sweep, uint32_t mask, CMapObjectBase& other)
{
    const uint32_t flags = other.GetFlags();
    const bool item = flags & MAPOBJECT_PICKUPITEM;
    if (collision_Ignored(&other) || (flags & MAPOBJECT_NOCOLLISIONAGAINST) || (item && !(mask & PASS_COLLECT)) ||
        !COLLISION_BoxesIntersect(other.box, sweep))
        return;
    TraceResult contact;
    COLLISION_SweepBoxObject(contact, mover.box, movement, &other);
    if (!contact.hit || contact.distance >= result.distance || contact.distance > movement.length)
        return;
    if (!item && !(flags & MAPOBJECT_PASSTHROUGH) && !(mask & PASS_THROUGH_OBJECTS)) {
        result.hit = 1;
        result.distance = contact.distance;
        result.plane = contact.plane;
        result.object = &other;
        result.onFacePlane = 0;
        result.face = -1;
        return;
    }
    collision_touchedObjects.push_back({contact.distance, &other});
}

// What the movement reached: its touched and crossed faces join the
// touched-face list, its items are collected and the objects it struck are
// told.
static void collision_Deliver(const TraceResult& result, CMapObjectBase* mover,
                              const std::vector<CrossedFace>& crossed, const std::vector<TouchedObject>& touched)
{
    const auto reached = [&result](int32_t distance) { return !result.hit || distance <= result.distance; };
    if (result.face >= 0) {
        const MapFace* face = MAP_GetFace(uint32_t(result.face));
        if (face && face->faceAction[0] && face->activation == FACE_ACTIVATION_TOUCH &&
            MAP_CanActivateFaceAction(*face, mover))
            collision_touchedFaces.push_back(uint32_t(result.face));
    }
    for (const CrossedFace& entry : crossed)
        if (reached(entry.distance))
            collision_touchedFaces.push_back(entry.face);
    for (const TouchedObject& entry : touched) {
        if (!reached(entry.distance))
            continue;
        CMapObjectBase* other = entry.object;
        if (other->GetFlags() & MAPOBJECT_PICKUPITEM) {
            other->collector = mover;
            AISCRIPT_SendEvent(other, mover, "picked up");
            continue;
        }
        if (std::find(mover->contacts.begin(), mover->contacts.end(), other) != mover->contacts.end())
            continue;
        mover->contacts.push_back(other);
        other->struckBy.push_back(mover);
        mover->struckObject = other;
        AISCRIPT_SendEvent(mover, other, "struck object");
        AISCRIPT_SendEvent(other, mover, "struck by object");
    }
}

void COLLISION_MoveObject(TraceResult& result, CMapObjectBase* mover, const CollisionSegment& movement)
{
    collision_ClearResult(result);
    const uint32_t flags = mover->GetFlags();
    if (flags & MAPOBJECT_NOCOLLISION)
        return;
    const uint32_t mask = COLLISION_MoverMask(mover, true);
    COLLISION_SetPassMask(mask);

    Box sweep = movement.bounds;
    const int64_t radius = mover->radius;
    const auto grow = [](int32_t value, int64_t by) {
        return int32_t(std::clamp<int64_t>(int64_t(value) + by, INT32_MIN, INT32_MAX));
    };
    sweep.minX = grow(sweep.minX, -radius);
    sweep.maxX = grow(sweep.maxX, radius);
    sweep.minZ = grow(sweep.minZ, -radius);
    sweep.maxZ = grow(sweep.maxZ, radius);
    const int32_t height = mover->GetHeight();
    if (height > 0)
        sweep.maxY = grow(sweep.maxY, height);
    else if (height < 0)
        sweep.minY = grow(sweep.minY, height);

    collision_crossedFaces.clear();
    collision_touchedObjects.clear();
    const auto nodeTest = [&sweep](const Box& box) { return COLLISION_BoxesIntersect(box, sweep); };
    FaceWalk walk;
    walk.groupBounds = &sweep;
    // A face is crossed within the movement's bounds or touched within the
    // sweep: one that meets neither is passed over. The sweep holds the
    // movement's bounds unless the mover's radius or height is negative.
    const bool sweepHoldsMovement = sweep.minX <= movement.bounds.minX && sweep.minY <= movement.bounds.minY &&
                                    sweep.minZ <= movement.bounds.minZ && sweep.maxX >= movement.bounds.maxX &&
                                    sweep.maxY >= movement.bounds.maxY && sweep.maxZ >= movement.bounds.maxZ;
    const auto meetsFace = [&](const Box& bounds) {
        return COLLISION_BoxesIntersect(bounds, sweep) ||
               (!sweepHoldsMovement && COLLISION_BoxesIntersect(bounds, movement.bounds));
    };
    auto visitFace = [&](uint32_t index, MapFace& face) {
        collision_MoveFace(result, *mover, movement, sweep, mask, index, face);
        return false;
    };
    collision_WalkFaces(collision_Faces(), nodeTest, walk, meetsFace, visitFace);
    if (!(flags & MAPOBJECT_NOTHINGCOLLISION)) {
        auto visitObject = [&](CMapObjectBase& other) {
            collision_MoveObjectTest(result, *mover, movement, sweep, mask, other);
            return false;
        };
        collision_WalkObjects(collision_Objects(), nodeTest, nodeTest, visitObject);
    }
    collision_ClearFaceMarks();
    collision_ClearObjectMarks();

    // The lists are taken before any event runs: a script may move objects.
    std::vector<CrossedFace> crossed;
    std::vector<TouchedObject> touched;
    crossed.swap(collision_crossedFaces);
    touched.swap(collision_touchedObjects);
    collision_Deliver(result, mover, crossed, touched);
    crossed.clear();
    touched.clear();
    if (collision_crossedFaces.empty())
        collision_crossedFaces.swap(crossed);
    if (collision_touchedObjects.empty())
        collision_touchedObjects.swap(touched);
}
