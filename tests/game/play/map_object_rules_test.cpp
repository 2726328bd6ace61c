// The rules of map objects that scripts and the console meet: the named
// properties, damage and death with their events and bookkeeping, the
// removal notices, and the "give" and "summon" commands.
#include "core/command.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "core/skill.h"
#include "core/text.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/player.h"
#include "tests/game/play/map_fixture.h"
#include "tests/game/play/monster_world.h"
#include "tests/support/front_end.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Events are counted in the script's variables (each starts at 0 on the
// first tick).
const char* const RECORDER = R"(
int damaged;
int killed;
int gibbed;
int targetDied;
int struckWall;
int struckObject;
int struckBy;

state spawn
{
    onenter
    {
        damaged = 0;
        killed = 0;
        gibbed = 0;
        targetDied = 0;
        struckWall = 0;
        struckObject = 0;
        struckBy = 0;
    }
    mainloop
    {
        delay(1);
    }
}

event_instant("damaged") { damaged += 1; }
event_instant("killed") { killed += 1; }
event_instant("gibbed") { gibbed += 1; }
event_instant("target died") { targetDied += 1; }
event_instant("struck wall") { struckWall += 1; }
event_instant("struck object") { struckObject += 1; }
event_instant("struck by object") { struckBy += 1; }
)";

// Walker carries a value for every property the tests read, so each read has a known answer. Each
// derived type adds one flag to Walker, so a case differs from Walker only by that flag. Speed and
// damage hold one entry per skill, which the skill test picks by index.
const char* const RULE_TYPES = R"(
Walker : MapObject
{
    health = 40
    criticalhealth = 10
    gibhealth = -40
    speed = { 1, 2, 3 }
    damage = { 4, 5, 6 }
    knockback = 2
    radius = 8
    height = 16
    projectileheight = 10
    numprojectiles = 3
    stunchance = 7
    displayname = "Walker"
    projectile = "Bolt"
    decal = "Scorch"
    hitdecal = "Blood"
    pointreward = 100
    + ismonster
    + nogravity
    script = "recorder.txt"
}
Dummy : MapObject { health = 40 + ismonster + nogravity }
Tough : Walker { + immunetodeath }
Shielded : Walker { + immunetomonsters + immunetoenvironment }
Armoured : Walker { + immunetodamage }
Unblinking : Walker { + nodamageblink }
Proud : Walker { + noscorebonus }
Gunner : MapObject { script = "recorder.txt" + nogravity }
Bolt : MapObject { + ismissile + nogravity script = "recorder.txt" }
Gem : MapObject { + istreasure }
Goblet : Gem { script = "recorder.txt" + nogravity }
GibBonusParticle : ParticleObject { lifetime = 10 }
)";

// Three skills: plain, fast and hard-hitting, and both "very" flags too.
const char* const SKILLS = R"(
{ name = "Plain" difficulty = easy }
{ name = "Fast" difficulty = medium + fastspeed + highdamage }
{ name = "Fastest" difficulty = hard + fastspeed + veryfastspeed + highdamage + veryhighdamage }
)";

// A new object, its script run once so that its counters start at 0.
CMapObject* Make(const char* type)
{
    // A type that fails to spawn comes back as null without a tick. Types with no script are not
    // ticked, since there are no counters to set up.
    CMapObject* object = MonsterWorld::Spawn(type, 0, 0, 0);
    if (object && object->script)
        object->Tick();
    return object;
}

// Goes through the type's own Damage, the same path the game takes. The answer is whether the hit
// counted. The damage cases show it can be false while health still drops: a corpse at 0 hit for
// 10 ends at -10 and answers false.
bool Damage(CMapObject* target, CObject* attacker, int32_t amount, uint32_t flags = 0)
{
    return target->type->Damage(target, attacker, amount, flags);
}

// The event name is the script variable's name. For an object with no script the cases expect -1,
// so that is what a read gives there.
int32_t Count(const CMapObject* object, const char* event)
{
    return MonsterWorld::Variable(object, event);
}

