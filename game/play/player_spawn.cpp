// The carried player state, and the player at a player start: spawning at
// a map's load, reviving after a death and continuing after a game over.
#include "game/play/player_spawn.h"

#include "core/error.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/play/camera.h"
#include "game/play/decal.h"
#include "game/play/item_objects.h"
#include "game/play/player.h"
#include "game/play/player_start.h"
#include "game/play/powerup_object.h"
#include "game/play/weapon_object.h"
#include "game/script/ai_script.h"
#include "game/script/face_action_object.h"
#include "game/script/face_action_script.h"
#include "game/script/map_script.h"
#include "game/script/script_front_end.h"
#include "game/world/map.h"

#include <algorithm>

// The state lives outside any map object, so it outlasts the player between maps. Its valid flag
// tells PLAYER_ApplyCarriedState whether to use it.
static CarriedPlayerState player_carried;

CarriedPlayerState& PLAYER_GetCarriedState()
{
    // Returns a reference, so callers change the stored state directly.
    return player_carried;
}

static const char* player_TypeName(const CObject* object)
{
    // A null object or a typeless object gives an empty name, which the carried weapon name reads
    // as no weapon.
    return object && object->type ? object->type->name : "";
}

static NamedValue player_Item(const char* name, int32_t amount)
{
    // Value-initialised so that no field other than name and value carries stale data.
    NamedValue item{};
    TEXT_Copy(item.name, name);
    item.value = amount;
    return item;
}

void PLAYER_StoreCarriedState()
{
    const CPlayer* player = PLAYER_GetPlayer();
    // Without a player the earlier stored state, valid or not, stays as it was.
    if (!player)
        return;
    CarriedPlayerState& c = player_carried;
    c.valid = 1;
    // Stored again (the level end, then its autosave), the inventory is
    // the player's once, not twice.
    c.inventory.clear();
    // With no current weapon the name is empty, and applying the state then calls
    // SetWeapon(nullptr).
    TEXT_Copy(c.weaponName, player_TypeName(player->currentWeapon));
    c.lives = player->lives;
    c.score = player->score;
    c.nextExtraLife = player->nextExtraLife;
    c.health = player->health;
    c.healthBonus = player->healthBonus;
    c.armor = player->armor;
    c.armorBonus = player->armorBonus;
    std::copy(player->runCounters, player->runCounters + PLAYER_NUM_RUN_COUNTERS, c.counters);
    c.counters[CARRIED_BEST_CHAIN] = player->overallBestChain;
    c.counters[CARRIED_CONTINUES] = player->continues;
    c.counters[CARRIED_SKILL] = player->skillAtCreation;
    c.episodeStarted = player->episodeStarted;
    // Weapons and artifacts are carried as a count of 1 and ammunition by its amount. Every other
    // item, power-ups included, is not carried.
    const ObjectType* weapons = OBJECTTYPE_GetBuiltinType(BUILTIN_WEAPONOBJECT);
    const ObjectType* artifacts = OBJECTTYPE_GetBuiltinType(BUILTIN_ARTIFACTOBJECT);
    const ObjectType* ammunition = OBJECTTYPE_GetBuiltinType(BUILTIN_AMMOOBJECT);
    for (const CObject* item : player->inventory) {
        if (!item)
            continue;
        if (item->IsKindOf(weapons) || item->IsKindOf(artifacts))
            c.inventory.push_back(player_Item(player_TypeName(item), 1));
        else if (const CAmmoObject* ammo = dynamic_cast<const CAmmoObject*>(item); ammo && item->IsKindOf(ammunition))
            c.inventory.push_back(player_Item(player_TypeName(item), ammo->amount));
    }
}

void PLAYER_SetCarriedState(const CarriedPlayerState& state)
{
    // The copy is marked valid even if the given state was not.
    player_carried = state;
    player_carried.valid = 1;
}

void PLAYER_ClearCarriedState()
{
    player_carried.valid = 0;
    // The inventory is emptied too, so a later store or apply never sees stale items.
    player_carried.inventory.clear();
}

// Gives the player count of the named item type; a type that no longer
// exists is skipped.
static void player_Give(CPlayer& player, const char* name, int32_t amount)
{
    // A weapon type goes through WEAPONOBJECT_GiveWeapon, and any other type through its own
    // GiveItem. A type with neither gets nothing.
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type)
        return;
    if (OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_WEAPONOBJECT)))
        WEAPONOBJECT_GiveWeapon(nullptr, type, amount, &player);
    else if (type->GiveItem)
        type->GiveItem(nullptr, type, amount, &player);
}

