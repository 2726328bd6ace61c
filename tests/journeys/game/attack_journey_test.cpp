// Time attacks run to each of their ends from the main menu, as a person
// plays them: a death, the map's end and a quit from the pause menu. Each
// end shows what belongs to it (the game-over menu, the tally with the
// run's time, the pause menu), leads back to the time-attack menus with the
// map gone, and the main menu reached from there looks as it looked when
// the game started.
#include "tests/journeys/harness/game_steps.h"
#include "tests/journeys/harness/game_picture.h"

#include "core/command.h"

#include <SDL.h>
#include <gtest/gtest.h>


namespace {

// Presses a key for a whole turn, so that the player's tick reads it.
// Down that many rows and Enter, a few turns apart: a menu takes in one
// move at a time.
void ChooseRow(CJourney& journey, int row)
{
    for (int i = 0; i < row; ++i) {
        GAMEJOURNEY_PressKey(SDL_SCANCODE_DOWN);
        journey.Pump(4);
    }
    GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN);
}

struct AttackEnd {
    const char* name;
    // Ends the run that plays; leaves the game at the time-attack menus.
    void (*end)(CJourney& journey);
};

void DieAndReturn(CJourney& journey)
{
    journey.Step("the player dies", [] { COMMAND_QueueCommands("kill_self"); });
    journey.WaitUntil("the player is dead", PlayerDead, 60);
    // Standing dead: the run waits for the player, the main menu does not
    // take its place.
    journey.Pump(150);
    journey.Step("the dead player is still in the map", [] {
        EXPECT_EQ(MAP_GetMapState(), MAPSTATE_RUNNING);
        EXPECT_FALSE(MENU_IsMenuOpen(true));
    });
    GAMEPICTURE_Look(journey, "dead in a time attack", GAMEPICTURE_SCENE | GAMEPICTURE_HUD);
    journey.Step("press the activate key", [&] { HoldKeyForATurn(journey, SDL_SCANCODE_F); });
    WaitForMenu(journey, "Time attack game over menu");
    GAMEPICTURE_Look(journey, "time attack game over", GAMEPICTURE_SCENE);
    journey.Step("choose Return to Menu", [&] { ChooseRow(journey, 1); });
}

void FinishAndReturn(CJourney& journey)
{
    journey.Step("end the map from the console", [] { COMMAND_QueueCommands("map_change E1L1"); });
    GAMEJOURNEY_SetTicksPerPass(8);
    journey.WaitUntil("the tally runs to its end", [] { return INTERMISSION_GetState() == INTERMISSION_WAITING; }, 3000);
    GAMEJOURNEY_SetTicksPerPass(4);
    journey.Pump(10);
    GAMEPICTURE_Look(journey, "time attack tally", GAMEPICTURE_TALLY);
    journey.Step("press Space after the tally", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_SPACE); });
}

void QuitAndReturn(CJourney& journey)
{
    journey.Step("press Escape", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    WaitForMenu(journey, "Attack pause menu");
    GAMEPICTURE_Look(journey, "attack pause menu", GAMEPICTURE_SCENE);
    journey.Step("choose Return to Menu", [&] { ChooseRow(journey, 2); });
}

const AttackEnd attack_ENDS[] = {
    {"after a death", DieAndReturn},
    {"after the map's end", FinishAndReturn},
    {"after a quit", QuitAndReturn},
};

} // namespace

TEST(GameJourney, TheMainMenuAfterATimeAttackIsTheOneAtStartUp)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path());
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("attack", game);

    journey.WaitUntil("the title screen shows", [] { return TITLE_GetState() == TITLESTATE_TITLE; }, 3000);
    GAMEJOURNEY_SetTicksPerPass(4);
    journey.Step("press Enter at the title", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Main menu");
    journey.Step("go down to Time Attack", [&] {
        for (int i = 0; i < 2; ++i) {
            GAMEJOURNEY_PressKey(SDL_SCANCODE_DOWN);
            journey.Pump(4);
        }
        EXPECT_EQ(MENU_GetTopMenu()->GetSelectedIndex(), 2u);
    });
    uint32_t phase = GAME_GetTicks() % GAMEPICTURE_MENU_ROUND;
    const JourneyImage startUp = GAMEPICTURE_SettledMainMenu(journey, "at start-up", phase);

    for (const AttackEnd& end : attack_ENDS) {
        journey.Step((std::string("choose Time Attack ") + end.name).c_str(),
                     [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
        WaitForMenu(journey, "Time attack menu");
        journey.Step("choose the Entrance Hall", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
        WaitForMenu(journey, "start time attack map menu");
        journey.Step("choose Start Map", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
        WaitForPlay(journey, "E1L1");
        journey.Step("the run is a time attack", [] { EXPECT_EQ(GAME_GetGameMode(), uint32_t(GAMEMODE_TIMEATTACK)); });

        end.end(journey);

        // The run's end leads to the time-attack menus; the map is gone.
        WaitForMenu(journey, "start time attack map menu");
        journey.Step((std::string("nothing of the run is left ") + end.name).c_str(), [] {
            EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
            EXPECT_EQ(OBJECT_GetNumObjects(), 0);
            EXPECT_EQ(PLAYER_GetPlayer(), nullptr);
        });
        journey.Step("press Escape", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
        WaitForMenu(journey, "Time attack menu");
        journey.Step("press Escape again", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
        const JourneyImage after = GAMEPICTURE_SettledMainMenu(journey, end.name, phase);
        journey.Step((std::string("the main menu looks as at start-up ") + end.name).c_str(),
                     [&] { GAMEPICTURE_ExpectSameMenu(journey, startUp, after, end.name); });
    }

    // Main menu > View Gallery > Torv (portrait), then "map E1L1" at the
    // console over the picture.
    Choose(journey, "Main menu", "menuitem_viewgallery");
    WaitForMenu(journey, "View gallery menu");
    journey.Step("press Enter on Torv (portrait)", [] {
        EXPECT_EQ(SelectedLabel(), "Torv (portrait)");
        GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN);
    });
    journey.WaitUntil("the picture shows", [] { return MENU_GetGalleryPicture() != nullptr; }, 120);
    const JourneyImage picture = GAMEPICTURE_Look(journey, "a gallery picture");
    TypeLinesAtConsole(journey, {"map E1L1"});
    WaitForPlay(journey, "E1L1");
    const JourneyImage played = GAMEPICTURE_Look(journey, "E1L1 after the gallery picture", GAMEPICTURE_SCENE);
    journey.Step("the picture went down with the menus", [&] {
        EXPECT_EQ(MENU_GetGalleryPicture(), nullptr);
        JourneyImage difference;
        EXPECT_GT(GAMEPICTURE_DifferentShare(picture, played, difference), 0.5) << "the picture is still on screen";
    });
    GAMEJOURNEY_Stop();
}
