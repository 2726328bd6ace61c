// What happens when a map object is hurt: the damage rules, the events its
// script receives, the bookkeeping of a kill for the player, the notice to
// every object that targeted the dead one, the check of a projectile just
// fired, the face action a map object starts, and what every map object
// drops when another goes.
#include "game/play/map_object.h"

#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/play/content_tables.h"
#include "game/play/particles.h"
#include "game/play/player.h"
#include "game/play/powerup_object.h"
#include "game/play/weapon_object.h"
#include "game/script/ai_script.h"
#include "game/script/face_action_object.h"
#include "game/script/game_script.h"
#include "game/script/script_front_end.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/quadtree.h"

#include <algorithm>
#include <cstdlib>

// The environment cool-down after a surface, laser or other part of the
// world hurt an object.
constexpr int32_t MAPOBJECT_ENVIRONMENT_COOLDOWN = 30;
// An owner chain longer than this is a loop of parent links.
constexpr int MAPOBJECT_MAX_OWNERS = 256;

static void mapobject_Unlock(int32_t achievement)
{
    ACHIEVEMENTS_UnlockAchievement(achievement);
}

// Falls back to an empty string when the object or its type is null, so the name comparisons below
// simply fail instead of reading through a null pointer.
static const char* mapobject_TypeName(const CObject* object)
{
    return object && object->type ? object->type->name : "";
}

// Gives a CPlayer only when the object is of the built-in player type; a null object or any other
// class gives null.
static CPlayer* mapobject_AsPlayer(CObject* object)
{
    return object && object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)) ? dynamic_cast<CPlayer*>(object)
                                                                                   : nullptr;
}

// Multiplies in double and clamps to the int32 range before the cast. For example, 2000000000
// times 2.0 gives INT32_MAX instead of an overflowing conversion; fractions truncate toward zero.
static int32_t mapobject_Scaled(int32_t amount, float multiplier)
{
    return int32_t(std::clamp(double(amount) * double(multiplier), double(INT32_MIN), double(INT32_MAX)));
}

// Subtracts in 64 bits and clamps to the int32 range, so health -2147483000 minus 1000 stays at
// INT32_MIN. A negative damage raises health.
static int32_t mapobject_Subtract(int32_t health, int32_t damage)
{
    return int32_t(std::clamp<int64_t>(int64_t(health) - damage, INT32_MIN, INT32_MAX));
}

// Handles damage to a target already at zero health or below. Once health has reached gibHealth
// nothing more happens, so "gibbed" is sent at most once while health stays down.
void MAPOBJECT_DamageCorpse(CMapObject* target, CObject* attacker, int32_t amount, uint32_t flags)
{
    if (target->health <= target->gibHealth)
        return;
    CPlayer* player = mapobject_AsPlayer(attacker);
    const float multiplier = player ? POWERUP_GetDamageMultiplier(player) : 1.0f;
    // DAMAGE_KILL sets health to 0, which gibs only when gibHealth is 0 or above.
    target->health = (flags & DAMAGE_KILL) ? 0 : mapobject_Subtract(target->health, mapobject_Scaled(amount, multiplier));
    // Without a script there is no event and no chain bookkeeping, even when the corpse is gibbed.
    if (!target->script || target->health > target->gibHealth)
        return;
    AISCRIPT_SendEvent(target, attacker, "gibbed");
    if (!player || !player->currentWeapon)
        return;
    // A chain of three or more shows the reset message and unlocks achievement 26, and also 27
    // when the chain timer has fallen to 6 or less.
    if (player->killChain >= 3) {
        HUD_ShowMessage(nullptr, TEXTURE_FindTexture("hud_reset.png", TEXTURE_GENERAL), 3, 0);
        if (player->killChainTimer <= 6)
            mapobject_Unlock(27);
        mapobject_Unlock(26);
    }
    // Gibbing a corpse restarts the chain timer from the current weapon's delay, but the chain
    // count itself is not raised.
    player->killChainTimer = player->killChainDelay = WEAPONOBJECT_GetKillChainDelay(player->currentWeapon);
}

