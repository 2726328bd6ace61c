// The developer console's "give" and "summon": items for the player and
// objects in front of it, during a normal game only. Both cost the run its
// medals.
#include "game/play/map_object.h"

#include "core/command.h"
#include "core/console.h"
#include "core/game.h"
#include "core/text.h"
#include "game/play/player.h"
#include "game/script/script_front_end.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <cstdlib>

// The run is no longer a clean one: no medal, no episode run.
static void mapobject_Tainted(CPlayer* player)
{
    INTERMISSION_CapMedal(0);
    if (player)
        player->episodeStarted = 0;
}

// The type's Give callback for the player; a type without one (no map
// object kind at all) is told so.
static void mapobject_GiveType(ObjectType* type, int32_t amount)
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!type->GiveItem) {
        CONSOLE_Printf(2, "Type \"%s\" isn't a map object!", type->name);
        return;
    }
    type->GiveItem(nullptr, type, amount, player);
    mapobject_Tainted(player);
}

void MAPOBJECT_Give(const CommandArgs& args)
{
    if (MAP_GetMapState() != MAPSTATE_RUNNING)
        return;
    if (args.size() < 2) {
        CONSOLE_Printf(2, "Usage: give <type> [amount]");
        return;
    }
    if (GAME_GetGameMode() != 0)
        return;
    const char* word = args[1];
    const bool weapons = TEXT_EqualNoCase(word, "weapons"), ammo = TEXT_EqualNoCase(word, "ammo");
    if (weapons || TEXT_EqualNoCase(word, "all"))
        COMMAND_QueueCommands("give hyperblade;give pistol;give shotgun;give pulsar;give bazooka");
    if (weapons)
        COMMAND_QueueCommands("give bulletammo 24;give shellammo 8;give pulsecellammo 30;give rocketammo 5");
    if (ammo || TEXT_EqualNoCase(word, "all"))
        COMMAND_QueueCommands("give bulletammo 250;give shellammo 50;give pulsecellammo 360;give rocketammo 40");
    if (weapons || ammo || TEXT_EqualNoCase(word, "all"))
        return;
    const bool health = TEXT_EqualNoCase(word, "health");
    ObjectType* type = OBJECTTYPE_FindType(health ? "HealthObject" : word);
    if (!type) {
        CONSOLE_Printf(2, "Unknown type, \"%s\"!", word);
        return;
    }
    int32_t amount = health ? 0 : 1;
    if (args.size() > 2)
        amount = atoi(args[2]);
    else if (health && PLAYER_GetPlayer())
        amount = PLAYER_GetPlayer()->baseHealth;
    mapobject_GiveType(type, amount);
}

void MAPOBJECT_Summon(const CommandArgs& args)
{
    if (MAP_GetMapState() != MAPSTATE_RUNNING || GAME_GetGameMode() != 0)
        return;
    if (args.size() < 2) {
        CONSOLE_Printf(2, "Usage: summon <type>");
        return;
    }
    const char* word = args[1];
    ObjectType* type = OBJECTTYPE_FindType(word);
    if (!type) {
        if (TEXT_EqualNoCase(word, "thepower"))
            CONSOLE_Printf(2, "I summon the power! Run! RUN!");
        else
            CONSOLE_Printf(2, "Unknown type, \"%s\"!", word);
        return;
    }
    CObject* created = OBJECT_CreateObject(type);
    CMapObject* object = MAPOBJECT_GetMapObject(created);
    // An editor camera creates nothing; what is no map object goes again.
    if (!object) {
        CONSOLE_Printf(2, "Type \"%s\" isn't a map object!", type->name);
        if (created)
            OBJECT_RemoveObject(created);
        return;
    }
    CPlayer* player = PLAYER_GetPlayer();
    if (player) {
        object->SetPositionFromVector(MAPOBJECT_GetPointInFront(player, object->radius));
        object->SetAngle(0, player->angles[0]);
    } else {
        object->CalcBoundingBox();
    }
    object->SetAngle(1, 0);
    mapobject_Tainted(player);
}
