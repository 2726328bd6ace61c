// Leaderboards of the local services layer, in a SQLite database under the
// user folder. A board is made the first time it is looked for; boards whose
// names end in "_TimeAttack" rank their scores ascending (fewer ticks are
// better), all others descending. Uploads keep a user's best unless forced;
// content attached to an entry (a replay) is stored beside it, so the board
// keeps its replays. Entries download by global rank range, by a range
// around the user, or as the user's "friends" (here: the user's own).
//
// Every database access runs on the layer's worker; the downloaded entries
// are read from memory on any thread.
#pragma once

#include "services/service_calls.h"

#include <cstdint>

constexpr int32_t LEADERBOARD_MAX_DETAILS = 64;

enum LeaderboardRequest : int32_t {
    LEADERBOARDREQUEST_GLOBAL = 0,          // ranks start to end (from 1)
    LEADERBOARDREQUEST_GLOBALAROUNDUSER = 1, // start to end around the user's rank (start <= 0)
    LEADERBOARDREQUEST_FRIENDS = 2,         // the user's own entry
};

enum LeaderboardUploadMethod : int32_t {
    LEADERBOARDUPLOAD_KEEPBEST = 1,
    LEADERBOARDUPLOAD_FORCEUPDATE = 2,
};

struct LeaderboardFindResult {
    int32_t result = SERVICERESULT_FAIL;
    uint64_t board = 0;
    uint8_t found = 0;
};

struct LeaderboardScoreUploaded {
    int32_t result = SERVICERESULT_FAIL;
    uint8_t success = 0;
    uint64_t board = 0;
    int32_t score = 0;
    uint8_t scoreChanged = 0;
    int32_t globalRankNew = 0;
    int32_t globalRankPrevious = 0; // 0 when the user had no entry
};

struct LeaderboardUGCSet {
    int32_t result = SERVICERESULT_FAIL;
    uint64_t board = 0;
};

struct LeaderboardScoresDownloaded {
    int32_t result = SERVICERESULT_FAIL;
    uint64_t board = 0;
    uint64_t entries = 0; // for LEADERBOARDSTORE_GetDownloadedEntry
    int32_t count = 0;
};

struct LeaderboardEntry {
    uint64_t user = 0;
    int32_t globalRank = 0;
    int32_t score = 0;
    uint64_t content = 0; // 0: no content attached
    int32_t numDetails = 0;
};

ServiceCall LEADERBOARDSTORE_FindLeaderboard(const char* name);
ServiceCall LEADERBOARDSTORE_UploadScore(uint64_t board, int32_t method, int32_t score, const int32_t* details,
                                         int32_t numDetails);
// Attaches the content (of a shared file) to the user's entry on the board.
ServiceCall LEADERBOARDSTORE_AttachContent(uint64_t board, uint64_t content);
ServiceCall LEADERBOARDSTORE_DownloadEntries(uint64_t board, int32_t request, int32_t start, int32_t end);
// One entry of a download, with up to maxDetails detail values; false for
// an index or download that does not exist.
bool LEADERBOARDSTORE_GetDownloadedEntry(uint64_t entries, int32_t index, LeaderboardEntry& entry, int32_t* details,
                                         int32_t maxDetails);

// Tests and benchmarks: entries of other users, as if they had posted them
// (queued on the worker in one transaction; SERVICES_WaitForIdle waits).
struct LeaderboardSeed {
    uint64_t user;
    const char* persona;
    int32_t score;
};
void LEADERBOARDSTORE_AddEntries(const char* boardName, const LeaderboardSeed* seeds, int32_t count);

// The layer's own.
void leaderboardstore_SetFile(const char* path);
void leaderboardstore_Close();
