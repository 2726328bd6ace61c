/*
 * Keeps the world's view of a map object consistent when it is destroyed or when what it touches
 * changes. The destructor unlinks it from both trees and from its standing face. SetStandingFace
 * and ClearStandingFace keep a tagged face's rider list in step with standingFace. ForgetObject
 * clears collision records that point at a removed object.
 */
#include "game/world/map_object_base.h"

#include "game/world/map.h"
#include "game/world/object_cast.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"

#include <algorithm>

CMapObjectBase::~CMapObjectBase()
{
    QUADTREE_RemoveObject(this);
    OCTREE_RemoveObject(this);
    ClearStandingFace();
}

bool CMapObjectBase::IsInQuadtree() const
{
    // An item or pass-through object always qualifies; otherwise only a solid one does. So flags
    // 0x10 give false, while 0x18 gives true.
    return (mapFlags & (MAPOBJECT_PICKUPITEM | MAPOBJECT_PASSTHROUGH)) || !(mapFlags & MAPOBJECT_NOCOLLISIONAGAINST);
}

void CMapObjectBase::SetStandingFace(int32_t faceIndex, const Plane& plane)
{
    standingFace = faceIndex;
    standingPlane = plane;
    MapFace* face = MAP_GetFace(uint32_t(faceIndex));
    // Only a tagged face lists riders; ClearStandingFace still searches an untagged face's list
    // and simply finds nothing.
    if (face && face->tag)
        face->riders.push_back(this);
}

void CMapObjectBase::ClearStandingFace()
{
    if (standingFace == -1)
        return;
    if (MapFace* face = MAP_GetFace(uint32_t(standingFace))) {
        const auto found = std::find(face->riders.begin(), face->riders.end(), this);
        if (found != face->riders.end())
            face->riders.erase(found);
    }
    // The reset to -1 makes a second call return at the first check, as happens when the
    // destructor runs after an earlier clear.
    standingFace = -1;
}

void CMapObjectBase::ForgetObject(const CObject* removed)
{
    const auto drop = [removed](std::vector<CMapObjectBase*>& list) {
        // Erase-remove drops every copy of the pointer, duplicates included.
        list.erase(std::remove(list.begin(), list.end(), removed), list.end());
    };
    drop(contacts);
    drop(struckBy);
    if (struckObject == removed)
        struckObject = nullptr;
    if (collector == removed)
        collector = nullptr;
}

CMapObjectBase* MAPOBJECT_Get(CObject* object)
{
    return OBJECT_Cast<CMapObjectBase>(object);
}

const CMapObjectBase* MAPOBJECT_Get(const CObject* object)
{
    return OBJECT_Cast<const CMapObjectBase>(object);
}
