// What the player does is what happens, at the frame rate of software
// OpenGL: four ticks a turn, so that a click or a key tap made between two
// frames goes down and up between two ticks, as it does at 15 frames a
// second. Each such press counts once: five clicks fire five shots, a
// strafe tap moves the player, five presses of Page Up between two frames
// scroll the console five lines. Then the console answers every wrong input:
// an unknown command, a wrong autosave slot and a kill that cannot happen
// each get their line, and new output brings the view back down from where
// Page Up left it. The backquote closes the console after any command, and
// while it still slides down, and the keys after it are the game's.
#include "tests/journeys/harness/game_steps.h"
#include "tests/journeys/harness/game_picture.h"

#include "core/console.h"
#include "game/play/item_objects.h"
#include "game/world/object_type.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The bullets in the pistol's clip; -1 without any.
int32_t Clip(const CPlayer& player)
{
    for (const CObject* item : player.inventory)
        if (const auto* ammo = dynamic_cast<const CAmmoObject*>(item))
            if (item->type && strcmp(item->type->name, "BulletAmmo") == 0)
                return ammo->clipAmount;
    return -1;
}

// A line typed at the open console and entered.
void Type(CJourney& journey, const char* line)
{
    journey.Step((std::string("type \"") + line + "\"").c_str(), [&] {
        GAMEJOURNEY_TypeText(line);
        GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN);
        journey.Pump(2);
    });
}

void OpenConsole(CJourney& journey)
{
    journey.Step("open the console", [] { GAMEJOURNEY_TypeText("`"); });
    journey.WaitUntil("the console is open", [] { return CONSOLE_GetState() == CONSOLESTATE_OPEN; }, 60);
}

// The newest line the console shows.
std::string NewestShown()
{
    ConsoleView view;
    CONSOLE_GetView(view);
    return view.lines.empty() ? std::string() : std::string(view.lines[0].text);
}

} // namespace

