/*
 * Registers six pick-up item classes with the built-in object types and supplies each type's
 * callbacks for creating, deleting, initialising, parsing definition keys, saving, loading and
 * giving. A type's default instance serves as a block of defaults: the definition parsers write
 * "maxamount", "health" and the other keys into it, and each item's Initialize copies those values
 * into the new object. Only ammunition and artifacts write saved records. An artifact's owner is
 * saved as an object index, kept in loadedOwner while loading, and turned back into a pointer in
 * the after-load pass.
 */
#include "game/play/item_objects.h"

#include "core/error.h"
#include "core/parser.h"
#include "core/text.h"
#include "game/play/player.h"
#include "game/play/saved_record.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <cstdlib>

// ITEM_GetDefaults casts the type's default instance to the defaults struct, so each item class
// must be at least as large as the struct read through its instance.
static_assert(sizeof(CAmmoObject) >= sizeof(AmmoDefaults), "the default instance holds the defaults");
static_assert(sizeof(CArmorObject) >= sizeof(BonusItemDefaults), "the default instance holds the defaults");
static_assert(sizeof(CHealthObject) >= sizeof(BonusItemDefaults), "the default instance holds the defaults");
static_assert(sizeof(CArtifactObject) >= sizeof(ArtifactDefaults), "the default instance holds the defaults");
static_assert(sizeof(CTreasureObject) >= sizeof(CountItemDefaults), "the default instance holds the defaults");
static_assert(sizeof(CExtraLifeObject) >= sizeof(CountItemDefaults), "the default instance holds the defaults");

void* ITEM_GetDefaultBlock(const ObjectType* type)
{
    // Returns null when either the type or its default instance is missing, and every caller
    // checks for that before using the block.
    return type && type->defaultInstance ? type->defaultInstance.get() : nullptr;
}

// ---------------------------------------------------------------------------
// Set-up and snapshots.

void CAmmoObject::Initialize()
{
    CObject::Initialize();
    // Without a defaults block, the maximums, low level and flags keep their previous values, but
    // amount, clip and the snapshots are still zeroed below.
    if (const AmmoDefaults* defaults = ITEM_GetDefaults<AmmoDefaults>(type)) {
        maxAmount = defaults->maxAmount;
        maxClipAmount = defaults->maxClipAmount;
        lowAmount = defaults->lowAmount;
        itemFlags = defaults->flags;
    }
    amount = clipAmount = 0;
    snapshotAAmount = snapshotAClip = snapshotBAmount = snapshotBClip = 0;
}

void CAmmoObject::TakeSnapshotA()
{
    snapshotAAmount = amount;
    snapshotAClip = clipAmount;
}

void CAmmoObject::TakeSnapshots()
{
    // Both snapshots end up holding the same amount and clip.
    TakeSnapshotA();
    snapshotBAmount = amount;
    snapshotBClip = clipAmount;
}

void CAmmoObject::RestoreSnapshotA()
{
    amount = snapshotAAmount;
    clipAmount = snapshotAClip;
}

void CAmmoObject::RestoreSnapshotB()
{
    amount = snapshotBAmount;
    clipAmount = snapshotBClip;
}

template <class Item> static void item_CopyBonus(Item& item)
{
    // Shared by armour and health because both read their defaults through the same
    // BonusItemDefaults layout.
    if (const BonusItemDefaults* defaults = ITEM_GetDefaults<BonusItemDefaults>(item.type)) {
        item.points = defaults->points;
        item.bonus = defaults->bonus;
        item.maxBonus = defaults->maxBonus;
    }
}

void CArmorObject::Initialize()
{
    CObject::Initialize();
    item_CopyBonus(*this);
}

void CHealthObject::Initialize()
{
    CObject::Initialize();
    item_CopyBonus(*this);
}

void CArtifactObject::Initialize()
{
    CObject::Initialize();
    if (const ArtifactDefaults* defaults = ITEM_GetDefaults<ArtifactDefaults>(type)) {
        kind = defaults->kind;
        multiplier = defaults->multiplier;
    }
    // Clears the owner and marks the saved index as "none pending", so a stale value from before
    // Initialize cannot be resolved later.
    owner = nullptr;
    loadedOwner = -1;
}

void CTreasureObject::Initialize()
{
    CObject::Initialize();
    if (const CountItemDefaults* defaults = ITEM_GetDefaults<CountItemDefaults>(type))
        points = defaults->count;
}