// Each test gets a fresh world holding RULE_TYPES and the recorder script under the name the types
// ask for.
class MapObjectRules : public testing::Test {
protected:
    void SetUp() override
    {
        m_world = std::make_unique<MonsterWorld>(RULE_TYPES, std::vector<GameFile>{{"recorder.txt", RECORDER}});
    }
    void TearDown() override
    {
        // The cheat is a cvar that outlives the world. A test that fails between setting and
        // clearing it would otherwise leave every later hit gibbing.
        cht_instagib.SetValue(false);
        m_world.reset();
    }
    std::unique_ptr<MonsterWorld> m_world;
};

TEST_F(MapObjectRules, PropertiesByNameInTheirStoredUnits)
{
    CMapObject* walker = Make("Walker");
    ASSERT_NE(walker, nullptr);
    // Names match without regard to case ("HEALTH"). Lengths read in 16.16 fixed point (radius 8
    // gives 8 << 16), and knockback 2 reads as 8192. Speed and damage read the first entries of
    // their lists, 1 << 16 and 4.
    const struct {
        const char* name;
        int32_t value;
    } reads[] = {{"health", 40},      {"HEALTH", 40},          {"criticalhealth", 10}, {"gibhealth", -40},
                 {"damage", 4},       {"knockback", 8192},     {"radius", 8 << 16},    {"height", 16 << 16},
                 {"projectileheight", 10 << 16}, {"stunchance", 7}, {"speed", 1 << 16}, {"numprojectiles", 3},
                 {"volume", 100}};
    for (const auto& read : reads)
        EXPECT_EQ(walker->GetIntProperty(read.name), read.value) << read.name;
    // Each write gives a value in script units and the stored form it should read back as. Radius
    // 3 becomes 196608 (3 << 16) and knockback 2 becomes 8192. A volume of 7 is accepted, yet 100
    // is read back.
    const struct {
        const char* name;
        int32_t value;
        int32_t stored;
    } writes[] = {{"health", 12, 12},      {"criticalhealth", 3, 3}, {"gibhealth", -9, -9},
                  {"knockback", 2, 8192},  {"radius", 3, 196608},    {"height", 5, 5 << 16},
                  {"stunchance", 50, 50},  {"numprojectiles", 9, 9}, {"volume", 7, 100}};
    for (const auto& write : writes) {
        walker->SetIntProperty(write.name, write.value);
        EXPECT_EQ(walker->GetIntProperty(write.name), write.stored) << write.name;
    }
    // What the front end reads: the health against the type's full health.
    MapObjectVitals vitals{};
    // Health and gib health come from the object, so they show the values just written (12 and
    // -9). Full health comes from the type, so it stays 40.
    ASSERT_TRUE(MAPOBJECT_GetVitals(walker, vitals));
    EXPECT_EQ(vitals.health, 12);
    EXPECT_EQ(vitals.fullHealth, 40);
    EXPECT_EQ(vitals.gibHealth, -9);
    EXPECT_EQ(vitals.monster, 1);
    EXPECT_EQ(vitals.boss, 0);
    EXPECT_STREQ(vitals.displayName, "Walker");
    // A bare CObject is no map object, so the vitals call refuses it.
    CObject plain;
    EXPECT_FALSE(MAPOBJECT_GetVitals(&plain, vitals));

    // The strings come back exactly as quoted in Walker's definition.
    const struct {
        const char* name;
        const char* value;
    } texts[] = {{"displayname", "Walker"}, {"projectile", "Bolt"}, {"decal", "Scorch"}, {"hitdecal", "Blood"}};
    for (const auto& text : texts)
        EXPECT_STREQ(walker->GetStringProperty(text.name), text.value) << text.name;

    // Unknown names, and the values that are read but never written.
    const struct {
        // Each call wraps one access that must throw; error holds the exact text expected.
        std::function<void()> call;
        const char* error;
    } errors[] = {
        {[walker] { walker->GetIntProperty("colour"); },
         "CMapObject::GetIntProperty: Unknown int property \"colour\" in object \"Walker\"!"},
        {[walker] { walker->SetIntProperty("speed", 1); },
         "CMapObject::SetIntProperty: Unknown int property \"speed\" in object \"Walker\"!"},
        {[walker] { walker->SetIntProperty("damage", 1); },
         "CMapObject::SetIntProperty: Unknown int property \"damage\" in object \"Walker\"!"},
        {[walker] { walker->SetIntProperty("projectileheight", 1); },
         "CMapObject::SetIntProperty: Unknown int property \"projectileheight\" in object \"Walker\"!"},
        {[walker] { walker->GetStringProperty("health"); },
         "CMapObject::GetStringProperty: Unknown string property \"health\" in object \"Walker\"!"},
    };
    // If a call returns instead of throwing, the expected text is reported as the failure. Speed,
    // damage and projectileheight can be read, yet a write to them is refused as an unknown
    // property.
    for (const auto& error : errors) {
        try {
            error.call();
            ADD_FAILURE() << error.error;
        } catch (const CRecoverableError& thrown) {
            EXPECT_STREQ(thrown.Text(), error.error);
        }
    }
}

