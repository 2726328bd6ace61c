// What the player does is what happens, at the frame rate of software
// OpenGL: four ticks a turn, so that a click or a key tap made between two
// frames goes down and up between two ticks, as it does at 15 frames a
// second. Each such press counts once: five clicks fire five shots, a
// strafe tap moves the player, five presses of Page Up between two frames
// scroll the console five lines. Then the console answers every wrong input:
// an unknown command, a wrong autosave slot and a kill that cannot happen
// each get their line, and new output brings the view back down from where
// Page Up left it. The backquote closes the console after any command, and
// while it still slides down, and the keys after it are the game's. That
// holds for every command that changes the map or the screen: the console
// the command was typed at is still there over the new screen, and one
// backquote sends it up.
#include "tests/journeys/harness/game_steps.h"
#include "tests/journeys/harness/game_picture.h"

#include "core/command.h"
#include "core/console.h"
#include "core/map_state.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/steam/achievements.h"
#include "game/play/item_objects.h"
#include "game/world/object_type.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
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

namespace {

// A key struck as a keyboard gives it: down, the character it types, up.
void Strike(int scancode, const char* character)
{
    GAMEJOURNEY_KeyDown(scancode);
    GAMEJOURNEY_TypeText(character);
    GAMEJOURNEY_KeyUp(scancode);
}

// Set while a map loads: a command's map has run anew once this is set and
// the map runs.
bool g_mapLoaded;

void NoteLoading()
{
    const uint32_t state = MAP_GetMapState();
    if (state == MAPSTATE_THREAD_RUNNING || state == MAPSTATE_THREAD_DONE || state == MAPSTATE_LOADED)
        g_mapLoaded = true;
}

std::function<bool()> Loaded(const char* map)
{
    return [map] { return g_mapLoaded && MAP_GetMapState() == MAPSTATE_RUNNING && MapIs(map); };
}

bool StoryboardShown()
{
    return STORYBOARD_GetCurrent() && STORYBOARD_GetPlayback().state != 0;
}

// E1L1 running with the player free to move, the console closed: what a
// command's screen (or a case that failed) left is cleared away first.
void BackToE1L1(CJourney& journey)
{
    const uint32_t console = CONSOLE_GetState();
    if (console == CONSOLESTATE_OPEN || console == CONSOLESTATE_OPENING)
        journey.Step("close the console", [] { Strike(SDL_SCANCODE_GRAVE, "`"); });
    journey.WaitUntil("the console is closed", [] { return CONSOLE_GetState() == CONSOLESTATE_CLOSED; }, 60);
    if (ACHIEVEMENTS_IsPageOpen())
        journey.Step("close the achievements page", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    const bool playing = MAP_GetMapState() == MAPSTATE_RUNNING && MapIs("E1L1") && PlayerAlive() &&
                         GAME_GetGameMode() == GAMEMODE_NORMAL && !REPLAY_GetPlaybackState() &&
                         !INTERMISSION_GetState();
    if (!playing) {
        journey.Step("start E1L1", [] {
            g_mapLoaded = false;
            COMMAND_QueueCommands("map E1L1");
        });
        journey.WaitUntil("E1L1 is loaded", Loaded("E1L1"), 3000);
    }
    WaitForPlay(journey, "E1L1");
}

// An autosave in slot 0: E1L1 ended from the console, its tally passed
// with Space, the game goes on to the next map (E1L1 again) and saves.
void AutosaveInSlotZero(CJourney& journey)
{
    journey.Step("end E1L1 toward E1L1 again", [] {
        g_mapLoaded = false;
        COMMAND_QueueCommands("save_autosavenum 0; map_change E1L1");
    });
    journey.WaitUntil("the tally has gone on to E1L1", [&] {
        GAMEJOURNEY_PressKey(SDL_SCANCODE_SPACE);
        return g_mapLoaded;
    }, 3000);
    journey.WaitUntil("E1L1 is loaded", Loaded("E1L1"), 3000);
    WaitForPlay(journey, "E1L1");
}

// A quicksave, made with its key.
void Quicksave(CJourney& journey)
{
    journey.Step("press F5 to save", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_F5); });
    journey.WaitUntil("the HUD says \"Game saved.\"", [] {
        const HudState hud = HUD_GetState();
        return strcmp(hud.slots[0].text, "Game saved.") == 0 && hud.slots[0].state != 0;
    }, 60);
}

