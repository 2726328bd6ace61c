// A player who is a ghost before the map starts, from the command line or
// from the cheats menu during the map before, starts at the player start
// and floats there, as a ghost made during play does: a ghost passes through
// the floor, so only the ghost's want of gravity holds him up.
#include "tests/programs/game_run/game_run.h"
#include "tests/support/game_start.h"

#include "core/cvars.h"
#include "core/skill.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/script/game_script.h"
#include "game/world/map.h"
#include "game/world/object.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

bool TopMenuIs(const char* name)
{
    const CMenu* top = MENU_GetTopMenu();
    return top && std::string(top->GetName()) == name && top->GetState() == MENUSTATE_OPEN;
}

// The start the player is placed at: the map's last player start.
const CMapObject* PlayerStart()
{
    const CMapObject* start = nullptr;
    CObjectIterator it("PlayerStart");
    for (CObject* object = it.Next(); object; object = it.Next())
        if (const CMapObject* candidate = MAPOBJECT_GetMapObject(object))
            start = candidate;
    return start;
}

double Units(int64_t fixed)
{
    return double(fixed) / 65536.0;
}

// How the cheat came on before the map the player starts in.
enum class CheatFrom { CommandLine, CheatsMenu };

struct GhostStart {
    const char* name;
    CheatFrom from;
};

void PrintTo(const GhostStart& start, std::ostream* out)
{
    *out << start.name;
}

const GhostStart GHOST_STARTS[] = {
    {"FromTheCommandLine", CheatFrom::CommandLine},
    {"FromTheCheatsMenuOfTheMapBefore", CheatFrom::CheatsMenu},
};

} // namespace

class GhostMode : public GameRun, public testing::WithParamInterface<GhostStart> {
protected:
    GhostMode()
    {
        if (GetParam().from == CheatFrom::CommandLine)
            m_arguments = {"+cht_ghost", "1"};
    }
    void TearDown() override
    {
        cht_ghost.SetValue(false);
        GameRun::TearDown();
    }

    // Up or Down until the top menu's row selected is that one; false when
    // it never is.
    static bool SelectRow(uint32_t row)
    {
        for (int press = 0; press < 12; ++press) {
            const CMenu* top = MENU_GetTopMenu();
            if (!top || top->GetSelectedIndex() == row)
                break;
            Press(top->GetSelectedIndex() < row ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP);
        }
        return MENU_GetTopMenu() && MENU_GetTopMenu()->GetSelectedIndex() == row;
    }
    static bool SelectRow(const char* label)
    {
        const CMenu* top = MENU_GetTopMenu();
        for (uint32_t row = 0; top && row < top->GetItems().size(); ++row)
            if (std::string(top->GetItem(row)->GetLabel()) == label)
                return SelectRow(row);
        return false;
    }

    static void OpenWithReturn(const char* name)
    {
        Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(PassUntil([name] { return TopMenuIs(name); }, 300)) << name << " did not open";
    }

