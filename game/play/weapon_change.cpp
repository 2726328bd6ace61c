// How weapons come into the player's hands and leave them: the give
// callback of the weapon types, the weapon change, the reload request, the
// best-weapon choice and the weapon console commands.
#include "game/play/weapon_object.h"

#include "core/command.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "core/sound.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/play/deferred_work.h"
#include "game/play/item_objects.h"
#include "game/play/particles.h"
#include "game/play/player.h"
#include "game/play/weapon_commands.h"
#include "compiler/script_record.h"
#include "game/script/game_script.h"
#include "game/script/script_front_end.h"
#include "game/script/weapon_script.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <vector>

// Weapon sounds play in this channel group.
static const uint32_t weapon_SOUND_CHANNEL = 1;
// The freeze-action bit that keeps the weapon in hand.
static const uint32_t weapon_FREEZE_CHANGE = 0x1;
// HUD message slot of the low-ammunition warning.
static const int32_t weapon_LOWAMMO_SLOT = 4;

// Stops the weapon channel's sounds and, when particles is true, also removes weapon particles; it
// is called directly only through the deferred wrapper below.
static void weapon_StopEffectsNow(bool particles)
{
    // Called once with true and once with false, so both kinds the flag selects are stopped; the
    // stop-sounds weapon command calls this flag looping.
    SOUND_StopSounds(nullptr, true, weapon_SOUND_CHANNEL);
    SOUND_StopSounds(nullptr, false, weapon_SOUND_CHANNEL);
    if (!particles)
        return;
    // Walks every "ParticleObject" and removes only those whose state flags carry
    // PARTICLE_FLAG_WEAPON; particles from other sources stay.
    CObjectIterator objects("ParticleObject");
    for (CObject* object = objects.Next(); object; object = objects.Next()) {
        CParticleObject* particle = PARTICLE_GetParticle(object);
        if (particle && (particle->state.flags & PARTICLE_FLAG_WEAPON))
            OBJECT_RemoveObject(particle);
    }
}

static void weapon_ShowLowAmmoNow()
{
    // Same texture as the depleteammo weapon command shows, in the slot held by
    // weapon_LOWAMMO_SLOT.
    HUD_ShowMessage(nullptr, TEXTURE_FindTexture("hud_lowammo.png", 0), weapon_LOWAMMO_SLOT, 0);
}

void WEAPONOBJECT_StopWeaponEffects(bool particles)
{
    // The lambda captures particles by value, so the flag survives until the main thread runs the
    // stop; both callers in this file pass true.
    DEFERRED_RunOnMainThread([particles] { weapon_StopEffectsNow(particles); });
}

// The type an item of this type is made as.
static const ObjectType* weapon_MadeType(const ObjectType* type)
{
    // A null type passes through as null; a type without a replacement is made as itself.
    return type && type->replacement ? type->replacement : type;
}

// The first item of exactly this type (or the type made for it).
static CObject* weapon_FindCarried(const CPlayer& player, const ObjectType* type)
{
    // Matching either the named type or its replacement finds the weapon whichever of the two it
    // was created as; null slots are skipped and the first match in inventory order wins.
    const ObjectType* made = weapon_MadeType(type);
    for (CObject* item : player.inventory)
        if (item && (item->type == type || item->type == made))
            return item;
    return nullptr;
}

static CPlayer* weapon_LivingPlayer(CObject* object)
{
    // A dynamic_cast of null yields null, so a null receiver is rejected here along with
    // non-players, objects not of the builtin player kind and players with health below 1.
    CPlayer* player = dynamic_cast<CPlayer*>(object);
    if (!player || !player->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)) || player->health < 1)
        return nullptr;
    return player;
}

// While the offsets are tweaked by hand, a mesh weapon made current shows
// them.
static void weapon_ShowTweakOffset(const CWeaponObject* weapon)
{
    // Copies the mesh weapon's three offsets into the HUD offset cvars only while
    // hud_tweakweaponoffset is set, so hand-tweaking starts from the weapon's own values.
    const CMeshWeaponObject* meshWeapon = MESHWEAPON_Get(weapon);
    if (!hud_tweakweaponoffset.GetValue() || !meshWeapon)
        return;
    hud_weaponoffsetx.SetValue(meshWeapon->offset[0]);
    hud_weaponoffsety.SetValue(meshWeapon->offset[1]);
    hud_weaponoffsetz.SetValue(meshWeapon->offset[2]);
}

