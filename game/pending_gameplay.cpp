// Placeholders; see pending_gameplay.h. Each body is marked PLACEHOLDER:
// it does the least that the player's own code relies on and nothing of
// the weapon module's scripts, animation or attacks.
#include "game/pending_gameplay.h"

#include "core/sound.h"
#include "game/deferred_work.h"
#include "game/particles.h"
#include "game/player.h"
#include "game/weapon_object.h"
#include "world/object_type.h"

#include <algorithm>
#include <unordered_map>

// PLACEHOLDER: no weapon has a kill-chain delay yet.
uint32_t WEAPONOBJECT_GetKillChainDelay(const CObject*)
{
    return 0;
}

// PLACEHOLDER: the weapons' ammunition types, kept here until the weapon
// object carries its own.
static std::unordered_map<const CObject*, ObjectType*> pending_ammoTypes;

static void pending_ForgetWeapon(CObject* weapon)
{
    pending_ammoTypes.erase(weapon);
}

ObjectType* WEAPONOBJECT_GetAmmoType(const CObject* weapon)
{
    const auto found = pending_ammoTypes.find(weapon);
    return found == pending_ammoTypes.end() ? nullptr : found->second;
}

// PLACEHOLDER: see WEAPONOBJECT_GetAmmoType.
void WEAPONOBJECT_SetAmmoType(CObject* weapon, ObjectType* ammo)
{
    OBJECT_AddDeletionListener(pending_ForgetWeapon);
    pending_ammoTypes[weapon] = ammo;
}

// What every give and change does on the main thread: the weapon sounds
// stop and the weapon particles go.
static void pending_ClearWeaponEffects()
{
    DEFERRED_RunOnMainThread([] {
        SOUND_StopSounds(nullptr, true, 1);
        SOUND_StopSounds(nullptr, false, 1);
        CObjectIterator particles("ParticleObject");
        for (CObject* object = particles.Next(); object; object = particles.Next())
            if (object->flags & PARTICLE_FLAG_WEAPON)
                OBJECT_RemoveObject(object);
    });
}

// PLACEHOLDER: the give's bookkeeping without the weapon script's "given".
bool WEAPONOBJECT_GiveWeapon(ObjectType* type, CObject* receiver)
{
    CPlayer* player = PLAYER_Get(receiver);
    if (!type || !player || player->health < 1)
        return false;
    const ObjectType* made = type->replacement ? type->replacement : type;
    if (std::any_of(player->inventory.begin(), player->inventory.end(),
                    [made](const CObject* item) { return item && item->type == made; }))
        return true;
    CObject* weapon = OBJECT_CreateObject(type);
    if (!weapon)
        return false;
    player->weaponChangeEnabled = 1;
    player->SetWeapon(weapon);
    player->inventory.push_back(weapon);
    if (CWeaponObject* carried = dynamic_cast<CWeaponObject*>(weapon))
        carried->owner = player;
    pending_ClearWeaponEffects();
    return true;
}

// PLACEHOLDER: the carried weapon becomes current; no script restarts.
void WEAPONOBJECT_ChangeWeapon(CObject* playerObject, const char* name, bool)
{
    CPlayer* player = PLAYER_Get(playerObject);
    const ObjectType* type = name ? OBJECTTYPE_FindType(name) : nullptr;
    if (!player || player->health < 1 || !type)
        return;
    const ObjectType* made = type->replacement ? type->replacement : type;
    const ObjectType* weapons = OBJECTTYPE_GetBuiltinType(BUILTIN_WEAPONOBJECT);
    for (CObject* item : player->inventory) {
        if (!item || item->type != made || !item->IsKindOf(weapons))
            continue;
        if (item != player->currentWeapon) {
            player->SetWeapon(item);
            pending_ClearWeaponEffects();
        }
        return;
    }
}

// PLACEHOLDER: no weapon script hears of a reload yet.
void WEAPONOBJECT_Reload(CObject*)
{
}

// PLACEHOLDER: the bone's matrix as it is, without the blend.
void RENDERER_InterpolateMatrix(GfxMatrix& out, const GfxMatrix* target, const CObject*)
{
    if (target)
        out = *target;
    else
        GFX_MatrixIdentity(&out);
}