TEST_F(MapObjectRules, SpeedAndDamageFollowTheSkillsFlagsTheVeryFlagWinning)
{
    // The fixture's world has no skill file, so it is replaced by a world whose package carries
    // skilldef/test.txt.
    m_world.reset();
    m_world = std::make_unique<MonsterWorld>(RULE_TYPES, std::vector<GameFile>{{"recorder.txt", RECORDER}}, "",
                                             std::vector<GameFile>{{"skilldef/test.txt", SKILLS}});
    // The skill table comes from the package as well.
    SKILL_Destruct();
    SKILL_Construct();
    // Rebuilding the skill table makes it read the package's three skills.
    ASSERT_EQ(SKILL_GetNumSkills(), 3);
    CMapObject* walker = Make("Walker");
    // gm_skill is a cvar that outlives the world, so it is put back at the end.
    const int32_t previous = gm_skill.GetValue();
    const struct {
        int32_t skill;
        int32_t speed, damage;
    } cases[] = {{0, 1 << 16, 4}, {1, 2 << 16, 5}, {2, 3 << 16, 6}};
    // Skill 0 has no flags and gives speed 1 << 16 and damage 4. Skill 1, fast and high-damage,
    // gives 2 << 16 and 5. Skill 2 also sets both "very" flags and gives 3 << 16 and 6, so each
    // "very" flag wins over its plain one.
    for (const auto& c : cases) {
        gm_skill.SetValue(c.skill);
        EXPECT_EQ(walker->GetSpeed(), c.speed) << c.skill;
        EXPECT_EQ(walker->GetDamage(), c.damage) << c.skill;
    }
    gm_skill.SetValue(previous);
    // No skill table is left behind for later tests.
    SKILL_Destruct();
}

TEST_F(MapObjectRules, DamageHurtsKillsAndGibsWithTheirEvents)
{
    // Worked against Walker's gib health of -40. A hit of 15 leaves 40 - 15 = 25 and is only
    // "damaged". A hit of 50 leaves -10, still above -40, so it is a kill. A hit of 100 leaves
    // -60, at or below -40, so it is a gib alone, with no kill event.
    struct Case {
        const char* what;
        const char* type;
        int32_t health;     // before
        int32_t amount;
        uint32_t flags;
        // What Damage answers. It is false for immune targets and for corpses, even when a
        // corpse's health still changes.
        bool taken;
        int32_t after;
        // These are -1 for the script-less Dummy, which has no variables to count in.
        int damaged, killed, gibbed;
        // Whether the intermission kill counter reads 1 after the hit. Kills are reset before each
        // case.
        bool countedKill;
    } cases[] = {
        {"a hit", "Walker", 40, 15, 0, true, 25, 1, 0, 0, false},
        {"a kill", "Walker", 40, 50, 0, true, -10, 0, 1, 0, true},
        {"a gib", "Walker", 40, 100, 0, true, -60, 0, 0, 1, true},
        {"the killing kind", "Walker", 40, 1, DAMAGE_KILL, true, 0, 0, 1, 0, true},
        {"no script: hurt, no events, no kill counted", "Dummy", 40, 50, 0, true, -10, -1, -1, -1, false},
        {"immune to death at 1", "Tough", 1, 20, 0, false, 1, 0, 0, 0, false},
        {"immune to death above 1", "Tough", 5, 20, 0, true, 1, 1, 0, 0, false},
        {"immune to damage", "Armoured", 40, 20, 0, false, 40, 0, 0, 0, false},
        {"immune to the world", "Shielded", 40, 20, DAMAGE_ENVIRONMENT, false, 40, 0, 0, 0, false},
        {"a corpse hit, above its gib health", "Walker", 0, 10, 0, false, -10, 0, 0, 0, false},
        {"a corpse gibbed", "Walker", -10, 35, 0, false, -45, 0, 0, 1, false},
        {"a gibbed corpse is left alone", "Walker", -45, 35, 0, false, -45, 0, 0, 0, false},
    };
    // Each case starts from a fresh object with its health set directly. The object is then
    // removed and the world ticked once, so the next case starts without it.
    for (const Case& c : cases) {
        CMapObject* target = Make(c.type);
        target->health = c.health;
        INTERMISSION_ResetKills();
        EXPECT_EQ(Damage(target, nullptr, c.amount, c.flags), c.taken) << c.what;
        EXPECT_EQ(target->health, c.after) << c.what;
        EXPECT_EQ(Count(target, "damaged"), c.damaged) << c.what;
        EXPECT_EQ(Count(target, "killed"), c.killed) << c.what;
        EXPECT_EQ(Count(target, "gibbed"), c.gibbed) << c.what;
        EXPECT_EQ(INTERMISSION_GetKills(), c.countedKill ? 1 : 0) << c.what;
        OBJECT_RemoveObject(target);
        MonsterWorld::Tick(1);
    }
}

