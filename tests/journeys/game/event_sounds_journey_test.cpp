// What a player hears and reads as he plays E1L1: each thing he does or
// meets is heard as its own sound of the sample data (the game's mix held
// against the sound file, decoded by the test), and the HUD's numbers and
// messages read what the pick-ups he walked over gave him and the shots he
// fired took; a grunt's bolt is heard as the player's cry of pain. The
// lamp's hum is heard, then stopped, and the music, reverb and echo are
// off, so that each event's sound stands out.
#include "tests/journeys/harness/game_steps.h"
#include "tests/journeys/harness/game_picture.h"
#include "tests/journeys/harness/heard_sound.h"

#include "core/angle.h"
#include "core/command.h"
#include "core/sound.h"
#include "game/frontend/menus/menus.h"
#include "game/play/map_object.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The row of pick-ups beside the pistol lies on this line across the hall;
// the player walks along a line this far south of it and steps up to each.
constexpr double ROW_Z = -110.0;
constexpr double WALK_Z = -220.0;

// What the sample data's pick-ups give (their objectdef entries): the
// pistol's 24 bullets in clips of 12, the armour vest's 50 points out of the
// player's 100, the coin's 250 points, the one-up's life beside the three a
// new game starts with.
constexpr int PISTOL_BULLETS = 24, CLIP = 12;
constexpr int ARMOR = 50, MAX_ARMOR = 100;
constexpr int COIN_POINTS = 250;
constexpr int START_LIVES = 3, ONE_UP_LIVES = 1;

struct Pickup {
    const char* type;
    double x;
    const char* sound;
    const char* message; // null: none
};

// The row in the order taken: each a short walk from the last.
const Pickup ROW[] = {
    {"ArmorVest", -100, "pickup_armor.wav", "Picked up the armour."},
    {"ShellBox", -150, "pickup_ammo.wav", "Picked up a box of shells."},
    {"PistolPickup", 0, "pickup_weapon.wav", "You got the pistol!"},
    {"Charm", 50, "pickup_artifact.wav", "The guard charm halves the harm you do yourself."},
    {"Coin", 100, "pickup_treasure.wav", "Treasure!"},
    {"OneUp", 150, "extralife.wav", nullptr},
};

// A turn of the mouse toward the spot on the floor, as a person steers
// while he walks.
void SteerToward(const CPlayer& player, double x, double z)
{
    const double dx = x * 65536.0 - player.position.x, dz = z * 65536.0 - player.position.z;
    const int32_t yaw = int32_t(ANGLE_ArcTan(float(dx), float(dz)) - player.angles[0]);
    if (std::abs(yaw) > (1 << 23))
        GAMEJOURNEY_MoveMouse(std::clamp(yaw / (1 << 22), -16, 16) + (yaw > 0 ? 1 : -1), 0);
}

// The grunt's health (its objectdef entry).
constexpr int32_t GRUNT_HEALTH = 40;

// The player's health and armour before he is hurt, and whether he was:
// the tick observer starts listening in the tick he is.
int32_t g_wholeness;
bool g_hurt;

void ListenFromTheHurt()
{
    const CPlayer* player = PLAYER_GetPlayer();
    if (!g_hurt && player && player->health + player->armor < g_wholeness) {
        g_hurt = true;
        GAMEJOURNEY_StartListening();
    }
}

bool Still()
{
    const CPlayer* player = PLAYER_GetPlayer();
    return player && player->velocity.x == 0 && player->velocity.z == 0;
}

// Steps up to the pick-up from the line south of the row, listening,
// until it is taken, and steps back to that line: its sound is heard. The
// pick-ups lie far enough apart that a walk from the line to one passes
// clear of the others.
GamePictureTexts TakePickup(CJourney& journey, const Pickup& pickup)
{
    const std::string type = pickup.type;
    CPlayer* player = PLAYER_GetPlayer();
    if (!player) {
        journey.Step(("take the " + type).c_str(), [] { ADD_FAILURE() << "there is no player"; });
        return {};
    }
    TurnToward(journey, ("face the " + type).c_str(), pickup.x, 40, ROW_Z);
    GAMEJOURNEY_StartListening();
    HoldKeyUntil(journey, ("walk up to the " + type).c_str(), SDL_SCANCODE_W, [&] {
        if (ObjectsOfType(pickup.type).empty())
            return true;
        SteerToward(*player, pickup.x, ROW_Z);
        return false;
    }, 200);
    journey.Pump(8);
    journey.Step(("the " + type + "'s sound is heard").c_str(), [&] {
        HEARDSOUND_ExpectHeard(journey, (type + " picked up").c_str(), {pickup.sound});
    });
    // The screen while the pick-up's message shows.
    const GamePictureTexts shown = GAMEPICTURE_Read(journey, (type + " taken").c_str());
    HoldKeyUntil(journey, ("step back from the " + type).c_str(), SDL_SCANCODE_S,
                 [&] { return player->position.z / 65536.0 < WALK_Z; }, 200);
    journey.WaitUntil("the player stands still", Still, 200);
    return shown;
}

