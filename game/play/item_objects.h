// Pick-up item types: what the player collects, as object types whose
// objects are small plain objects, not map objects. A map object that can
// be picked up names item types in its "giveitem" list; taking it calls
// each listed type's give callback with the pick-up as giver and the
// player as receiver. Ammunition and artifacts stay in the player's
// inventory; armour, health, treasure and extra lives change the player's
// values at once.
//
// item_objects.cpp holds the classes, their keys and saved records;
// item_give.cpp the give rules.
#pragma once

#include "game/world/object.h"

#include <cstdint>

struct ObjectType;

// Ammunition: what the player has and what the carried state keeps of it
// around deaths and map starts (snapshots A and B).
constexpr uint32_t AMMO_NOCLIP = 0x1;

class CAmmoObject final : public CObject {
public:
    void Initialize();
    // Amount and clip into snapshot A; into both; back from A; back from B.
    void TakeSnapshotA();
    void TakeSnapshots();
    void RestoreSnapshotA();
    void RestoreSnapshotB();

    int32_t maxAmount = 0;     // "maxamount"
    int32_t amount = 0;
    int32_t maxClipAmount = 0; // "maxclipamount"
    int32_t clipAmount = 0;
    int32_t lowAmount = 0;     // "lowamount": the HUD's warning level
    int32_t snapshotAAmount = 0, snapshotAClip = 0;
    int32_t snapshotBAmount = 0, snapshotBClip = 0;
    uint32_t itemFlags = 0;    // AMMO_NOCLIP ("+ noclip")
};

class CArmorObject final : public CObject {
public:
    void Initialize();
    int32_t points = 0;   // "armorpoints"
    uint8_t bonus = 0;    // "+ bonusarmor": may go above the base armour
    uint8_t maxBonus = 0; // "+ maxbonusarmor": raises the armour bonus
};

class CHealthObject final : public CObject {
public:
    void Initialize();
    int32_t points = 1;   // "health"
    uint8_t bonus = 0;    // "+ bonushealth"
    uint8_t maxBonus = 0; // "+ maxbonushealth"
};

// Artifact kinds.
constexpr int32_t ARTIFACT_SELFDAMAGEREDUCTION = 0;

class CArtifactObject final : public CObject {
public:
    void Initialize();
    // The multiplier of the first self-damage artifact the player carries;
    // 1.0 without one.
    static float GetDamageMultiplier(const CObject* player);

    CObject* owner = nullptr; // the player who carries it
    int32_t kind = ARTIFACT_SELFDAMAGEREDUCTION; // "artifacttype"
    float multiplier = 0;     // "multiplier"
    // Between a saved game's Load and the after-load fix-up.
    int32_t loadedOwner = -1;
};

class CTreasureObject final : public CObject {
public:
    void Initialize();
    int32_t points = 0; // "points"
};

class CExtraLifeObject final : public CObject {
public:
    void Initialize();
    int32_t lives = 0; // "numlives"
};

// The give callbacks (item_give.cpp): giver the pick-up (or none), amount
// the count of its "giveitem" entry, receiver who takes it. True when the
// item was taken and the pick-up is used up.
bool AMMO_Give(CObject* giver, ObjectType* itemType, int32_t amount, CObject* receiver);
bool ARMOR_Give(CObject* giver, ObjectType* itemType, int32_t amount, CObject* receiver);
bool HEALTH_Give(CObject* giver, ObjectType* itemType, int32_t amount, CObject* receiver);
bool ARTIFACT_Give(CObject* giver, ObjectType* itemType, int32_t amount, CObject* receiver);
bool TREASURE_Give(CObject* giver, ObjectType* itemType, int32_t amount, CObject* receiver);
bool EXTRALIFE_Give(CObject* giver, ObjectType* itemType, int32_t amount, CObject* receiver);

// What the types' default instances hold: the values their items start
// with, which the give rules also read without making an item.
struct AmmoDefaults {
    int32_t maxAmount, maxClipAmount, lowAmount;
    uint32_t flags;
};
// Armour and health: the points, and the bonus and maximum-bonus flags.
struct BonusItemDefaults {
    int32_t points;
    uint8_t bonus, maxBonus;
};
struct ArtifactDefaults {
    int32_t kind;
    float multiplier;
};
// Treasure (its points) and extra lives (the lives).
struct CountItemDefaults {
    int32_t count;
};
// The type's block; null for a type without one.
void* ITEM_GetDefaultBlock(const ObjectType* type);
template <class Defaults> inline Defaults* ITEM_GetDefaults(const ObjectType* type)
{
    return static_cast<Defaults*>(ITEM_GetDefaultBlock(type));
}

// Lends the six item classes to "AmmoObject", "ArmorObject",
// "HealthObject", "ArtifactObject", "TreasureObject" and "ExtraLifeObject".
void ITEMS_LendClasses();
