// What the map object module's files share among themselves.
#pragma once

class CMapObject;

// Lists the object again in the render octree and, when it belongs there,
// in the quadtree, and marks it moved for the lights.
void mapobject_Relink(CMapObject& object);
