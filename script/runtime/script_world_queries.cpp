// The world queries of the script seam, answered by the collision queries,
// the quadtree and the decals of the loaded map. Objects that are no map
// objects take no part: they block nothing and are never listed.
#include "script/runtime/script_access.h"

#include "world/collision.h"
#include "world/map.h"
#include "world/map_object_base.h"
#include "world/quadtree.h"

// Replaces whatever the caller's vector held with the collision layer's current list of hit map
// objects. Each CMapObjectBase pointer is stored as a CObject pointer.
static void scriptworld_GetHitObjects(std::vector<CObject*>& objects)
{
    const std::vector<CMapObjectBase*>& hit = COLLISION_GetHitObjects();
    objects.assign(hit.begin(), hit.end());
}

static void scriptworld_IgnoreObject(CObject* object)
{
    COLLISION_IgnoreObject(MAPOBJECT_Get(object));
}

// MAPOBJECT_Get gives null for an object that is no map object. Such an object answers false, so
// its segment is never reported as blocked.
static bool scriptworld_SegmentBlocked(CObject* object, const Box& box)
{
    const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    return mapObject && COLLISION_SegmentBlocked(mapObject, box);
}

static void scriptworld_ObjectsInRadius(const FixedVector& centre, int32_t radius, std::vector<CObject*>& objects,
                                        bool lineOfSight)
{
    std::vector<CMapObjectBase*> found;
    // The collision call takes the line-of-sight choice as an int, so the flag is turned into 1 or
    // 0.
    COLLISION_ForEachObjectInRadius(centre, radius, found, lineOfSight ? 1 : 0);
    objects.assign(found.begin(), found.end());
}

// An object without a map object answers false without asking the collision layer.
static bool scriptworld_TouchesTransparentFace(CObject* object)
{
    const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    return mapObject && COLLISION_TouchesTransparentFace(mapObject);
}

static void scriptworld_QuadtreeInsert(CObject* object)
{
    // An object is listed once: a second insertion would list it twice.
    CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    // Objects without a map object are skipped. An empty quadtreeLeaves is taken to mean the
    // object is not listed yet.
    if (mapObject && mapObject->quadtreeLeaves.empty())
        QUADTREE_InsertObject(QUADTREE_GetQuadtree(), mapObject);
}

static void scriptworld_QuadtreeRemove(CObject* object)
{
    // A non-map object is passed over and nothing is removed.
    if (CMapObjectBase* mapObject = MAPOBJECT_Get(object))
        QUADTREE_RemoveObject(mapObject);
}

static void scriptworld_SpawnDecal(int32_t face, ObjectType* type, const FixedVector& point)
{
    // A negative face, a face at or past MAP_GetNumFaces() or a null type spawns nothing. For
    // example, face -1 or face == MAP_GetNumFaces() is refused before the map is touched.
    if (face >= 0 && uint32_t(face) < MAP_GetNumFaces() && type)
        MAP_SpawnDecal(uint32_t(face), type, point);
}

const ScriptWorldAccess& SCRIPTACCESS_GetWorldQueries()
{
    // The table is built once, on the first call, and every caller gets the same reference.
    // Collision functions go in directly where their signatures fit; the wrappers above translate
    // CObject pointers into map objects first.
    static const ScriptWorldAccess queries = [] {
        ScriptWorldAccess w = {};
        w.LineOfSight = COLLISION_LineOfSight;
        w.TraceSegment = COLLISION_TraceSegment;
        w.GetHitObjects = scriptworld_GetHitObjects;
        w.IgnoreObject = scriptworld_IgnoreObject;
        w.ClearIgnoreList = COLLISION_ClearIgnoreList;
        w.SegmentBlocked = scriptworld_SegmentBlocked;
        w.ObjectsInRadius = scriptworld_ObjectsInRadius;
        w.TouchesTransparentFace = scriptworld_TouchesTransparentFace;
        w.QuadtreeInsert = scriptworld_QuadtreeInsert;
        w.QuadtreeRemove = scriptworld_QuadtreeRemove;
        w.SpawnDecal = scriptworld_SpawnDecal;
        return w;
    }();
    return queries;
}
