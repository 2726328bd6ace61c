// The statistics menu that Tab opens during play shows the player's own
// score, map score and longest chain.
#include "tests/programs/game_run/game_run.h"

#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/play/player.h"

#include <string>

class StatisticsMenu : public GameRun {};

TEST_F(StatisticsMenu, TabShowsThePlayersScoreMapScoreAndLongestChain)
{
    ASSERT_TRUE(StartMap("E1L1"));
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->score, 0u);
    // Points of an earlier map count in the score, not in the map score.
    player->score = 20000;
    PLAYER_AddPoints(1234);
    player->SetKillChainCount(5);
    player->SetKillChainCount(0);

    Press(SDL_SCANCODE_TAB);
    const CMenu* menu = MENU_GetTopMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_STREQ(menu->GetName(), "Statistics menu");
    const struct {
        uint32_t row;
        const char* label;
        const char* value;
    } rows[] = {
        {4, "Score", "21,234"},
        {5, "Map Score", "1,234 / 1,000"},
        {6, "Longest Chain", "5 - Multi"},
    };
    for (const auto& r : rows) {
        CMenuItem* item = menu->GetItem(r.row);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->GetLabel(), r.label);
        MenuItemValue value{};
        item->GetValueText(value);
        EXPECT_STREQ(value.text, r.value) << r.label;
    }
    Passes(30); // the menu's opening
    uint32_t width, height;
    EXPECT_FALSE(Screenshot("statistics_menu.png", width, height).empty());
}
