// The give rules of the item types: what the player gains from a pick-up,
// and whether the pick-up is used up.
#include "core/game.h"
#include "game/play/item_objects.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "game/script/script_front_end.h"
#include "game/world/object_type.h"

#include <algorithm>

// HUD counters and achievements of the pick-ups.
enum : int32_t {
    // Counter numbers handed to HUD_FlashCounter by the give rules below.
    ITEM_COUNTER_LIVES = 0,
    ITEM_COUNTER_SCORE = 1,
    ITEM_COUNTER_ARMOR = 2,
    ITEM_COUNTER_ARMORBONUS = 3,
    ITEM_COUNTER_HEALTH = 4,
    ITEM_COUNTER_HEALTHBONUS = 5,
    ITEM_COUNTER_AMMO = 6,
};
enum : int32_t {
    ITEM_ACHIEVEMENT_BONUS = 49,
    ITEM_ACHIEVEMENT_BOTHBONUSES = 50,
    ITEM_ACHIEVEMENT_FULL = 51,
};

static void item_FlashCounter(int32_t counter)
{
    HUD_FlashCounter(counter);
}

static void item_Unlock(int32_t achievement)
{
    ACHIEVEMENTS_UnlockAchievement(achievement);
}

// Sums are done in int64 and saturated here. For example, INT32_MAX + 5 becomes INT32_MAX instead
// of wrapping.
static int32_t item_Clamp(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The receiver as the player, when it is the player and alive.
static CPlayer* item_Receiver(CObject* receiver)
{
    // Both the dynamic cast and the kind check against the built-in player type must pass. Health
    // below 1 refuses every give.
    CPlayer* player = dynamic_cast<CPlayer*>(receiver);
    if (!player || !player->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)) || player->health < 1)
        return nullptr;
    return player;
}

// The type an item of itemType is made as (its replacing type, if any).
static const ObjectType* item_MadeType(const ObjectType* itemType)
{
    return itemType && itemType->replacement ? itemType->replacement : itemType;
}

// The first item of the type in the player's inventory.
static CObject* item_Carried(const CPlayer& player, const ObjectType* itemType)
{
    // Either the item type or its replacement matches, so a carried item made as the replacement
    // is still found.
    const ObjectType* made = item_MadeType(itemType);
    for (CObject* item : player.inventory)
        if (item && (item->type == itemType || item->type == made))
            return item;
    return nullptr;
}

// Whether the pick-up also hands out a weapon (its ammunition then goes
// into the snapshots the carried state keeps).
static bool item_GivesWeapon(const CObject* giver)
{
    // True when any entry of the giver type's give list names a type derived from the built-in
    // weapon object type.
    if (!giver || !giver->type)
        return false;
    const ObjectType* weapons = OBJECTTYPE_GetBuiltinType(BUILTIN_WEAPONOBJECT);
    for (const NamedValue& entry : giver->type->giveItems)
        if (OBJECTTYPE_IsKindOf(OBJECTTYPE_FindType(entry.name), weapons))
            return true;
    return false;
}

static void ammo_AddToSnapshots(CAmmoObject& ammo, int32_t amount)
{
    // Each snapshot grows by the amount, capped at maxAmount, independently of the live amount.
    ammo.snapshotAAmount = item_Clamp(std::min<int64_t>(int64_t(ammo.snapshotAAmount) + amount, ammo.maxAmount));
    ammo.snapshotBAmount = item_Clamp(std::min<int64_t>(int64_t(ammo.snapshotBAmount) + amount, ammo.maxAmount));
}

bool AMMO_Give(CObject* giver, ObjectType* itemType, int32_t amount, CObject* receiver)
{
    CPlayer* player = item_Receiver(receiver);
    if (!player)
        return false;
    const bool withWeapon = item_GivesWeapon(giver);
    // With ammo of this type already carried, the snapshots are topped up before the full check. A
    // refused pick-up (false, not used up) still changes them.
    if (CAmmoObject* carried = dynamic_cast<CAmmoObject*>(item_Carried(*player, itemType))) {
        if (withWeapon)
            ammo_AddToSnapshots(*carried, amount);
        if (carried->amount >= carried->maxAmount)
            return false;
        // For example, amount 40, max 50 and a gift of 20 give 50, and the pick-up is used.
        carried->amount = item_Clamp(std::min<int64_t>(int64_t(carried->amount) + amount, carried->maxAmount));
    } else {
        CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(OBJECT_CreateObject(itemType));
        if (!ammo)
            return false;
        // A new ammo object takes the given amount and joins the inventory, and with a weapon its
        // snapshots get the amount too.
        ammo->amount = amount;
        player->inventory.push_back(ammo);
        if (withWeapon)
            ammo_AddToSnapshots(*ammo, amount);
    }
    // The ammo counter flashes only when the current weapon uses this ammo type or its
    // replacement.
    const ObjectType* used = player->currentWeapon ? WEAPONOBJECT_GetAmmoType(player->currentWeapon) : nullptr;
    if (used && (used == itemType || used == item_MadeType(itemType)))
        item_FlashCounter(ITEM_COUNTER_AMMO);
    return true;
}

// Health and armour: the player's value, its bonus and their limits.
struct BonusRule {
    // Pointers to members let health and armour share one give routine. value is raised, bonus
    // widens its cap, and maxBonus caps bonus.
    int32_t CPlayer::*value;
    int32_t CPlayer::*bonus;
    int32_t CPlayer::*maxBonus;
    int32_t CPlayer::*max;  // the limit of a bonus item
    int32_t CPlayer::*base; // the limit of the others
    int32_t bonusCounter, valueCounter;
};

