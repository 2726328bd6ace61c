// A gallery picture on screen, then a console line that changes what runs
// under it: a map change (whose loading screen loads its pictures into the
// picture's own list), a map with a storyboard before it, the credits, a
// replay, the quicksave, a map and saved games that are not there, and a
// device reset. Each way the game goes on: the picture is taken down with
// the menus, or it stays whole; under AddressSanitizer none of them draws a
// freed picture. The screen
// before and after each is kept as build/tests/gallery_*.png, and read for
// the picture's own colours where it stood.
#include "tests/programs/game_run/game_run.h"
#include "tests/support/game_start.h"

#include "core/console.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/storyboard.h"
#include "game/world/map.h"

#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// The share of the picture's 16 x 16 blocks whose mean colour the screen
// shows in the same place (within a tenth of the range per channel), the
// picture fitted into the screen as a viewer fits it: as large as it goes,
// centred, its proportions kept.
double PictureShown(const Image& picture, const std::vector<uint32_t>& screen, uint32_t width, uint32_t height)
{
    const double scale = std::min(double(width) / picture.width, double(height) / picture.height);
    const double left = (width - picture.width * scale) / 2, top = (height - picture.height * scale) / 2;
    constexpr int BLOCKS = 16;
    int matching = 0;
    for (int by = 0; by < BLOCKS; ++by)
        for (int bx = 0; bx < BLOCKS; ++bx) {
            double expected[3] = {}, shown[3] = {};
            int counted = 0, seen = 0;
            const uint32_t x0 = picture.width * bx / BLOCKS, x1 = picture.width * (bx + 1) / BLOCKS;
            const uint32_t y0 = picture.height * by / BLOCKS, y1 = picture.height * (by + 1) / BLOCKS;
            for (uint32_t y = y0; y < y1; ++y)
                for (uint32_t x = x0; x < x1; ++x) {
                    const uint32_t p = picture.pixels[size_t(y) * picture.width + x];
                    expected[0] += Red(p), expected[1] += Green(p), expected[2] += Blue(p);
                    ++counted;
                }
            for (uint32_t y = uint32_t(top + y0 * scale); y < uint32_t(top + y1 * scale) && y < height; ++y)
                for (uint32_t x = uint32_t(left + x0 * scale); x < uint32_t(left + x1 * scale) && x < width; ++x) {
                    const uint32_t p = screen[size_t(y) * width + x];
                    shown[0] += Red(p), shown[1] += Green(p), shown[2] += Blue(p);
                    ++seen;
                }
            if (!counted || !seen)
                continue;
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(expected[c] / counted - shown[c] / seen) < 26;
            matching += same;
        }
    return double(matching) / (BLOCKS * BLOCKS);
}

struct UnderPicture {
    const char* name;
    const char* line; // typed at the console over the picture
    bool stays;       // the picture stays on screen, whole
    // What runs afterwards, as the player sees it; passes run until it holds.
    std::function<bool()> after;
    // Before: E1L1 played and quicksaved, and the title again.
    bool quicksaveFirst = false;
};

void PrintTo(const UnderPicture& path, std::ostream* out)
{
    *out << path.name;
}

const UnderPicture gallery_PATHS[] = {
    {"MapChange", "map E1L1", false, [] { return MAP_GetMapState() == MAPSTATE_RUNNING; }},
    {"Storyboard", "map E1L2", false, [] { return STORYBOARD_GetPlayback().state != 0; }},
    {"Credits", "begincredits", false, [] { return CREDITS_IsActive(); }},
    {"Replay", "replay titledemo1", false,
     [] { return MAP_GetMapState() == MAPSTATE_RUNNING && REPLAY_GetPlaybackState() != 0; }},
    {"DeviceReset", "vid_vsync 0", true, [] { return true; }},
    {"MissingMap", "map E9L9", true, [] { return true; }},
    {"NoQuicksave", "save_quickload", true, [] { return true; }},
    {"Quickload", "save_quickload", false, [] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, true},
};

} // namespace

class GalleryPicture : public GameRun, public testing::WithParamInterface<UnderPicture> {
protected:
    // E1L1 played, quicksaved, and left for the title from the pause menu.
    void SaveAndQuitToTitle()
    {
        ASSERT_TRUE(StartMap("E1L1"));
        Run("save_quicksave");
        Passes(10);
        Press(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(WaitShown("Pause menu"));
        Choose(Row("Quit to Title"));
        ASSERT_TRUE(WaitShown("End game menu"));
        Choose(Row("Yes"));
        ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() == MAPSTATE_NONE; }, 600, 4));
    }
};

TEST_P(GalleryPicture, IsTakenDownOrStaysWholeWhenAConsoleLineChangesWhatRuns)
{
    const UnderPicture& path = GetParam();
    Image torv;
    torv.pixels = TEST_DecodeImage(
        TEST_ReadFile(fs::path(QUARN_BUILD_DIR) / "generated" / "graphics" / "graphics" / "gallery" / "Torv_portrait.png"),
        torv.width, torv.height);
    ASSERT_FALSE(torv.pixels.empty());

    if (path.quicksaveFirst) {
        ASSERT_NO_FATAL_FAILURE(SaveAndQuitToTitle());
    }
    ToMainMenu();
    Choose(Row("menuitem_viewgallery"));
    ASSERT_TRUE(WaitShown("View gallery menu"));
    Choose(Row("Torv (portrait)"));
    ASSERT_TRUE(PassUntil([] { return MENU_GetGalleryPicture() != nullptr; }, 60));
    uint32_t width = 0, height = 0;
    const std::string before = std::string("gallery_") + path.name + "_before.png";
    std::vector<uint32_t> screen = DrawnFrame(before.c_str(), width, height);
    ASSERT_FALSE(screen.empty());
    EXPECT_GT(PictureShown(torv, screen, width, height), 0.8) << "Torv's portrait fills " << before;

    Run(path.line);
    Passes(4);
    ASSERT_TRUE(PassUntil(path.after, 3000, 2)) << path.line;
    Passes(60, 2);
    const std::string after = std::string("gallery_") + path.name + "_after.png";
    screen = DrawnFrame(after.c_str(), width, height);
    ASSERT_FALSE(screen.empty());
    if (path.stays) {
        EXPECT_NE(MENU_GetGalleryPicture(), nullptr) << path.line;
        // (A console line the command printed may stand over its top.)
        EXPECT_GT(PictureShown(torv, screen, width, height), 0.8) << "Torv's portrait still fills " << after;
        // Escape still takes it down, to the gallery's list.
        Press(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(MENU_GetGalleryPicture(), nullptr);
        EXPECT_TRUE(WaitShown("View gallery menu"));
    } else {
        EXPECT_EQ(MENU_GetGalleryPicture(), nullptr) << path.line;
        EXPECT_LT(PictureShown(torv, screen, width, height), 0.3) << "Torv's portrait is gone from " << after;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, GalleryPicture, testing::ValuesIn(gallery_PATHS),
                         [](const testing::TestParamInfo<UnderPicture>& info) { return info.param.name; });
