// Leaderboards: a beaten best posted with its replay, the leaderboard menu
// listing the board, its filters and "Watch Replay", one chain at a time,
// every way a chain can end clearing busy, and a board's entries listed only
// by that board's menu.
#include "tests/game/frontend/steam/steam_fixture.h"

#include "core/game.h"
#include "core/player_input.h"
#include "core/text.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/steam/leaderboards.h"
#include "services/leaderboard_store.h"
#include "services/remote_storage.h"
#include "services/service_calls.h"
#include "services/services.h"
#include "game/world/map.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class Leaderboards : public SteamTest {
protected:
    // A time attack of E1L1 recorded for some ticks and ended.
    static void RecordRun(int ticks)
    {
        GAME_SetGameMode(GAMEMODE_TIMEATTACK);
        MAP_SetMapName("E1L1.map");
        ASSERT_TRUE(REPLAY_StartRecording("E1L1.map"));
        PlayerInput input{};
        input.buttons = PLAYERBUTTON_FORWARD;
        for (int i = 0; i < ticks; ++i) {
            REPLAY_RecordInput(input);
            REPLAY_RecordEndOfTick();
        }
        REPLAY_StopRecording();
    }
    static void OpenBoard()
    {
        MENU_OpenMainMenu();
        Settle();
        TEXT_Copy(MENU_GetSelectedMapName(), MENU_MAP_NAME_SIZE, "E1L1.map");
        Open("Time attack leaderboard menu");
    }
    // "name score rank" of each row of the top menu.
    static std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        const CMenu* top = MENU_GetTopMenu();
        for (uint32_t i = 0; top && i < top->GetItemCount(); ++i) {
            const auto* row = dynamic_cast<const CLeaderboardMenuItem*>(top->GetItem(i));
            if (!row)
                continue;
            char left[64] = "", right[64] = "";
            uint32_t leftMode, rightMode;
            float offset;
            const_cast<CLeaderboardMenuItem*>(row)->GetDisplayText(left, right, sizeof(left), &leftMode, &rightMode,
                                                                     &offset);
            rows.push_back(std::string(left) + " " + right + (row->HasReplay() ? " replay" : ""));
        }
        return rows;
    }
};

} // namespace

TEST_F(Leaderboards, ABeatenBestIsPostedWithItsReplayAndTheMenuListsAndPlaysIt)
{
    StartHandlers();
    LeaderboardSeed others[] = {{11, "Ann", 3000}, {12, "Bob", 5000}};
    LEADERBOARDSTORE_AddEntries("E1L1_TimeAttack", others, 2);
    RecordRun(240);
    const uint32_t replaySize = REPLAY_GetBufferSize();
    LEADERBOARDS_UploadScore("E1L1_TimeAttack", 4000, 1);
    EXPECT_TRUE(LEADERBOARDS_IsBusy());
    LEADERBOARDS_UploadScore("E1L1_TimeAttack", 1, 1); // ignored while busy
    PumpChain();
    EXPECT_FALSE(LEADERBOARDS_IsBusy());
    // The whole buffer is the leaderboard replay, zeros after the end too.
    EXPECT_EQ(REMOTESTORAGE_GetFileSize("timeattack\\E1L1.qrp"), int32_t(replaySize));
    REPLAY_DiscardRecording();
    GAME_SetGameMode(GAMEMODE_NORMAL);

    OpenBoard();
    EXPECT_TRUE(LEADERBOARDS_IsBusy());
    PumpChain();
    Settle();
    const std::string me = SERVICES_GetPersonaName();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1. Ann", "2. " + me + " replay", "3. Bob"}));
    // TAB cycles the filters: the user's own score, the "friends", global.
    CMenu* board = MENU_GetTopMenu();
    char left[64], right[64], centre[64];
    float half;
    Press(15);
    PumpChain();
    board->GetInfoText(left, right, centre, sizeof(centre), &half);
    EXPECT_STREQ(centre, " (E1L1) - YOUR SCORE");
    Press(15);
    PumpChain();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2. " + me + " replay"}));
    Press(15);
    PumpChain();
    EXPECT_EQ(Rows().size(), 3u);

    // Watch Replay on the user's row downloads it and starts it.
    Press(208);
    Press(28);
    Settle();
    ASSERT_EQ(TopName(), "Watch replay menu");
    PumpChain();
    EXPECT_TRUE(LEADERBOARDS_LastDownloadSucceeded());
    MENU_GetMenus()[MENU_GetOpenMenus().back()]->GetInfoText(left, right, centre, sizeof(left), &half);
    EXPECT_STREQ(left, "DOWNLOAD COMPLETE!");
    MENU_CheckLeaderboardReplayReady();
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_PLAY_DOWNLOADED_REPLAY));
    ASSERT_EQ(REPLAY_GetBufferSize(), replaySize);
    EXPECT_EQ(memcmp(REPLAY_GetBuffer() + 5, "E1L1.map", 8), 0);
    Ticks(61);
    // The replay starts its map (which this test game does not have).
    EXPECT_EQ(TEST_ConsoleLine(), "Couldn't find map: \"E1L1.map\"!\n");
}