// The bookkeeping of a kill for the player who made it.
static void mapobject_CountKill(CPlayer* killer, const CMapObject* target, const CObject* attacker, bool gibbed)
{
    // This is the type of the direct attacker, such as the projectile, not the owner that made the
    // kill.
    const char* attackerType = mapobject_TypeName(attacker);
    // The short-circuit means finisherKills grows only for kills by that projectile type.
    if (TEXT_EqualNoCase(attackerType, "Missile_PulsarFinisher") && ++killer->finisherKills >= 10)
        mapobject_Unlock(40);
    // Points are always given; NOSCOREBONUS skips only the chain, finisher and gib counting below.
    killer->AddPoints(target->pointReward);
    if (target->GetFlags() & MAPOBJECT_NOSCOREBONUS)
        return;
    killer->SetKillChainCount(killer->killChain + 1);
    // The chain is read back after SetKillChainCount, so the sound, finisher and checks use the
    // stored value.
    const uint32_t chain = killer->killChain;
    if (chain >= 3)
        PLAYER_PlayChainSound(chain);
    if (killer->currentWeapon)
        killer->killChainTimer = killer->killChainDelay = WEAPONOBJECT_GetKillChainDelay(killer->currentWeapon);
    // The finisher level is set only while no finisher is being held.
    if (chain >= 3 && killer->finisherHold == 0)
        killer->finisherLevel = KILLCHAIN_GetFinisherTicks(chain);
    ++killer->chainKills;
    if (!gibbed)
        return;
    ++killer->chainGibs;
    // Each gib threshold reached unlocks its achievement on every gib. For example, chainGibs 5
    // unlocks 32 and 33 again.
    static const struct {
        uint32_t gibs;
        int32_t achievement;
    } gibAchievements[] = {{2, 32}, {4, 33}, {6, 34}};
    for (const auto& entry : gibAchievements)
        if (killer->chainGibs >= entry.gibs)
            mapobject_Unlock(entry.achievement);
    // chainBarrelGibs grows only for gibs whose direct attacker is a ToxicBarrel.
    if (TEXT_EqualNoCase(attackerType, "ToxicBarrel") && ++killer->chainBarrelGibs >= 4)
        mapobject_Unlock(54);
}

// A boss down: the game script hears of it, and a boss of the episode
// unlocks its achievement.
static void mapobject_BossKilled(const CMapObject* target)
{
    // The game script hears of every object flagged as a boss; the achievements cover only the
    // listed types.
    GAMESCRIPT_SendEvent("boss killed");
    // A boss's index in this list is the achievement it unlocks: a target of type "Gnash" unlocks
    // 2.
    static const char* const bosses[] = {"Divure2", "Rivazev", "Gnash", "Diraderi1", "Oculus", "Galactron"};
    for (int32_t i = 0; i < int32_t(sizeof(bosses) / sizeof(bosses[0])); ++i)
        if (TEXT_EqualNoCase(mapobject_TypeName(target), bosses[i]))
            mapobject_Unlock(i);
}

