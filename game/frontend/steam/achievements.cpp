/*
 * Keeps one row for each of the game's achievements and keeps those rows in step with the
 * user-statistics service through a handler that listens for two notices. Start-up builds the
 * table from the API name list, hands the schema to the service, then creates the handler, which
 * asks for the user's stats if the user is logged on. When the stats arrive each row takes its
 * texts and its unlock state, and any row unlocked here but not there is sent again. An unlock
 * marks the row locally and sends it at once; a store that fails is flagged and retried by
 * ACHIEVEMENTS_Tick.
 */
#include "game/frontend/steam/achievements.h"

#include "core/command.h"
#include "core/console.h"
#include "core/file.h"
#include "game/frontend/screens/intermission.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "game/frontend/persistence/replay.h"
#include "services/services.h"
#include "services/user_stats.h"
#include "game/world/map.h"

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

// Position in this list is the achievement index callers pass, and ACHIEVEMENTS_Construct copies
// these pointers into the rows as apiName.
static const char* const achievements_API_NAMES[ACHIEVEMENTS_COUNT] = {
    "ACHIEVEMENT_DEFEATDIVURE", "ACHIEVEMENT_DEFEATRIVAZEV", "ACHIEVEMENT_DEFEATGNASH",
    "ACHIEVEMENT_DEFEATDIRADERI_EPISODE1", "ACHIEVEMENT_DEFEATOCULUS", "ACHIEVEMENT_DEFEATGALACTRON",
    "ACHIEVEMENT_MEDAL_GOLD", "ACHIEVEMENT_MEDAL_PLATINUM", "ACHIEVEMENT_MEDAL_RUVOVAZI",
    "ACHIEVEMENT_MEDAL_GOLD_EPISODE1", "ACHIEVEMENT_MEDAL_PLATINUM_EPISODE1",
    "ACHIEVEMENT_MEDAL_RUVOVAZI_EPISODE1", "ACHIEVEMENT_RUN_EPISODE1_KILLS",
    "ACHIEVEMENT_RUN_EPISODE1_TREASURE", "ACHIEVEMENT_RUN_EPISODE1_SECRETS",
    "ACHIEVEMENT_RUN_EPISODE1_TIME", "ACHIEVEMENT_RUN_EPISODE1_SCORE",
    "ACHIEVEMENT_RUN_EPISODE1_NOCONTINUES", "ACHIEVEMENT_RUN_EPISODE1_MEDIUM",
    "ACHIEVEMENT_RUN_EPISODE1_HARDCORE", "ACHIEVEMENT_RUN_EPISODE1_BULLSHIT",
    "ACHIEVEMENT_KILLCHAIN_4X", "ACHIEVEMENT_KILLCHAIN_16X", "ACHIEVEMENT_KILLCHAIN_25X",
    "ACHIEVEMENT_KILLCHAIN_40X", "ACHIEVEMENT_KILLCHAIN_69X", "ACHIEVEMENT_KILLCHAIN_RESET",
    "ACHIEVEMENT_KILLCHAIN_RESET_LOWTIME", "ACHIEVEMENT_KILLCOMBO_2X", "ACHIEVEMENT_KILLCOMBO_4X",
    "ACHIEVEMENT_KILLCOMBO_6X", "ACHIEVEMENT_KILLCOMBO_8X", "ACHIEVEMENT_GIBCOMBO_2X",
    "ACHIEVEMENT_GIBCOMBO_4X", "ACHIEVEMENT_GIBCOMBO_6X", "ACHIEVEMENT_FINISHER",
    "ACHIEVEMENT_FINISHER_LEVEL4", "ACHIEVEMENT_FINISHER_HYPERBLADE", "ACHIEVEMENT_FINISHER_PISTOL",
    "ACHIEVEMENT_FINISHER_SHOTGUN", "ACHIEVEMENT_FINISHER_PULSAR", "ACHIEVEMENT_FINISHER_BAZOOKA",
    "ACHIEVEMENT_EXPLORATION_VIEWGALLERYITEM", "ACHIEVEMENT_EXPLORATION_TIMEATTACK",
    "ACHIEVEMENT_EXPLORATION_SCOREATTACK", "ACHIEVEMENT_EXPLORATION_WORKSHOPMAP",
    "ACHIEVEMENT_EXPLORATION_WORKSHOPSUBMIT", "ACHIEVEMENT_EXPLORATION_30LIVESCODE",
    "ACHIEVEMENT_EXPLORATION_LEADERBOARDREPLAY", "ACHIEVEMENT_MAXHEALTHARMOR",
    "ACHIEVEMENT_MAXHEALTHARMOR_MAXIMUM", "ACHIEVEMENT_HEALTHARMOR_MAXIMUM",
    "ACHIEVEMENT_SECRETLEVEL_EPISODE1", "ACHIEVEMENT_GIMMICK_HYPERBLADEONLY",
    "ACHIEVEMENT_GIMMICK_TOXICBARRELCOMBO", "ACHIEVEMENT_GIMMICK_ARCTURANINFIGHTING",
    "ACHIEVEMENT_GIMMICK_SHOOTBUNNYPOSTER", "ACHIEVEMENT_GIMMICK_BAZOOKAJUMP_NOBLASTGUARD",
    "ACHIEVEMENT_GIMMICK_BAZOOKAJUMP", "ACHIEVEMENT_GIMMICK_BIGSECRET",
    "ACHIEVEMENT_GIMMICK_KAMIKAZEHYPERBLADE", "ACHIEVEMENT_GIMMICK_JACKPOT",
    "ACHIEVEMENT_GIMMICK_CHAINSENTRIES", "ACHIEVEMENT_GIMMICK_GIBALLENEMIES",
    "ACHIEVEMENT_GIMMICK_PACIFIST", "ACHIEVEMENT_GIMMICK_HYPERBLADEIDLE",
    "ACHIEVEMENT_GIMMICK_MINESWEEPER", "ACHIEVEMENT_GIMMICK_DIVURE_ONESHOT",
    "ACHIEVEMENT_GIMMICK_NEWHIGHSCORE",
};