TEST_F(MapObjectRules, BlinkCooldownAndTheOwnersOfAProjectile)
{
    // A hit sets countdownA to 5, except on a type with nodamageblink, where it stays 0.
    CMapObject* walker = Make("Walker");
    EXPECT_TRUE(Damage(walker, nullptr, 1));
    EXPECT_EQ(walker->countdownA, 5);
    CMapObject* steady = Make("Unblinking");
    EXPECT_TRUE(Damage(steady, nullptr, 1));
    EXPECT_EQ(steady->countdownA, 0);

    // The world hurts once in 30 ticks.
    EXPECT_TRUE(Damage(walker, nullptr, 1, DAMAGE_ENVIRONMENT));
    EXPECT_EQ(walker->environmentCooldown, 30);
    EXPECT_FALSE(Damage(walker, nullptr, 1, DAMAGE_ENVIRONMENT));
    // The cooldown drops one per world tick, so 30 ticks bring it to 0 and the next environment
    // hit lands.
    MonsterWorld::Tick(30);
    EXPECT_EQ(walker->environmentCooldown, 0);
    EXPECT_TRUE(Damage(walker, nullptr, 1, DAMAGE_ENVIRONMENT));

    // A bolt fired by a monster does nothing to what monsters cannot hurt:
    // the owner walk reaches the monster through the bolt's parent.
    CMapObject* shielded = Make("Shielded");
    CMapObject* bolt = Make("Bolt");
    bolt->AttachTo(walker);
    EXPECT_FALSE(Damage(shielded, bolt, 10));
    EXPECT_EQ(shielded->health, 40);
    // Fired by what is no monster, it hurts, and the hurt one hears of the
    // shooter, not of the bolt.
    CMapObject* gunner = Make("Gunner");
    bolt->AttachTo(gunner);
    EXPECT_TRUE(Damage(shielded, bolt, 10));
    EXPECT_EQ(shielded->health, 30);
    EXPECT_EQ(shielded->activator, gunner);
    // A loop of parents ends.
    gunner->parent = bolt;
    EXPECT_TRUE(Damage(shielded, bolt, 1));
}

TEST_F(MapObjectRules, AKillByThePlayerScoresChainsAndTellsTheHunters)
{
    // A player of its own, and two walkers hunting a third.
    CPlayer* player = dynamic_cast<CPlayer*>(OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)), player) << "one player only";
    CMapObject* prey = Make("Walker");
    CMapObject* hunters[2] = {Make("Walker"), Make("Walker")};
    for (CMapObject* hunter : hunters)
        hunter->target = prey;

    // Walker's pointreward of 100 goes to the player. The kill starts a chain of 1, and each
    // hunter hears of the prey's death and drops it as a target.
    EXPECT_TRUE(Damage(prey, player, 50));
    EXPECT_EQ(Count(prey, "killed"), 1);
    EXPECT_EQ(prey->parent, player) << "the dead go with their killer";
    EXPECT_EQ(player->score, 100u);
    EXPECT_EQ(player->killChain, 1u);
    EXPECT_EQ(player->levelBestChain, 1u);
    EXPECT_EQ(player->chainKills, 1u);
    for (CMapObject* hunter : hunters) {
        EXPECT_EQ(hunter->target, nullptr);
        EXPECT_EQ(Count(hunter, "targetDied"), 1);
    }

    // A gib by the player gives 50 points more; with the instagib cheat
    // every hit gibs.
    cht_instagib.SetValue(true);
    CMapObject* second = Make("Walker");
    EXPECT_TRUE(Damage(second, player, 1));
    EXPECT_EQ(Count(second, "gibbed"), 1);
    EXPECT_EQ(player->score, 250u);
    EXPECT_EQ(player->killChain, 2u);
    EXPECT_EQ(player->chainGibs, 1u);
    cht_instagib.SetValue(false);

    // Without the score bonus: the reward, but no chain.
    CMapObject* proud = Make("Proud");
    EXPECT_TRUE(Damage(proud, player, 100));
    EXPECT_EQ(player->score, 350u);
    EXPECT_EQ(player->killChain, 2u);
}

