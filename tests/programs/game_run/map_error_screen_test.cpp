// A map that cannot be played, named as a player names it: a copy of E1L2
// cut short, a copy of E1L1 cut short under a name of its own and a text
// file with a long name, each given as the game's file (and started from
// the Play map question), and a missing map with a long path after "+map".
// The error box shows the whole real message, on a 4:3 and a 16:9 screen
// (kept as build/tests/map_error_<case>_<size>.png), and OK leads to a main
// menu whose Time Attack, Score Attack and View Gallery are not held back by
// the refused file: the arrow keys reach Time Attack, which lists the game's
// own E1L2, and Quick Play offers no map that cannot be started.
#include "tests/programs/game_run/game_run.h"

#include "core/file.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "game/world/map.h"
#include "platform/command_line_file.h"

#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kTextFileName =
    "Remember the door on the left of the great hall is locked and the key lies under the third pillar.map";

struct MapErrorCase {
    const char* name;
    // The command line, given the folder for the files it writes.
    std::vector<std::string> (*arguments)(const TempFolder& folder);
    // The message begins and ends so.
    std::string (*begins)(const fs::path& folder);
    std::string ends;
};

std::string LongMissingPath(const fs::path& folder)
{
    std::string path = folder.string() + "/maps";
    for (int i = 0; i < 6; ++i)
        path += "/the_second_floor_of_the_tower";
    return path + "/E1L9-the-lost-crypt-below-the-chapel.map";
}

const MapErrorCase kCases[] = {
    {"TruncatedMap",
     [](const TempFolder& folder) {
         const std::string map =
             TEST_ReadFile(fs::path(QUARN_BUILD_DIR) / "generated" / "maps" / "maps" / "E1L2.map");
         return std::vector<std::string>{folder.Write("maps/E1L2.map", map.substr(0, 300)).string()};
     },
     [](const fs::path&) { return std::string("map_DoMapLoad: Map E1L2.map is damaged ("); },
     ") and was not loaded!"},
    // A map of its own name (a copy of E1L1, which Quick Play offers): Quick
    // Play lists it until it is refused.
    {"TruncatedMapOfItsOwnName",
     [](const TempFolder& folder) {
         const std::string map =
             TEST_ReadFile(fs::path(QUARN_BUILD_DIR) / "generated" / "maps" / "maps" / "E1L1.map");
         return std::vector<std::string>{folder.Write("maps/Entrance Hall cut.map", map.substr(0, 300)).string()};
     },
     [](const fs::path&) { return std::string("map_DoMapLoad: Map Entrance Hall cut.map is damaged ("); },
     ") and was not loaded!"},
    {"TextFileNamedMap",
     [](const TempFolder& folder) {
         return std::vector<std::string>{
             folder.Write(kTextFileName, "Remember: the door on the left is locked.\n").string()};
     },
     [](const fs::path&) { return "Map \"" + kTextFileName + "\" is of a different format"; },
     " and cannot be loaded."},
    {"MissingMap",
     [](const TempFolder& folder) { return std::vector<std::string>{"+map", LongMissingPath(folder.Path())}; },
     [](const fs::path& folder) { return "Couldn't find map: \"" + LongMissingPath(folder) + "\"!"; }, ""},
};

// Under AddressSanitizer each refused file is read and shown at one screen
// size: what it checks, the memory of the refusal, is the same at both; the
// plain build judges the layout at each.
#if defined(__SANITIZE_ADDRESS__)
const ScreenSize kSizes[] = {{1024, 768}};
#else
const ScreenSize kSizes[] = {{1024, 768}, {1024, 576}};
#endif

void PrintTo(const MapErrorCase& test, std::ostream* out)
{
    *out << test.name;
}

} // namespace

void PrintTo(const ScreenSize& size, std::ostream* out)
{
    *out << size.width << "x" << size.height;
}

namespace {

bool Bright(uint32_t p)
{
    return Red(p) >= 200 && Green(p) >= 200 && Blue(p) >= 200;
}

bool TopMenuIs(const char* name)
{
    const CMenu* top = MENU_GetTopMenu();
    return top && std::string(top->GetName()) == name && top->GetState() == MENUSTATE_OPEN;
}

} // namespace

class MapErrorScreen : public GameRun,
                       public testing::WithParamInterface<std::tuple<MapErrorCase, ScreenSize>> {
protected:
    void SetUp() override
    {
        m_screenWidth = std::get<1>(GetParam()).width;
        m_screenHeight = std::get<1>(GetParam()).height;
        m_arguments = std::get<0>(GetParam()).arguments(m_files);
        // The Play map question answered "Yes! RIGHT now!".
        WIN32_SetPlayMapPresenter([](const char*, PlayMapChoice& choice) {
            choice.option = PLAYMAP_PLAY_NOW;
            return true;
        });
        GameRun::SetUp();
    }
    void TearDown() override
    {
        GameRun::TearDown();
        WIN32_SetPlayMapPresenter(nullptr);
    }

    TempFolder m_files;
};

