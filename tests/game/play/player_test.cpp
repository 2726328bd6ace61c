// The player's points and extra lives, its flags with the cheats, its
// damage with armour, power-ups and the blast guard, its death and the two
// console commands that kill, the landing, the chain sounds, the number
// format and the rumble.
#include "core/command.h"
#include "core/cvars.h"
#include "core/game.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/camera.h"
#include "game/frontend/story/title.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "tests/game/play/monster_world.h"
#include "tests/game/play/player_world.h"
#include "tests/support/hearing_sound.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A HUD message slot shows (its text, or its picture alone).
bool Shown(int32_t slot)
{
    // A slot counts as shown whenever its state is nonzero, whatever its text; tests reset the HUD
    // first, so only the current case's message counts.
    return HUD_GetState().slots[slot].state != 0;
}

bool Heard(const std::string& event)
{
    // Matches an exact event name among all those recorded so far, so an event heard earlier in
    // the same test still counts.
    const Strings events = MonsterWorld::GameEvents();
    return std::find(events.begin(), events.end(), event) != events.end();
}

void RunCommand(const char* name)
{
    // The arguments hold only the command's name; const is cast off just to fit CommandArgs.
    CommandArgs args{const_cast<char*>(name)};
    ConsoleCommand* command = COMMAND_FindCommand(name);
    // On failure the ASSERT returns from this helper, so the handler is never called through a
    // null command.
    ASSERT_NE(command, nullptr) << name;
    command->GetHandler()(args);
}

class PlayerRules : public PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        // Every PlayerRules test starts on the default room, already loaded and running, in a
        // normal game.
        Load();
    }
    bool Hurt(int32_t amount, uint32_t kind = 0, CObject* inflictor = nullptr)
    {
        // The hit goes through the player type's Damage slot, the route any hit takes; the result
        // says whether the damage was taken, and a null inflictor means a hit with no source
        // object.
        return Player().type->Damage(&Player(), inflictor, amount, kind);
    }
};

} // namespace

TEST_F(PlayerRules, TheHeroReplacesThePlayerWithItsKeysAndStartItems)
{
    CPlayer& player = Player();
    // The name is Hero, not Player: the replacing type was applied to the spawned player.
    EXPECT_STREQ(player.type->name, "Hero");
    EXPECT_EQ(player.GetSpeed(), HERO_SPEED);
    EXPECT_EQ(player.viewHeight, HERO_VIEW_HEIGHT);
    EXPECT_EQ(player.maxHealth, 100);
    EXPECT_EQ(player.maxArmorBonus, 100);
    EXPECT_FLOAT_EQ(player.GetMass(), 2.0f);
    EXPECT_TRUE(player.GetFlags() & MAPOBJECT_COLLECTS) << "+picksupitems";
    ASSERT_EQ(player.inventory.size(), 1u) << "the start items";
    EXPECT_STREQ(player.inventory[0]->type->name, "Shells");
    EXPECT_EQ(player.lives, 3);
    // The first extra life comes at 25000 points.
    EXPECT_EQ(player.nextExtraLife, 25000u);
    ASSERT_NE(PLAYER_GetCamera(), nullptr);
}

// The lives a game begins with: three, thirty once the title's code was
// typed (for that one game), none in the attack modes, which leave the code
// for a later normal game.
TEST_F(PlayerRules, ANewGameBeginsWithThreeLivesOrThirtyAfterTheTitlesCode)
{
    // The cases run in order on one fixture, and the title's code carries from one case to the
    // next: the time attack leaves it set, so the normal game after it still begins with 30.
    const struct {
        const char* what;
        uint32_t mode;
        bool code;
        int32_t lives;
        bool codeLeft;
    } cases[] = {
        {"a normal game", 0, false, 3, false},
        {"a normal game after the code", 0, true, 30, false},
        {"the next game", 0, false, 3, false},
        {"a time attack after the code", 1, true, 0, true},
        {"a normal game after that", 0, false, 30, false},
        {"a score attack", 2, false, 0, false},
    };
    for (const auto& c : cases) {
        if (c.code)
            TITLE_SetLivesCodeEntered(true);
        GAME_SetGameMode(c.mode);
        PLAYER_ClearCarriedState();
        ASSERT_TRUE(MAP_ChangeMap("test"));
        ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
        EXPECT_EQ(Player().lives, c.lives) << c.what;
        // Only a normal game uses the code up: it is gone after the second case but still set
        // after the time attack.
        EXPECT_EQ(TITLE_GetLivesCodeEntered(), c.codeLeft) << c.what;
    }
    // The code and the mode are global, so both are put back for later tests.
    TITLE_SetLivesCodeEntered(false);
    GAME_SetGameMode(0);
}