void CExtraLifeObject::Initialize()
{
    CObject::Initialize();
    if (const CountItemDefaults* defaults = ITEM_GetDefaults<CountItemDefaults>(type))
        lives = defaults->count;
}

// ---------------------------------------------------------------------------
// Definition keys. "+" and a flag name is looked at before it is taken; an
// unknown flag name, and any other unknown key, goes to the ancestors.

// Takes the flag named after "+" when it is the one asked for.
static bool item_TakeFlag(const char* key, const char* flag)
{
    // Only a "+" key can carry a flag. The name after it is only peeked, so when it is not the
    // flag asked for, the token stays in place for the next test or for the ancestors.
    if (!TEXT_EqualNoCase(key, "+"))
        return false;
    const char* name = PARSER_PeekToken();
    if (!name || !TEXT_EqualNoCase(name, flag))
        return false;
    PARSER_NextToken();
    return true;
}

static bool ammo_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    AmmoDefaults* defaults = ITEM_GetDefaults<AmmoDefaults>(type);
    if (!defaults)
        return false;
    if (TEXT_EqualNoCase(key, "maxamount"))
        defaults->maxAmount = atoi(value);
    else if (TEXT_EqualNoCase(key, "maxclipamount"))
        defaults->maxClipAmount = atoi(value);
    else if (TEXT_EqualNoCase(key, "lowamount"))
        defaults->lowAmount = atoi(value);
    else if (item_TakeFlag(key, "noclip"))
        defaults->flags |= AMMO_NOCLIP;
    else
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, ammo_ParseEntry);
    return true;
}

// Armour and health: the points key and the two flags.
static bool item_ParseBonus(ObjectType* type, const char* key, const char* value, const char* pointsKey,
                            const char* bonusFlag, const char* maxBonusFlag)
{
    BonusItemDefaults* defaults = ITEM_GetDefaults<BonusItemDefaults>(type);
    if (!defaults)
        return false;
    if (TEXT_EqualNoCase(key, pointsKey)) {
        defaults->points = atoi(value);
    } else if (item_TakeFlag(key, bonusFlag)) {
        defaults->bonus = 1;
    } else if (item_TakeFlag(key, maxBonusFlag)) {
        // The maximum-bonus flag also turns on the plain bonus, so "+ maxbonusarmor" alone sets
        // both bonus and maxBonus to 1.
        defaults->bonus = 1;
        defaults->maxBonus = 1;
    } else {
        // Leaves the ancestor search to armor_ParseEntry and health_ParseEntry, which differ only
        // in their key names.
        return false;
    }
    return true;
}

static bool armor_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    return item_ParseBonus(type, key, value, "armorpoints", "bonusarmor", "maxbonusarmor") ||
           (tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, armor_ParseEntry));
}

static bool health_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    return item_ParseBonus(type, key, value, "health", "bonushealth", "maxbonushealth") ||
           (tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, health_ParseEntry));
}

static bool artifact_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    ArtifactDefaults* defaults = ITEM_GetDefaults<ArtifactDefaults>(type);
    if (!defaults)
        return false;
    if (TEXT_EqualNoCase(key, "artifacttype")) {
        // Only one artifact type name is accepted, case-insensitively; any other value stops with
        // a fatal error naming the value and the type.
        if (TEXT_EqualNoCase(value, "selfdamagereductionmultiplier"))
            defaults->kind = ARTIFACT_SELFDAMAGEREDUCTION;
        else
            ERROR_FatalError("%s: Unknown artifact type, \"%s\" in artifact \"%s\"!", "CArtifactObject::ParseEntry",
                             value, type->name);
    } else if (TEXT_EqualNoCase(key, "multiplier")) {
        // atof gives 0 for text that is not a number, so a malformed multiplier becomes 0.0.
        defaults->multiplier = float(atof(value));
    } else {
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, artifact_ParseEntry);
    }
    return true;
}

// Treasure and extra lives: one counted key.
template <const char* Key> static bool item_ParseCount(ObjectType* type, const char* key, const char* value,
                                                       bool tryParents)
{
    CountItemDefaults* defaults = ITEM_GetDefaults<CountItemDefaults>(type);
    if (!defaults)
        return false;
    if (TEXT_EqualNoCase(key, Key)) {
        defaults->count = atoi(value);
        return true;
    }
    return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, item_ParseCount<Key>);
}
// A pointer template argument must point to an object with static storage, which a string literal
// is not, so the keys are named arrays.
static constexpr char item_POINTS[] = "points";
static constexpr char item_NUMLIVES[] = "numlives";

