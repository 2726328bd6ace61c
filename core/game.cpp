/*
 * Holds the process-wide tick count, game mode and hook table, and derives the effective skill and
 * pause state by asking the installed hooks. Calls made before GAME_SetHooks see null hooks and
 * answer their defaults.
 */
#include "core/game.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/skill.h"
#include "core/text.h"

#include <atomic>
#include <cstdarg>
#include <filesystem>
#include <string>
#include <sys/stat.h>

// Worker threads read the tick count.
static std::atomic<uint32_t> game_ticks;
// Unlike the tick count, the mode is a plain variable, read and set without synchronization.
static uint32_t game_mode;
static GameHooks game_hooks;

void GAME_SetHooks(const GameHooks& hooks)
{
    game_hooks = hooks;
}

void GAME_Construct()
{
    game_ticks = 0;
    game_mode = GAMEMODE_NORMAL;
}

void GAME_Tick()
{
    // Relaxed ordering: readers need only the count itself, not any data written before the tick.
    game_ticks.fetch_add(1, std::memory_order_relaxed);
}

uint32_t GAME_GetTicks()
{
    return game_ticks.load(std::memory_order_relaxed);
}

uint32_t GAME_GetGameMode()
{
    return game_mode;
}

void GAME_SetGameMode(uint32_t mode)
{
    game_mode = mode;
}

int32_t GAME_GetSkill()
{
    // Modes 1 through 4, the attack modes, always play at skill 2.
    if (game_mode >= GAMEMODE_TIMEATTACK && game_mode <= GAMEMODE_SCOREATTACK_COMMAND)
        return 2;
    // A negative playback skill means no replay plays, so gm_skill decides.
    if (game_hooks.playbackSkill) {
        const int32_t skill = game_hooks.playbackSkill();
        if (skill >= 0)
            return skill;
    }
    return gm_skill.GetValue();
}

bool GAME_IsPaused()
{
    return game_hooks.isPaused && game_hooks.isPaused();
}

void GAME_OnSkillChanged(CCVar*)
{
    // Clamps gm_skill into 0 .. count - 1; e.g. with 4 skills a value of 7 becomes 3 and -2
    // becomes 0.
    if (gm_skill.GetValue() < 0)
        gm_skill.SetValue(0);
    // Without a skill table there is no upper bound to hold it to.
    const int32_t count = SKILL_GetNumSkills();
    if (count > 0 && gm_skill.GetValue() > count - 1)
        gm_skill.SetValue(count - 1);
    // The hook gets the effective skill, which differs from gm_skill in the attack modes or during
    // playback.
    if (game_hooks.skillChanged)
        game_hooks.skillChanged(GAME_GetSkill(), gm_skill.GetValue());
}

void GAME_FormatString(char (&buffer)[5], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Five bytes hold four digits and the NUL, so "%04d" of 7 gives "0007".
    TEXT_FormatV(buffer, sizeof(buffer), format, args);
    va_end(args);
}

bool GAME_SaveReplay()
{
    const std::string folder = std::string(FILE_GetUserDirectory()) + "replays";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    char name[260] = "";
    // Probes names upward; e.g. with replay0000.qrp and replay0001.qrp present, stat fails for
    // replay0002.qrp and that name is used.
    for (int n = 0; n < 9999; ++n) {
        char number[5];
        GAME_FormatString(number, "%04d", n);
        TEXT_Format(name, sizeof(name), "replay%s.qrp", number);
        struct stat info;
        if (stat((folder + "/" + name).c_str(), &info) != 0)
            break;
    }
    const std::string path = folder + "/" + name;
    // A missing writeReplay hook counts as a failure.
    if (!game_hooks.writeReplay || !game_hooks.writeReplay(path.c_str()))
        return false;
    CONSOLE_Printf(2, "Replay %s saved.", name);
    return true;
}
