/*
 * Runs the leaderboard work as chains of asynchronous service calls, in which each result handler
 * starts the next step and clears busy when the chain ends or fails. An upload writes the replay
 * buffer to remote storage, shares it, finds the board, uploads the score and attaches the shared
 * file. A download finds the board and fills the menu's rows from its entries, while a replay
 * fetch reads shared content into the replay buffer and tells the menu it is ready. The public
 * functions start a chain only through leaderboards_Idle, so a call made while a chain runs is
 * dropped; the values one step needs later are held in the handler's fields.
 */
#include "game/frontend/steam/leaderboards.h"

#include "core/console.h"
#include "core/game.h"
#include "core/text.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/replay.h"
#include "services/leaderboard_store.h"
#include "services/remote_storage.h"
#include "services/services.h"
#include "game/world/map.h"

#include <memory>

namespace {

class CSteamLeaderboardsHandler {
public:
    CSteamLeaderboardsHandler() : gameId(SERVICES_GetAppId()), initialised(SERVICES_IsLoggedOn()) {}

    void ShareReplay();
    void FindLeaderboard(const char* name);
    void UploadScore();
    void DownloadEntries();
    void DownloadUGC(uint64_t handle);

    void OnFileShared(const FileShareResult& result, bool ioFailure);
    void OnLeaderboardFound(const LeaderboardFindResult& result, bool ioFailure);
    void OnScoreUploaded(const LeaderboardScoreUploaded& result, bool ioFailure);
    void OnScoresDownloaded(const LeaderboardScoresDownloaded& result, bool ioFailure);
    void OnUGCDownloaded(const UGCDownloadResult& result, bool ioFailure);

    // One pending call for each kind of step; every callback captures this, so the handler lives
    // only behind leaderboards_handler.
    CCallResult<FileShareResult> fileShared;
    CCallResult<LeaderboardFindResult> boardFound;
    CCallResult<LeaderboardScoreUploaded> scoreUploaded;
    CCallResult<LeaderboardScoresDownloaded> entriesDownloaded;
    CCallResult<UGCDownloadResult> contentDownloaded;
    uint64_t gameId;
    bool initialised;
    // Set by the caller before a chain starts. It names the board to find and the menu rows to
    // fill.
    char boardName[64] = "";
    // 0 until a find succeeds. LEADERBOARDS_DownloadEntries reuses this board, and does nothing
    // while it is 0.
    uint64_t board = 0;
    bool uploadAfterFind = false;
    int32_t score = 0;
    int32_t method = 1;
    // Holds the shared replay's handle, which is attached after the upload, or the handle of the
    // replay being downloaded.
    uint64_t content = 0;
    int32_t request = 0, rangeStart = 0, rangeEnd = 0;
    // True from the first call of a chain until a step fails or the last step finishes.
    bool busy = false;
    bool lastDownloadSucceeded = false;
};

} // namespace

static std::unique_ptr<CSteamLeaderboardsHandler> leaderboards_handler;

void CSteamLeaderboardsHandler::ShareReplay()
{
    char name[260];
    // The whole buffer is written, not just the recorded part.
    REPLAY_LeaderboardReplayName(MAP_GetMapName(), GAME_GetGameMode(), name);
    // The whole buffer, the zeros after the end included.
    const uint8_t* buffer = REPLAY_GetBuffer();
    if (!buffer || !REMOTESTORAGE_FileWrite(name, buffer, int32_t(REPLAY_GetBufferSize()))) {
        CONSOLE_Printf(2, "%s: Couldn't write %s!", "CSteamLeaderboardsHandler::ShareReplay", name);
        busy = false;
        return;
    }
    busy = true;
    // busy is set before the share request, so no other chain can start while it is in flight.
    fileShared.Set(REMOTESTORAGE_FileShare(name),
                   [this](const FileShareResult& r, bool ioFailure) { OnFileShared(r, ioFailure); });
}

