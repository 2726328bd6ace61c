// Pick-up item types: their keys, the give rules of each kind with the HUD
// counters and achievements they touch, the ammunition snapshots and the
// saved records.
#include "core/error.h"
#include "core/game.h"
#include "game/play/item_objects.h"
#include "game/play/player.h"
#include "tests/game/play/game_world.h"
#include "tests/game/play/object_record_support.h"
#include "tests/support/front_end.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The type definitions every test here loads, placed in the game's own scriptdefs archive by
// SetUp. Each block names a type, the item class it builds on and its keys, and "+ name" sets a
// flag. The numbers are the ones the tests below expect: Shells cap at 50, a Medkit gives 25, a
// HealthBonus gives 10. ShellBox and ShotgunPickup are only givers: ShotgunPickup hands out a
// weapon as well as shells, which the ammunition test uses to tell the two kinds of giver apart.
const char* const kItemTypes = R"(
Shells : AmmoObject
{
    maxamount = 50
    maxclipamount = 8
    lowamount = 10
    + noclip
}
Cells : AmmoObject
{
    maxamount = 100
}
Armor : ArmorObject
{
    armorpoints = 25
}
ArmorShard : ArmorObject
{
    armorpoints = 5
    + maxbonusarmor
}
Medkit : HealthObject
{
    health = 25
}
Stimpack : HealthObject
{
}
SoulSphere : HealthObject
{
    health = 100
    + bonushealth
}
HealthBonus : HealthObject
{
    health = 10
    + maxbonushealth
}
Shield : ArtifactObject
{
    artifacttype = selfdamagereductionmultiplier
    multiplier = 0.25
}
Gem : TreasureObject
{
    points = 500
}
OneUp : ExtraLifeObject
{
    numlives = 1
}
Pistol : WeaponObject
{
}
ShellBox : MapObject
{
    giveitem = Shells, 8
}
ShotgunPickup : MapObject
{
    giveitem = Pistol, 1
    giveitem = Shells, 8
}
)";

// Each test gets a new world, a new front-end watch and a new player with fixed health and armour
// limits, so no test sees another's items, counters or achievements.
class Items : public testing::Test {
protected:
    // No maps and no packages. The definitions join the game's own scriptdefs rather than coming
    // as a package, because a package counts as a mod and a mod would refuse the achievements the
    // health and armour cases expect.
    void SetUp() override
    {
        // The types in the game's own data: a mod would refuse the
        // achievements.
        m_world = std::make_unique<GameWorld>(std::vector<GameFile>{}, std::vector<std::vector<GameFile>>{},
                                              std::vector<GameFile>{{"objectdef/items.txt", kItemTypes}});
        // Records the HUD counters and achievements that giving items sends, and is read through
        // FrontEndWatch::Counters() and Achievements().
        m_frontEnd = std::make_unique<FrontEndWatch>();
        // dynamic_cast gives null if the "Player" type does not build a CPlayer. The ASSERT then
        // stops SetUp before any field is written.
        m_player = dynamic_cast<CPlayer*>(OBJECT_CreateObject(OBJECTTYPE_FindType("Player")));
        ASSERT_NE(m_player, nullptr);
        // The cases below start from these values. For example, a Medkit of 25 on health 90 is
        // capped at baseHealth 100, while a SoulSphere may go on to maxHealth 200. Bonus health
        // and bonus armour each stop at 50.
        m_player->health = 90;
        m_player->baseHealth = 100;
        m_player->maxHealth = 200;
        m_player->maxHealthBonus = 50;
        m_player->armor = 0;
        m_player->baseArmor = 100;
        m_player->maxArmor = 200;
        m_player->maxArmorBonus = 50;
        m_player->lives = 3;
    }
    // The extra-lives test switches the game mode to 2, so it is reset here. Teardown goes in the
    // reverse order of SetUp: the watch is released before the world it observes.
    void TearDown() override
    {
        GAME_SetGameMode(0);
        m_frontEnd.reset();
        m_world.reset();
    }

    static ObjectType* Type(const char* name) { return OBJECTTYPE_FindType(name); }
    // The item's type is passed both as the object whose GiveItem runs and as the type being
    // given. A null giver stands for an item with no source object in the world.
    bool Give(const char* item, int32_t amount, CObject* giver = nullptr)
    {
        ObjectType* type = Type(item);
        return type->GiveItem(giver, type, amount, m_player);
    }
    // Searches the inventory in order for an object of the named type. It returns null when
    // nothing of that type is carried, or when what is carried is not an ammunition object.
    CAmmoObject* Carried(const char* item)
    {
        for (CObject* object : m_player->inventory)
            if (object->type == Type(item))
                return dynamic_cast<CAmmoObject*>(object);
        return nullptr;
    }

