/*
 * Lends the built-in type "PlayerStart" its class: the map object's callbacks and defaults, plus a
 * create callback that builds a CPlayerStart, ties it to its type and initializes it.
 */
#include "game/play/player_start.h"

#include "game/world/object_type.h"

static CObject* playerstart_Create(ObjectType* type)
{
    CPlayerStart* start = new CPlayerStart;
    start->type = type;
    start->Initialize();
    return start;
}

void PLAYERSTART_LendClass()
{
    static const ObjectTypeClass playerStartClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.Create = playerstart_Create;
            type.instanceSize = sizeof(CPlayerStart);
        },
        MAPOBJECT_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("PlayerStart", &playerStartClass);
}