// The giver and the amount are ignored; returns false for no living player, no type or a failed
// creation, and true otherwise.
bool WEAPONOBJECT_GiveWeapon(CObject*, ObjectType* type, int32_t, CObject* receiver)
{
    CPlayer* player = weapon_LivingPlayer(receiver);
    if (!player || !type)
        return false;
    // Giving a weapon already carried reports success without creating a copy or switching to it.
    if (weapon_FindCarried(*player, type))
        return true;
    CWeaponObject* weapon = WEAPONOBJECT_Get(OBJECT_CreateObject(type));
    if (!weapon)
        return false;
    // Switching is turned back on whatever the previous weapon's script set through
    // allowweaponswitching.
    player->weaponChangeEnabled = 1;
    player->SetWeapon(weapon);
    player->inventory.push_back(weapon);
    // The owner is set before the "given" event, so weapon commands that look up the owner through
    // the weapon find this player.
    weapon->owner = player;
    WEAPONOBJECT_StopWeaponEffects(true);
    weapon_ShowTweakOffset(weapon);
    if (weapon->script)
        WEAPONSCRIPT_SendEvent(weapon->script, weapon->scriptState, "given");
    // A matching ammunition item is added only when none of its type or replacement is carried; it
    // is appended as created, with no owner set here.
    if (weapon->ammoType && !weapon_FindCarried(*player, weapon->ammoType))
        if (CObject* ammo = OBJECT_CreateObject(weapon->ammoType))
            player->inventory.push_back(ammo);
    return true;
}

CAmmoObject* WEAPONOBJECT_FindAmmo(const CWeaponObject* weapon)
{
    // Only a CPlayer owner has an inventory to search; the first item of exactly ammoType that is
    // a CAmmoObject is returned.
    const CPlayer* player = weapon ? dynamic_cast<const CPlayer*>(weapon->owner) : nullptr;
    if (!player || !weapon->ammoType)
        return nullptr;
    for (CObject* item : player->inventory)
        if (item && item->type == weapon->ammoType)
            if (CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(item))
                return ammo;
    return nullptr;
}

// The start state's entry, the state entered with it: the weapon starts
// over from there with its locals and variables kept.
static void weapon_RestartScript(CWeaponObject& weapon)
{
    // Errors name the public caller, since this helper runs only for it.
    static const char* const function = "WEAPONOBJECT_ChangeWeapon";
    const ScriptRecord& script = *weapon.script;
    const int32_t index = SCRIPTSTATE_FindState(script, "start");
    if (index < 0)
        ERROR_ThrowError("%s: No start state found in script \"%s\"!", function, script.name);
    const ScriptStateDef& start = script.states[size_t(index)];
    // Entry falls back from onenter to mainloop; with neither present the change is abandoned by a
    // thrown error.
    const uint32_t entry = start.onenter != SCRIPT_CODE_ABSENT ? start.onenter : start.mainloop;
    if (entry == SCRIPT_CODE_ABSENT)
        ERROR_ThrowError("%s: No main loop found in script \"%s\"!", function, script.name);
    ScriptState& state = weapon.scriptState;
    // Stack, frames and the current, pending and event markers are cleared so nothing from the
    // interrupted state resumes.
    state.stack.Clear();
    state.frames.clear();
    state.currentFunction = state.currentEvent = state.pendingState = -1;
    state.currentState = uint32_t(index);
    state.programCounter = entry;
    // A wait left by the delay command would otherwise hold the restarted script.
    state.delay = 0;
}

