// User statistics of the local services layer: the local user's
// achievements by API name, whether each is achieved and when, kept in a
// file under the user folder that is written whole and renamed into place.
// Display names, descriptions and hidden flags come from a schema of the
// game's own, which the game hands over at start-up.
//
// Schema text, one achievement a line ("//" starts a comment):
//     API_NAME hidden "Display name" "Description"
// with hidden 0 or 1. Stats file, one achieved achievement a line:
//     API_NAME 1 unlock-time
// with the unlock time in seconds since 1970.
#pragma once

#include "services/service_calls.h"

#include <cstddef>
#include <cstdint>

// Notice SERVICENOTICE_STATSRECEIVED.
struct UserStatsReceived {
    uint64_t gameId = 0;
    int32_t result = SERVICERESULT_FAIL;
};
// Notice SERVICENOTICE_ACHIEVEMENTSTORED, after a store: its result says
// whether the file was written.
struct UserAchievementStored {
    uint64_t gameId = 0;
    int32_t result = SERVICERESULT_FAIL;
};

// Replaces the schema. Lines that do not read are skipped; answers the
// number of the first such line, 0 when every line read.
int32_t USERSTATS_SetSchema(const char* text, size_t size);
int32_t USERSTATS_GetNumAchievements();

// Reads the stats file on the worker; the notice follows.
bool USERSTATS_RequestCurrentStats();
// "name", "desc" or "hidden" of a schema entry; "" for anything unknown.
const char* USERSTATS_GetAchievementDisplayAttribute(const char* apiName, const char* key);
// False until the stats have arrived, or for a name outside the schema.
bool USERSTATS_GetAchievementAndUnlockTime(const char* apiName, bool* achieved, uint32_t* unlockTime);
// Marks it achieved now (in memory); false as above.
bool USERSTATS_SetAchievement(const char* apiName);
// Writes the achieved set on the worker; the notice follows. False when
// the request is refused (no stats yet, no user, or a test made requests
// fail).
bool USERSTATS_StoreStats();

// The layer's own: the file's place, and forgetting everything at shutdown.
void userstats_SetFile(const char* path);
void userstats_Reset();
// The stats file's reader: the achieved names with their times.
struct UserStatsLine {
    char name[128];
    uint32_t unlockTime;
};
void userstats_ParseStats(const char* text, size_t size, void (*add)(const UserStatsLine& line, void* context),
                          void* context);
