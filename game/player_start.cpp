/*
 * Records which object type the player is created from, and spawns the player. PLAYER_SpawnPlayer
 * walks every "PlayerStart" object and keeps the last map object among them, raising an error when
 * there is none. It then creates the player from the named type, or from the built-in player type,
 * and copies the start's position, yaw and pitch. PLAYERSTART_LendClass registers the class those
 * start objects are built from.
 */
#include "game/player_start.h"

#include "core/error.h"
#include "core/text.h"
#include "world/object_type.h"

static char player_typeName[32];

void PLAYER_SetPlayerTypeName(const char* name)
{
    // A null name is stored as empty, and an empty name selects the built-in player.
    TEXT_Copy(player_typeName, name ? name : "");
}

void PLAYER_SpawnPlayer()
{
    CMapObject* start = nullptr;
    CObjectIterator it("PlayerStart");
    for (CObject* object = it.Next(); object; object = it.Next())
        if (CMapObject* candidate = MAPOBJECT_GetMapObject(object))
            start = candidate;
    if (!start)
        ERROR_ThrowError("%s: No player starts found!", "PLAYER_SpawnPlayer");
    // An empty name skips the lookup, and a name no type matches also falls back to the built-in
    // type.
    ObjectType* type = player_typeName[0] ? OBJECTTYPE_FindType(player_typeName) : nullptr;
    if (!type)
        type = OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER);
    CMapObject* player = MAPOBJECT_GetMapObject(OBJECT_CreateObject(type));
    if (!player)
        return;
    player->position = start->position;
    player->angles[0] = start->angles[0];
    player->angles[1] = start->angles[1];
    // The previous position is set to the new position, so the two match right after the jump.
    player->previousPosition = player->position;
    player->CalcBoundingBox();
}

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
