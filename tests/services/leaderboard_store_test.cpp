// The leaderboard database: boards made on first find and ranked by their
// name's kind, keep-best uploads, content kept beside the entry, and the
// three kinds of download.
#include "tests/services/services_fixture.h"

#include "services/leaderboard_store.h"
#include "services/remote_storage.h"

#include <string>
#include <vector>

namespace {

// Each helper starts an asynchronous request, binds a CCallResult whose callback copies the result
// out, and pumps until it is delivered; the callback's second argument is ignored.
class Leaderboards : public ServicesTest {
protected:
    uint64_t Find(const char* name)
    {
        CCallResult<LeaderboardFindResult> call;
        LeaderboardFindResult found;
        call.Set(LEADERBOARDSTORE_FindLeaderboard(name), [&](const LeaderboardFindResult& r, bool) { found = r; });
        Pump();
        // A failed find gives 0, which the tests use both for an empty name and for a damaged
        // database.
        return found.found ? found.board : 0;
    }
    LeaderboardScoreUploaded Upload(uint64_t board, int32_t score, int32_t method = LEADERBOARDUPLOAD_KEEPBEST)
    {
        CCallResult<LeaderboardScoreUploaded> call;
        LeaderboardScoreUploaded uploaded;
        // Every upload carries one detail of 0, which the content test reads back.
        const int32_t details[1] = {0};
        call.Set(LEADERBOARDSTORE_UploadScore(board, method, score, details, 1),
                 [&](const LeaderboardScoreUploaded& r, bool) { uploaded = r; });
        Pump();
        return uploaded;
    }
    // "persona:score:rank" of each downloaded entry.
    std::vector<std::string> Download(uint64_t board, int32_t request, int32_t start, int32_t end)
    {
        CCallResult<LeaderboardScoresDownloaded> call;
        LeaderboardScoresDownloaded downloaded;
        call.Set(LEADERBOARDSTORE_DownloadEntries(board, request, start, end),
                 [&](const LeaderboardScoresDownloaded& r, bool) { downloaded = r; });
        Pump();
        std::vector<std::string> rows;
        for (int32_t i = 0; i < downloaded.count; ++i) {
            LeaderboardEntry entry;
            EXPECT_TRUE(LEADERBOARDSTORE_GetDownloadedEntry(downloaded.entries, i, entry, nullptr, 0));
            rows.push_back(std::string(SERVICES_GetFriendPersonaName(entry.user)) + ":" + std::to_string(entry.score) +
                           ":" + std::to_string(entry.globalRank));
        }
        return rows;
    }
    // Seeds are written straight into the store as id, persona name and score; waiting for idle
    // makes the writes land before the next request.
    void Seed(const char* board, std::vector<LeaderboardSeed> seeds)
    {
        LEADERBOARDSTORE_AddEntries(board, seeds.data(), int32_t(seeds.size()));
        SERVICES_WaitForIdle();
    }
};

} // namespace

TEST_F(Leaderboards, TimeAttackBoardsRankAscendingAndOthersDescending)
{
    // Boards whose names end in "_TimeAttack" rank lower scores first: bob's 600 is rank 1 there
    // and rank 3 on the score board.
    Seed("E1L1_TimeAttack", {{1, "ann", 900}, {2, "bob", 600}, {3, "cid", 700}});
    Seed("E1L1_ScoreAttack", {{1, "ann", 900}, {2, "bob", 600}, {3, "cid", 700}});
    const uint64_t time = Find("E1L1_TimeAttack");
    const uint64_t score = Find("E1L1_ScoreAttack");
    ASSERT_NE(time, 0u);
    ASSERT_NE(score, time);
    EXPECT_EQ(Find("E1L1_TimeAttack"), time) << "found again, not made again";
    EXPECT_EQ(Download(time, LEADERBOARDREQUEST_GLOBAL, 1, 10),
              (std::vector<std::string>{"bob:600:1", "cid:700:2", "ann:900:3"}));
    EXPECT_EQ(Download(score, LEADERBOARDREQUEST_GLOBAL, 1, 10),
              (std::vector<std::string>{"ann:900:1", "cid:700:2", "bob:600:3"}));
    // A range of 2 to 2 returns only the rank-2 entry.
    EXPECT_EQ(Download(score, LEADERBOARDREQUEST_GLOBAL, 2, 2), (std::vector<std::string>{"cid:700:2"}));
    EXPECT_EQ(Find(""), 0u);
}