// "hud_lowammo.png" when an ammunition item the weapon uses is at or below
// its warning level.
static void weapon_WarnLowAmmo(const CPlayer& player, const CWeaponObject& weapon)
{
    if (!weapon.ammoType)
        return;
    for (CObject* item : player.inventory) {
        const CAmmoObject* ammo = item && item->type == weapon.ammoType ? dynamic_cast<CAmmoObject*>(item) : nullptr;
        if (!ammo)
            continue;
        // Clip ammunition is judged by its clip, clipless ammunition by its total.
        const int32_t left = (ammo->itemFlags & AMMO_NOCLIP) ? ammo->amount : ammo->clipAmount;
        // Unsigned compare: left 3 with lowAmount 5 warns, while a negative left such as -1
        // becomes 4294967295 and never warns.
        if (uint32_t(left) > uint32_t(ammo->lowAmount))
            continue;
        // One deferred message per matching item at or below its level.
        DEFERRED_RunOnMainThread(weapon_ShowLowAmmoNow);
    }
}

void WEAPONOBJECT_ChangeWeapon(CPlayer* player, const char* name, bool runNow)
{
    // Returns silently while the freeze bit holds the weapon, for a missing or dead player, or for
    // no name.
    if ((GAMESCRIPT_GetFreezeAction() & weapon_FREEZE_CHANGE) || !player || player->health < 1 || !name)
        return;
    // Resolving through the replacement lets the original type's name find the item actually made.
    const ObjectType* type = weapon_MadeType(OBJECTTYPE_FindType(name));
    if (!type)
        return;
    const ObjectType* weapons = OBJECTTYPE_GetBuiltinType(BUILTIN_WEAPONOBJECT);
    CWeaponObject* weapon = nullptr;
    for (CObject* item : player->inventory)
        if (item && item->type == type && item->IsKindOf(weapons)) {
            weapon = WEAPONOBJECT_Get(item);
            break;
        }
    // Choosing the weapon already in hand does nothing, so its script is not restarted.
    if (!weapon || weapon == player->currentWeapon)
        return;
    player->SetWeapon(weapon);
    if (weapon->script)
        weapon_RestartScript(*weapon);
    WEAPONOBJECT_StopWeaponEffects(true);
    // With runNow the restarted script gets one tick in this call, starting from the start state's
    // entry.
    if (runNow && weapon->script)
        WEAPONSCRIPT_TickScript(weapon->script, weapon->scriptState, weapon);
    weapon_ShowTweakOffset(weapon);
    // Runs last, after the weapon is current and its script reset.
    weapon_WarnLowAmmo(*player, *weapon);
}

void WEAPONOBJECT_Reload(CPlayer* player)
{
    if (!player || player->health < 1)
        return;
    const ObjectType* weapons = OBJECTTYPE_GetBuiltinType(BUILTIN_WEAPONOBJECT);
    for (CObject* item : player->inventory) {
        // Every inventory entry that is the current weapon gets the event, and each is recorded
        // when the replay recording state is 1.
        CWeaponObject* weapon = item && item->IsKindOf(weapons) ? WEAPONOBJECT_Get(item) : nullptr;
        if (!weapon || weapon != player->currentWeapon)
            continue;
        WEAPONSCRIPT_SendEvent(weapon->script, weapon->scriptState, "reload");
        if (REPLAY_GetRecordingState() == 1)
            REPLAY_RecordReload();
    }
}

bool WEAPONOBJECT_CompareSortOrder(const CWeaponObject* a, const CWeaponObject* b)
{
    // Strict ascending sortOrder, used with stable_sort so equal orders keep inventory order.
    return a->sortOrder < b->sortOrder;
}

bool WEAPONOBJECT_CompareBestWeapon(const CWeaponObject* a, const CWeaponObject* b)
{
    const auto key = [](const CWeaponObject* w) {
        // NOAUTOSWITCH weapons key as 0 and so rank lowest; a negative sortOrder such as -1
        // becomes 4294967295 and ranks highest.
        return (w->weaponFlags & WEAPON_NOAUTOSWITCH) ? 0u : uint32_t(w->sortOrder);
    };
    return key(a) < key(b);
}