void PLAYER_ApplyCarriedState()
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    const CarriedPlayerState& c = player_carried;
    // Without a valid state the player gets the type's starting items instead. With a valid state
    // the carried inventory replaces them.
    if (!c.valid) {
        if (player->type)
            for (const NamedValue& item : player->type->giveItems)
                player_Give(*player, item.name, item.value);
        return;
    }
    player->armor = c.armor;
    player->nextExtraLife = c.nextExtraLife;
    // Health comes back as at least 100: a carried 40 becomes 100, and 150 stays 150.
    player->health = std::max(c.health, 100);
    player->armorBonus = c.armorBonus;
    player->healthBonus = c.healthBonus;
    player->lives = c.lives;
    // The checkpoint score is set too, so a revive before any checkpoint returns to the score the
    // map began with.
    player->score = player->checkpointScore = c.score;
    std::copy(c.counters, c.counters + PLAYER_NUM_RUN_COUNTERS, player->runCounters);
    player->overallBestChain = c.counters[CARRIED_BEST_CHAIN];
    player->continues = c.counters[CARRIED_CONTINUES];
    player->skillAtCreation = c.counters[CARRIED_SKILL];
    player->episodeStarted = c.episodeStarted;
    for (const NamedValue& item : c.inventory)
        player_Give(*player, item.name, item.value);
    // Snapshots are taken after the giving, so later restores return the ammunition to what the
    // map began with.
    for (CObject* item : player->inventory)
        if (CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(item))
            ammo->TakeSnapshots();
    if (c.weaponName[0])
        WEAPONOBJECT_ChangeWeapon(player, c.weaponName, false);
    else
        player->SetWeapon(nullptr);
}

// ---------------------------------------------------------------------------
// Spawning.

static CMapObject* player_LastStart()
{
    // Each PlayerStart that is a map object replaces the one before, so the last one iterated is
    // used.
    CMapObject* start = nullptr;
    CObjectIterator it("PlayerStart");
    for (CObject* object = it.Next(); object; object = it.Next())
        if (CMapObject* candidate = MAPOBJECT_GetMapObject(object))
            start = candidate;
    return start;
}

void PLAYER_SpawnPlayer()
{
    CMapObject* start = player_LastStart();
    // A map without a usable start is an error.
    if (!start)
        ERROR_ThrowError("%s: No player starts found!", "PLAYER_SpawnPlayer");
    // If creation fails the function returns quietly, leaving no player and no camera.
    CPlayer* player = PLAYER_Get(OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)));
    if (!player)
        return;
    player->SetPosition(start->position.x, start->position.y, start->position.z);
    player->angles[0] = start->angles[0];
    player->angles[1] = start->angles[1];
    // The previous position matches the new one, so the first tick sees no movement from wherever
    // the object was created.
    player->previousPosition = player->position;
    // A camera is created only when the player has none. An existing one is kept unchanged.
    if (PLAYER_GetCamera())
        return;
    CCamera* camera = CAMERA_Get(OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_CAMERA)));
    if (!camera)
        return;
    // The camera starts view height above the start, clamped to int32. This does not depend on
    // gravity.
    camera->position = {start->position.x,
                        int32_t(std::clamp<int64_t>(int64_t(start->position.y) + player->viewHeight, INT32_MIN,
                                                    INT32_MAX)),
                        start->position.z};
    camera->angles[0] = start->angles[0];
    camera->angles[1] = start->angles[1];
    camera->CalcBoundingBox();
    camera->followed = player;
}

// ---------------------------------------------------------------------------
// Revive and continue.

// What a revive and a continue share, each with its own events and rules.
struct PlayerRestart {
    // The event name sent to face-action scripts and to every map object's script.
    const char* event;
    // True for a continue, which resets more than a revive does.
    bool continuing;
};

static void player_Reset(CPlayer& player)
{
    const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(player.type);
    // Health and map flags are reset only when the type has defaults.
    if (defaults) {
        player.health = defaults->health;
        player.mapFlags = defaults->flags;
    }
    player.crouchOffset = 0;
    if (const PlayerDefaults* own = reinterpret_cast<const PlayerDefaults*>(defaults))
        player.viewHeight = own->viewHeight;
    player.landingDip = player.landingDipSpeed = 0;
    player.velocity = player.impulse = {};
    player.bobAmplitude = 0;
    player.countdownA = 0;
    player.blastGuardTicks = 0;
    player.weaponChangeEnabled = 1;
    player.chainHold = player.finisherLevel = player.finisherHold = 0;
    // Both histories are zeroed, so movement and turns from before the death do not carry over.
    for (uint32_t slot = 0; slot < PLAYER_HISTORY_TICKS; ++slot)
        for (int i = 0; i < 3; ++i)
            player.moveHistory[slot][i] = player.turnHistory[slot][i] = 0;
}