    // A new game of Casual, whose pause menu offers the cheats: there, in
    // E1L1, with the keys a player presses, Ghost Mode is turned on.
    static void GhostFromTheCheatsMenu()
    {
        ASSERT_TRUE(PassUntil([] { return TITLE_GetState() == TITLESTATE_TITLE; }, 600));
        ASSERT_NO_FATAL_FAILURE(OpenWithReturn("Main menu"));
        ASSERT_NO_FATAL_FAILURE(OpenWithReturn("Episode menu"));
        ASSERT_NO_FATAL_FAILURE(OpenWithReturn("Skill menu"));
        ASSERT_STREQ(SKILL_GetSkillSetting(1)->name, "Casual");
        ASSERT_TRUE(SelectRow(1u)) << "the skill menu's second row, Casual, cannot be chosen";
        Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000));
        ASSERT_STREQ(MAP_GetMapName(), "E1L1.map");
        ASSERT_TRUE(PassUntil([] { return GAMESCRIPT_GetFreezeAction() == 0; }, 2000));
        ASSERT_FALSE(cht_ghost.GetValue());
        Press(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(PassUntil([] { return TopMenuIs("Pause menu"); }, 200));
        ASSERT_TRUE(SelectRow("Cheats Menu")) << "Casual's pause menu offers no cheats";
        ASSERT_NO_FATAL_FAILURE(OpenWithReturn("Cheats menu"));
        ASSERT_TRUE(SelectRow("Ghost Mode"));
        Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(cht_ghost.GetValue()) << "the cheats menu's Ghost Mode row did not turn the cheat on";
        Press(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(PassUntil([] { return TopMenuIs("Pause menu"); }, 200));
        Press(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(PassUntil([] { return MENU_GetTopMenu() == nullptr; }, 200));

        // The ghost made during play jumps (Space) off the floor he stood on
        // and floats above it: no gravity brings him back down through it.
        const CPlayer* player = PLAYER_GetPlayer();
        ASSERT_NE(player, nullptr);
        const int32_t floor = player->position.y;
        Press(SDL_SCANCODE_SPACE);
        Passes(120);
        EXPECT_GE(player->position.y, floor)
            << "the ghost who jumped is " << Units(int64_t(floor) - player->position.y)
            << " units under the floor he jumped from";
    }
};

TEST_P(GhostMode, AGhostAtTheMapsStartFloatsAtThePlayerStart)
{
    const char* map = "E1L1";
    if (GetParam().from == CheatFrom::CheatsMenu) {
        GhostFromTheCheatsMenu();
        if (HasFatalFailure())
            return;
        map = "E1L2";
    }
    ASSERT_TRUE(cht_ghost.GetValue());
    // The map started as a player types it at the console; E1L2's story
    // before it skipped with ESC.
    Run((std::string("map ") + map).c_str());
    const std::string file = std::string(map) + ".map";
    ASSERT_TRUE(PassUntil(
        [&] {
            if (STORYBOARD_GetPlayback().state != 0)
                Press(SDL_SCANCODE_ESCAPE);
            return MAP_GetMapState() == MAPSTATE_RUNNING && MAP_GetMapName() == file;
        },
        20000))
        << map << " did not start";
    ASSERT_TRUE(PassUntil([] { return GAMESCRIPT_GetFreezeAction() == 0; }, 2000));
    CPlayer* player = PLAYER_GetPlayer();
    const CMapObject* start = PlayerStart();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(start, nullptr);

    // Five seconds of standing still: the ghost stays where he was put.
    const auto offset = [&] {
        return std::string("the player is at ") + std::to_string(Units(player->position.x)) + ", " +
               std::to_string(Units(player->position.y)) + ", " + std::to_string(Units(player->position.z)) +
               " (vertical speed " + std::to_string(Units(player->velocity.y)) + "), the player start at " +
               std::to_string(Units(start->position.x)) + ", " + std::to_string(Units(start->position.y)) + ", " +
               std::to_string(Units(start->position.z));
    };
    const auto atStart = [&] {
        return std::abs(Units(int64_t(player->position.x) - start->position.x)) < 1.0 &&
               std::abs(Units(int64_t(player->position.y) - start->position.y)) < 1.0 &&
               std::abs(Units(int64_t(player->position.z) - start->position.z)) < 1.0;
    };
    for (int second = 0; second < 5; ++second) {
        Passes(60);
        ASSERT_TRUE(atStart()) << "after " << second + 1 << " s of standing still " << offset();
    }

    // W held for a second, looking level: the ghost moves on at the
    // start's height.
    player->angles[1] = 0;
    ASSERT_TRUE(TEST_PushGameKey(SDL_SCANCODE_W, true));
    Passes(60);
    ASSERT_TRUE(TEST_PushGameKey(SDL_SCANCODE_W, false));
    Passes(30);
    const double moved = std::hypot(Units(int64_t(player->position.x) - start->position.x),
                                    Units(int64_t(player->position.z) - start->position.z));
    EXPECT_GT(moved, 32.0) << offset();
    EXPECT_LT(std::abs(Units(int64_t(player->position.y) - start->position.y)), 1.0) << offset();

    Run("vid_renderscene 1");
    Passes(2);
    uint32_t width, height;
    EXPECT_FALSE(
        Screenshot((std::string("ghost_start_") + GetParam().name + ".png").c_str(), width, height).empty());
}

INSTANTIATE_TEST_SUITE_P(, GhostMode, testing::ValuesIn(GHOST_STARTS),
                         [](const testing::TestParamInfo<GhostStart>& info) { return std::string(info.param.name); });
