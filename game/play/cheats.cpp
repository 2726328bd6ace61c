#include "game/play/cheats.h"

#include "core/command.h"
#include "core/console.h"
#include "core/cvar.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/text.h"
#include "game/play/player.h"
#include "game/script/script_front_end.h"
#include "game/world/map.h"

// The run can earn no medal any more (the intermission's medal cap) and is
// no longer a run of the episode from its start (the player's flag).
static void cheat_SpoilRun()
{
    INTERMISSION_CapMedal(0);
    PLAYER_ClearEpisodeRun();
}

static bool cheat_IsOn(const CCVar* var)
{
    return var->GetType() == CVAR_BOOL && static_cast<const CBoolCVar*>(var)->GetValue();
}

// Turning a cheat off changes nothing here.
static void cheat_Switch(CCVar* var)
{
    if (cheat_IsOn(var))
        cheat_SpoilRun();
}

// cht_freeze stops the world's time while a map of the normal game mode
// runs.
static void cheat_FreezeSwitch(CCVar* var)
{
    if (MAP_GetMapState() != MAPSTATE_RUNNING || GAME_GetGameMode() != 0)
        return;
    if (cheat_IsOn(var)) {
        MAP_SetTimeScale(0.0f);
        cheat_SpoilRun();
    } else {
        MAP_SetTimeScale(1.0f);
    }
}

CBoolCVar* const CHEAT_PLAY_CHEATS[CHEAT_NUM_PLAY_CHEATS] = {
    &cht_invulnerable, &cht_ghost, &cht_fly, &cht_infiniteammo, &cht_allowfinisher, &cht_notarget, &cht_instagib,
    &cht_freeze};

// The weapon freezes, which are no cheats of play but spoil the run all the
// same.
static CBoolCVar* const cheat_WEAPON_FREEZES[] = {&cht_freezeweapon, &cht_freezeweaponparticles};

void CHEAT_Construct()
{
    for (CBoolCVar* cheat : CHEAT_PLAY_CHEATS)
        cheat->SetChangeCallback(cheat == &cht_freeze ? cheat_FreezeSwitch : cheat_Switch);
    for (CBoolCVar* cheat : cheat_WEAPON_FREEZES)
        cheat->SetChangeCallback(cheat_Switch);
}

void CHEAT_Destruct()
{
    for (CBoolCVar* cheat : CHEAT_PLAY_CHEATS)
        cheat->SetChangeCallback(nullptr);
    for (CBoolCVar* cheat : cheat_WEAPON_FREEZES)
        cheat->SetChangeCallback(nullptr);
}

// The joke commands, each with its line.
static const struct {
    const char* name;
    const char* line;
} cheat_JOKES[] = {
    {"idchoppers", "Get to da choppah!"},
    {"iddqd", "College Degreelessness Mode ON"},
    {"idnoclip", "You seem to be a little confused."},
    {"idspispopd", "I'll smash your FACE into small piles of putrid debris!"},
    {"idkfa", "That is indeed one killer fucking arsenal you have there."},
    {"vega", "You mean Quarn."},
    {"msp", "SNAP!"},
    {"cable", "Gotta get rough!"},
    {"mvc2", "IT'S MAHVEL, BABY!"},
    {"mvc3", "Dark Phoenix rises!"},
    {"umvc3", "Dark Wesker rises!"},
    {"doom", "'s Arrival"},
    {"tl2", "The horse makes unbroken eye contact with you. While urinating."},
};

// Argument 0 is the command's name as typed.
static void cheat_Joke(const CommandArgs& args)
{
    for (const auto& joke : cheat_JOKES)
        if (!args.empty() && TEXT_EqualNoCase(args[0], joke.name))
            CONSOLE_Printf(2, "%s\n", joke.line);
}

// Registered unlisted, in the table's order.
static ConsoleCommand cheat_jokeCommands[] = {
    {cheat_JOKES[0].name, cheat_Joke, false},  {cheat_JOKES[1].name, cheat_Joke, false},
    {cheat_JOKES[2].name, cheat_Joke, false},  {cheat_JOKES[3].name, cheat_Joke, false},
    {cheat_JOKES[4].name, cheat_Joke, false},  {cheat_JOKES[5].name, cheat_Joke, false},
    {cheat_JOKES[6].name, cheat_Joke, false},  {cheat_JOKES[7].name, cheat_Joke, false},
    {cheat_JOKES[8].name, cheat_Joke, false},  {cheat_JOKES[9].name, cheat_Joke, false},
    {cheat_JOKES[10].name, cheat_Joke, false}, {cheat_JOKES[11].name, cheat_Joke, false},
    {cheat_JOKES[12].name, cheat_Joke, false},
};
static_assert(sizeof(cheat_jokeCommands) / sizeof(cheat_jokeCommands[0]) ==
                  sizeof(cheat_JOKES) / sizeof(cheat_JOKES[0]),
              "one command per joke");
