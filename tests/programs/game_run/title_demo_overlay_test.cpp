// A title demo as the title plays it after its idle time, at 1024 x 768 and
// letterboxed at 1024 x 576 (the sizes the offscreen driver offers; on an X
// screen of 320 x 240 the same reading holds): over every frame of the demo
// stand the blinking "press enter" prompt, centred at (512, 480) of the
// 1024 x 768 frame and 64 units high, and the game's logo, 160 units high
// with its right and bottom edges 16 units in from the screen's. The demo's
// own map change closes the menus and frees the title's pictures: what the
// demo shows must outlive it. The frames are kept as
// build/tests/title_demo_*.png and read for the pictures' own pixels where a
// player sees them.
#include "tests/programs/game_run/game_run.h"
#include "tests/support/game_start.h"


#include "core/game.h"
#include "core/texture.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/story/title.h"
#include "game/world/map.h"

#include <cmath>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A picture of the title as the data ships it: its size and pixels.
struct ShippedPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

ShippedPicture Shipped(const char* name)
{
    ShippedPicture picture;
    picture.pixels = TEST_DecodeImage(
        TEST_ReadFile(fs::path(QUARN_BUILD_DIR) / "generated" / "graphics" / "graphics" / "title" / name),
        picture.width, picture.height);
    return picture;
}

struct ScreenBox {
    double left, top, right, bottom;
};

// The share of the picture's opaque texels (alpha over half) whose place on
// the screen, drawn into the box, is lit: the picture is where it belongs
// when nearly all of them are. Texels near the picture's outline are left
// out (filtering blurs them into their neighbours).
double ShownShare(const ShippedPicture& picture, const ScreenBox& box, const std::vector<uint32_t>& screen,
                  uint32_t width, uint32_t height)
{
    int opaque = 0, lit = 0;
    const double sx = (box.right - box.left) / picture.width, sy = (box.bottom - box.top) / picture.height;
    for (uint32_t y = 0; y < picture.height; y += 2)
        for (uint32_t x = 0; x < picture.width; x += 2) {
            auto alpha = [&](int dx, int dy) {
                const int px = std::clamp(int(x) + dx, 0, int(picture.width) - 1);
                const int py = std::clamp(int(y) + dy, 0, int(picture.height) - 1);
                return picture.pixels[size_t(py) * picture.width + size_t(px)] >> 24;
            };
            // Solid all around: a texel well inside the picture's shape.
            const int reach = int(std::ceil(std::max(1.0 / sx, 1.0 / sy))) + 1;
            if (alpha(0, 0) < 250 || alpha(-reach, 0) < 250 || alpha(reach, 0) < 250 || alpha(0, -reach) < 250 ||
                alpha(0, reach) < 250)
                continue;
            const uint32_t texel = picture.pixels[size_t(y) * picture.width + x];
            if (Luminance(texel) < 0.1)
                continue; // the black outline: not told from the black behind it
            const int screenX = int(box.left + (x + 0.5) * sx), screenY = int(box.top + (y + 0.5) * sy);
            if (screenX < 0 || screenY < 0 || screenX >= int(width) || screenY >= int(height))
                continue;
            ++opaque;
            lit += Luminance(screen[size_t(screenY) * width + size_t(screenX)]) > 0.05;
        }
    return opaque ? double(lit) / opaque : 0.0;
}

// The prompt's opacity at a tick of the game.
double PromptAlpha(uint32_t ticks)
{
    return std::min(1.0, 1.0 + std::sin(double(ticks) * 2.0 * M_PI / 180.0));
}

} // namespace

class TitleDemoOverlay : public GameRun, public testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        m_screenWidth = GetParam().width;
        m_screenHeight = GetParam().height;
        GameRun::SetUp();
    }
};