// The carried weapons in inventory order.
static std::vector<CWeaponObject*> weapon_Carried(const CPlayer& player)
{
    std::vector<CWeaponObject*> weapons;
    const ObjectType* kind = OBJECTTYPE_GetBuiltinType(BUILTIN_WEAPONOBJECT);
    // Non-weapon items and items WEAPONOBJECT_Get rejects are skipped; order stays the
    // inventory's.
    for (CObject* item : player.inventory)
        if (item && item->IsKindOf(kind))
            if (CWeaponObject* weapon = WEAPONOBJECT_Get(item))
                weapons.push_back(weapon);
    return weapons;
}

CWeaponObject* WEAPONOBJECT_FindStepWeapon(const CPlayer* player, int step)
{
    if (!player)
        return nullptr;
    std::vector<CWeaponObject*> weapons = weapon_Carried(*player);
    std::stable_sort(weapons.begin(), weapons.end(), WEAPONOBJECT_CompareSortOrder);
    auto reference = weapons.end();
    // A waiting change is the reference, matched by type name ignoring case; otherwise the weapon
    // in hand is.
    if (player->pendingWeapon[0])
        reference = std::find_if(weapons.begin(), weapons.end(), [player](const CWeaponObject* w) {
            return w->type && TEXT_EqualNoCase(w->type->name, player->pendingWeapon);
        });
    else
        reference = std::find(weapons.begin(), weapons.end(), player->currentWeapon);
    // Neither the pending weapon nor the one in hand is carried: nothing to
    // step from.
    if (reference == weapons.end())
        return nullptr;
    const int64_t count = int64_t(weapons.size()), at = reference - weapons.begin();
    // Wraps both ways: with 4 weapons, at 0 and step -1 gives (0 - 1 + 4) % 4 = 3; at 3 and step 1
    // gives (3 + 1 + 4) % 4 = 0. An empty list returned above, so count is never 0.
    return weapons[size_t((at + step % count + count) % count)];
}

static void weapon_QueueStep(int step)
{
    CPlayer* player = PLAYER_GetPlayer();
    // Stepping only works while the map runs and the player lives.
    if (MAP_GetMapState() != MAPSTATE_RUNNING || !player || player->health < 1)
        return;
    if (const CWeaponObject* weapon = WEAPONOBJECT_FindStepWeapon(player, step))
        PLAYER_QueueWeaponChange(weapon->type->name);
}

// The ammunition state of the weapon's item, as the weapon script reads it.
bool WEAPONOBJECT_DepleteAmmo(CObject* weapon, int32_t amount)
{
    CAmmoObject* ammo = WEAPONOBJECT_FindAmmo(WEAPONOBJECT_Get(weapon));
    // Zero or negative amounts spend nothing and report no crossing.
    if (!ammo || amount <= 0)
        return false;
    const bool hasClip = !(ammo->itemFlags & AMMO_NOCLIP);
    // Unlimited ammunition spares only clipless totals; a clip still empties.
    if (!hasClip && WEAPONOBJECT_UnlimitedAmmo())
        return false;
    int32_t& count = hasClip ? ammo->clipAmount : ammo->amount;
    const int32_t before = count;
    count = std::max(0, count - std::min(amount, count));
    // True only on the call that crosses the low level: clip 7, low 3, amount 5 leaves 2 and
    // returns true; a further call starts at 2, not above 3, and returns false.
    return before > ammo->lowAmount && count <= ammo->lowAmount;
}

void WEAPONOBJECT_ReloadClip(CObject* weapon, int32_t units)
{
    CAmmoObject* ammo = WEAPONOBJECT_FindAmmo(WEAPONOBJECT_Get(weapon));
    // Clipless ammunition has nothing to reload, and zero or negative units do nothing.
    if (!ammo || (ammo->itemFlags & AMMO_NOCLIP) || units <= 0)
        return;
    const int32_t room = std::max(0, ammo->maxClipAmount - ammo->clipAmount);
    const bool unlimited = WEAPONOBJECT_UnlimitedAmmo();
    // Moves the least of units, free clip room and the carried total: size 12, clip 5, total 4
    // gives room 7 and moves 4, leaving clip 9 and total 0. Unlimited ignores the total and leaves
    // it untouched.
    const int32_t moved = std::min(units, unlimited ? room : std::min(room, std::max(0, ammo->amount)));
    ammo->clipAmount += moved;
    if (!unlimited)
        ammo->amount -= moved;
}