TEST_F(Leaderboards, WithTheServiceFailingBusyClearsAndEscLeaves)
{
    StartHandlers();
    for (uint32_t mode : {SERVICEFAILURE_IO, SERVICEFAILURE_UNSUCCESSFUL}) {
        SERVICES_SetFailureMode(mode);
        OpenBoard();
        Settle();
        EXPECT_TRUE(LEADERBOARDS_IsBusy());
        PumpChain();
        EXPECT_FALSE(LEADERBOARDS_IsBusy()) << mode;
        EXPECT_TRUE(Rows().empty());
        Press(1);
        EXPECT_NE(TopName(), "Time attack leaderboard menu") << mode;
        MENU_GetOpenMenus().clear();
    }
    // A replay download that fails says so.
    LEADERBOARDS_DownloadReplay(1234);
    PumpChain();
    EXPECT_FALSE(LEADERBOARDS_IsBusy());
    EXPECT_FALSE(LEADERBOARDS_LastDownloadSucceeded());
}

TEST_F(Leaderboards, AReplayThatCannotBeWrittenPostsNoScore)
{
    StartHandlers();
    RecordRun(10);
    std::filesystem::create_directories(UserFolder() / "remote/timeattack/E1L1.qrp/inside");
    LEADERBOARDS_UploadScore("E1L1_TimeAttack", 4000, 1);
    EXPECT_FALSE(LEADERBOARDS_IsBusy());
    EXPECT_EQ(TEST_ConsoleLine(), "CSteamLeaderboardsHandler::ShareReplay: Couldn't write timeattack\\E1L1.qrp!");
    OpenBoard();
    PumpChain();
    EXPECT_TRUE(Rows().empty());
    REPLAY_DiscardRecording();
}

TEST_F(Leaderboards, WithoutTheServiceNoChainStarts)
{
    StartHandlers(true);
    RecordRun(10);
    LEADERBOARDS_UploadScore("E1L1_TimeAttack", 4000, 1);
    EXPECT_FALSE(LEADERBOARDS_IsBusy());
    OpenBoard();
    Settle();
    EXPECT_FALSE(LEADERBOARDS_IsBusy());
    Press(1);
    EXPECT_NE(TopName(), "Time attack leaderboard menu");
    LEADERBOARDS_DownloadReplay(7);
    EXPECT_FALSE(LEADERBOARDS_IsBusy());
    EXPECT_FALSE(LEADERBOARDS_LastDownloadSucceeded());
    REPLAY_DiscardRecording();
}

// The player leaves the time-attack board while it still downloads and
// opens the score-attack board: the time board's entries arrive then, and
// are not the score board's; the score board lists its own as soon as the
// handler is free.
TEST_F(Leaderboards, ABoardOpenedWhileAnotherDownloadsListsOnlyItsOwnEntries)
{
    StartHandlers();
    LeaderboardSeed times[] = {{11, "Ann", 3000}};
    LeaderboardSeed scores[] = {{12, "Bob", 90000}};
    LEADERBOARDSTORE_AddEntries("E1L1_TimeAttack", times, 1);
    LEADERBOARDSTORE_AddEntries("E1L1_ScoreAttack", scores, 1);
    OpenBoard();
    Settle();
    ASSERT_TRUE(LEADERBOARDS_IsBusy());
    Press(1);
    ASSERT_NE(TopName(), "Time attack leaderboard menu");
    Open("Score attack leaderboard menu");
    Settle();
    ASSERT_EQ(TopName(), "Score attack leaderboard menu");
    PumpChain();
    EXPECT_TRUE(Rows().empty()) << "the time board's entries reached the score board: " << Rows()[0];
    Ticks(1);
    PumpChain();
    Settle();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"1. Bob"}));
    MenuItemValue value{};
    MENU_GetTopMenu()->GetItem(0)->GetValueText(value);
    EXPECT_STREQ(value.text, "90,000");
}