namespace {

class CSteamAchievementsHandler {
public:
    CSteamAchievementsHandler();
    void OnUserStatsReceived(const UserStatsReceived& result);
    void OnAchievementStored(const UserAchievementStored& result);
    // Sends an award (or, with null, only the store).
    void Store(const char* apiName);

    // Both callbacks capture this, so the handler is only used from the heap through
    // achievements_handler and is never copied.
    CCallback<UserStatsReceived> statsReceived;
    CCallback<UserAchievementStored> achievementStored;
    // Notices whose game id differs from this app's id are ignored by both handlers.
    uint64_t gameId;
    // Set when a store is refused, either at once by StoreStats or later by a failure notice; only
    // ACHIEVEMENTS_Tick clears it, after a StoreStats that succeeds.
    bool storePending = false;
    // Set only in the constructor, when the user is logged on then. Without it, unlocks stay in
    // the table and are never sent or retried.
    bool initialised = false;
    // A failed write was said on the console; said again only after one
    // succeeded.
    bool failureReported = false;
};

} // namespace

static std::vector<Achievement> achievements_table;
static std::unique_ptr<CSteamAchievementsHandler> achievements_handler;

CSteamAchievementsHandler::CSteamAchievementsHandler()
    : statsReceived(SERVICENOTICE_STATSRECEIVED, [this](const UserStatsReceived& r) { OnUserStatsReceived(r); }),
      achievementStored(SERVICENOTICE_ACHIEVEMENTSTORED,
                        [this](const UserAchievementStored& r) { OnAchievementStored(r); }),
      gameId(SERVICES_GetAppId())
{
    if (SERVICES_IsLoggedOn()) {
        initialised = true;
        USERSTATS_RequestCurrentStats();
    }
}

void CSteamAchievementsHandler::OnUserStatsReceived(const UserStatsReceived& result)
{
    // Stats that are stale, belong to another game or came back with a failure leave the rows
    // untouched.
    if (!initialised || result.gameId != gameId || result.result != SERVICERESULT_OK)
        return;
    bool unsent = false;
    for (Achievement& row : achievements_table) {
        TEXT_Copy(row.name, USERSTATS_GetAchievementDisplayAttribute(row.apiName, "name"));
        TEXT_Copy(row.description, USERSTATS_GetAchievementDisplayAttribute(row.apiName, "desc"));
        // A row is hidden only when the attribute is exactly "1".
        row.hidden = strcmp(USERSTATS_GetAchievementDisplayAttribute(row.apiName, "hidden"), "1") == 0;
        bool achieved = false;
        uint32_t unlockTime = 0;
        USERSTATS_GetAchievementAndUnlockTime(row.apiName, &achieved, &unlockTime);
        // When the service reports the achievement, its unlock time replaces any local one.
        if (achieved) {
            row.achieved = 1;
            row.unlockTime = unlockTime;
        } else if (row.achieved) {
            // Awarded in this run before the stats arrived: sent now.
            unsent |= USERSTATS_SetAchievement(row.apiName);
        }
    }
    // A single store covers every row sent in the loop.
    if (unsent)
        Store(nullptr);
}