TEST_F(PlayerRules, PointsGiveExtraLivesOnlyInANormalGame)
{
    // Each threshold lies 50000 past the one before: 20000 + 110000 = 130000 crosses 25000, 75000
    // and 125000, so three lives are added to three and the next threshold is 175000; modes 1 and
    // 4 add nothing and leave it at 25000.
    const struct {
        uint32_t from;
        int32_t points;
        uint32_t mode;
        int32_t lives;
        uint32_t next;
    } cases[] = {
        {0, 24999, 0, 3, 25000},          {0, 25000, 0, 4, 75000},
        {20000, 110000, 0, 6, 175000},    // 25000, 75000 and 125000 at once
        {20000, 110000, 1, 0, 25000},     {20000, 110000, 4, 0, 25000},
    };
    for (const auto& c : cases) {
        GAME_SetGameMode(c.mode);
        CPlayer& player = Player();
        // Lives start as a new game would give them: three in a normal game, none in the others.
        player.lives = c.mode == 0 ? 3 : 0;
        player.score = c.from;
        // AddPoints moves the threshold, so it is set back for each case.
        player.nextExtraLife = 25000;
        HUD_Reset();
        player.AddPoints(c.points);
        EXPECT_EQ(player.lives, c.lives) << c.from << "+" << c.points << " mode " << c.mode;
        EXPECT_EQ(player.nextExtraLife, c.next) << c.from << "+" << c.points;
        const HudMessage message = HUD_GetState().slots[0];
        // Whether one life or three were added, slot 0 shows the same single message; more than
        // three lives stands for any life gained.
        EXPECT_EQ(message.state != 0 && std::string(message.text) == "Extra life!", c.lives > 3)
            << "the message however many lives";
    }
    GAME_SetGameMode(0);
}

TEST_F(PlayerRules, CheatsAddTheirBitsOnlyInANormalGame)
{
    CPlayer& player = Player();
    // The cheats add bits to the player's own flags and never replace them.
    const uint32_t own = player.mapFlags;
    const struct {
        CBoolCVar* cheat;
        uint32_t bits;
    } cases[] = {{&cht_invulnerable, 0x800}, {&cht_fly, 0x1}, {&cht_ghost, 0x13}, {&cht_freeze, 0x200},
                 {&cht_notarget, 0x2000000}};
    for (const auto& c : cases) {
        c.cheat->SetValue(true);
        EXPECT_EQ(player.GetFlags(), own | c.bits) << c.cheat->GetName();
        // The cheat is still set, but in mode 2 GetFlags adds none of its bits.
        GAME_SetGameMode(2);
        EXPECT_EQ(player.GetFlags(), own) << c.cheat->GetName();
        GAME_SetGameMode(0);
        // Only one cheat is set at a time, so each case sees only its own bits.
        c.cheat->SetValue(false);
    }
}

