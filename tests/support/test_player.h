// A player object for the front end's tests and benchmarks: the object
// types built with the gameplay classes, the player made, and optionally a
// weapon in hand whose ammunition the player carries. Header only: it is
// included by programs that link the gameplay library.
#pragma once

#include "game/play/game_classes.h"
#include "game/play/item_objects.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "game/script/face_action_object.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

// Builds the object types (when not built yet; the data's definitions may
// name any class) and makes the player (the one there is, when there is one).
inline CPlayer& TEST_MakePlayer()
{
    if (!OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)) {
        GAMECLASSES_Register();
        FACEACTION_LendClass();
        OBJECTTYPE_Construct();
    }
    if (CPlayer* player = PLAYER_GetPlayer())
        return *player;
    return *PLAYER_Get(OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)));
}

// A weapon in the player's hand and an ammunition item of its type:
// reserve, clip and its maximum.
inline CAmmoObject& TEST_GiveAmmunition(CPlayer& player, int32_t amount, int32_t clip, int32_t maxAmount)
{
    ObjectType* bullets = OBJECTTYPE_GetBuiltinType(BUILTIN_AMMOOBJECT);
    if (!player.currentWeapon) {
        CWeaponObject* weapon = WEAPONOBJECT_Get(OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_WEAPONOBJECT)));
        weapon->ammoType = bullets;
        player.currentWeapon = weapon;
    }
    CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(OBJECT_CreateObject(bullets));
    ammo->amount = amount;
    ammo->clipAmount = clip;
    ammo->maxAmount = maxAmount;
    player.inventory.push_back(ammo);
    return *ammo;
}