static bool item_AtFull(const CPlayer& player)
{
    // Full means health and armour each equal their maximum plus their bonus maximum, compared in
    // int64 to avoid overflow.
    return int64_t(player.health) == int64_t(player.maxHealth) + player.maxHealthBonus &&
           int64_t(player.armor) == int64_t(player.maxArmor) + player.maxArmorBonus;
}

static bool item_GiveBonusItem(const BonusRule& rule, ObjectType* itemType, int32_t amount, CObject* receiver)
{
    CPlayer* player = item_Receiver(receiver);
    const BonusItemDefaults* item = ITEM_GetDefaults<BonusItemDefaults>(item_MadeType(itemType));
    if (!player || !item)
        return false;
    // The gain is the item's points times the amount, in int64. For example, 25 points with amount
    // 2 gives 50.
    const int64_t gain = int64_t(item->points) * amount;
    int32_t& bonus = player->*rule.bonus;
    // Items with maxBonus raise the bonus first, capped at the player's bonus maximum. The counter
    // flashes only if the bonus was below that maximum. The bonus achievement unlocks on every
    // such pick-up.
    if (item->maxBonus) {
        const int32_t maxBonus = player->*rule.maxBonus;
        if (bonus < maxBonus)
            item_FlashCounter(rule.bonusCounter);
        bonus = item_Clamp(std::min<int64_t>(int64_t(bonus) + gain, maxBonus));
        item_Unlock(ITEM_ACHIEVEMENT_BONUS);
        if (player->healthBonus == player->maxHealthBonus && player->armorBonus == player->maxArmorBonus)
            item_Unlock(ITEM_ACHIEVEMENT_BOTHBONUSES);
    }
    // The cap is the possibly just raised bonus plus max for bonus items, or plus base for others.
    // For example, bonus 20, base 100, value 110 and gain 25 give a cap of 120, so the value
    // becomes 120.
    const int64_t cap = int64_t(bonus) + (item->bonus ? player->*rule.max : player->*rule.base);
    int32_t& value = player->*rule.value;
    // At or above the cap the pick-up is refused. A bonus raised above and achievements already
    // unlocked are kept.
    if (value >= cap)
        return false;
    value = item_Clamp(std::min(int64_t(value) + gain, cap));
    item_FlashCounter(rule.valueCounter);
    if (item_AtFull(*player))
        item_Unlock(ITEM_ACHIEVEMENT_FULL);
    return true;
}

bool HEALTH_Give(CObject*, ObjectType* itemType, int32_t amount, CObject* receiver)
{
    // Built once. The two counters are the bonus one, then the value one.
    static const BonusRule rule = {&CPlayer::health,    &CPlayer::healthBonus, &CPlayer::maxHealthBonus,
                                   &CPlayer::maxHealth, &CPlayer::baseHealth,  ITEM_COUNTER_HEALTHBONUS,
                                   ITEM_COUNTER_HEALTH};
    return item_GiveBonusItem(rule, itemType, amount, receiver);
}

bool ARMOR_Give(CObject*, ObjectType* itemType, int32_t amount, CObject* receiver)
{
    static const BonusRule rule = {&CPlayer::armor,    &CPlayer::armorBonus, &CPlayer::maxArmorBonus,
                                   &CPlayer::maxArmor, &CPlayer::baseArmor,  ITEM_COUNTER_ARMORBONUS,
                                   ITEM_COUNTER_ARMOR};
    return item_GiveBonusItem(rule, itemType, amount, receiver);
}

bool ARTIFACT_Give(CObject*, ObjectType* itemType, int32_t, CObject* receiver)
{
    CPlayer* player = item_Receiver(receiver);
    // Only one artifact of a type is carried: one already held refuses the pick-up. The new one
    // records the player as owner.
    if (!player || item_Carried(*player, itemType))
        return false;
    CArtifactObject* artifact = dynamic_cast<CArtifactObject*>(OBJECT_CreateObject(itemType));
    if (!artifact)
        return false;
    player->inventory.push_back(artifact);
    artifact->owner = player;
    return true;
}

bool TREASURE_Give(CObject* giver, ObjectType* itemType, int32_t, CObject* receiver)
{
    CPlayer* player = item_Receiver(receiver);
    const CountItemDefaults* treasure = ITEM_GetDefaults<CountItemDefaults>(item_MadeType(itemType));
    if (!player || !treasure)
        return false;
    // Points and the score flash happen for all treasure; the amount argument is ignored.
    player->AddPoints(treasure->count);
    item_FlashCounter(ITEM_COUNTER_SCORE);
    // Only treasure placed in the map counts toward what a revive keeps.
    const CMapObjectBase* placed = MAPOBJECT_Get(giver);
    if (placed && (placed->mapFlags & MAPOBJECT_PLACED)) {
        player->checkpointScore += uint32_t(treasure->count);
        player->checkpointPointsTotal += uint32_t(treasure->count);
    }
    return true;
}

// Used up in every game mode; lives come only in the normal one.
bool EXTRALIFE_Give(CObject*, ObjectType* itemType, int32_t amount, CObject* receiver)
{
    CPlayer* player = item_Receiver(receiver);
    const CountItemDefaults* extraLife = ITEM_GetDefaults<CountItemDefaults>(item_MadeType(itemType));
    if (!player || !extraLife)
        return false;
    // In game modes other than 0 the pick-up is still used up, but no lives are added.
    if (GAME_GetGameMode() == 0) {
        // Lives grow by count times amount, clamped to int32. For example, count 1 and amount 2
        // add 2.
        player->lives = item_Clamp(int64_t(player->lives) + int64_t(extraLife->count) * amount);
        item_FlashCounter(ITEM_COUNTER_LIVES);
    }
    return true;
}