TEST_F(PlayerRules, DamageFollowsArmourKindsAndWarnings)
{
    // The armour takes half a plain hit and the health the other half: 30 on 30 health and 40
    // armour costs 15 of each (15 and 25 left); with 4 armour the health still loses 15 (100 to
    // 85) and the armour drops only to 0. Kind 1 goes around the armour, and kind 2 kills whatever
    // the health. The warning in slot 3 shows when health drops from 30 or 40 to 20 or below, but
    // not from 20 down and not on a killing hit.
    const struct {
        const char* what;
        int32_t health, armor, amount;
        uint32_t kind;
        bool taken;
        int32_t healthAfter, armorAfter;
        bool danger;
    } cases[] = {
        {"30 on 30 kills", 30, 0, 30, 0, true, 0, 0, false},
        {"armour halves", 30, 40, 30, 0, true, 15, 25, true},
        {"ignores armour", 30, 40, 10, 1, true, 20, 40, true},
        {"kills outright", 90, 40, 1, 2, true, 0, 40, false},
        {"the danger line crossed", 40, 0, 20, 0, true, 20, 0, true},
        {"already below it", 20, 0, 5, 0, true, 15, 0, false},
        {"armour never below 0", 100, 4, 30, 0, true, 85, 0, false},
    };
    for (const auto& c : cases) {
        CPlayer& player = Player();
        player.health = c.health;
        player.armor = c.armor;
        // The case before may have killed the player, and Damage refuses the dead, so the flag is
        // cleared first.
        player.mapFlags &= ~PLAYER_DEAD;
        HUD_Reset();
        EXPECT_EQ(Hurt(c.amount, c.kind), c.taken) << c.what;
        EXPECT_EQ(player.health, c.healthAfter) << c.what;
        EXPECT_EQ(player.armor, c.armorAfter) << c.what;
        EXPECT_EQ(Shown(3), c.danger) << c.what;
        // The dead flag is set exactly when the health ends at 0.
        EXPECT_EQ(bool(player.mapFlags & PLAYER_DEAD), c.healthAfter == 0) << c.what;
    }
}

TEST_F(PlayerRules, DamageIsRefusedToTheDeadTheInvulnerableAndWithinTheCooldown)
{
    CPlayer& player = Player();
    cht_invulnerable.SetValue(true);
    EXPECT_FALSE(Hurt(10));
    GAME_SetGameMode(1);
    // Invulnerability counts only in mode 0, so in mode 1 the same hit is taken.
    EXPECT_TRUE(Hurt(10)) << "the cheat counts only in a normal game";
    GAME_SetGameMode(0);
    cht_invulnerable.SetValue(false);

    player.health = 100;
    EXPECT_TRUE(Hurt(5, DAMAGE_ENVIRONMENT));
    // The first surface hit set a cooldown of 30, and it refuses the second hit.
    EXPECT_FALSE(Hurt(5, DAMAGE_ENVIRONMENT)) << "the surface waits 30 ticks";
    EXPECT_EQ(player.environmentCooldown, 30);

    // Zero health alone is refused, even though nothing here set the dead flag.
    player.health = 0;
    EXPECT_FALSE(Hurt(5));
}

TEST_F(PlayerRules, ThePlayersOwnBlastIsGuardedByTheCharm)
{
    CPlayer& player = Player();
    ASSERT_TRUE(Give("Charm"));
    player.health = 100;
    HUD_Reset();
    // The inflictor is the player, so the charm's 0.5 halves the blast: 40 costs 20, and 100
    // leaves 80.
    EXPECT_TRUE(Hurt(40, 0, &player));
    EXPECT_EQ(player.health, 80) << "40 x 0.5";
    EXPECT_EQ(player.blastGuardTicks, 10u);
    // The guard starts at 10 ticks, and while it holds there is no hurt blink.
    EXPECT_EQ(player.countdownA, 0) << "no hurt blink while the guard holds";
    EXPECT_TRUE(Shown(4));
    // A monster's hit is not guarded.
    CMapObject* grunt = MonsterWorld::Spawn("Grunt", 100, 0, 0);
    // A hit from a monster goes unguarded even while the guard holds: its full 10 takes 80 to 70.
    EXPECT_TRUE(Hurt(10, 0, grunt));
    EXPECT_EQ(player.health, 70);
}