TEST_F(Leaderboards, UploadsKeepTheBestAndRankTheUser)
{
    // Finding the board before it is seeded makes it, and the seeds then go into it.
    const uint64_t board = Find("E1L2_TimeAttack");
    Seed("E1L2_TimeAttack", {{1, "ann", 500}, {2, "bob", 1500}});
    // On a time board, 1000 falls between 500 and 1500, so it takes rank 2; the previous rank is 0
    // because the user had no entry.
    LeaderboardScoreUploaded first = Upload(board, 1000);
    EXPECT_TRUE(first.success);
    EXPECT_TRUE(first.scoreChanged);
    EXPECT_EQ(first.globalRankNew, 2);
    EXPECT_EQ(first.globalRankPrevious, 0);
    // A slower time still succeeds but is not kept.
    LeaderboardScoreUploaded worse = Upload(board, 1200);
    EXPECT_TRUE(worse.success);
    EXPECT_FALSE(worse.scoreChanged);
    LeaderboardScoreUploaded better = Upload(board, 400);
    EXPECT_TRUE(better.scoreChanged);
    EXPECT_EQ(better.globalRankNew, 1);
    EXPECT_EQ(better.globalRankPrevious, 2);
    // A forced update replaces even the worse score, so 2000 drops the user to rank 3.
    EXPECT_TRUE(Upload(board, 2000, LEADERBOARDUPLOAD_FORCEUPDATE).scoreChanged);
    const std::string me = SERVICES_GetPersonaName();
    EXPECT_EQ(Download(board, LEADERBOARDREQUEST_FRIENDS, 0, 0), (std::vector<std::string>{me + ":2000:3"}));
    // Around the user, -1 to 0 gives the entry just above the user and the user.
    EXPECT_EQ(Download(board, LEADERBOARDREQUEST_GLOBALAROUNDUSER, -1, 0),
              (std::vector<std::string>{"bob:1500:2", me + ":2000:3"}));
    EXPECT_FALSE(Upload(board + 100, 5).success) << "no such board";
}

TEST_F(Leaderboards, AttachedContentIsKeptBesideTheEntryAndDownloadsByItsHandle)
{
    const uint64_t board = Find("E1L1_ScoreAttack");
    ASSERT_TRUE(Upload(board, 5000).success);
    ASSERT_TRUE(REMOTESTORAGE_FileWrite("scoreattack\\E1L1.qrp", "REPLAY", 6));
    // Sharing the written file gives a content handle that is then attached to the user's entry.
    CCallResult<FileShareResult> share;
    uint64_t content = 0;
    share.Set(REMOTESTORAGE_FileShare("scoreattack\\E1L1.qrp"), [&](const FileShareResult& r, bool) { content = r.content; });
    Pump();
    CCallResult<LeaderboardUGCSet> attach;
    int32_t attached = 0;
    attach.Set(LEADERBOARDSTORE_AttachContent(board, content), [&](const LeaderboardUGCSet& r, bool) { attached = r.result; });
    Pump();
    ASSERT_EQ(attached, SERVICERESULT_OK);

    // The shared copy goes away; the board still has its replay.
    std::filesystem::remove_all(UserFolder() / "content");
    std::filesystem::create_directories(UserFolder() / "content");
    CCallResult<LeaderboardScoresDownloaded> entries;
    LeaderboardScoresDownloaded downloaded;
    entries.Set(LEADERBOARDSTORE_DownloadEntries(board, LEADERBOARDREQUEST_GLOBAL, 1, 1),
                [&](const LeaderboardScoresDownloaded& r, bool) { downloaded = r; });
    Pump();
    LeaderboardEntry entry;
    // The details are filled with 7 first, so reading back 0 shows the stored detail overwrote
    // them.
    int32_t details[2] = {7, 7};
    ASSERT_TRUE(LEADERBOARDSTORE_GetDownloadedEntry(downloaded.entries, 0, entry, details, 2));
    EXPECT_EQ(entry.content, content);
    EXPECT_EQ(entry.numDetails, 1);
    EXPECT_EQ(details[0], 0);
    EXPECT_FALSE(LEADERBOARDSTORE_GetDownloadedEntry(downloaded.entries, 1, entry, nullptr, 0));
    CCallResult<UGCDownloadResult> download;
    UGCDownloadResult got;
    download.Set(REMOTESTORAGE_UGCDownload(content, 0), [&](const UGCDownloadResult& r, bool) { got = r; });
    Pump();
    ASSERT_EQ(got.result, SERVICERESULT_OK);
    // The zeroed buffer ends the six bytes read, so EXPECT_STREQ can compare them.
    char bytes[8] = {};
    EXPECT_EQ(REMOTESTORAGE_UGCRead(content, bytes, 8, 0, UGCREAD_CLOSE), 6);
    EXPECT_STREQ(bytes, "REPLAY");

    // A better score is another run: its old replay goes.
    ASSERT_TRUE(Upload(board, 6000).scoreChanged);
    entries.Set(LEADERBOARDSTORE_DownloadEntries(board, LEADERBOARDREQUEST_GLOBAL, 1, 1),
                [&](const LeaderboardScoresDownloaded& r, bool) { downloaded = r; });
    Pump();
    ASSERT_TRUE(LEADERBOARDSTORE_GetDownloadedEntry(downloaded.entries, 0, entry, nullptr, 0));
    EXPECT_EQ(entry.content, 0u);
}

TEST_F(Leaderboards, ADamagedDatabaseFailsEveryRequestAndIsLeftAsItIs)
{
    SERVICES_Shutdown();
    // Junk bytes are written over the database file while the services are shut down;
    // initialisation still succeeds, every find fails, and the file read back through the user
    // folder is unchanged.
    const std::string junk(4096, 'x');
    m_root.Write("Quarn/leaderboards.db", junk);
    ASSERT_TRUE(SERVICES_Init());
    EXPECT_EQ(Find("E1L1_TimeAttack"), 0u);
    EXPECT_EQ(TEST_ReadFile(UserFolder() / "leaderboards.db"), junk);
}