// Returns true when the damage was applied to a living target. It returns false for a non-map
// object, immunity, a running environment cool-down, a corpse, or an undying target already at 1.
bool MAPOBJECT_Damage(CObject* targetObject, CObject* attacker, int32_t amount, uint32_t flags)
{
    CMapObject* target = MAPOBJECT_GetMapObject(targetObject);
    if (!target)
        return false;
    const uint32_t targetFlags = target->GetFlags();

    // The attacker's owners up to the root: a projectile's parent is its
    // shooter.
    CObject* effective = nullptr;
    CObject* step = attacker;
    // Checks every link, including the attacker itself, against monster immunity. effective ends
    // as the last non-null link; after 256 links it is whichever link was reached, so a parent
    // loop still ends.
    for (int depth = 0; step && depth < MAPOBJECT_MAX_OWNERS; ++depth) {
        const CMapObject* owner = MAPOBJECT_GetMapObject(step);
        if ((targetFlags & MAPOBJECT_IMMUNETOMONSTERS) && owner && (owner->GetFlags() & MAPOBJECT_MONSTER))
            return false;
        effective = step;
        // An owner that is no map object ends the chain and becomes the effective attacker.
        step = owner ? owner->parent : nullptr;
    }
    if (targetFlags & MAPOBJECT_IMMUNETODAMAGE)
        return false;
    // Accepted environment damage starts a cool-down of 30. It isn't counted down here, and
    // further environment damage is ignored while it is nonzero.
    if (flags & DAMAGE_ENVIRONMENT) {
        if ((targetFlags & MAPOBJECT_IMMUNETOENVIRONMENT) || target->environmentCooldown != 0)
            return false;
        target->environmentCooldown = MAPOBJECT_ENVIRONMENT_COOLDOWN;
    }
    // Corpses go to MAPOBJECT_DamageCorpse and always report false.
    if (target->health <= 0) {
        MAPOBJECT_DamageCorpse(target, effective, amount, flags);
        return false;
    }

    CPlayer* killer = mapobject_AsPlayer(effective);
    int32_t damage = mapobject_Scaled(amount, killer ? POWERUP_GetDamageMultiplier(killer) : 1.0f);
    // Instagib makes the damage exactly health minus gibHealth, so health lands on gibHealth. For
    // example, health 100 and gibHealth -50 give damage 150, then health -50, and the target is
    // gibbed.
    if (killer && cht_instagib.GetValue() && GAME_GetGameMode() == 0)
        damage = mapobject_Subtract(target->health, target->gibHealth);
    const bool undying = targetFlags & MAPOBJECT_IMMUNETODEATH;
    // An undying target stops at 1 health and never reaches the death events below.
    if (undying && target->health == 1)
        return false;
    target->health = (flags & DAMAGE_KILL) ? 0 : mapobject_Subtract(target->health, damage);
    if (undying && target->health < 1)
        target->health = 1;
    // The damage blink countdown is restarted on every hit unless the type has nodamageblink.
    if (!(target->flags2 & MAPOBJECT2_NODAMAGEBLINK))
        target->countdownA = 5;
    // A target without a script reports true but gets no events, no kill counting and no notice to
    // the objects that targeted it.
    if (!target->script)
        return true;
    if (target->health >= 1) {
        // Each event below names the effective owner, not the projectile, as the sender.
        AISCRIPT_SendEvent(target, effective, "damaged");
        return true;
    }

    if (killer)
        target->AttachTo(killer);
    const bool gibbed = target->health <= target->gibHealth;
    if (gibbed) {
        AISCRIPT_SendEvent(target, effective, "gibbed");
        // The gib bonus of 50 points and its particle need a player killer and a target without
        // NOSCOREBONUS.
        if (killer && !(targetFlags & MAPOBJECT_NOSCOREBONUS)) {
            killer->AddPoints(50);
            PARTICLE_SpawnGibBonusParticle(target->position);
        }
    } else {
        AISCRIPT_SendEvent(target, effective, "killed");
    }
    // A thingByte of 1 starts the face action named by the thing's properties, which can raise an
    // error for an unknown action.
    if (target->thingByte == 1)
        MAPOBJECT_ActivateAction(target);
    // The direct attacker is passed so that the projectile's type name can be checked.
    if (killer)
        mapobject_CountKill(killer, target, attacker, gibbed);
    MAPOBJECT_NotifyTargetDied(target);
    if (targetFlags & MAPOBJECT_BOSS)
        mapobject_BossKilled(target);
    if (targetFlags & MAPOBJECT_MONSTER)
        INTERMISSION_AddKill();
    return true;
}