static void player_Restart(CPlayer& player, const PlayerRestart& how)
{
    SOUND_StopSounds(nullptr, true, 1);
    SOUND_StopSounds(nullptr, false, 1);
    CMapObject* start = player_LastStart();
    if (start) {
        // A continue first returns the start to its previous place and angles. A revive uses the
        // start where it stands now.
        if (how.continuing) {
            start->position = start->previousPosition;
            start->angles[0] = start->previousAngles[0];
            start->angles[1] = start->previousAngles[1];
        }
        player.SetPosition(start->position.x, start->position.y, start->position.z);
        player.angles[0] = start->angles[0];
        player.angles[1] = start->angles[1];
    }
    // The view looks the start's way at once: the fall of a dead player's
    // view, still running when the revive comes early, ends here.
    for (int32_t slot = 0; slot < 3; ++slot)
        player.StopTurn(slot);
    player.ClearStandingFace();
    player.standingObject = nullptr;
    player.LinkToLights();
    // The reset comes after positioning, and the box is rebuilt only once crouch and view height
    // are reset.
    player_Reset(player);
    // Under inverted gravity the player is moved up by its height and the view rolled by
    // 0x80000000, half a turn.
    if (player.gravityMode == GRAVITY_INVERTED) {
        player.position.y = int32_t(std::clamp<int64_t>(int64_t(player.position.y) + player.GetHeight(), INT32_MIN,
                                                        INT32_MAX));
        player.angles[2] = 0x80000000u;
    } else {
        player.angles[2] = 0;
    }
    player.CalcBoundingBox();
    // The kill chain starts again from 0 after every restart.
    player.killChain = 0;
    HUD_Reset();
}

// The map around the player: events, decals, items, faces, sections and
// the map's scripts.
static void player_ResetMap(CPlayer& player, const PlayerRestart& how)
{
    SOUND_StopAllSounds();
    // Every face-action object with a script, then every map object, receives the restart event.
    CObjectIterator actions("FaceActionObject");
    for (CObject* object = actions.Next(); object; object = actions.Next())
        if (CFaceActionObject* action = FACEACTION_Get(object); action && action->script)
            FACEACTIONSCRIPT_SendEvent(action->script, action->state, action, how.event);
    CObjectIterator objects("MapObject");
    for (CObject* object = objects.Next(); object; object = objects.Next())
        AISCRIPT_SendEvent(object, &player, how.event);
    CObjectIterator decals("DecalObject");
    for (CObject* object = decals.Next(); object; object = decals.Next()) {
        const CDecalObject* decal = DECAL_GetDecal(object);
        // A continue removes all decals; a revive removes only those flagged removeOnRevive. Face
        // decals are reset in both cases.
        if (how.continuing || (decal && decal->removeOnRevive))
            OBJECT_RemoveObject(object);
    }
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        RENDERER_ResetFaceDecals(i);
    // Ammunition goes back to the checkpoint (or the map's start); power-ups
    // are spent.
    std::vector<CObject*> spent;
    // Power-ups are collected first and erased afterwards, because erasing during the range loop
    // would break its iteration.
    for (CObject* item : player.inventory) {
        if (CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(item)) {
            // Snapshot B serves a continue and snapshot A serves a revive. PLAYER_StoreCheckpoint
            // refreshes only A.
            if (how.continuing)
                ammo->RestoreSnapshotB();
            else
                ammo->RestoreSnapshotA();
        } else if (POWERUP_Get(item)) {
            spent.push_back(item);
        }
    }
    for (CObject* powerup : spent) {
        std::erase(player.inventory, powerup);
        OBJECT_RemoveObject(powerup);
    }
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
        MapFace* face = MAP_GetFace(i);
        // Face-action state 1 is reset on every restart, but state 2 only on a continue.
        if (face->faceActionState == 1 || (how.continuing && face->faceActionState == 2))
            face->faceActionState = 0;
    }
    // A continue clears the sections, while a revive returns them to the section checkpoint.
    if (how.continuing)
        MAP_ClearSections();
    else
        MAP_RestoreSectionCheckpoint();
    MAPSCRIPT_ClearRunningFunctions();
    // The camera takes up its target again at the new position.
    if (CCamera* camera = PLAYER_GetCamera())
        camera->FollowTarget();
}

void PLAYER_StoreCheckpoint(CPlayer& player)
{
    // A revive later restores the score, the points total and ammunition snapshot A from these
    // values.
    player.checkpointScore = player.score;
    player.checkpointPointsTotal = player.pointsTotal;
    for (CObject* item : player.inventory)
        if (CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(item))
            ammo->TakeSnapshotA();
}

void PLAYER_RevivePlayer()
{
    CPlayer* player = PLAYER_GetPlayer();
    // With no lives left a revive does nothing, so the caller must turn to a continue.
    if (!player || player->lives == 0)
        return;
    const PlayerRestart how = {"player revived", false};
    player_Restart(*player, how);
    // A life is spent only after the restart, and the score goes back to the checkpoint.
    --player->lives;
    player->score = player->checkpointScore;
    player->pointsTotal = player->checkpointPointsTotal;
    player_ResetMap(*player, how);
}

void PLAYER_ContinuePlayer()
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    const PlayerRestart how = {"player continued", true};
    player_Restart(*player, how);
    // A continue sets three lives and zeroes the score, the checkpoint score and the points total.
    // It counts itself in continues and sets noShot.
    player->lives = 3;
    player->score = player->checkpointScore = player->pointsTotal = 0;
    player->nextExtraLife = PLAYER_FIRST_EXTRA_LIFE;
    player_ResetMap(*player, how);
    ++player->continues;
    player->noShot = 1;
}