TEST(InputJourney, EveryPressCountsAndEveryWrongInputIsAnswered)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path(), {"+map", "E1L1"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("input", game);
    GAMEJOURNEY_SetTicksPerPass(4);
    WaitForPlay(journey, "E1L1");
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);

    // Invulnerable, so that the grunt ahead cannot end the journey early.
    OpenConsole(journey);
    Type(journey, "cht_invulnerable 1");
    journey.Step("close the console", [] { GAMEJOURNEY_TypeText("`"); });
    journey.WaitUntil("the console is closed", [] { return CONSOLE_GetState() == CONSOLESTATE_CLOSED; }, 60);

    // The pistol, loaded.
    HoldKeyUntil(journey, "walk forward to the pistol", SDL_SCANCODE_W,
                 [] { return ObjectsOfType("PistolPickup").empty(); }, 400);
    journey.Pump(10); // raised
    journey.Step("press R to load the pistol", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_R); });
    journey.WaitUntil("the clip holds five bullets or more", [&] { return Clip(*player) >= 5; }, 100);
    journey.Pump(15);

    // Five clicks, each down and up between two frames, far enough apart
    // for the pistol to be ready again: five shots, no more. Five ticks a
    // frame, so that the clicks fall on odd and even ticks alike.
    const int32_t before = Bullets(*player);
    GAMEJOURNEY_SetTicksPerPass(5);
    journey.Step("click five times, quickly", [&] {
        for (int click = 0; click < 5; ++click) {
            GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, true);
            GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, false);
            journey.Pump(5);
        }
        EXPECT_EQ(before - Bullets(*player), 5) << "shots fired";
    });
    GAMEJOURNEY_SetTicksPerPass(4);

    // A tap of the strafe key moves the player.
    const int32_t x = player->position.x, z = player->position.z;
    journey.Step("tap D to strafe right", [&] {
        GAMEJOURNEY_KeyDown(SDL_SCANCODE_D);
        GAMEJOURNEY_KeyUp(SDL_SCANCODE_D);
        journey.Pump(4);
        const double moved = std::hypot(double(player->position.x - x), double(player->position.z - z)) / 65536.0;
        EXPECT_GT(moved, 0.5) << "map units moved";
    });

    // Wrong input at the console: each is answered as a player reads it.
    OpenConsole(journey);
    Type(journey, "fier");
    journey.Step("an unknown command is named as typed", [] {
        EXPECT_EQ(NewestShown(), "Unknown command, \"fier\"!");
        EXPECT_FALSE(GAMEJOURNEY_ConsoleSaid("COMMAND_Tick"));
    });
    Type(journey, "loadgame 9");
    journey.Step("a slot that does not exist is said so", [] {
        EXPECT_EQ(NewestShown(), "Invalid autosave slot, \"9\"! The slots are 0 to 3.");
    });
    Type(journey, "loadgame 2");
    journey.Step("an empty slot is said so", [] { EXPECT_EQ(NewestShown(), "No autosave in slot 2!"); });
    Type(journey, "loadgame first");
    Type(journey, "loadgame");
    journey.Step("a slot that is no number, and none, are said so", [] {
        EXPECT_TRUE(GAMEJOURNEY_ConsoleSaid("Invalid autosave slot, \"first\"! The slots are 0 to 3."));
        EXPECT_EQ(NewestShown(), "Usage: loadgame <slot>");
    });
    Type(journey, "weapon_nxet");

    // Page Up five times between two frames scrolls five lines; new output
    // then brings the view back down to it.
    journey.Step("press Page Up five times, quickly", [&] {
        ConsoleView before;
        CONSOLE_GetView(before);
        ASSERT_GT(before.lines.size(), 5u);
        for (int press = 0; press < 5; ++press)
            GAMEJOURNEY_PressKey(SDL_SCANCODE_PAGEUP);
        journey.Pump(5);
        EXPECT_EQ(NewestShown(), before.lines[5].text) << "five lines scrolled away";
    });
    Type(journey, "loadgame 3");
    journey.Step("the new output shows", [] { EXPECT_EQ(NewestShown(), "No autosave in slot 3!"); });
    journey.SaveScreen("console after Page Up and new output");

    // The field of view typed at the console stays within what the Video
    // menu offers (60 to 120): 9999 shows the world as the menu's widest
    // does, the right way up; a word is refused with a message and changes
    // nothing. The game stands still while the console is open: the frames
    // differ only by the view. The lower half, below the console, is
    // compared.
    const auto frameAt = [&](const char* fov, const char* moment) {
        Type(journey, (std::string("vid_fov ") + fov).c_str());
        JourneyImage frame;
        journey.Step((std::string("draw the view at vid_fov ") + fov).c_str(), [&] {
            ASSERT_TRUE(GAMEJOURNEY_DrawFrame(frame, true, false));
            frame.pixels.erase(frame.pixels.begin(), frame.pixels.begin() + frame.pixels.size() / 2);
            frame.height -= frame.height / 2;
            ASSERT_EQ(frame.pixels.size(), size_t(frame.width) * frame.height);
            journey.SaveScreen(moment);
        });
        return frame;
    };
    const JourneyImage usual = frameAt("90", "vid_fov 90");
    const JourneyImage widest = frameAt("120", "vid_fov 120");
    const JourneyImage typed = frameAt("9999", "vid_fov 9999");
    journey.Step("9999 shows what the Video menu's widest view shows", [&] {
        JourneyImage difference;
        EXPECT_GT(GAMEPICTURE_DifferentShare(usual, widest, difference), 0.05) << "the field of view changes nothing";
        EXPECT_LT(GAMEPICTURE_DifferentShare(widest, typed, difference), 0.01)
            << "vid_fov 9999 does not show the view at 120 degrees";
    });
    const JourneyImage word = frameAt("abc", "vid_fov abc");
    journey.Step("a word is refused and said so", [&] {
        EXPECT_EQ(NewestShown(), "CIntCVar::SetValueString: vid_fov was not set: \"abc\" is not a number (it takes 60 "
                                 "to 120)!");
        JourneyImage difference;
        EXPECT_LT(GAMEPICTURE_DifferentShare(widest, word, difference), 0.01) << "vid_fov abc changed the view";
    });
    Type(journey, "vid_fov 90");

    // kill_self while invulnerable: the console says why the player lives.
    Type(journey, "kill_self");
    journey.Step("the kill that cannot happen is said so", [&] {
        EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPEN));
        EXPECT_TRUE(GAMEJOURNEY_ConsoleSaid("You can't kill yourself while invulnerable!"));
        EXPECT_GT(player->health, 0);
    });
    journey.SaveScreen("kill_self while invulnerable");

    // kill_self, then the backquote and F at once, as a player types them:
    // the backquote closes the console and F, the game's, revives.
    Type(journey, "cht_invulnerable 0");
    Type(journey, "kill_self");
    journey.Step("the player is dead behind the open console", [&] {
        EXPECT_TRUE(PlayerDead());
        EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPEN));
    });
    journey.Step("press the backquote, then F", [&] {
        GAMEJOURNEY_TypeText("`");
        journey.Pump(1);
        HoldKeyForATurn(journey, SDL_SCANCODE_F);
    });
    journey.WaitUntil("the console is closed", [] { return CONSOLE_GetState() == CONSOLESTATE_CLOSED; }, 60);
    journey.WaitUntil("the player lives again", PlayerAlive, 300);
    journey.Step("F went to the game, not into the console's line", [] {
        ConsoleView view;
        CONSOLE_GetView(view);
        EXPECT_STREQ(view.input, "");
    });

    // The backquote twice in a row: the console goes back up at once and the
    // key after it is the game's.
    journey.Step("press the backquote twice, then D", [&] {
        const int32_t x = player->position.x, z = player->position.z;
        GAMEJOURNEY_TypeText("`");
        journey.Pump(1);
        EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPENING));
        GAMEJOURNEY_TypeText("`");
        journey.Pump(1);
        EXPECT_TRUE(CONSOLE_GetState() == CONSOLESTATE_CLOSING || CONSOLE_GetState() == CONSOLESTATE_CLOSED)
            << "the second backquote did not close the console";
        GAMEJOURNEY_KeyDown(SDL_SCANCODE_D);
        journey.Pump(4);
        GAMEJOURNEY_KeyUp(SDL_SCANCODE_D);
        journey.Pump(1);
        EXPECT_GT(std::hypot(double(player->position.x - x), double(player->position.z - z)) / 65536.0, 0.5)
            << "D did not strafe the player";
    });
    journey.WaitUntil("the console is closed", [] { return CONSOLE_GetState() == CONSOLESTATE_CLOSED; }, 60);
    journey.SaveScreen("after the backquote twice");
    GAMEJOURNEY_Stop();
}
