// The statistics menu that Tab opens during play shows the player's own
// score, map score and longest chain, and the treasure found of the
// treasure placed, which the tally at the map's end shows alike; read off
// the pictures kept (statistics_menu.png, intermission_treasure_1_of_2.png)
// as a person reads them, each row's value on its label's line.
#include "tests/journeys/harness/game_picture.h"
#include "tests/support/fake_renderer.h"
#include "tests/programs/game_run/game_run.h"

#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "core/angle.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/script/game_script.h"
#include "game/world/map.h"
#include "game/world/object.h"

#include <cmath>
#include <regex>
#include <string>

class StatisticsMenu : public GameRun {
protected:
    // The value of the statistics row of that label: Tab pressed, the row
    // read, Tab again.
    static std::string StatisticsValue(const char* label)
    {
        std::string found = "(no row " + std::string(label) + ")";
        Press(SDL_SCANCODE_TAB);
        if (const CMenu* menu = MENU_GetTopMenu(); menu && std::string(menu->GetName()) == "Statistics menu")
            for (CMenuItem* item : menu->GetItems())
                if (std::string(item->GetLabel()) == label) {
                    MenuItemValue value{};
                    item->GetValueText(value);
                    found = value.text;
                }
        Press(SDL_SCANCODE_TAB);
        return found;
    }
};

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
    std::vector<RecordedDraw> draws;
    EXPECT_FALSE(Screenshot("statistics_menu.png", width, height, &draws).empty());
    // The picture reads the same, and E1L1's counts at its start, nothing
    // yet killed, found or taken (four monsters placed, the spawner's two
    // still to come), and its par time of a minute as a clock.
    const GamePictureTexts read = GAMEPICTURE_ReadDraws(draws);
    const struct {
        const char* label;
        const char* value; // a pattern
    } shown[] = {{"Kills", "0 / 4"},          {"Treasure", "0 / 2"},         {"Secrets", "0 / 1"},
                 {"Time", "0:[0-5][0-9] / 1:00"}, {"Score", "21,234"},        {"Map Score", "1,234 / 1,000"},
                 {"Longest Chain", "5 - Multi"}};
    for (const auto& row : shown)
        EXPECT_TRUE(std::regex_match(read.OnLineOf(row.label), std::regex(row.value)))
            << row.label << " reads \"" << read.OnLineOf(row.label) << "\" in the picture; it shows " << read.All();
}

namespace {

std::vector<CObject*> Goblets()
{
    std::vector<CObject*> objects;
    CObjectIterator it("Goblet");
    for (CObject* object = it.Next(); object; object = it.Next())
        objects.push_back(object);
    return objects;
}

} // namespace

// E1L1 places two treasures, the coin and the secret room's goblet. The
// goblet taken (the secret room reached through its walls with the cheats a
// player used), the coin left: one of two, in the statistics and in the tally, which
// gives no bonus for all treasure found.
TEST_F(StatisticsMenu, TheGobletTakenIsOneOfTheMapsTwoTreasures)
{
    ASSERT_TRUE(StartMap("E1L1"));
    Run("cht_invulnerable true; cht_fly true; cht_ghost true");
    EXPECT_EQ(StatisticsValue("Treasure"), "0 / 2");

    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(Goblets().size(), 1u);
    const FixedVector goblet = MAPOBJECT_GetMapObject(Goblets().front())->position;
    player->SetPosition(goblet.x, goblet.y, goblet.z - (48 << 16));
    player->angles[0] = 0; // facing +z, the goblet
    player->angles[1] = 0;
    // A ghost passes through pick-ups as through walls: the last steps on
    // foot.
    Run("cht_ghost false");
    Run("+forward");
    const bool taken = PassUntil([] { return Goblets().empty(); }, 300);
    Run("-forward");
    ASSERT_TRUE(taken) << "the player stopped at " << player->position.x / 65536 << ", "
                       << player->position.z / 65536;
    Passes(5);
    EXPECT_EQ(INTERMISSION_GetTreasure(), 1);
    EXPECT_EQ(INTERMISSION_GetTreasureTotal(), 2);
    EXPECT_EQ(StatisticsValue("Treasure"), "1 / 2");

    // The map's end: the tally counts the same.
    GAMESCRIPT_SendEvent("boss killed");
    ASSERT_TRUE(PassUntil([] { return INTERMISSION_GetState() != INTERMISSION_OFF; }, 60, 10));
    ASSERT_TRUE(PassUntil([] { return INTERMISSION_GetState() == INTERMISSION_WAITING; }, 200, 10));
    EXPECT_EQ(INTERMISSION_GetSequence().treasureTallied, 1);
    EXPECT_EQ(INTERMISSION_GetTreasureTotal(), 2);
    Passes(2);
    uint32_t width, height;
    std::vector<RecordedDraw> draws;
    EXPECT_FALSE(Screenshot("intermission_treasure_1_of_2.png", width, height, &draws).empty());
    EXPECT_EQ(GAMEPICTURE_ReadDraws(draws).OnLineOf("TREASURE"), "1 / 2 So Close!!");
    GAMEPICTURE_CheckTallyText("intermission_treasure_1_of_2.png", draws);
}