TEST_F(PlayerRules, RumbleFollowsTheHitAndRunsOutWithItsTicks)
{
    const struct {
        int32_t amount;
        uint16_t left, right;
    } cases[] = {{80, 65535, 65535}, {40, 32768, 32768}, {30, 0, 24576}, {10, 0, 16384}};
    for (const auto& c : cases) {
        CPlayer& player = Player();
        // Health of 1000 keeps every hit short of a kill.
        player.health = 1000;
        // Rumble left from the case before would change this case's speeds, so both motors are
        // zeroed first.
        player.vibration1 = player.vibration1Ticks = player.vibration2 = player.vibration2Ticks = 0;
        Hurt(c.amount);
        uint16_t left, right;
        PLAYER_GetRumbleSpeeds(left, right);
        EXPECT_EQ(left, c.left) << c.amount;
        EXPECT_EQ(right, c.right) << c.amount;
        // Zeroing the ticks alone silences both motors: the speeds count only while ticks remain.
        player.vibration1Ticks = player.vibration2Ticks = 0;
        PLAYER_GetRumbleSpeeds(left, right);
        EXPECT_EQ(left + right, 0) << "nothing once the ticks ran out";
    }
}

TEST_F(PlayerRules, KillSelfKillsAndTellsTheGameScriptAndTheMonsters)
{
    MonsterWorld::Spawn("Grunt", 200, 0, 0);
    RunCommand("kill_self");
    CPlayer& player = Player();
    EXPECT_EQ(player.health, 0);
    EXPECT_TRUE(player.mapFlags & PLAYER_DEAD);
    // The dead player is taken out of the quadtree, so nothing collides with its body.
    EXPECT_TRUE(player.quadtreeLeaves.empty()) << "a corpse blocks nothing";
    EXPECT_EQ(player.turnDuration[1], 30) << "the view falls level";
    EXPECT_TRUE(Heard("player died"));
    // Killing oneself leaves the medal cap at platinum, while kill_monsters lowers it to bronze.
    EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_PLATINUM));
    // Dead, the use key asks the game script for a revive.
    EXPECT_FALSE(Heard("player wants revive"));
    player.input.buttons = PLAYERBUTTON_USE;
    player.PlayerTick();
    EXPECT_TRUE(Heard("player wants revive"));
    // With lives left, the use key asks for a revive and there is no game over.
    EXPECT_EQ(GAMEOVER_GetState(), 0u);
    player.lives = 0;
    // The buttons are set again before the second tick.
    player.input.buttons = PLAYERBUTTON_USE;
    player.PlayerTick();
    EXPECT_NE(GAMEOVER_GetState(), 0u);
}

TEST_F(PlayerRules, KillSelfThatCannotKillSaysWhy)
{
    CPlayer& player = Player();
    cht_invulnerable.SetValue(true);
    RunCommand("kill_self");
    // The cheat is cleared right after the refused command, so the second kill_self goes through.
    cht_invulnerable.SetValue(false);
    EXPECT_EQ(player.health, 100);
    EXPECT_EQ(TEST_ConsoleLine(), "You can't kill yourself while invulnerable!");
    RunCommand("kill_self");
    EXPECT_EQ(player.health, 0);
    RunCommand("kill_self");
    // A third kill_self finds the player dead and only says so.
    EXPECT_EQ(TEST_ConsoleLine(), "You are already dead!");
}

TEST_F(PlayerRules, KillMonstersKillsEveryMonsterInANormalGame)
{
    CMapObject* a = MonsterWorld::Spawn("Grunt", 200, 0, 0);
    CMapObject* b = MonsterWorld::Spawn("Grunt", -200, 0, 0);
    Player().episodeStarted = 1;
    GAME_SetGameMode(2);
    RunCommand("kill_monsters");
    // In mode 2 the command does nothing, and the grunt keeps its full 40.
    EXPECT_EQ(a->health, 40);
    GAME_SetGameMode(0);
    RunCommand("kill_monsters");
    EXPECT_EQ(a->health, 0);
    EXPECT_EQ(b->health, 0);
    EXPECT_EQ(Player().health, 100) << "the player is no monster";
    // Killing all monsters also clears episodeStarted and lowers the medal cap to bronze.
    EXPECT_EQ(Player().episodeStarted, 0);
    EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_BRONZE));
}