    std::unique_ptr<GameWorld> m_world;
    std::unique_ptr<FrontEndWatch> m_frontEnd;
    CPlayer* m_player = nullptr;
};

} // namespace

// Every key in kItemTypes reaches its field on a newly created object, and keys that are left out
// take their defaults: Stimpack sets no health, so it gives 1, and new ammunition starts at 0.
TEST_F(Items, DefinitionKeysGiveTheItemsTheirValues)
{
    CAmmoObject* shells = dynamic_cast<CAmmoObject*>(OBJECT_CreateObject(Type("Shells")));
    ASSERT_NE(shells, nullptr);
    EXPECT_EQ(shells->maxAmount, 50);
    EXPECT_EQ(shells->maxClipAmount, 8);
    EXPECT_EQ(shells->lowAmount, 10);
    EXPECT_EQ(shells->itemFlags, AMMO_NOCLIP);
    EXPECT_EQ(shells->amount, 0);
    const CHealthObject* stimpack = dynamic_cast<CHealthObject*>(OBJECT_CreateObject(Type("Stimpack")));
    ASSERT_NE(stimpack, nullptr);
    EXPECT_EQ(stimpack->points, 1); // health items default to 1
    const CHealthObject* bonus = dynamic_cast<CHealthObject*>(OBJECT_CreateObject(Type("HealthBonus")));
    EXPECT_EQ(bonus->points, 10);
    EXPECT_EQ(bonus->bonus, 1);
    EXPECT_EQ(bonus->maxBonus, 1);
    const CArmorObject* shard = dynamic_cast<CArmorObject*>(OBJECT_CreateObject(Type("ArmorShard")));
    EXPECT_EQ(shard->points, 5);
    EXPECT_EQ(shard->maxBonus, 1);
    const CArtifactObject* shield = dynamic_cast<CArtifactObject*>(OBJECT_CreateObject(Type("Shield")));
    EXPECT_EQ(shield->kind, ARTIFACT_SELFDAMAGEREDUCTION);
    EXPECT_FLOAT_EQ(shield->multiplier, 0.25f);
    EXPECT_EQ(dynamic_cast<CTreasureObject*>(OBJECT_CreateObject(Type("Gem")))->points, 500);
    EXPECT_EQ(dynamic_cast<CExtraLifeObject*>(OBJECT_CreateObject(Type("OneUp")))->lives, 1);

    // "-" takes no item flag, nor does a flag of another kind.
    EXPECT_FALSE(TEST_ParseEntry(Type("Shells"), "-", "noclip", false));
    // "bonusarmor" is not taken by a health type, so it falls through the same way.
    EXPECT_FALSE(TEST_ParseEntry(Type("Medkit"), "+", "bonusarmor", false));
    // While this catcher lives, a fatal error during parsing reaches the test as a
    // FatalErrorThrown exception, which the catch below inspects.
    FatalErrorCatcher catcher;
    try {
        TEST_ParseEntry(Type("Shield"), "artifacttype", "invisibility");
        // Reached only when the parse returns instead of throwing.
        ADD_FAILURE() << "an unknown artifact type was taken";
    } catch (const FatalErrorThrown& error) {
        // The message is searched for as a substring, so any text before or after it does not
        // matter.
        EXPECT_NE(std::string(error.what()).find(
                      "CArtifactObject::ParseEntry: Unknown artifact type, \"invisibility\" in artifact \"Shield\"!"),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(Items, AmmunitionFillsUpToItsMaximumAndAFullPickUpStays)
{
    // The first pick-up puts a new Shells object into the inventory, holding the 8 that were
    // given.
    EXPECT_TRUE(Give("Shells", 8));
    CAmmoObject* shells = Carried("Shells");
    ASSERT_NE(shells, nullptr);
    EXPECT_EQ(shells->amount, 8);
    EXPECT_EQ(m_player->inventory.size(), 1u);
    // 49 + 8 would be 57. The pick-up is still taken but is capped at maxamount 50. A pick-up with
    // the shells already full is refused and stays in the world, and the inventory still holds a
    // single Shells object.
    shells->amount = 49;
    EXPECT_TRUE(Give("Shells", 8));
    EXPECT_EQ(shells->amount, 50);
    EXPECT_FALSE(Give("Shells", 8));
    EXPECT_EQ(m_player->inventory.size(), 1u);
    // A pick-up that also hands out a weapon fills the snapshots too.
    shells->amount = 10;
    CObject* weaponPickup = OBJECT_CreateObject(Type("ShotgunPickup"));
    EXPECT_TRUE(Give("Shells", 8, weaponPickup));
    EXPECT_EQ(shells->snapshotAAmount, 8);
    EXPECT_EQ(shells->snapshotBAmount, 8);
    // A giver that hands out only ammunition: snapshot A still reads 8 afterwards.
    CObject* box = OBJECT_CreateObject(Type("ShellBox"));
    EXPECT_TRUE(Give("Shells", 8, box));
    EXPECT_EQ(shells->snapshotAAmount, 8);
    // Cells are not carried yet, so a new object is made, and it takes snapshot B from this first
    // gift of 20.
    EXPECT_TRUE(Give("Cells", 20, weaponPickup));
    EXPECT_EQ(Carried("Cells")->snapshotBAmount, 20);
}

TEST_F(Items, HealthAndArmorRaiseTheirValueUpToTheirCap)
{
    // Each case sets the four values before the give and lists what the give should answer, the
    // four values after it, and the exact counters and achievements it sends, in order.
    const struct {
        const char* what;
        const char* item;
        int32_t amount;
        int32_t health, healthBonus, armor, armorBonus; // before
        bool taken;
        int32_t healthAfter, healthBonusAfter, armorAfter, armorBonusAfter;
        std::vector<int32_t> counters, achievements;
    } cases[] = {
        {"a medkit to the base", "Medkit", 1, 90, 0, 0, 0, true, 100, 0, 0, 0, {4}, {}},
        {"a medkit at the base", "Medkit", 1, 100, 0, 0, 0, false, 100, 0, 0, 0, {}, {}},
        {"two stimpacks", "Stimpack", 2, 90, 0, 0, 0, true, 92, 0, 0, 0, {4}, {}},
        {"a soul sphere to the maximum", "SoulSphere", 1, 150, 0, 0, 0, true, 200, 0, 0, 0, {4}, {}},
        {"a health bonus", "HealthBonus", 1, 100, 0, 0, 0, true, 110, 10, 0, 0, {4, 5}, {49}},
        {"a health bonus at its cap", "HealthBonus", 1, 100, 50, 0, 0, true, 110, 50, 0, 0, {4}, {49}},
        {"armour", "Armor", 1, 90, 0, 80, 0, true, 90, 0, 100, 0, {2}, {}},
        {"armour at the base", "Armor", 1, 90, 0, 100, 0, false, 90, 0, 100, 0, {}, {}},
        {"the last shard", "ArmorShard", 1, 250, 50, 245, 45, true, 250, 50, 250, 50, {2, 3}, {49, 50, 51}},
    };
    for (const auto& c : cases) {
        m_player->health = c.health;
        m_player->healthBonus = c.healthBonus;
        m_player->armor = c.armor;
        m_player->armorBonus = c.armorBonus;
        // Clears what the watch has recorded, so each case is compared only with what its own give
        // sent.
        FrontEndWatch::Reset();
        EXPECT_EQ(Give(c.item, c.amount), c.taken) << c.what;
        EXPECT_EQ(m_player->health, c.healthAfter) << c.what;
        EXPECT_EQ(m_player->healthBonus, c.healthBonusAfter) << c.what;
        EXPECT_EQ(m_player->armor, c.armorAfter) << c.what;
        EXPECT_EQ(m_player->armorBonus, c.armorBonusAfter) << c.what;
        EXPECT_EQ(FrontEndWatch::Counters(), c.counters) << c.what;
        EXPECT_EQ(FrontEndWatch::Achievements(), c.achievements) << c.what;
    }
    // Health and armour items leave nothing behind.
    EXPECT_TRUE(m_player->inventory.empty());
}

TEST_F(Items, OnlyALivingPlayerTakesItems)
{
    // A ShellBox stands in as a receiver that is not a player. Every kind of item is refused by it
    // and by a null receiver.
    CObject* monster = OBJECT_CreateObject(Type("ShellBox"));
    for (const char* item : {"Shells", "Armor", "Medkit", "Shield", "Gem", "OneUp"}) {
        ObjectType* type = Type(item);
        EXPECT_FALSE(type->GiveItem(nullptr, type, 1, monster)) << item;
        EXPECT_FALSE(type->GiveItem(nullptr, type, 1, nullptr)) << item;
    }
    // A player with no health is refused as well, and the treasure's 500 points never reach the
    // score.
    m_player->health = 0;
    EXPECT_FALSE(Give("Gem", 1));
    EXPECT_EQ(m_player->score, 0u);
}

TEST_F(Items, ArtifactsTreasureAndExtraLives)
{
    // With no artifact carried, the multiplier is the neutral 1.
    EXPECT_EQ(CArtifactObject::GetDamageMultiplier(m_player), 1.0f);
    EXPECT_TRUE(Give("Shield", 1));
    // A second Shield is refused while one is already carried, so the inventory keeps a single
    // artifact, owned by the player, and its 0.25 multiplier is now applied.
    EXPECT_FALSE(Give("Shield", 1));
    ASSERT_EQ(m_player->inventory.size(), 1u);
    EXPECT_EQ(dynamic_cast<CArtifactObject*>(m_player->inventory[0])->owner, m_player);
    EXPECT_FLOAT_EQ(CArtifactObject::GetDamageMultiplier(m_player), 0.25f);

    // Placed treasure counts toward what a revive keeps; dropped treasure
    // only scores.
    CMapObject* placed = dynamic_cast<CMapObject*>(OBJECT_CreateObject(Type("ShellBox")));
    // A giver flagged as placed by the map adds the 500 points to both the score and the
    // checkpoint score. The null giver below adds only to the score: 1000 against 500.
    placed->mapFlags |= MAPOBJECT_PLACED;
    EXPECT_TRUE(Give("Gem", 1, placed));
    EXPECT_EQ(m_player->score, 500u);
    EXPECT_EQ(m_player->checkpointScore, 500u);
    EXPECT_TRUE(Give("Gem", 1, nullptr));
    EXPECT_EQ(m_player->score, 1000u);
    EXPECT_EQ(m_player->checkpointScore, 500u);
    EXPECT_EQ(m_player->checkpointPointsTotal, 500u);

    // An amount of 2 times numlives 1, on top of the 3 lives set in SetUp, gives 5.
    EXPECT_TRUE(Give("OneUp", 2));
    EXPECT_EQ(m_player->lives, 5);
    // In game mode 2 the OneUp is still taken but adds no life.
    GAME_SetGameMode(2);
    EXPECT_TRUE(Give("OneUp", 1));
    EXPECT_EQ(m_player->lives, 5);
}

TEST_F(Items, AmmunitionSnapshotsAndSavedRecords)
{
    // TakeSnapshots records (20, 4) in both snapshots, and TakeSnapshotA then overwrites only A
    // with (12, 1). So restoring B brings back (20, 4) and restoring A brings back (12, 1),
    // whatever amounts are held at the time.
    CAmmoObject* shells = dynamic_cast<CAmmoObject*>(OBJECT_CreateObject(Type("Shells")));
    shells->amount = 20;
    shells->clipAmount = 4;
    shells->TakeSnapshots();
    shells->amount = 12;
    shells->clipAmount = 1;
    shells->TakeSnapshotA();
    shells->amount = 0;
    shells->clipAmount = 0;
    shells->RestoreSnapshotB();
    EXPECT_EQ(shells->amount, 20);
    EXPECT_EQ(shells->clipAmount, 4);
    shells->RestoreSnapshotA();
    EXPECT_EQ(shells->amount, 12);
    EXPECT_EQ(shells->clipAmount, 1);

    ASSERT_TRUE(Give("Shield", 1));
    CObject* shield = m_player->inventory.back();
    // For both the ammunition and the artifact, saving, loading and saving again gives the same
    // bytes. A record one byte short is refused with a recoverable error.
    for (CObject* item : {static_cast<CObject*>(shells), shield}) {
        const std::string first = TEST_SaveRecord(item);
        CObject* loaded = TEST_LoadRecord(item->type, first);
        EXPECT_EQ(TEST_SaveRecord(loaded), first) << item->type->name;
        EXPECT_THROW(TEST_LoadRecord(item->type, first.substr(0, first.size() - 1)), CRecoverableError)
            << item->type->name;
    }
    // The ammunition record has a fixed size of 40 bytes.
    EXPECT_EQ(TEST_SaveRecord(shells).size(), 40u);
    // Loading the artifact's record points its owner back at the player.
    const CArtifactObject* loaded = dynamic_cast<CArtifactObject*>(TEST_LoadRecord(shield->type, TEST_SaveRecord(shield)));
    EXPECT_EQ(loaded->owner, m_player);
    // An owner that names no object refuses the saved game.
    EXPECT_THROW(TEST_LoadRecord(shield->type, std::string("\x10\x27\x00\x00", 4)), CRecoverableError);
    EXPECT_THROW(TEST_LoadRecord(shield->type, std::string("\xFE\xFF\xFF\xFF", 4)), CRecoverableError);
    // Items of the other kinds save nothing.
    CObject* gem = OBJECT_CreateObject(Type("Gem"));
    // A treasure's record is empty, which is the state the other tests build on.
    EXPECT_EQ(TEST_SaveRecord(gem), "");
    // An artifact forgets an owner that goes.
    CArtifactObject* held = dynamic_cast<CArtifactObject*>(shield);
    // Told that the player is being removed, the artifact clears its owner.
    held->type->ObjectRemoved(held, m_player, nullptr);
    EXPECT_EQ(held->owner, nullptr);
}