void CSteamLeaderboardsHandler::OnFileShared(const FileShareResult& result, bool ioFailure)
{
    if (!initialised || ioFailure || result.result != SERVICERESULT_OK) {
        busy = false;
        return;
    }
    // The handle is kept so that OnScoreUploaded can attach the replay to the score.
    content = result.content;
    FindLeaderboard(boardName);
}

void CSteamLeaderboardsHandler::FindLeaderboard(const char* name)
{
    // Clearing the board first means a failed find leaves no stale board for a later
    // LEADERBOARDS_DownloadEntries.
    board = 0;
    busy = true;
    boardFound.Set(LEADERBOARDSTORE_FindLeaderboard(name),
                   [this](const LeaderboardFindResult& r, bool ioFailure) { OnLeaderboardFound(r, ioFailure); });
}

void CSteamLeaderboardsHandler::OnLeaderboardFound(const LeaderboardFindResult& result, bool ioFailure)
{
    if (!initialised || ioFailure || !result.found) {
        busy = false;
        return;
    }
    board = result.board;
    // uploadAfterFind, set by the public entry point, picks which chain this find belongs to.
    if (uploadAfterFind)
        UploadScore();
    else
        DownloadEntries();
}

void CSteamLeaderboardsHandler::UploadScore()
{
    if (!board) {
        busy = false;
        return;
    }
    busy = true;
    // The single zero detail uploaded here is what OnScoresDownloaded tests when it reads rows
    // back.
    const int32_t details[1] = {0};
    scoreUploaded.Set(LEADERBOARDSTORE_UploadScore(board, method, score, details, 1),
                      [this](const LeaderboardScoreUploaded& r, bool ioFailure) { OnScoreUploaded(r, ioFailure); });
}

void CSteamLeaderboardsHandler::OnScoreUploaded(const LeaderboardScoreUploaded& result, bool ioFailure)
{
    // The replay is attached only to a score that uploaded; busy clears either way.
    if (initialised && !ioFailure && result.success)
        LEADERBOARDSTORE_AttachContent(board, content);
    busy = false;
}

void CSteamLeaderboardsHandler::DownloadEntries()
{
    busy = true;
    entriesDownloaded.Set(LEADERBOARDSTORE_DownloadEntries(board, request, rangeStart, rangeEnd),
                          [this](const LeaderboardScoresDownloaded& r, bool ioFailure) {
                              OnScoresDownloaded(r, ioFailure);
                          });
}

void CSteamLeaderboardsHandler::OnScoresDownloaded(const LeaderboardScoresDownloaded& result, bool ioFailure)
{
    if (initialised && !ioFailure) {
        // The board's rows are cleared even when no entries came back, but an I/O failure leaves
        // them as they were.
        MENU_ClearLeaderboardRows(boardName);
        const uint64_t user = SERVICES_GetUserId();
        for (int32_t i = 0; i < result.count; ++i) {
            LeaderboardEntry entry;
            int32_t details[1] = {0};
            // An entry that cannot be read is skipped, and the remaining entries are still listed.
            if (!LEADERBOARDSTORE_GetDownloadedEntry(result.entries, i, entry, details, 1))
                continue;
            MENU_AddLeaderboardRow(boardName, SERVICES_GetFriendPersonaName(entry.user), uint32_t(entry.score),
                                   uint32_t(entry.globalRank), entry.user == user ? 1 : 0, entry.content,
                                   entry.numDetails == 1 && details[0] == 0 ? 1 : 0);
        }
    }
    busy = false;
}

void CSteamLeaderboardsHandler::DownloadUGC(uint64_t handle)
{
    content = handle;
    busy = true;
    // The flag is cleared before the request, so a poll made during the download reads false.
    lastDownloadSucceeded = false;
    contentDownloaded.Set(REMOTESTORAGE_UGCDownload(handle, 0),
                          [this](const UGCDownloadResult& r, bool ioFailure) { OnUGCDownloaded(r, ioFailure); });
}