// Scans every "MapObject" except cameras; each one targeting the dead object has its target
// cleared and receives "target died" with no sender.
void MAPOBJECT_NotifyTargetDied(CObject* dead)
{
    const ObjectType* camera = OBJECTTYPE_GetBuiltinType(BUILTIN_CAMERA);
    const CMapObject* deadObject = MAPOBJECT_GetMapObject(dead);
    CObjectIterator it("MapObject");
    for (CObject* next = it.Next(); next; next = it.Next()) {
        CMapObject* object = MAPOBJECT_GetMapObject(next);
        if (!object || object->IsKindOf(camera) || object->GetTarget() != dead)
            continue;
        // Achievement 55 needs the dead object and its own target to both have type names starting
        // "Arcturan"; it is unlocked once for each object that targeted it.
        if (deadObject && TEXT_CompareNoCaseN(mapobject_TypeName(dead), "Arcturan", 8) == 0 &&
            TEXT_CompareNoCaseN(mapobject_TypeName(deadObject->target), "Arcturan", 8) == 0)
            mapobject_Unlock(55);
        object->target = nullptr;
        AISCRIPT_SendEvent(object, nullptr, "target died");
    }
}

// Checks in three steps, each ending the check: line of sight from the shooter's centre to the
// projectile's, then the projectile's box against walls, then the first overlapping object.
void MAPOBJECT_CheckNewProjectile(CObject* shooterObject, CObject* projectileObject)
{
    CMapObject* shooter = MAPOBJECT_GetMapObject(shooterObject);
    CMapObject* projectile = MAPOBJECT_GetMapObject(projectileObject);
    if (!shooter || !projectile)
        return;
    const auto centre = [](const CMapObject* object) {
        // The half height is added in 64 bits before the cast back to int32.
        return FixedVector{object->position.x, int32_t(int64_t(object->position.y) + object->GetHeight() / 2),
                           object->position.z};
    };
    CollisionSegment segment;
    COLLISION_SetupSegment(segment, centre(shooter), centre(projectile));
    if (!COLLISION_LineOfSight(segment, PASS_PROJECTILE)) {
        AISCRIPT_SendEvent(projectile, nullptr, "struck wall");
        return;
    }
    // Against the walls alone.
    const uint32_t saved = projectile->mapFlags;
    // NOTHINGCOLLISION is set only for this test and the saved flags are put back right after, so
    // the projectile's own flags are unchanged afterwards.
    projectile->mapFlags |= MAPOBJECT_NOTHINGCOLLISION;
    const bool blocked = COLLISION_SegmentBlocked(projectile, projectile->box);
    projectile->mapFlags = saved;
    if (blocked) {
        AISCRIPT_SendEvent(projectile, nullptr, "struck wall");
        return;
    }
    // Only the first overlapping object is struck, and both objects hear of the hit.
    if (CMapObject* other = MAPOBJECT_FindOverlappingObject(QUADTREE_GetQuadtree(), projectile)) {
        projectile->struckObject = other;
        AISCRIPT_SendEvent(projectile, other, "struck object");
        AISCRIPT_SendEvent(other, projectile, "struck by object");
    }
}

// Returns the first match in tree order. Nodes whose box misses the object's box are pruned; a
// null node gives null.
CMapObject* MAPOBJECT_FindOverlappingObject(const QuadtreeNode* node, const CMapObject* object)
{
    if (!node || !COLLISION_BoxesIntersect(node->box, object->box))
        return nullptr;
    if (node->children.empty()) {
        // The box first: it turns away nearly every object of the leaf,
        // before the flags and the class are read.
        for (CMapObjectBase* candidate : node->objects) {
            // Skips the object itself, its parent and anything flagged no-collision, pickup or
            // pass-through.
            if (!COLLISION_BoxesOverlap(object->box, candidate->box) || candidate == object ||
                candidate == object->parent ||
                (candidate->GetFlags() & (MAPOBJECT_NOCOLLISIONAGAINST | MAPOBJECT_PICKUPITEM | MAPOBJECT_PASSTHROUGH)))
                continue;
            // A candidate that is no CMapObject is passed over and the scan goes on.
            if (CMapObject* other = MAPOBJECT_GetMapObject(candidate))
                return other;
        }
        return nullptr;
    }
    for (const QuadtreeNode& child : node->children)
        if (CMapObject* found = MAPOBJECT_FindOverlappingObject(&child, object))
            return found;
    return nullptr;
}