TEST_F(MapObjectRules, MonstersAndTreasureAreCountedAsTheyComeAndGo)
{
    // Read first because the world may already count others; only the change of one is checked.
    const int32_t monsters = INTERMISSION_GetNumMonsters(), treasure = INTERMISSION_GetTreasureTotal();
    CMapObject* walker = Make("Walker");
    CMapObject* gem = Make("Gem");
    EXPECT_EQ(INTERMISSION_GetNumMonsters(), monsters + 1);
    EXPECT_EQ(INTERMISSION_GetTreasureTotal(), treasure + 1);
    OBJECT_RemoveObject(walker);
    OBJECT_RemoveObject(gem);
    EXPECT_EQ(INTERMISSION_GetNumMonsters(), monsters);
    EXPECT_EQ(INTERMISSION_GetTreasureTotal(), treasure);
}

TEST_F(MapObjectRules, ARemovedObjectLeavesNoReferenceBehind)
{
    CMapObject* holder = Make("Walker");
    CMapObject* gone = Make("Walker");
    CMapObject* stays = Make("Walker");
    // An index of 2 points at an entry that the removal takes away.
    holder->patrolPoints = {stays, gone, gone};
    holder->patrolIndex = 2;
    holder->children = {gone, stays};
    holder->target = holder->parent = holder->activator = holder->standingObject = holder->faceAction = gone;
    holder->struckObject = holder->collector = gone;
    holder->contacts = {gone, stays};
    holder->struckBy = {gone};
    holder->scriptState.linkedObject = gone;
    holder->lightLinks = {LightLink{gone, 1, 1, 8}, LightLink{stays, 1, 1, 8}};
    holder->objectsInRange = {gone};
    holder->lightsInRange = {gone};
    OBJECT_RemoveObject(gone);
    // The references are cleared by the tick that follows the removal.
    MonsterWorld::Tick(1);
    EXPECT_EQ(holder->patrolPoints, (std::vector<CObject*>{stays}));
    // Only stays is left in the list, so the index is brought back to 0, within the list.
    EXPECT_EQ(holder->patrolIndex, 0) << "within the list";
    EXPECT_EQ(holder->children, (std::vector<CObject*>{stays}));
    for (CObject* single : {holder->target, holder->parent, holder->activator, holder->standingObject,
                            holder->faceAction, holder->struckObject, holder->collector,
                            holder->scriptState.linkedObject})
        EXPECT_EQ(single, nullptr);
    EXPECT_EQ(holder->contacts, (std::vector<CMapObjectBase*>{stays}));
    EXPECT_TRUE(holder->struckBy.empty());
    ASSERT_EQ(holder->lightLinks.size(), 1u);
    EXPECT_EQ(holder->lightLinks[0].light, stays);
    EXPECT_TRUE(holder->objectsInRange.empty());
    EXPECT_TRUE(holder->lightsInRange.empty());

    // The last patrol point gone: no index.
    OBJECT_RemoveObject(stays);
    MonsterWorld::Tick(1);
    EXPECT_TRUE(holder->patrolPoints.empty());
    EXPECT_EQ(holder->patrolIndex, -1);
}