TEST_P(TitleDemoOverlay, ThePromptBlinksAndTheLogoStandsBottomRightOverEveryFrame)
{
    const ShippedPicture prompt = Shipped("pressenterkey.png");
    const ShippedPicture logo = Shipped("quarnlogo.png");
    ASSERT_FALSE(prompt.pixels.empty());
    ASSERT_FALSE(logo.pixels.empty());

    // The title's idle time, without frames: nothing here looks at it.
    ASSERT_TRUE(PassUntil([] { return TITLE_GetState() == TITLESTATE_TITLE; }, 600, 4));
    TEST_DrawFrames(false);
    ASSERT_TRUE(PassUntil([] { return TITLE_GetState() == TITLESTATE_DEMO_START; }, int(TITLE_IDLE_TICKS) + 600));
    // The demo's map waits for its first frame.
    TEST_DrawFrames(true);
    ASSERT_TRUE(PassUntil([] { return TITLE_GetState() == TITLESTATE_DEMO; }, 3000, 4));
    ASSERT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_PLAYING));

    const std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    int shownPrompts = 0, hiddenPrompts = 0;
    // One frame drawn and read back, kept by the name, and read for the logo, and for the prompt
    // where the blink has it wholly shown or wholly gone for every tick the
    // frame may have been drawn at.
    auto look = [&](const std::string& moment) {
        const uint32_t before = GAME_GetTicks();
        const std::string name = "title_demo_" + size + "_" + moment + ".png";
        uint32_t width = 0, height = 0;
        const std::vector<uint32_t> screen = DrawnFrame(name.c_str(), width, height);
        const uint32_t after = GAME_GetTicks();
        ASSERT_FALSE(screen.empty()) << name;
        ASSERT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_DEMO)) << name;

        // The 1024 x 768 frame, scaled to the screen's height and centred.
        const double unit = double(height) / 768.0;
        const double frameLeft = (double(width) - 1024.0 * unit) / 2.0;
        const double promptHeight = 64.0 * unit;
        const double promptWidth = promptHeight * prompt.width / prompt.height;
        const double promptX = frameLeft + 512.0 * unit, promptY = 480.0 * unit;
        const ScreenBox promptBox{promptX - promptWidth / 2, promptY - promptHeight / 2, promptX + promptWidth / 2,
                                  promptY + promptHeight / 2};
        const double logoHeight = 160.0 * unit;
        const double logoWidth = logoHeight * logo.width / logo.height;
        const ScreenBox logoBox{double(width) - 16.0 * unit - logoWidth, double(height) - 16.0 * unit - logoHeight,
                                double(width) - 16.0 * unit, double(height) - 16.0 * unit};

        EXPECT_GT(ShownShare(logo, logoBox, screen, width, height), 0.9) << "the logo in " << name;
        double lowest = 1.0, highest = 0.0;
        for (uint32_t tick = before; tick <= after; ++tick) {
            lowest = std::min(lowest, PromptAlpha(tick));
            highest = std::max(highest, PromptAlpha(tick));
        }
        const double share = ShownShare(prompt, promptBox, screen, width, height);
        if (lowest > 0.9) {
            EXPECT_GT(share, 0.9) << "the prompt in " << name << " (ticks " << before << " to " << after << ")";
            ++shownPrompts;
        } else if (highest < 0.02) {
            EXPECT_LT(share, 0.05) << "no prompt in " << name << " (ticks " << before << " to " << after << ")";
            ++hiddenPrompts;
        }
    };
    // Frames over a little more than one blink (180 ticks), some 13 ticks
    // apart, so that every phase of it comes up.
    for (int shot = 0; shot < 16; ++shot) {
        look(std::to_string(shot));
        Passes(12);
    }
    EXPECT_GT(shownPrompts, 3);
    EXPECT_GT(hiddenPrompts, 0);

    // Under the demo a device reset (a display setting changed at the
    // console), and the pause menu opened and closed: both pictures stay.
    Run("vid_vsync 0");
    Passes(30);
    look("after_a_device_reset");
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitShown("Pause menu"));
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(PassUntil([] { return !MENU_IsMenuOpen(true); }, 120));
    Passes(20);
    look("after_the_pause_menu");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TitleDemoOverlay, testing::Values(ScreenSize{1024, 768}, ScreenSize{1024, 576}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