bool WEAPONOBJECT_GetAmmo(const CObject* object, ScriptAmmo& out)
{
    const CWeaponObject* weapon = WEAPONOBJECT_Get(object);
    // Resetting first leaves every field zero or false on each return path.
    out = ScriptAmmo{};
    if (!weapon || !weapon->ammoType)
        return false;
    out.usesAmmo = true;
    const CAmmoObject* ammo = WEAPONOBJECT_FindAmmo(weapon);
    // A weapon needing ammunition it does not carry returns true with carried still false.
    if (!ammo)
        return true;
    out.carried = true;
    out.hasClip = !(ammo->itemFlags & AMMO_NOCLIP);
    out.amount = ammo->amount;
    out.clip = ammo->clipAmount;
    out.clipSize = ammo->maxClipAmount;
    out.lowLevel = ammo->lowAmount;
    return true;
}

bool WEAPONOBJECT_UnlimitedAmmo()
{
    // Needs both the cheat cvar and game mode 0.
    return cht_infiniteammo.GetValue() && GAME_GetGameMode() == 0;
}

bool WEAPONOBJECT_ChangeToBestWeapon(CObject* object)
{
    CPlayer* player = PLAYER_Get(object);
    if (!player)
        return false;
    const bool unlimited = WEAPONOBJECT_UnlimitedAmmo();
    CWeaponObject* best = nullptr;
    for (CWeaponObject* weapon : weapon_Carried(*player)) {
        ScriptAmmo ammo;
        WEAPONOBJECT_GetAmmo(weapon, ammo);
        // A result of 2 means even one unit cannot be fired after a reload, so that weapon and the
        // one in hand are passed over.
        if (weapon == player->currentWeapon || WEAPONCOMMAND_CheckAmmo(ammo, 1, unlimited) == 2)
            continue;
        // Ties go to the later weapon: with keys 3, 7 and 7 the second 7 wins.
        if (!best || !WEAPONOBJECT_CompareBestWeapon(weapon, best))
            best = weapon;
    }
    if (!best)
        return false;
    // The change is queued; false means no other weapon qualified.
    PLAYER_QueueWeaponChange(best->type->name);
    return true;
}

// ---------------------------------------------------------------------------
// The console commands.

void WEAPONOBJECT_ChangeWeaponCommand(const CommandArgs& args)
{
    // Without an argument nothing happens; args[1] is queued as the weapon name.
    if (args.size() > 1)
        PLAYER_QueueWeaponChange(args[1]);
}

void WEAPONOBJECT_ReloadCommand(const CommandArgs&)
{
    WEAPONOBJECT_Reload(PLAYER_GetPlayer());
}

void WEAPONOBJECT_NextWeapon(const CommandArgs&)
{
    weapon_QueueStep(1);
}

void WEAPONOBJECT_PrevWeapon(const CommandArgs&)
{
    weapon_QueueStep(-1);
}

void WEAPONOBJECT_TestVictory(const CommandArgs&)
{
    GAMESCRIPT_SendEvent("test victory");
    INTERMISSION_CapMedal(0);
    // episodeStarted is cleared only when a player exists, after the event and medal cap.
    if (CPlayer* player = PLAYER_GetPlayer())
        player->episodeStarted = 0;
}

// Each registration builds at static initialization, binding the console name to its handler.
static ConsoleCommand weapon_change("weapon_change", WEAPONOBJECT_ChangeWeaponCommand);
static ConsoleCommand weapon_reload("weapon_reload", WEAPONOBJECT_ReloadCommand);
static ConsoleCommand weapon_next("weapon_next", WEAPONOBJECT_NextWeapon);
static ConsoleCommand weapon_prev("weapon_prev", WEAPONOBJECT_PrevWeapon);
static ConsoleCommand weapon_testvictory("weapon_testvictory", WEAPONOBJECT_TestVictory);