void CSteamLeaderboardsHandler::OnUGCDownloaded(const UGCDownloadResult& result, bool ioFailure)
{
    // busy is cleared first so that every return below ends the chain.
    busy = false;
    if (!initialised || ioFailure || result.result != SERVICERESULT_OK)
        return;
    // A size no replay can have is never allocated.
    if (result.size <= 0 || uint32_t(result.size) > REPLAY_MAX_SIZE) {
        CONSOLE_Printf(2, "%s: The downloaded replay is too large!", "CSteamLeaderboardsHandler::OnUGCDownloaded");
        return;
    }
    if (!REPLAY_AllocateBuffer(uint32_t(result.size)))
        return;
    // A short read calls REPLAY_AllocateBuffer with 0 and returns without setting success or
    // telling the menu.
    if (REMOTESTORAGE_UGCRead(result.content, REPLAY_GetBuffer(), result.size, 0, UGCREAD_CLOSE) != result.size) {
        REPLAY_AllocateBuffer(0);
        return;
    }
    lastDownloadSucceeded = true;
    MENU_SetLeaderboardReplayReady(1);
}

void LEADERBOARDS_Construct()
{
    // initialised is fixed here by whether the user is logged on; a handler created while logged
    // off never starts a chain.
    leaderboards_handler = std::make_unique<CSteamLeaderboardsHandler>();
}

void LEADERBOARDS_Destruct()
{
    leaderboards_handler.reset();
}

bool LEADERBOARDS_IsBusy()
{
    return leaderboards_handler && leaderboards_handler->busy;
}

// A chain starts only with the service there and no chain running.
static CSteamLeaderboardsHandler* leaderboards_Idle()
{
    CSteamLeaderboardsHandler* handler = leaderboards_handler.get();
    return handler && handler->initialised && !handler->busy ? handler : nullptr;
}

// Stores the score details that the later steps read, then starts the upload chain with the replay
// share.
void LEADERBOARDS_UploadScore(const char* boardName, int32_t score, int32_t method)
{
    CSteamLeaderboardsHandler* handler = leaderboards_Idle();
    if (!handler)
        return;
    TEXT_Copy(handler->boardName, boardName);
    handler->score = score;
    handler->method = method;
    handler->uploadAfterFind = true;
    handler->ShareReplay();
}

void LEADERBOARDS_FindAndDownload(const char* boardName, int32_t request, int32_t rangeStart, int32_t rangeEnd)
{
    CSteamLeaderboardsHandler* handler = leaderboards_Idle();
    if (!handler)
        return;
    TEXT_Copy(handler->boardName, boardName);
    handler->request = request;
    handler->rangeStart = rangeStart;
    handler->rangeEnd = rangeEnd;
    handler->uploadAfterFind = false;
    handler->FindLeaderboard(handler->boardName);
}

void LEADERBOARDS_DownloadEntries(int32_t request, int32_t rangeStart, int32_t rangeEnd)
{
    CSteamLeaderboardsHandler* handler = leaderboards_Idle();
    if (!handler)
        return;
    handler->request = request;
    handler->rangeStart = rangeStart;
    handler->rangeEnd = rangeEnd;
    // Reuses the board from the last successful find, so FindAndDownload has to have succeeded
    // first.
    if (handler->board)
        handler->DownloadEntries();
}

void LEADERBOARDS_DownloadReplay(uint64_t contentHandle)
{
    CSteamLeaderboardsHandler* handler = leaderboards_Idle();
    if (!handler) {
        // A handler that exists but is not initialised reports failure to the poller, while a
        // running chain keeps its flag untouched.
        if (leaderboards_handler && !leaderboards_handler->busy)
            leaderboards_handler->lastDownloadSucceeded = false;
        return;
    }
    handler->DownloadUGC(contentHandle);
}

bool LEADERBOARDS_LastDownloadSucceeded()
{
    return leaderboards_handler && leaderboards_handler->lastDownloadSucceeded;
}