// ---------------------------------------------------------------------------
// Saved records: ammunition its ten values, an artifact its owner; the
// others nothing.

static void ammo_Save(CObject* object, CMemoryFile& stream)
{
    const CAmmoObject* ammo = dynamic_cast<const CAmmoObject*>(object);
    if (!ammo)
        return;
    STREAM_WriteU32(stream, ammo->itemFlags);
    // The nine ints are written after the flags. ammo_Load reads them in the same order, so the
    // two lists must change together.
    for (const int32_t value : {ammo->amount, ammo->snapshotAAmount, ammo->snapshotBAmount, ammo->clipAmount,
                                ammo->snapshotAClip, ammo->snapshotBClip, ammo->lowAmount, ammo->maxAmount,
                                ammo->maxClipAmount})
        STREAM_WriteU32(stream, uint32_t(value));
}

static void ammo_Load(CObject* object, CMemoryFile& stream)
{
    CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(object);
    if (!ammo)
        return;
    // The saved-record reader is given the object and the name of the calling function.
    CSavedRecord read(stream, *object, "CAmmoObject::Load");
    ammo->itemFlags = read.U32();
    for (int32_t* value : {&ammo->amount, &ammo->snapshotAAmount, &ammo->snapshotBAmount, &ammo->clipAmount,
                           &ammo->snapshotAClip, &ammo->snapshotBClip, &ammo->lowAmount, &ammo->maxAmount,
                           &ammo->maxClipAmount})
        *value = read.I32();
}

static void artifact_Save(CObject* object, CMemoryFile& stream)
{
    if (const CArtifactObject* artifact = dynamic_cast<const CArtifactObject*>(object))
        STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(artifact->owner)));
}

static void artifact_Load(CObject* object, CMemoryFile& stream)
{
    if (CArtifactObject* artifact = dynamic_cast<CArtifactObject*>(object)) {
        CSavedRecord read(stream, *object, "CArtifactObject::Load");
        // The owner may not be loaded yet, so only its index is kept here. The pointer stays null
        // until artifact_AfterLoad runs.
        artifact->loadedOwner = read.Index();
        artifact->owner = nullptr;
    }
}

static void artifact_AfterLoad(CObject* object)
{
    if (CArtifactObject* artifact = dynamic_cast<CArtifactObject*>(object)) {
        const int32_t index = artifact->loadedOwner;
        // Resets the pending index before resolving, so -1 again means nothing waits to be fixed
        // up.
        artifact->loadedOwner = -1;
        artifact->owner = SAVEDRECORD_Resolve(index, *object, "CArtifactObject::AfterLoad");
    }
}

// An artifact forgets the owner that goes.
static void artifact_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement)
{
    CArtifactObject* artifact = dynamic_cast<CArtifactObject*>(object);
    // The artifact takes over the replacement as its owner, so when the removed owner has a
    // successor the artifact follows it.
    if (artifact && artifact->owner == removed)
        artifact->owner = replacement;
}

float CArtifactObject::GetDamageMultiplier(const CObject* player)
{
    const CPlayer* carrier = dynamic_cast<const CPlayer*>(player);
    if (!carrier)
        return 1.0f;
    const ObjectType* artifacts = OBJECTTYPE_GetBuiltinType(BUILTIN_ARTIFACTOBJECT);
    for (const CObject* item : carrier->inventory) {
        const CArtifactObject* artifact = dynamic_cast<const CArtifactObject*>(item);
        // The first matching artifact in inventory order wins. For example, with inventory items
        // of multipliers 0.5 and then 0.25, the result is 0.5.
        if (artifact && artifact->IsKindOf(artifacts) && artifact->kind == ARTIFACT_SELFDAMAGEREDUCTION)
            return artifact->multiplier;
    }
    return 1.0f;
}

// ---------------------------------------------------------------------------
// Lending.

template <class Item> static CObject* item_Create(ObjectType* type)
{
    Item* item = new Item;
    // The type must be set before Initialize, because Initialize reads the defaults through it.
    item->type = type;
    item->Initialize();
    return item;
}

