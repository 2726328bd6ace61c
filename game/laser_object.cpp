/*
 * Lends CLaserObject to the built-in LaserObject type. It keeps the map-object callbacks and
 * defaults but replaces creation, so each instance is a CLaserObject sized for it.
 */
#include "game/laser_object.h"

#include "world/object_type.h"

static CObject* laser_Create(ObjectType* type)
{
    CLaserObject* laser = new CLaserObject;
    laser->type = type;
    laser->Initialize();
    return laser;
}

void LASER_LendClass()
{
    static const ObjectTypeClass laserClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.Create = laser_Create;
            type.instanceSize = sizeof(CLaserObject);
        },
        MAPOBJECT_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("LaserObject", &laserClass);
}