TEST_P(MapErrorScreen, TheWholeMessageIsShownAndTheRefusedFileHoldsNothingBack)
{
    const MapErrorCase& test = std::get<0>(GetParam());
    const ScreenSize size = std::get<1>(GetParam());
    // The storyboard of the cut map is skipped with Escape, as a player does;
    // the error box then comes up by itself.
    int pass = 0;
    ASSERT_TRUE(PassUntil(
        [&] {
            if (TopMenuIs("Error menu"))
                return true;
            if (++pass % 40 == 0 && STORYBOARD_GetPlayback().state != 0)
                Press(SDL_SCANCODE_ESCAPE);
            return false;
        },
        600));
    Passes(10);

    const std::string message = ErrorText();
    const std::string begins = test.begins(m_files.Path());
    EXPECT_EQ(message.substr(0, begins.size()), begins);
    ASSERT_GE(message.size(), test.ends.size());
    EXPECT_EQ(message.substr(message.size() - test.ends.size()), test.ends) << message;

    // Its lines as the box draws them: the whole message, each line on the
    // screen, in the band, above OK.
    auto* box = dynamic_cast<CConfirmationMenu*>(MENU_GetTopMenu());
    ASSERT_NE(box, nullptr);
    const DialogTextLayout layout = box->LayOutText();
    ASSERT_FALSE(layout.lines.empty());
    std::string joined;
    for (const DialogTextLayout::Line& line : layout.lines)
        joined += line.text;
    std::string unspaced = message;
    std::erase(unspaced, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, unspaced);
    const float scale = float(size.height) / 768.0f;
    EXPECT_GE(layout.bandTop, 0.0f);
    EXPECT_LT(layout.lines.back().y + layout.lineHeight, 400.0f * scale) << "the last line runs into OK";
    EXPECT_GE(layout.lines.front().y, layout.bandTop);

    const std::string picture =
        "map_error_" + std::string(test.name) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height) +
        ".png";
    uint32_t width, height;
    const std::vector<uint32_t> pixels = Screenshot(picture.c_str(), width, height);
    ASSERT_FALSE(pixels.empty());
    ASSERT_EQ(width, uint32_t(size.width));
    // The first and the last line stand in the picture where they are laid
    // out: bright letters on the dark band.
    for (const DialogTextLayout::Line* line : {&layout.lines.front(), &layout.lines.back()}) {
        int letters = 0;
        for (uint32_t y = uint32_t(std::max(0.0f, line->y)); y < uint32_t(line->y + layout.lineHeight) && y < height;
             ++y)
            for (uint32_t x = uint32_t(std::max(0.0f, line->x)); x < width - uint32_t(std::max(0.0f, line->x)); ++x)
                letters += Bright(pixels[size_t(y) * width + x]);
        EXPECT_GT(letters, 30) << "\"" << line->text << "\" is not on the screen";
    }

    // OK leads to the main menu; nothing of a refused file holds its rows
    // back: Down twice from New Game reaches Time Attack.
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(PassUntil([] { return TopMenuIs("Main menu"); }, 200));
    EXPECT_FALSE(FILE_ModsLoaded());
    CMenu* main = MENU_GetTopMenu();
    for (uint32_t row : {2u, 3u, 4u})
        EXPECT_FALSE(main->GetItem(row)->GetFlags() & ITEMFLAG_DISABLED) << main->GetItem(row)->GetLabel();
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_DOWN);
    Passes(20);
    // (Enter on another row would open what that row opens.)
    ASSERT_STREQ(main->GetItem(main->GetSelectedIndex())->GetLabel(), "menuitem_timeattack");
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(PassUntil([] { return TopMenuIs("Time attack menu"); }, 200));
    // The game's own E1L2 again, whole, in the list.
    const MapListEntry* pillarHall = MAP_FindMapListEntry("E1L2.map");
    ASSERT_NE(pillarHall, nullptr);
    EXPECT_TRUE(pillarHall->formatIsCurrent);
    bool listed = false;
    for (const CMenuItem* row : MENU_GetTopMenu()->GetItems())
        listed |= std::string(row->GetLabel()) == pillarHall->info.name;
    EXPECT_TRUE(listed) << pillarHall->info.name;
    EXPECT_EQ(FILE_FindSourceByExtension(".map"), nullptr) << "the refused file is still a source";
    // Quick Play offers only maps that can be started: a refused map of its
    // own name no more.
    for (const CMenuItem* row : MENU_FindMenuByName("Quick play menu")->GetItems()) {
        const char* map = static_cast<const CQuickPlayMenuItem*>(row)->GetMap();
        const MapListEntry* entry = MAP_FindMapListEntry(map);
        EXPECT_TRUE(FILE_FileExists(map, nullptr) && entry && entry->formatIsCurrent) << map;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapErrorScreen, testing::Combine(testing::ValuesIn(kCases), testing::ValuesIn(kSizes)),
                         [](const testing::TestParamInfo<MapErrorScreen::ParamType>& info) {
                             const ScreenSize size = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.width) +
                                    "x" + std::to_string(size.height);
                         });
