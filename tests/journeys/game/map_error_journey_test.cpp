// A map that cannot be played, named on the command line, brings the player
// back to the menus with the reason: the game started with a map that is
// not there, with a path after "+map", with a map file cut short and with a
// text file named .map (the last two opened as a player opens a file, and
// started at once from the Play map question, the cut map after its
// storyboard). The error box comes up by itself, without a key pressed,
// naming the file and what is wrong, and the game goes on: OK leads to the
// main menu.
#include "tests/journeys/harness/game_steps.h"

#include "platform/command_line_file.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace fs = std::filesystem;

namespace {

// A sample map as the build made it.
std::string SampleMap(const char* name)
{
    return JOURNEY_ReadFile(fs::path(QUARN_BUILD_DIR) / "generated" / "maps" / "maps" / name);
}

struct MapErrorCase {
    const char* name;
    // The command line, given the test's folder for the files it writes.
    std::vector<std::string> (*arguments)(const TempFolder& folder);
    // What the error menu's text holds: the file and what is wrong.
    std::vector<std::string> (*reason)(const fs::path& folder);
};

void PrintTo(const MapErrorCase& test, std::ostream* out)
{
    *out << test.name;
}

class MapErrorJourney : public testing::TestWithParam<MapErrorCase> {};

TEST_P(MapErrorJourney, TheErrorBoxComesUpByItselfWithTheReason)
{
    const MapErrorCase& test = GetParam();
    TempFolder home;
    const std::vector<std::string> arguments = test.arguments(home);
    const std::vector<std::string> reason = test.reason(home.Path());
    // The Play map question answered "Yes! RIGHT now!".
    WIN32_SetPlayMapPresenter([](const char*, PlayMapChoice& choice) {
        choice.option = PLAYMAP_PLAY_NOW;
        return true;
    });
    GAMEJOURNEY_Start(home.Path(), arguments);
    if (HasFatalFailure() || IsSkipped()) {
        WIN32_SetPlayMapPresenter(nullptr);
        return;
    }
    CGameJourneyProgram game;
    CJourney journey(test.name, game);
    GAMEJOURNEY_SetTicksPerPass(4);

    // A storyboard is skipped with Escape, as its hint says; nothing else is
    // pressed: the error box comes up by itself.
    int pumps = 0;
    journey.WaitUntil("the error box is up without a key pressed", [&] {
        if (MENU_IsMenuOpen(true))
            return true;
        if (++pumps % 40 == 0 && STORYBOARD_GetPlayback().state != 0)
            GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE);
        return false;
    }, 600);
    WaitForMenu(journey, "Error menu");
    journey.SaveScreen("error menu");
    journey.Step("the error menu names the file and what is wrong", [&] {
        const std::string text = MENU_GetTopMenu()->GetText();
        for (const std::string& piece : reason)
            EXPECT_NE(text.find(piece), std::string::npos) << "\"" << piece << "\" not in \"" << text << "\"";
    });
    journey.Step("press Enter on OK", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Main menu");
    journey.SaveScreen("main menu");
    journey.Step("no map is loaded", [] { EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE); });
    WIN32_SetPlayMapPresenter(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapErrorJourney,
    testing::Values(
        MapErrorCase{"MissingMap", [](const TempFolder&) { return std::vector<std::string>{"+map", "nosuchmap"}; },
                     [](const fs::path&) { return std::vector<std::string>{"Couldn't find map", "\"nosuchmap\""}; }},
        // A map file elsewhere is played by giving the file itself; "+map"
        // names a map of the game's data, never a path.
        MapErrorCase{"PathAfterMap",
                     [](const TempFolder& folder) {
                         return std::vector<std::string>{"+map",
                                                         folder.Write("maps/E1L2.map", SampleMap("E1L2.map")).string()};
                     },
                     [](const fs::path& folder) {
                         return std::vector<std::string>{"Couldn't find map", (folder / "maps" / "E1L2.map").string()};
                     }},
        // The map's header and its storyboard are whole; its records are cut.
        MapErrorCase{"TruncatedMapFile",
                     [](const TempFolder& folder) {
                         const std::string map = SampleMap("E1L2.map");
                         EXPECT_GT(map.size(), 4096u);
                         return std::vector<std::string>{folder.Write("E1L2-cut.map", map.substr(0, map.size() / 2)).string()};
                     },
                     [](const fs::path&) { return std::vector<std::string>{"E1L2-cut.map", "damaged"}; }},
        MapErrorCase{"TextFileNamedMap",
                     [](const TempFolder& folder) {
                         return std::vector<std::string>{
                             folder.Write("notes.map", "Remember: the door on the left is locked.\n").string()};
                     },
                     [](const fs::path&) { return std::vector<std::string>{"notes.map", "different format"}; }}),
    [](const testing::TestParamInfo<MapErrorCase>& info) { return std::string(info.param.name); });

} // namespace