// Calls visit with the object as its item class; false for another object.
template <class Visit> static bool item_AsItem(CObject* object, Visit visit)
{
    // The six classes are final and unrelated, so at most one cast succeeds and the order of the
    // tests does not change the result.
    if (CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(object))
        visit(*ammo);
    else if (CArmorObject* armor = dynamic_cast<CArmorObject*>(object))
        visit(*armor);
    else if (CHealthObject* health = dynamic_cast<CHealthObject*>(object))
        visit(*health);
    else if (CArtifactObject* artifact = dynamic_cast<CArtifactObject*>(object))
        visit(*artifact);
    else if (CTreasureObject* treasure = dynamic_cast<CTreasureObject*>(object))
        visit(*treasure);
    else if (CExtraLifeObject* extraLife = dynamic_cast<CExtraLifeObject*>(object))
        visit(*extraLife);
    else
        return false;
    return true;
}

// Each item is deleted by its own class (the plain object has no virtual
// destructor); types share these, so one serves every item class.
static void item_Delete(CObject* object)
{
    // A null object fails every cast, and the "&& object" test keeps it away from the generic
    // delete. Any other non-item object goes to OBJECT_DeleteGenericObject.
    if (!item_AsItem(object, [](auto& item) { delete &item; }) && object)
        OBJECT_DeleteGenericObject(object);
}

static void item_Init(CObject* object)
{
    // Calls the concrete class's Initialize, which hides rather than overrides CObject's. The
    // fallback dereferences the object, so it must not be null.
    if (!item_AsItem(object, [](auto& item) { item.Initialize(); }))
        object->Initialize();
}

template <class Item> static void item_SetCallbacks(ObjectType& type)
{
    type.Create = item_Create<Item>;
    type.Delete = item_Delete;
    type.Init = item_Init;
    type.instanceSize = sizeof(Item);
}

void ITEMS_LendClasses()
{
    // The class records are function-local statics, so the pointers given to
    // OBJECTTYPE_SetBuiltinClass stay valid after this function returns.
    static const ObjectTypeClass ammoClass = {
        [](ObjectType& type) {
            item_SetCallbacks<CAmmoObject>(type);
            type.ParseEntry = ammo_ParseEntry;
            type.Save = ammo_Save;
            type.Load = ammo_Load;
            type.GiveItem = AMMO_Give;
        },
        nullptr,
    };
    static const ObjectTypeClass armorClass = {
        [](ObjectType& type) {
            item_SetCallbacks<CArmorObject>(type);
            type.ParseEntry = armor_ParseEntry;
            type.GiveItem = ARMOR_Give;
        },
        nullptr,
    };
    static const ObjectTypeClass healthClass = {
        [](ObjectType& type) {
            item_SetCallbacks<CHealthObject>(type);
            type.ParseEntry = health_ParseEntry;
            type.GiveItem = HEALTH_Give;
        },
        [](ObjectType& type) { ITEM_GetDefaults<BonusItemDefaults>(&type)->points = 1; },
    };
    static const ObjectTypeClass artifactClass = {
        [](ObjectType& type) {
            item_SetCallbacks<CArtifactObject>(type);
            type.ParseEntry = artifact_ParseEntry;
            type.Save = artifact_Save;
            type.Load = artifact_Load;
            type.AfterLoad = artifact_AfterLoad;
            type.ObjectRemoved = artifact_ObjectRemoved;
            type.GiveItem = ARTIFACT_Give;
        },
        nullptr,
    };
    static const ObjectTypeClass treasureClass = {
        [](ObjectType& type) {
            item_SetCallbacks<CTreasureObject>(type);
            type.ParseEntry = item_ParseCount<item_POINTS>;
            type.GiveItem = TREASURE_Give;
        },
        nullptr,
    };
    static const ObjectTypeClass extraLifeClass = {
        [](ObjectType& type) {
            item_SetCallbacks<CExtraLifeObject>(type);
            type.ParseEntry = item_ParseCount<item_NUMLIVES>;
            type.GiveItem = EXTRALIFE_Give;
        },
        nullptr,
    };
    OBJECTTYPE_SetBuiltinClass("AmmoObject", &ammoClass);
    OBJECTTYPE_SetBuiltinClass("ArmorObject", &armorClass);
    OBJECTTYPE_SetBuiltinClass("HealthObject", &healthClass);
    OBJECTTYPE_SetBuiltinClass("ArtifactObject", &artifactClass);
    OBJECTTYPE_SetBuiltinClass("TreasureObject", &treasureClass);
    OBJECTTYPE_SetBuiltinClass("ExtraLifeObject", &extraLifeClass);
}
