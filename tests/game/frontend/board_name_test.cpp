// Leaderboard names: the map's name cut at its last '.', with the mode's
// suffix, in a 32-byte field that a long name may not overrun.
#include "core/console.h"
#include "game/frontend/board_name.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(BoardName, MapNameWithTheModesSuffixWhenItFits)
{
    const struct {
        const char* map;
        bool timeAttack;
        const char* board; // empty: no board
    } cases[] = {
        {"E1L1.map", true, "E1L1_TimeAttack"},
        {"E1L1.map", false, "E1L1_ScoreAttack"},
        {"my.map.v2.map", true, "my.map.v2_TimeAttack"},
        {"E1L6'", false, "E1L6'_ScoreAttack"},
        // 19 characters and "_ScoreAttack" fill the field's 31 exactly.
        {"abcdefghijklmnopqrs.map", false, "abcdefghijklmnopqrs_ScoreAttack"},
        {"abcdefghijklmnopqrst.map", false, ""},
        {"a_map_name_of_far_more_than_thirty_one_characters.map", true, ""},
    };
    CONSOLE_Clear();
    for (const auto& c : cases) {
        char board[BOARDNAME_SIZE];
        memset(board, 'x', sizeof(board));
        EXPECT_EQ(BOARDNAME_Make(c.map, c.timeAttack, board), c.board[0] != 0) << c.map;
        EXPECT_STREQ(board, c.board) << c.map;
    }
    EXPECT_NE(TEST_ConsoleLine().find("has no leaderboard"), std::string::npos) << TEST_ConsoleLine();
}