// A running map of one room with a player: "give" and "summon", and the
// checks that need walls and the trees.
class RunningMap : public testing::Test {
protected:
    // The player starts at yaw 0x40000000, which the summon test treats as facing +x. The console
    // and the front end are reset so that LastLine and the medal cap start fresh.
    void SetUp() override
    {
        FixtureMap map = FIXTURE_Room(256, 128);
        map.things.push_back({"PlayerStart", FIXTURE_ThingRecord(0, 0, 0, 0x40000000)});
        m_world = std::make_unique<MonsterWorld>(RULE_TYPES, std::vector<GameFile>{{"recorder.txt", RECORDER}},
                                                 FIXTURE_Encode(map));
        CONSOLE_Clear();
        TEST_ResetFrontEnd();
    }
    void TearDown() override
    {
        // give bundles queue commands; cleared here so that none carry over into the next test.
        COMMAND_ClearQueue();
        m_world.reset();
    }
    // The command name is the first argument, as typed at the console. The handler is called
    // directly, not queued. The pointers point into words, which outlives the call. A failed
    // ASSERT returns only from Run.
    static void Run(const std::vector<std::string>& words)
    {
        CommandArgs args;
        for (const std::string& word : words)
            args.push_back(const_cast<char*>(word.c_str()));
        ConsoleCommand* command = COMMAND_FindCommand(words[0].c_str());
        ASSERT_NE(command, nullptr) << words[0];
        command->GetHandler()(args);
    }
    static std::string LastLine()
    {
        char line[CONSOLE_LINE_SIZE] = "";
        return CONSOLE_GetNumLogLines() > 0 && CONSOLE_GetLogLine(0, line) ? line : "";
    }

    std::unique_ptr<MonsterWorld> m_world;
};

TEST_F(RunningMap, GiveTakesTheWordsAndCostsTheRunItsMedals)
{
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    player->episodeStarted = 1;
    Run({"give"});
    EXPECT_EQ(LastLine(), "Usage: give <type> [amount]");
    Run({"give", "Nothing"});
    EXPECT_EQ(LastLine(), "Unknown type, \"Nothing\"!");
    // Errors in the arguments leave the medal cap where the front-end reset put it.
    EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_RUVOVAZI));
    // What has no give slot is no map object to give.
    Run({"give", "ParticleObject"});
    EXPECT_EQ(LastLine(), "Type \"ParticleObject\" isn't a map object!");
    EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_RUVOVAZI));
    EXPECT_EQ(player->episodeStarted, 1);
    // A type with a give slot is offered to the player; the run is tainted.
    Run({"give", "health"});
    EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_BRONZE));
    EXPECT_EQ(player->episodeStarted, 0);
    // The bundles are queued as commands of their own.
    Run({"give", "weapons"});
    // "weapons" and "all" each queue 9 commands, and "ammo" queues 4. Each count is checked with
    // the queue emptied first.
    EXPECT_EQ(COMMAND_GetNumQueued(), 9u);
    COMMAND_ClearQueue();
    Run({"give", "ammo"});
    EXPECT_EQ(COMMAND_GetNumQueued(), 4u);
    COMMAND_ClearQueue();
    Run({"give", "all"});
    EXPECT_EQ(COMMAND_GetNumQueued(), 9u);
    COMMAND_ClearQueue();
    // Only in a normal game.
    TEST_ResetFrontEnd();
    GAME_SetGameMode(1);
    Run({"give", "health"});
    EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_RUVOVAZI));
}

TEST_F(RunningMap, SummonPlacesAMapObjectInFrontOfThePlayer)
{
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    Run({"summon"});
    EXPECT_EQ(LastLine(), "Usage: summon <type>");
    Run({"summon", "thepower"});
    EXPECT_EQ(LastLine(), "I summon the power! Run! RUN!");
    Run({"summon", "Nothing"});
    EXPECT_EQ(LastLine(), "Unknown type, \"Nothing\"!");
    // Counted before the failed summons; after one tick no object has been added.
    const int32_t before = OBJECT_GetNumObjects();
    // An editor camera makes nothing, a particle is no map object.
    Run({"summon", "EditorCamera"});
    EXPECT_EQ(LastLine(), "Type \"EditorCamera\" isn't a map object!");
    Run({"summon", "ParticleObject"});
    EXPECT_EQ(LastLine(), "Type \"ParticleObject\" isn't a map object!");
    MonsterWorld::Tick(1);
    EXPECT_EQ(OBJECT_GetNumObjects(), before);

    Run({"summon", "Walker"});
    // The newest object is taken to be the last one in the object list.
    CMapObject* walker = MAPOBJECT_GetMapObject(OBJECT_GetObject(OBJECT_GetNumObjects() - 1));
    ASSERT_NE(walker, nullptr);
    EXPECT_STREQ(walker->type->name, "Walker");
    // The player faces +x: the walker stands its radius, the player's and
    // 8 units away along x.
    EXPECT_EQ(walker->position.x, player->position.x + player->radius + walker->radius + 0x80000);
    EXPECT_EQ(walker->position.z, player->position.z);
    EXPECT_EQ(walker->angles[0], player->angles[0]);
    EXPECT_EQ(walker->angles[1], 0u);
    // A summoned object is already placed in the quadtree.
    EXPECT_FALSE(walker->quadtreeLeaves.empty());
    EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_BRONZE));
}