TEST_F(PlayerRules, LandingsDipTheViewAndRumbleBySpeed)
{
    const struct {
        double speed;
        int32_t dip;
        uint16_t rumble;
    } cases[] = {{4.9, 0, 0}, {5.5, 0, 0}, {6.0, -6, 0}, {8.0, -8, 0}, {12.0, -12, 49152}, {16.0, -16, 65535}};
    for (const auto& c : cases) {
        CPlayer& player = Player();
        player.landingDipSpeed = 0;
        player.vibration1 = player.vibration1Ticks = 0;
        // Velocities are in 16.16 fixed point, and falling is negative y: 6.0 becomes -393216.
        player.velocity.y = -int32_t(c.speed * 65536);
        player.HitFloor();
        EXPECT_EQ(player.landingDipSpeed, c.dip * 65536) << c.speed;
        uint16_t left, right;
        PLAYER_GetRumbleSpeeds(left, right);
        EXPECT_EQ(left, c.rumble) << c.speed;
    }
    // A dead player lands without a dip.
    Player().health = 0;
    Player().landingDipSpeed = 0;
    Player().velocity.y = -0x100000;
    Player().HitFloor();
    // A dead player lands without a dip.
    EXPECT_EQ(Player().landingDipSpeed, 0);
}

namespace {

// The number in a sound's name ("player_hurt_04.wav": 4); 0 for another.
int SoundNumber(const std::string& name, const std::string& prefix)
{
    // The name must begin with the prefix and have exactly six characters after it, two digits and
    // ".wav"; any other name gives 0.
    if (name.rfind(prefix, 0) != 0 || name.size() != prefix.size() + 6)
        return 0;
    return std::stoi(name.substr(prefix.size(), 2));
}

} // namespace

// The player's cries when hurt take their six sounds in turn, and his
// landings the four of their band in turn, each band on its own: a player
// hears each of them, and never the same twice running.
TEST_F(PlayerRules, HurtAndLandingSoundsTakeEachOfTheirSetInTurn)
{
    Hearing hearing;
    std::vector<int> cries;
    // Fourteen hits go twice round the six cries, each going back to 1 after 6: a first cry of 3
    // runs 3, 4, 5, 6, 1, 2 and on.
    for (int hit = 0; hit < 14; ++hit) {
        // Health and armour are restored for each hit, so no hit kills and the armour takes no
        // share.
        Player().health = 100;
        Player().armor = 0;
        Hearing::Clear();
        ASSERT_TRUE(Hurt(5));
        ASSERT_EQ(Hearing::Effects().size(), 1u) << "hit " << hit;
        cries.push_back(SoundNumber(Hearing::Effects()[0], "player_hurt_"));
        ASSERT_GE(cries.back(), 1) << Hearing::Effects()[0];
        ASSERT_LE(cries.back(), 6) << Hearing::Effects()[0];
        if (hit > 0) {
            EXPECT_EQ(cries[size_t(hit)], cries[size_t(hit) - 1] % 6 + 1) << "hit " << hit << ": the next cry of six";
        }
    }
    // A killing blow is no cry of pain.
    Player().health = 5;
    Hearing::Clear();
    ASSERT_TRUE(Hurt(50));
    for (const std::string& name : Hearing::Effects())
        EXPECT_EQ(SoundNumber(name, "player_hurt_"), 0) << name;

    Player().health = 100;
    // The killing blow left the dead flag set, and a dead player lands without a dip, so it is
    // cleared before the landings.
    Player().mapFlags &= ~PLAYER_DEAD;
    const struct {
        double speed;
        int first, last; // the band's sounds
    } bands[] = {{5.5, 1, 4}, {9.0, 5, 8}, {13.0, 9, 12}};
    std::vector<int> heard[3];
    for (int landing = 0; landing < 27; ++landing) {
        // The bands take turns in the order 0, 2, 1, so each band's next sound must follow that
        // band's own last and not the last landing heard; 27 landings give nine to each band,
        // twice round its four sounds and one more.
        const int band = landing % 3 == 0 ? 0 : landing % 3 == 1 ? 2 : 1;
        Hearing::Clear();
        Player().velocity.y = -int32_t(bands[band].speed * 65536);
        Player().HitFloor();
        ASSERT_EQ(Hearing::Effects().size(), 1u) << "landing at " << bands[band].speed;
        const int number = SoundNumber(Hearing::Effects()[0], "player_land_");
        EXPECT_GE(number, bands[band].first) << Hearing::Effects()[0] << " at " << bands[band].speed;
        EXPECT_LE(number, bands[band].last) << Hearing::Effects()[0] << " at " << bands[band].speed;
        std::vector<int>& mine = heard[band];
        if (!mine.empty()) {
            // After a band's last sound comes its first again: 4 goes to 1, and 12 to 9.
            EXPECT_EQ(number, mine.back() == bands[band].last ? bands[band].first : mine.back() + 1)
                << "the next landing sound of the band at " << bands[band].speed;
        }
        mine.push_back(number);
    }
    // Too soft a landing makes no sound.
    Hearing::Clear();
    // A fall of 4.9 makes no sound, while 5.5, the softest band, does.
    Player().velocity.y = -int32_t(4.9 * 65536);
    Player().HitFloor();
    EXPECT_TRUE(Hearing::Effects().empty());
}

