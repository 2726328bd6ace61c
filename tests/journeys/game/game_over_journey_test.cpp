// The game over as a person meets it: a new game of E1L1 from the menus,
// every life lost (killed from the console, each death revived with the
// activate key as the HUD's hint asks), the game-over screen with its
// continue countdown; then either Continue, which plays the same map on
// with three lives, or the countdown left to run out, which leads back to
// the title. Each ending is a game of its own, in a process of its own.
// What decides the run's "without a continue" achievement is checked on
// the way: the continues the level's end hands on to the run's summary.
#include "tests/journeys/harness/game_steps.h"
#include "tests/journeys/harness/game_picture.h"

#include "core/command.h"
#include "game/frontend/screens/gameover.h"
#include "game/play/map_object.h"
#include "game/world/object_type.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The title, New Game, the main campaign and the skill offered: E1L1 as a
// run of the episode.
void StartNewGame(CJourney& journey)
{
    journey.WaitUntil("the title screen shows", [] { return TITLE_GetState() == TITLESTATE_TITLE; }, 3000);
    GAMEJOURNEY_SetTicksPerPass(4);
    journey.Step("press Enter at the title", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Main menu");
    journey.Step("choose New Game", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Episode menu");
    journey.Step("choose the main campaign", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Skill menu");
    journey.Step("choose the skill offered", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForPlay(journey, "E1L1");
}

// One death from the console; the activate key held for a turn, as the
// dead player's hint asks.
void DieAndAsk(CJourney& journey, const std::string& which)
{
    journey.Step(("kill the player from the console, " + which).c_str(),
                 [] { COMMAND_QueueCommands("kill_self"); });
    journey.WaitUntil(("the player is dead, " + which).c_str(), [] { return !PlayerAlive(); }, 60);
    journey.Pump(10);
    journey.Step(("press the activate key, " + which).c_str(), [&] { HoldKeyForATurn(journey, SDL_SCANCODE_F); });
}

// Three deaths revived, a life less each; the fourth, with none left,
// brings the game-over screen to its countdown. Its picture is returned.
JourneyImage LoseEveryLife(CJourney& journey)
{
    for (int death = 1; death <= 3; ++death) {
        const std::string which = "death " + std::to_string(death);
        DieAndAsk(journey, which);
        journey.WaitUntil(("the player lives again after " + which).c_str(),
                          [] { return PlayerAlive() && GAMESCRIPT_GetFreezeAction() == 0; }, 1200);
        journey.Step(("a life is gone after " + which).c_str(), [&] {
            EXPECT_EQ(PLAYER_GetPlayer()->lives, 3 - death);
            EXPECT_EQ(GAMEOVER_GetState(), GAMEOVER_OFF);
        });
    }
    // The game-over screen starts from the last frame of the map: drawn
    // with its scene from here.
    GAMEJOURNEY_DrawScene(true);
    DieAndAsk(journey, "the last death");
    journey.WaitUntil("the continue countdown shows", [] { return GAMEOVER_GetState() == GAMEOVER_COUNTDOWN; }, 200);
    GAMEJOURNEY_DrawScene(false);
    journey.Step("the continue countdown starts at ten", [] { EXPECT_EQ(GAMEOVER_GetCountdown(), 10u); });
    const JourneyImage countdown =
        GAMEPICTURE_Look(journey, "continue countdown", GAMEPICTURE_AS_IT_STANDS | GAMEPICTURE_COUNTDOWN);
    const GamePictureTexts read = GAMEPICTURE_Read(journey, "continue countdown read");
    journey.Step("the countdown says which key continues", [&] {
        EXPECT_TRUE(read.Shows("ENTER: Continue")) << read.All();
    });
    return countdown;
}

// The pixels of the bottom right corner, where the continue prompt stands,
// that differ by more than a quarter of the range in a channel.
size_t PromptPixelsDiffering(const JourneyImage& a, const JourneyImage& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return 0;
    size_t differing = 0;
    for (uint32_t y = a.height - a.height / 12; y < a.height; ++y)
        for (uint32_t x = a.width - a.width / 3; x < a.width; ++x) {
            const uint32_t p = a.pixels[size_t(y) * a.width + x], q = b.pixels[size_t(y) * b.width + x];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 64) {
                    ++differing;
                    break;
                }
        }
    return differing;
}

} // namespace

TEST(GameOverJourney, ContinuePlaysTheSameMapOnWithThreeLives)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path());
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("gameover", game);

    StartNewGame(journey);
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    const int32_t health = player->health;
    const int32_t startX = player->position.x, startZ = player->position.z;
    journey.Step("a new game starts with three lives and no continue", [&] {
        EXPECT_EQ(player->lives, 3);
        EXPECT_EQ(player->continues, 0u);
        EXPECT_GT(health, 0);
        EXPECT_EQ(player->episodeStarted, 1) << "the new game is a run of the episode";
    });
    const JourneyImage countdown = LoseEveryLife(journey);

    // Enter: the countdown gives way to the map, which fades in.
    GAMEJOURNEY_SetTicksPerPass(1);
    journey.Step("press Enter to continue", [&] {
        GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN);
        journey.Pump();
        EXPECT_EQ(GAMEOVER_GetState(), GAMEOVER_CONTINUING);
    });
    // The same picture without the prompt, a few ticks into the fade.
    const JourneyImage continuing = GAMEPICTURE_Look(journey, "continuing", GAMEPICTURE_AS_IT_STANDS);
    journey.Step("the continue prompt was on the countdown", [&] {
        EXPECT_GT(PromptPixelsDiffering(countdown, continuing), 200u) << "no \"ENTER: Continue\" in the corner";
    });
    GAMEJOURNEY_SetTicksPerPass(4);
    journey.WaitUntil("the game-over screen is gone", [] { return GAMEOVER_GetState() == GAMEOVER_OFF; }, 60);
    journey.WaitUntil("the player plays again", [] {
        return PlayerAlive() && GAMESCRIPT_GetFreezeAction() == 0 && !GAME_IsPaused();
    }, 1200);
    journey.Step("the same map goes on with three lives, full health and a continue counted", [&] {
        EXPECT_EQ(PLAYER_GetPlayer(), player) << "the map was loaded anew";
        EXPECT_TRUE(MapIs("E1L1"));
        EXPECT_EQ(MAP_GetMapState(), MAPSTATE_RUNNING);
        EXPECT_EQ(player->lives, 3);
        EXPECT_EQ(player->health, health);
        EXPECT_EQ(player->position.x, startX);
        EXPECT_EQ(player->position.z, startZ);
        // What the level's end hands on to the run's summary, which gives
        // the no-continue achievement only when it is 0.
        EXPECT_EQ(player->continues, 1u);
    });
    // The HUD reads the player's own numbers again: three lives, full health.
    GAMEPICTURE_Look(journey, "after the continue", GAMEPICTURE_HUD);

    // The player plays on: forward to the pistol and picks it up.
    HoldKeyUntil(journey, "walk forward to the pistol", SDL_SCANCODE_W,
                 [] { return ObjectsOfType("PistolPickup").empty(); }, 400);
    journey.Step("the pistol is in hand", [&] {
        ASSERT_NE(player->currentWeapon, nullptr);
        EXPECT_STREQ(player->currentWeapon->type->name, "Pistol");
        EXPECT_NE(player->position.z, startZ);
    });
}

