// A quicksave brings back what was on screen: E1L1 seen from where the
// player stood when F5 was pressed, and from the other places of the scene,
// looks after F9 (and after Load Game's quicksave) as it looked before: the
// fog volume by the corridor and the banner the map script set scrolling,
// the corridor's door opened by the switch on the west wall and the switch
// showing "on". Each view is kept as build/tests/E1L1_saved_<scene>_<view>_
// before.png and _after_<how>.png, with the pixels that differ white in
// _difference_<how>.png.
#include "tests/journeys/harness/game_journey.h"
#include "tests/journeys/harness/game_picture.h"
#include "tests/programs/game_run/game_run.h"

#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/story/title.h"
#include "game/play/player.h"
#include "game/world/map.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Where the player stands (map units on the floor) and the point he looks
// at.
struct ViewPoint {
    const char* name; // in the pictures' names
    const char* what; // in the messages
    double x, z;
    double lookX, lookY, lookZ;
};

// The share of pixels of a view that may differ after a load: the water's
// ripples and the glass's glints run on the game's clock, which went on
// through the loading screen.
constexpr double SAME_VIEW_SHARE = 0.005;

fs::path PicturePath(const std::string& name)
{
    return fs::path(QUARN_BUILD_DIR) / "tests" / (name + ".png");
}

} // namespace

class SavedView : public GameRun {
protected:
    // The player stands at the view point and a pass or two run.
    static void StandAt(const ViewPoint& view)
    {
        CPlayer* player = PLAYER_GetPlayer();
        ASSERT_NE(player, nullptr);
        player->SetPosition(int32_t(view.x * 65536), 0, int32_t(view.z * 65536));
        GAMERUN_LookAt(*player, view.lookX * 65536, view.lookY * 65536, view.lookZ * 65536);
        Passes(2);
    }
    // The view as it stands, drawn anew without a tick and without the HUD
    // (its "Game saved." is no part of the map), kept as <name>.png.
    static JourneyImage Picture(const std::string& name)
    {
        JourneyImage image;
        EXPECT_TRUE(GAMEJOURNEY_DrawFrame(image, true, false)) << name << ": the back buffer does not read";
        EXPECT_TRUE(JOURNEY_WritePng(PicturePath(name), image)) << name;
        return image;
    }
    // The share of the pictures' pixels that differ; the difference is kept
    // as <name>.png.
    static double Differs(const JourneyImage& a, const JourneyImage& b, const std::string& name)
    {
        JourneyImage difference;
        const double share = GAMEPICTURE_DifferentShare(a, b, difference);
        JOURNEY_WritePng(PicturePath(name), difference);
        return share;
    }
    // The pictures of the views, taken in order, the first where the player
    // stands.
    static std::vector<JourneyImage> Pictures(const std::string& scene, const std::vector<ViewPoint>& views,
                                              const char* moment)
    {
        std::vector<JourneyImage> pictures;
        for (size_t i = 0; i < views.size(); ++i) {
            if (i > 0)
                StandAt(views[i]);
            pictures.push_back(Picture("E1L1_saved_" + scene + "_" + views[i].name + "_" + moment));
        }
        return pictures;
    }
    // F5 where the player stands at the first view: the pictures of every
    // view then.
    static std::vector<JourneyImage> Quicksave(const std::string& scene, const std::vector<ViewPoint>& views)
    {
        StandAt(views[0]);
        Press(SDL_SCANCODE_F5);
        return Pictures(scene, views, "before");
    }
    // Waits for the quicksave's map to run, or for its error.
    static void WaitForTheLoad(const char* how)
    {
        ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() != MAPSTATE_RUNNING; }, 100)) << how << " loaded nothing";
        ASSERT_TRUE(PassUntil(
            [] { return (MAP_GetMapState() == MAPSTATE_RUNNING && PLAYER_GetPlayer()) || !ErrorText().empty(); },
            20000))
            << "the quicksave never ran after " << how;
        ASSERT_EQ(ErrorText(), "") << how << " refused the quicksave";
    }
    // The pictures of every view after the load against those before it.
    static void ExpectTheSame(const std::string& scene, const std::vector<ViewPoint>& views,
                              const std::vector<JourneyImage>& before, const char* how)
    {
        const std::string moment = "after_" + JOURNEY_FileName(how);
        const std::vector<JourneyImage> after = Pictures(scene, views, moment.c_str());
        for (size_t i = 0; i < views.size(); ++i) {
            const std::string name = "E1L1_saved_" + scene + "_" + views[i].name;
            const std::string difference = name + "_difference_" + JOURNEY_FileName(how);
            const double share = Differs(before[i], after[i], difference);
            EXPECT_LT(share, SAME_VIEW_SHARE)
                << "after " << how << " the " << views[i].what << " looks other than when saved in " << share * 100
                << "% of the picture (" << PicturePath(name + "_before") << " against "
                << PicturePath(name + "_" + moment) << ", white where they differ in " << PicturePath(difference)
                << ")";
        }
    }
    // Down or up the open menu to the row with the caption, then Enter.
    static void Choose(const char* menuName, const char* caption)
    {
        ASSERT_TRUE(PassUntil([menuName] { return GAMERUN_MenuShown(menuName); }, 600, 4))
            << "no " << menuName << ", but " << GAMERUN_TopMenu();
        const CMenu* menu = MENU_GetTopMenu();
        uint32_t row = 0;
        while (row < menu->GetItemCount() && std::string(menu->GetItem(row)->GetLabel()) != caption)
            ++row;
        ASSERT_LT(row, menu->GetItemCount()) << menuName << " has no row " << caption;
        for (int i = 0; i < 20 && menu->GetSelectedIndex() != row; ++i) {
            Press(menu->GetSelectedIndex() < row ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP);
            Passes(3);
        }
        ASSERT_EQ(menu->GetSelectedIndex(), row) << "the highlight never reached " << caption;
        Press(SDL_SCANCODE_RETURN);
    }
    // Back to the title through the pause menu, then Load Game and the
    // quicksave from the main menu.
    static void LoadFromTheMainMenu()
    {
        Press(SDL_SCANCODE_ESCAPE);
        ASSERT_NO_FATAL_FAILURE(Choose("Pause menu", "Quit to Title"));
        ASSERT_NO_FATAL_FAILURE(Choose("End game menu", "Yes"));
        ASSERT_TRUE(PassUntil([] { return TITLE_GetState() == TITLESTATE_TITLE; }, 2000, 4)) << "no title after Yes";
        Press(SDL_SCANCODE_RETURN);
        // The main menu's rows are pictures, named after their captions.
        ASSERT_NO_FATAL_FAILURE(Choose("Main menu", "menuitem_loadgame"));
        ASSERT_NO_FATAL_FAILURE(Choose("Load game menu", "Quicksave"));
    }
};