TEST_F(RunningMap, ANewProjectileStrikesTheWallOrTheObjectItStartsIn)
{
    CMapObject* shooter = MonsterWorld::Spawn("Gunner", 0, 20, 0);
    CMapObject* target = MonsterWorld::Spawn("Walker", 100, 20, 0);
    MonsterWorld::Tick(1);
    struct Case {
        const char* what;
        float x;
        int wall, object;
    } cases[] = {{"in the open", 50, 0, 0}, {"beyond the wall", 300, 1, 0}, {"in the target", 96, 0, 1}};
    // The room reaches 256 units from its centre, so x 300 is beyond the wall. At x 96 the bolt
    // lies inside the walker at 100, whose radius is 8. Each bolt is ticked once to set up its
    // counters, then given its shooter before the check.
    for (const Case& c : cases) {
        CMapObject* bolt = MonsterWorld::Spawn("Bolt", c.x, 20, 0);
        bolt->Tick();
        bolt->AttachTo(shooter);
        MAPOBJECT_CheckNewProjectile(shooter, bolt);
        EXPECT_EQ(Count(bolt, "struckWall"), c.wall) << c.what;
        EXPECT_EQ(Count(bolt, "struckObject"), c.object) << c.what;
        EXPECT_EQ(bolt->struckObject, c.object ? target : nullptr) << c.what;
        OBJECT_RemoveObject(bolt);
    }
    // Only the third case strikes the target, so it counts one in all.
    EXPECT_EQ(Count(target, "struckBy"), 1);
}

TEST_F(RunningMap, AFlyingMissileStrikesWhatItOverlapsAStillOneDoesNot)
{
    CMapObject* target = MonsterWorld::Spawn("Walker", 100, 20, 0);
    CMapObject* bolt = MonsterWorld::Spawn("Bolt", 96, 20, 0);
    MonsterWorld::Tick(1);
    // Overlapping alone strikes nothing while the bolt has no velocity.
    EXPECT_EQ(Count(bolt, "struckObject"), 0) << "standing still";
    // A velocity of 1, a 65536th of a unit, is enough to count as flying.
    bolt->velocity = {0, 0, 1};
    bolt->Tick();
    EXPECT_EQ(Count(bolt, "struckObject"), 1);
    EXPECT_EQ(Count(target, "struckBy"), 1);
    EXPECT_EQ(bolt->struckObject, target);
}

TEST_F(RunningMap, TheActionAnObjectNamesStartsByItsTag)
{
    CMapObject* walker = Make("Walker");
    TEXT_Copy(walker->thingName, "NoSuchAction");
    try {
        MAPOBJECT_ActivateAction(walker);
        ADD_FAILURE() << "started";
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "MAPOBJECT_ActivateAction: Unknown action \"NoSuchAction\"!");
    }
    // A tag of 0, or beyond 65535, starts nothing and is no error.
    TEXT_Copy(walker->thingName, "FaceActionObject");
    const int32_t before = OBJECT_GetNumObjects();
    // A tag of 0, one above 65535, or no number at all creates no object.
    for (const char* tag : {"0", "65536", "x"}) {
        TEXT_Copy(walker->thingProperties[0], tag);
        MAPOBJECT_ActivateAction(walker);
        EXPECT_EQ(OBJECT_GetNumObjects(), before) << tag;
    }
    // A death starts it when the action waits for one.
    walker->thingByte = 1;
    TEXT_Copy(walker->thingName, "NoSuchAction");
    EXPECT_THROW(Damage(walker, nullptr, 100), CRecoverableError);
}

