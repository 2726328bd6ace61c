/*
 * Starts and stops the local services layer. Init finds the user data folder and points remote
 * storage, shared content, stats, leaderboards and the Workshop store at their places under it. It
 * then derives the local user's persona and id from the login name and starts the worker. Shutdown
 * closes the overlay and the leaderboard store, lets the worker finish its queue, then resets
 * stats.
 */
#include "services/services.h"

#include "services/leaderboard_store.h"
#include "services/remote_storage.h"
#include "services/service_calls.h"
#include "services/services_internal.h"
#include "services/user_stats.h"
#include "services/workshop_store.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// Set only after Init succeeds; Shutdown's exchange makes a second Shutdown, or one without Init,
// do nothing.
static std::atomic<bool> services_loggedOn;
static uint64_t services_userId;
static char services_persona[260];

bool SERVICES_GetUserFolder(char (&folder)[260])
{
    return SERVICES_GetProgramFolder("Quarn", folder);
}

bool SERVICES_GetProgramFolder(const char* program, char (&folder)[260])
{
    std::string base;
    if (const char* appdata = getenv("APPDATA"); appdata && appdata[0])
        base = appdata;
    else if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && xdg[0])
        base = xdg;
    else if (const char* home = getenv("HOME"); home && home[0])
        base = std::string(home) + "/.local/share";
    else
        return false;
    std::error_code error;
    // A relative variable's value is joined to the current folder, so the answer is always
    // absolute.
    if (base[0] != '/')
        base = (fs::current_path(error) / base).lexically_normal().string();
    // Trailing slashes are trimmed so "/data/" and "/data" both give "/data/Quarn/"; a lone "/" is
    // kept.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string user = base + "/" + program + "/";
    // The path plus its terminating zero must fit, so at most 259 characters.
    if (user.size() >= sizeof(folder))
        return false;
    memcpy(folder, user.c_str(), user.size() + 1);
    return true;
}

// The login name, as the configuration file's name takes it.
static void services_FindPersona()
{
    char login[260] = "";
    // When getlogin_r fails or gives nothing, the password entry, then $USER, then "player" are
    // tried in turn.
    if (getlogin_r(login, sizeof(login)) != 0 || !login[0]) {
        login[0] = 0;
        if (const passwd* entry = getpwuid(getuid()))
            snprintf(login, sizeof(login), "%s", entry->pw_name);
        else if (const char* user = getenv("USER"))
            snprintf(login, sizeof(login), "%s", user);
    }
    snprintf(services_persona, sizeof(services_persona), "%s", login[0] ? login : "player");
    static const char prefix[] = "local user ";
    // The persona is hashed on top of the prefix's hash, so one login name gives the same id on
    // every run; a hash of 0 becomes 1.
    uint64_t id = services_Hash(prefix, sizeof(prefix) - 1);
    id = services_Hash(services_persona, strlen(services_persona), id);
    services_userId = id ? id : 1;
}

bool SERVICES_Init()
{
    char folder[260];
    if (!SERVICES_GetUserFolder(folder))
        return false;
    const std::string user(folder);
    std::error_code error;
    // Failing to make this folder does not fail Init; only remote storage's folder decides that.
    fs::create_directories(user + "content", error);
    if (!REMOTESTORAGE_SetFolder((user + "remote").c_str()))
        return false;
    remotestorage_SetContentFolder((user + "content").c_str());
    services_FindPersona();
    userstats_SetFile((user + "stats.txt").c_str());
    leaderboardstore_SetFile((user + "leaderboards.db").c_str());
    workshopstore_SetFolder((user + "workshop_items").c_str());
    // Started last, once every store has been given its file or folder.
    SERVICES_StartWorker();
    services_loggedOn = true;
    return true;
}

void SERVICES_Shutdown()
{
    if (!services_loggedOn.exchange(false))
        return;
    SERVICES_CloseOverlay();
    leaderboardstore_Close();
    SERVICES_StopWorker();
    userstats_Reset();
}

bool SERVICES_IsLoggedOn()
{
    return services_loggedOn && !(SERVICES_GetTestSwitches() & SERVICESWITCH_LOGGEDOFF);
}

uint64_t SERVICES_GetUserId()
{
    return services_userId;
}

const char* SERVICES_GetPersonaName()
{
    return services_persona;
}

uint32_t SERVICES_GetAppId()
{
    return SERVICES_APP_ID;
}