TEST(GameOverJourney, TheCountdownRunsOutToTheTitle)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path());
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("gameover-countdown", game);

    StartNewGame(journey);
    const CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    LoseEveryLife(journey);
    journey.Step("deaths are no continue: the run still counts for the achievement", [&] {
        EXPECT_EQ(player->continues, 0u);
        EXPECT_EQ(player->episodeStarted, 1);
    });

    // No key: the ten steps run out, the game-over picture, the title. On
    // the way the countdown shows each number it comes to.
    GAMEJOURNEY_SetTicksPerPass(8);
    journey.WaitUntil("the countdown comes to three", [] { return GAMEOVER_GetCountdown() == 3; }, 400);
    GAMEPICTURE_Look(journey, "countdown at three", GAMEPICTURE_AS_IT_STANDS | GAMEPICTURE_COUNTDOWN);
    journey.WaitUntil("the countdown runs out to the game-over picture",
                      [] { return GAMEOVER_GetState() == GAMEOVER_PICTURE; }, 400);
    journey.Step("the countdown has run out", [] { EXPECT_EQ(GAMEOVER_GetCountdown(), 0u); });
    GAMEPICTURE_Look(journey, "game over", GAMEPICTURE_AS_IT_STANDS);
    journey.WaitUntil("the title shows", [] { return TITLE_GetState() == TITLESTATE_TITLE; }, 400);
    journey.Step("the map is gone and the game-over screen with it", [] {
        EXPECT_EQ(GAMEOVER_GetState(), GAMEOVER_OFF);
        EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
        EXPECT_EQ(PLAYER_GetPlayer(), nullptr);
    });
    journey.Pump(10);
    journey.SaveScreen("title");
    journey.Step("press Enter at the title", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Main menu");
}