// A treasure picked up (counted found) stays among the treasure placed when
// it goes; restored, it is counted once still, and can be found again.
TEST_F(RunningMap, AFoundTreasureStaysInTheTotal)
{
    const int32_t treasure = INTERMISSION_GetTreasureTotal();
    CMapObject* found = Make("Goblet");
    CMapObject* lost = Make("Goblet");
    ASSERT_EQ(INTERMISSION_GetTreasureTotal(), treasure + 2);
    found->treasureFound = true;
    // Restoring keeps the treasure in the total and clears its found flag, so it can be found
    // again.
    GAMEWORLD_RunAICommand(found, "restoreself", true);
    EXPECT_EQ(INTERMISSION_GetTreasureTotal(), treasure + 2);
    EXPECT_FALSE(found->treasureFound);
    found->treasureFound = true;
    OBJECT_RemoveObject(found);
    EXPECT_EQ(INTERMISSION_GetTreasureTotal(), treasure + 2);
    // found, removed while found, stays in the total; lost drops out of it.
    OBJECT_RemoveObject(lost); // never found: no longer placed
    EXPECT_EQ(INTERMISSION_GetTreasureTotal(), treasure + 1);
}

TEST_F(RunningMap, RestoreSelfPutsTheObjectBackAsItsPlacementMadeIt)
{
    CMapObject* walker = MonsterWorld::Spawn("Walker", 10, 30, 20);
    CMapObject* post = Make("Gunner");
    walker->Tick();
    TEXT_Copy(walker->thingName, "SampleDoor");
    TEXT_Copy(walker->thingProperties[2], "kept");
    walker->tag = 9;
    walker->thingFlags = 0x4;
    // The placed flag, the tag, the thing fields and the patrol post are what the restore is
    // expected to keep.
    walker->mapFlags |= MAPOBJECT_PLACED;
    walker->patrolPoints = {post};
    walker->patrolIndex = -1;
    walker->AttachTo(post);
    walker->health = -5;
    walker->SetPosition(100 << 16, 50 << 16, 0);
    const int32_t damaged = Count(walker, "damaged");
    // At -5 the walker is already a corpse above its gib health of -40, so a hit of 1 is refused.
    EXPECT_TRUE(Damage(walker, nullptr, 1) == false);
    const int32_t kills = INTERMISSION_GetKills(), monsters = INTERMISSION_GetNumMonsters();
    GAMEWORLD_RunAICommand(walker, "restoreself", true);
    EXPECT_EQ(walker->health, 40);
    EXPECT_EQ(walker->position.x, 10 << 16) << "back where it was placed";
    EXPECT_EQ(walker->position.z, 20 << 16);
    EXPECT_STREQ(walker->thingName, "SampleDoor");
    EXPECT_STREQ(walker->thingProperties[2], "kept");
    EXPECT_EQ(walker->tag, 9);
    EXPECT_EQ(walker->thingFlags, 0x4u);
    EXPECT_TRUE(walker->mapFlags & MAPOBJECT_PLACED);
    // An index of -1 comes back as 0, the first patrol point.
    EXPECT_EQ(walker->patrolIndex, 0);
    EXPECT_EQ(walker->parent, post);
    EXPECT_EQ(Count(walker, "damaged"), damaged) << "its variables kept";
    // A dead monster takes its kill back, once; the set-up takes it out of
    // the monster count and counts it again.
    EXPECT_EQ(INTERMISSION_GetKills(), kills - 1);
    EXPECT_EQ(INTERMISSION_GetNumMonsters(), monsters);
}

TEST(MapObjectCommands, NothingHappensOutsideARunningMap)
{
    // This world is built with no map, so it has no running map.
    MonsterWorld world(RULE_TYPES, {{"recorder.txt", RECORDER}});
    CONSOLE_Clear();
    CommandArgs args{const_cast<char*>("give")};
    // Both commands get only their own word and print nothing without a running map.
    MAPOBJECT_Give(args);
    MAPOBJECT_Summon(args);
    EXPECT_EQ(CONSOLE_GetNumLogLines(), 0);
}

} // namespace