// A pick-up's message, shown on the screen a moment after it was taken.
void ExpectMessage(const GamePictureTexts& shown, const Pickup& pickup)
{
    if (pickup.message) {
        EXPECT_TRUE(shown.Shows(pickup.message))
            << "the screen does not say \"" << pickup.message << "\" after the " << pickup.type
            << " was picked up (texts shown: " << shown.All() << ")";
    }
}

std::string Pair(int value, int maximum)
{
    return std::to_string(value) + " / " + std::to_string(maximum);
}

} // namespace

TEST(GameJourney, EachEventIsHeardAsItsOwnSoundAndTheHudReadsWhatWasTaken)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path(), {"+map", "E1L1", "+snd_musicvolume", "0", "+snd_reverb_wetdrymix", "0",
                                    "+snd_echo_wetdrymix", "0"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("event-sounds", game);
    GAMEJOURNEY_SetTicksPerPass(4);
    WaitForPlay(journey, "E1L1");
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);

    // The lamp on the east wall hums; then it is silenced, so that nothing
    // but each event is heard.
    journey.Step("listen to the hall", [] { GAMEJOURNEY_StartListening(); });
    journey.Pump(10);
    journey.Step("the lamp's hum is heard",
                 [&] { HEARDSOUND_ExpectHeard(journey, "the lamp", {"ambient_hum.wav"}); });
    journey.Step("silence the lamp", [] {
        for (CObject* lamp : ObjectsOfType("LampHum"))
            SOUND_StopSounds(lamp, true, 0);
    });
    HoldKeyUntil(journey, "step back from the row", SDL_SCANCODE_S,
                 [&] { return player->position.z / 65536.0 < WALK_Z; }, 100);
    journey.WaitUntil("the player stands still", Still, 200);
    const GamePictureTexts atStart = GAMEPICTURE_Read(journey, "at the start");
    journey.Step("the lives a new game starts with are shown", [&] {
        EXPECT_EQ(atStart.readouts.at("lives"), "x " + std::to_string(START_LIVES))
            << "the lives shown at the start of a new game";
    });

    // The pick-ups, each heard as its own sound and its message shown.
    for (const Pickup& pickup : ROW) {
        const GamePictureTexts shown = TakePickup(journey, pickup);
        journey.Step((std::string("the screen after the ") + pickup.type).c_str(), [&] {
            ExpectMessage(shown, pickup);
            const std::string type = pickup.type;
            if (type == "PistolPickup") {
                EXPECT_EQ(shown.readouts.at("ammo"), Pair(CLIP, PISTOL_BULLETS - CLIP))
                    << "the ammunition shown after the pistol's " << PISTOL_BULLETS << " bullets were picked up";
            }
            if (type == "ArmorVest") {
                EXPECT_EQ(shown.readouts.at("armor"), Pair(ARMOR, MAX_ARMOR))
                    << "the armour shown after the armour vest was picked up";
            }
            if (type == "Coin") {
                EXPECT_EQ(shown.readouts.at("score"), std::to_string(COIN_POINTS))
                    << "the score shown after the coin was picked up";
            }
            if (type == "OneUp") {
                EXPECT_EQ(shown.readouts.at("lives"), "x " + std::to_string(START_LIVES + ONE_UP_LIVES))
                    << "the lives shown after the one-up was picked up";
            }
        });
    }

    // Three shots at the south wall, away from the grunts: each the
    // pistol's sound, three bullets fewer in the clip.
    TurnToward(journey, "face the south wall", player->position.x / 65536.0, 20, -256);
    GAMEJOURNEY_SetTicksPerPass(1);
    for (int shot = 1; shot <= 3; ++shot) {
        const std::string name = "shot " + std::to_string(shot);
        GAMEJOURNEY_StartListening();
        journey.Step(("fire " + name).c_str(), [&] {
            GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, true);
            journey.Pump(2);
            GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, false);
        });
        journey.Pump(20);
        journey.Step((name + " is heard").c_str(),
                     [&] { HEARDSOUND_ExpectHeard(journey, ("the pistol's " + name).c_str(), {"pistol.wav"}); });
    }
    GAMEJOURNEY_SetTicksPerPass(4);
    GamePictureTexts shown = GAMEPICTURE_Read(journey, "three shots fired");
    journey.Step("the clip shows three bullets fewer", [&] {
        EXPECT_EQ(shown.readouts.at("ammo"), Pair(CLIP - 3, PISTOL_BULLETS - CLIP))
            << "the ammunition shown after three shots from a clip of " << CLIP;
    });

    // The reload: its sound, and the clip full again from the rest.
    GAMEJOURNEY_StartListening();
    journey.Step("press R to reload", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_R); });
    journey.Pump(12);
    journey.Step("the reload is heard",
                 [&] { HEARDSOUND_ExpectHeard(journey, "the reload", {"pistol_reload.wav"}); });
    journey.Pump(10);
    shown = GAMEPICTURE_Read(journey, "reloaded");
    journey.Step("the clip is full again", [&] {
        EXPECT_EQ(shown.readouts.at("ammo"), Pair(CLIP, PISTOL_BULLETS - CLIP - 3))
            << "the ammunition shown after a reload that took 3 bullets from the rest";
    });

    // A grunt shot throws its bolt back: the player is hurt, heard as one
    // of his cries of pain from the tick the bolt strikes.
    g_wholeness = player->health + player->armor;
    GAMEJOURNEY_SetTickObserver(ListenFromTheHurt);
    for (int attempt = 0; attempt < 3 && !g_hurt; ++attempt) {
        CMapObject* grunt = NearestMonster("Grunt");
        journey.Step("a grunt is left", [&] { ASSERT_NE(grunt, nullptr); });
        if (!grunt)
            break;
        TurnToward(journey, "aim at a grunt", grunt->position.x / 65536.0,
                   (grunt->position.y + grunt->GetHeight() / 2.0) / 65536.0, grunt->position.z / 65536.0);
        ShootUntil(journey, "shoot the grunt", [&] { return grunt->health < GRUNT_HEALTH || g_hurt; }, 40);
        journey.WaitUntil("the grunt's bolt strikes the player", [] { return g_hurt; }, 60);
    }
    journey.Pump(4);
    GAMEJOURNEY_SetTickObserver(nullptr);
    journey.Step("the player's pain is heard", [&] {
        HEARDSOUND_ExpectHeard(journey, "the player hurt",
                               {"player_hurt_01.wav", "player_hurt_02.wav", "player_hurt_03.wav",
                                "player_hurt_04.wav", "player_hurt_05.wav", "player_hurt_06.wav"});
    });

    // The pause menu: a move down its rows is heard as the highlight's
    // sound.
    journey.Step("press Escape", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    WaitForMenu(journey, "Pause menu");
    GAMEJOURNEY_StartListening();
    journey.Step("press Down in the pause menu", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_DOWN); });
    journey.Pump(4);
    journey.Step("the move is heard",
                 [&] { HEARDSOUND_ExpectHeard(journey, "a move in the menu", {"menu_highlight.wav"}); });
    journey.Step("press Escape again", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    journey.WaitUntil("the game runs again", [] { return !GAME_IsPaused() && !MENU_IsMenuOpen(true); }, 400);

    // The switch on the west wall, used with the activate key.
    WalkTo(journey, "walk to the switch", -220, 112, 400);
    TurnToward(journey, "face the switch", -256, 48, 112);
    GAMEJOURNEY_StartListening();
    journey.Step("press the activate key at the switch", [&] { HoldKeyForATurn(journey, SDL_SCANCODE_F); });
    journey.Pump(10);
    journey.Step("the switch is heard",
                 [&] { HEARDSOUND_ExpectHeard(journey, "the switch", {"switch_activate.wav"}); });

    GAMEJOURNEY_Stop();
}