// A kill chain's sound says how long it is: its own number up to 15, one
// sound for 16 to 20, another from 21 on.
TEST_F(PlayerRules, AKillChainsSoundNamesItsLength)
{
    Hearing hearing;
    const struct {
        uint32_t chain;
        const char* sound;
    } cases[] = {{3, "chain03.wav"},  {9, "chain09.wav"},  {15, "chain15.wav"},   {16, "chain16.wav"},
                 {20, "chain16.wav"}, {21, "chain16+.wav"}, {99, "chain16+.wav"}};
    for (const auto& c : cases) {
        Hearing::Clear();
        PLAYER_PlayChainSound(c.chain);
        // The whole list is compared, so each chain plays exactly one effect.
        EXPECT_EQ(Hearing::Effects(), std::vector<std::string>{c.sound}) << "a chain of " << c.chain;
    }
}

TEST_F(PlayerRules, TheDipRecoversOverTheFollowingTicks)
{
    CPlayer& player = Player();
    // A dip speed of -16 units per tick, as a fall of 16 would give.
    player.landingDipSpeed = -0x100000;
    Tick(1);
    EXPECT_LT(player.landingDip, 0);
    Tick(120);
    // By 120 ticks the view is back at rest, and the dip speed is back at 0 as well.
    EXPECT_EQ(player.landingDip, 0);
    EXPECT_EQ(player.landingDipSpeed, 0);
}

TEST(PlayerFormat, NumbersGetCommasByThousands)
{
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {{0, "0"},           {999, "999"},           {1000, "1,000"},
                 {25000, "25,000"},  {1000000, "1,000,000"}, {123456789, "123,456,789"},
                 {1000000000, "1,000,000,000"}, {4294967295u, "4,294,967,295"}};
    for (const auto& c : cases) {
        char text[32];
        // The buffer's size goes with it, so the text is bounded to that size.
        PLAYER_FormatNumberWithCommas(c.value, sizeof(text), text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(PlayerRules, ALowerSkillChosenDuringPlayLowersTheRunsSkill)
{
    CPlayer& player = Player();
    player.skillAtCreation = 2;
    // A skill above the run's current one is ignored, and a lower one replaces it.
    PLAYER_LowerLowestSkill(3);
    EXPECT_EQ(player.skillAtCreation, 2u);
    PLAYER_LowerLowestSkill(1);
    EXPECT_EQ(player.skillAtCreation, 1u);
}
