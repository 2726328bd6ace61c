// What the map object module's files share among themselves.
#pragma once

#include "game/play/map_object.h"

// Counts the object into the map's monsters or treasure (in), or out again.
// A treasure that was found is counted out only for a restore (restoreself
// counts it in again): when it goes, it stays among the treasure placed.
void mapobject_CountInMap(const CMapObject& object, bool in, bool restoring = false);

// Lists the object again in the render octree and, when it belongs there,
// in the quadtree, and marks it moved for the lights.
void mapobject_Relink(CMapObject& object);

// The object a callback of a map object type is given: the type's Create
// made it a CMapObject, so no run-time check is needed on the tick's paths.
inline CMapObject* mapobject_Of(CObject* object)
{
    return static_cast<CMapObject*>(object);
}