// The skill on which a quicksave asks first (restoring it erases it).
void HardcoreSkill(CJourney& journey)
{
    journey.Step("take the Hardcore skill", [] { COMMAND_QueueCommands("gm_skill 3"); });
    journey.Pump(2);
}

bool MenuOnTop(const char* name)
{
    const CMenu* top = MENU_GetTopMenu();
    return top && strcmp(top->GetName(), name) == 0 && top->GetState() == MENUSTATE_OPEN;
}

struct ConsoleCommandCase {
    const char* command;
    const char* screen; // what the command brings on screen
    std::function<bool()> shown;
    void (*prepare)(CJourney&) = nullptr;
};

} // namespace

// Each command typed at the console in E1L1, its screen waited for, then the
// backquote and Space as a player strikes them: the console goes up at
// once, the screen shows no console, and Space went to the screen behind it
// (a jump, the storyboard's next page), not into the console's line.
TEST(InputJourney, TheBackquoteClosesTheConsoleAfterEveryCommandThatChangesTheScreen)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path(), {"+map", "E1L1"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    GAMEJOURNEY_SetTicksPerPass(4);
    GAMEJOURNEY_SetTickObserver(NoteLoading);

    const ConsoleCommandCase cases[] = {
        {"map_reload", "E1L1 loaded again", Loaded("E1L1")},
        {"map E1L1", "E1L1 loaded again", Loaded("E1L1")},
        {"timeattack E1L1", "E1L1's time attack", Loaded("E1L1")},
        {"scoreattack E1L1", "E1L1's score attack", Loaded("E1L1")},
        {"record E1L1", "E1L1 loaded again to record", Loaded("E1L1")},
        {"replay titledemo1", "the demo playing in E1L1", Loaded("E1L1")},
        {"save_quickload", "E1L1 as it was saved", Loaded("E1L1"), Quicksave},
        {"loadgame 0", "E1L1 from the autosave", Loaded("E1L1"), AutosaveInSlotZero},
        {"map_change E1L1", "the tally", [] { return INTERMISSION_GetState() != 0; }},
        {"kill_self", "the player dead", PlayerDead},
        {"displayachievements", "the achievements page", ACHIEVEMENTS_IsPageOpen},
        {"begincredits", "the credits", CREDITS_IsActive},
        {"map E1L2", "E1L2's storyboard", StoryboardShown},
        {"map_next", "E1L2's storyboard", StoryboardShown},
        {"save_quicksave", "the quicksave's question on the Hardcore skill",
         [] { return MenuOnTop("Confirm quicksave menu"); }, HardcoreSkill},
    };
    // A journey a case, so that a case that fails leaves the others to run.
    for (const ConsoleCommandCase& c : cases) {
        const std::string command = c.command;
        CJourney journey(("console-" + command).c_str(), game);
        BackToE1L1(journey);
        if (c.prepare)
            c.prepare(journey);
        OpenConsole(journey);
        journey.Step(("type \"" + command + "\" and Enter").c_str(), [&] {
            g_mapLoaded = false;
            GAMEJOURNEY_TypeText(c.command);
            GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN);
        });
        journey.WaitUntil((command + " brings up " + c.screen).c_str(), c.shown, 3000);
        journey.SaveScreen((std::string("the console over ") + c.screen).c_str());
        journey.Step(("after " + command + ", press the backquote, then Space").c_str(), [&] {
            GAMEJOURNEY_SetTicksPerPass(1);
            Strike(SDL_SCANCODE_GRAVE, "`");
            journey.Pump(1);
            Strike(SDL_SCANCODE_SPACE, " ");
            journey.Pump(1);
            GAMEJOURNEY_SetTicksPerPass(4);
        });
        journey.WaitUntil(("after " + command + ", the console goes up").c_str(),
                          [] { return CONSOLE_GetState() == CONSOLESTATE_CLOSED; }, 60);
        const GamePictureTexts seen = GAMEPICTURE_Read(journey, ("after " + command + " and the backquote").c_str());
        journey.Step(("after " + command + ", the screen shows no console and Space is not in its line").c_str(), [&] {
            EXPECT_FALSE(seen.Shows("]")) << "the console's prompt is on screen over " << c.screen << ": "
                                          << seen.All();
            ConsoleView view;
            CONSOLE_GetView(view);
            EXPECT_STREQ(view.input, "") << "Space went into the console's line";
        });
    }
    GAMEJOURNEY_SetTickObserver(nullptr);
    GAMEJOURNEY_Stop();
}
