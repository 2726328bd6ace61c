#include "game/player.h"

#include "game/weapon_object.h"
#include "world/mesh.h"
#include "world/object_type.h"

static CPlayer* player_current = nullptr;

CPlayer* PLAYER_GetPlayer()
{
    return player_current;
}

CPlayer::~CPlayer()
{
    if (player_current == this)
        player_current = nullptr;
}

void CPlayer::SetWeapon(CObject* weapon)
{
    currentWeapon = weapon;
    weaponBoneMatrix = nullptr;
    const CMeshWeaponObject* meshWeapon = MESHWEAPON_Get(weapon);
    if (meshWeapon && meshWeapon->cameraBone[0])
        if (const MeshFrame* bone =
                static_cast<const MeshFrame*>(GFX_FrameFind(meshWeapon->frameCopy, meshWeapon->cameraBone)))
            weaponBoneMatrix = &bone->combinedMatrix;
}

static CObject* player_Create(ObjectType* type)
{
    CPlayer* player = new CPlayer;
    player->type = type;
    player->Initialize();
    player_current = player;
    return player;
}

static void player_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement)
{
    CPlayer* player = dynamic_cast<CPlayer*>(object);
    if (!player)
        return;
    player->ForgetObject(removed);
    if (player->currentWeapon == removed)
        player->SetWeapon(replacement);
}

void PLAYER_LendClass()
{
    static const ObjectTypeClass playerClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.Create = player_Create;
            type.ObjectRemoved = player_ObjectRemoved;
            type.instanceSize = sizeof(CPlayer);
        },
        MAPOBJECT_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("Player", &playerClass);
}