void MAPOBJECT_ActivateAction(CMapObject* object)
{
    ObjectType* type = OBJECTTYPE_FindType(object->thingName);
    // Only a face-action type starts a face action.
    if (!type || !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_FACEACTIONOBJECT)))
        ERROR_ThrowError("%s: Unknown action \"%s\"!", "MAPOBJECT_ActivateAction", object->thingName);
    // Types with FACEACTION_NOTAGARG use tag 0 and skip the property check.
    int32_t tag = 0;
    if (!(FACEACTION_GetDefaultFlags(type) & FACEACTION_NOTAGARG)) {
        const long value = strtol(object->thingProperties[0], nullptr, 10);
        // The first property must be a decimal tag from 1 to 65535 that no face action uses yet.
        // "12" gives tag 12, while "0", "70000" or a tag already in use creates nothing.
        if (value <= 0 || value >= 65536 || FACEACTION_FindFirstOnTag(int32_t(value)))
            return;
        tag = int32_t(value);
    }
    CFaceActionObject* action = FACEACTION_Get(OBJECT_CreateObject(type));
    if (!action)
        return;
    // Every argument is copied, including the first property that held the tag.
    for (int i = 0; i < FACEACTION_NUM_ARGUMENTS; ++i)
        TEXT_Copy(action->arguments[i], object->thingProperties[i]);
    action->AddTaggedFaces(tag);
}

// In the list, every entry that is removed becomes the replacement, or goes
// when there is none.
template <class T> static void mapobject_ReplaceIn(std::vector<T*>& list, const CObject* removed, CObject* replacement)
{
    // With a replacement, entries are rewritten in place, keeping order and duplicates. Without
    // one, every matching entry is erased.
    if (replacement) {
        for (T*& entry : list)
            if (entry == removed)
                entry = static_cast<T*>(replacement);
    } else {
        list.erase(std::remove(list.begin(), list.end(), removed), list.end());
    }
}

void CMapObject::ObjectRemoved(CObject* removed, CObject* replacement)
{
    for (CObject** single : {&standingObject, &faceAction, &target, &activator, &parent, &scriptState.linkedObject})
        if (*single == removed)
            *single = replacement;
    if (struckObject == removed)
        struckObject = replacement;
    mapobject_ReplaceIn(patrolPoints, removed, replacement);
    // Keeps patrolIndex inside the list. With 3 points and index 2, removing one point leaves 2,
    // so the index becomes 1; an empty list gives -1.
    if (patrolPoints.empty())
        patrolIndex = -1;
    else if (patrolIndex >= int32_t(patrolPoints.size()))
        patrolIndex = int32_t(patrolPoints.size()) - 1;
    mapobject_ReplaceIn(children, removed, replacement);
    mapobject_ReplaceIn(lightsInRange, removed, replacement);
    mapobject_ReplaceIn(objectsInRange, removed, replacement);
    if (replacement) {
        for (LightLink& link : lightLinks)
            if (link.light == removed)
                link.light = replacement;
    } else {
        std::erase_if(lightLinks, [removed](const LightLink& link) { return link.light == removed; });
    }
    // Only when this object itself is removed does the rider list of the face it stands on get
    // updated.
    if (removed == this && standingFace != -1)
        if (MapFace* face = MAP_GetFace(uint32_t(standingFace)))
            mapobject_ReplaceIn(face->riders, removed, replacement);
    // Collision's records: the contacts, what struck it and its collector.
    ForgetObject(removed);
}