void CSteamAchievementsHandler::OnAchievementStored(const UserAchievementStored& result)
{
    if (result.gameId != gameId)
        return;
    if (result.result == SERVICERESULT_OK) {
        failureReported = false;
        return;
    }
    // Every failure sets storePending, but the console line is printed only once until a store
    // succeeds.
    if (!failureReported)
        CONSOLE_Printf(2, "%s: Couldn't store the achievements!", "CSteamAchievementsHandler::OnAchievementStored");
    failureReported = true;
    storePending = true;
}

void CSteamAchievementsHandler::Store(const char* apiName)
{
    // A null apiName skips the award and only pushes the stats already set, as OnUserStatsReceived
    // does.
    if (apiName)
        USERSTATS_SetAchievement(apiName);
    if (!USERSTATS_StoreStats())
        storePending = true;
}

void ACHIEVEMENTS_Construct()
{
    // Clearing first means a second Construct rebuilds the table instead of appending to it.
    achievements_table.clear();
    for (int32_t i = 0; i < ACHIEVEMENTS_COUNT; ++i) {
        // A zeroed row starts unachieved with an empty name, and the page then shows its apiName
        // instead.
        Achievement row{};
        row.index = i;
        row.apiName = achievements_API_NAMES[i];
        achievements_table.push_back(row);
    }
    // The service takes its display texts from the game's schema.
    if (FILE_FileExists(ACHIEVEMENTS_SCHEMA_FILE, ACHIEVEMENTS_SCHEMA_FOLDER)) {
        CMemoryFile schema = FILE_GetFileData(ACHIEVEMENTS_SCHEMA_FILE, ACHIEVEMENTS_SCHEMA_FOLDER);
        // A nonzero result is the schema line that failed to read; the rest of start-up goes on
        // either way.
        const int32_t bad = USERSTATS_SetSchema(reinterpret_cast<const char*>(schema.GetData()),
                                                size_t(schema.GetSize()));
        schema.Close();
        if (bad)
            CONSOLE_Printf(2, "%s: Line %d of the achievement schema does not read!", "ACHIEVEMENTS_Construct",
                           int(bad));
    }
    // The handler is created after the schema is set, because its constructor may ask for the
    // stats at once.
    achievements_handler = std::make_unique<CSteamAchievementsHandler>();
}

void ACHIEVEMENTS_Destruct()
{
    achievements_table.clear();
    achievements_handler.reset();
}

void ACHIEVEMENTS_Tick()
{
    CSteamAchievementsHandler* handler = achievements_handler.get();
    // Retried on every tick while pending, and never before the handler is initialised.
    if (handler && handler->storePending && handler->initialised && USERSTATS_StoreStats())
        handler->storePending = false;
}

void ACHIEVEMENTS_UnlockAchievement(int32_t index)
{
    if (index < 0 || size_t(index) >= achievements_table.size())
        return;
    Achievement& row = achievements_table[size_t(index)];
    // An award is dropped, not queued, when it is already held, when mods are loaded, when a
    // running map's medal cap is 0, or while a replay plays.
    if (row.achieved || FILE_ModsLoaded() || (MAP_GetMapState() != MAPSTATE_NONE && INTERMISSION_GetMedalCap() == 0) ||
        REPLAY_GetPlaybackState() != REPLAYPLAYBACK_NONE)
        return;
    row.achieved = 1;
    // The local clock gives the time shown until the service reports its own time for this row.
    row.unlockTime = uint32_t(time(nullptr));
    if (achievements_handler && achievements_handler->initialised)
        achievements_handler->Store(row.apiName);
}

const Achievement* ACHIEVEMENTS_GetAchievement(int32_t index)
{
    return index >= 0 && size_t(index) < achievements_table.size() ? &achievements_table[size_t(index)] : nullptr;
}

bool ACHIEVEMENTS_IsInitialised()
{
    return achievements_handler && achievements_handler->initialised;
}

bool ACHIEVEMENTS_IsStorePending()
{
    return achievements_handler && achievements_handler->storePending;
}

// The overlay's achievements page: the game's own page over its screen.
static ConsoleCommand achievements_displayCommand("displayachievements",
                                                  [](const CommandArgs&) { ACHIEVEMENTS_OpenPage(); });
