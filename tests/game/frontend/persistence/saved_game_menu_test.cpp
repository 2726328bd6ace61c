// The quicksave commands over the menus: at a skill that erases quicksaves
// the command asks first, and the question's "Yes" saves and leaves only
// when the save was written.
#include "tests/game/frontend/menus/menu_fixture.h"

#include "core/command.h"
#include "core/console.h"
#include "core/cvars.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/saved_game.h"
#include "services/remote_storage.h"
#include "game/world/map.h"

namespace {

class QuicksaveMenus : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // A map of the map list that runs.
        MapListEntry entry{};
        strcpy(entry.fileName, "room.map");
        entry.formatIsCurrent = 1;
        MAP_AppendMapListEntry(entry);
        MAP_SetMapInfo(MAP_FindMapListEntry("room.map"));
        MAP_SetMapState(MAPSTATE_RUNNING);
    }
    void TearDown() override
    {
        MAP_SetMapInfo(nullptr);
        MAP_ClearMapList();
        MAP_SetMapState(MAPSTATE_NONE);
        gm_skill.SetValue(1);
        MenuTest::TearDown();
    }
    static void Run(const char* line)
    {
        COMMAND_QueueCommands(line);
        COMMAND_Tick();
    }
};

} // namespace

TEST_F(QuicksaveMenus, ASkillThatErasesQuicksavesAsksFirst)
{
    SetConfiguredSkill(4);
    Run("save_quicksave");
    EXPECT_EQ(TopName(), "Confirm quicksave menu");
    EXPECT_FALSE(REMOTESTORAGE_FileExists(SAVEDGAME_QUICKSAVE_FILE));
    Settle();
    Press(28); // Yes
    EXPECT_TRUE(REMOTESTORAGE_FileExists(SAVEDGAME_QUICKSAVE_FILE));
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_QUIT_TO_TITLE));
}

TEST_F(QuicksaveMenus, AQuicksaveThatCannotBeWrittenKeepsTheGame)
{
    SetConfiguredSkill(4);
    std::filesystem::create_directories(game->Root().Path() / "appdata/Quarn/remote/savedgames/quicksave.qqs/x");
    Run("save_quicksave");
    Settle();
    Press(28);
    EXPECT_EQ(TEST_ConsoleLine(), "SAVEDGAME_Quicksave: Couldn't write savedgames\\quicksave.qqs!");
    EXPECT_NE(MENU_GetPendingAction(), uint32_t(MENUACTION_QUIT_TO_TITLE));
    EXPECT_NE(TopName(), "Confirm quicksave menu");
}