// The fog box by the corridor (x 10 to 130, y 0 to 96, z 110 to 230 in the
// map's source) seen from the player start, the eyes a little down: the
// ceiling's panel onto the sky, which turns with the game's clock, stays out
// of the picture. The banner on the south wall, which the map script set
// scrolling, from there too. Loaded with F9, then from the main menu's Load
// Game.
TEST_F(SavedView, TheFogVolumeAtThePlayerStartIsThereAfterF9AndAfterLoadGame)
{
    const std::vector<ViewPoint> views = {
        {"start", "fog box seen from the player start", 0, -160, 70, -80, 170},
        {"banner", "banner on the south wall", 0, -160, 0, 112, -256},
    };
    ASSERT_TRUE(StartMap("E1L1"));
    // The blade in hand raised, as a player who looks round first has it.
    Passes(120);
    const std::vector<JourneyImage> before = Quicksave("fog", views);
    Press(SDL_SCANCODE_F9);
    ASSERT_NO_FATAL_FAILURE(WaitForTheLoad("F9"));
    ExpectTheSame("fog", views, before, "F9");
    ASSERT_NO_FATAL_FAILURE(LoadFromTheMainMenu());
    ASSERT_NO_FATAL_FAILURE(WaitForTheLoad("Load Game"));
    ExpectTheSame("fog", views, before, "Load Game");
}

// The switch on the west wall (x -256 to -250, y 32 to 64, z 96 to 128)
// opens the corridor's door (x -48 to 48, z 448 to 464), which rises and
// stays open for three seconds. Saved while it is open, both look as they
// did: the door open, the switch on.
TEST_F(SavedView, TheOpenDoorAndItsSwitchAreThereAfterF5AndF9)
{
    const std::vector<ViewPoint> views = {
        {"corridor", "corridor's door", -20, 200, 0, 40, 456},
        {"switch", "switch on the west wall", -225, 112, -256, 48, 112},
    };
    ASSERT_TRUE(StartMap("E1L1"));
    // The blade in hand raised, as a player who looks round first has it.
    Passes(120);
    std::vector<JourneyImage> shut;
    for (const ViewPoint& view : views) {
        ASSERT_NO_FATAL_FAILURE(StandAt(view));
        shut.push_back(Picture(std::string("E1L1_saved_door_") + view.name + "_shut"));
    }
    ASSERT_NO_FATAL_FAILURE(StandAt(views[1]));
    Press(SDL_SCANCODE_F);
    // Up in a second at the door's 64 units a second.
    Passes(80);
    const std::vector<JourneyImage> open = Quicksave("door", views);
    for (size_t i = 0; i < views.size(); ++i) {
        const std::string name = std::string("E1L1_saved_door_") + views[i].name;
        EXPECT_GT(Differs(shut[i], open[i], name + "_used"), SAME_VIEW_SHARE)
            << "the " << views[i].what << " looked the same before and after the switch was used ("
            << PicturePath(name + "_shut") << ", " << PicturePath(name + "_before") << ")";
    }
    Press(SDL_SCANCODE_F9);
    ASSERT_NO_FATAL_FAILURE(WaitForTheLoad("F9"));
    ExpectTheSame("door", views, open, "F9");
}
