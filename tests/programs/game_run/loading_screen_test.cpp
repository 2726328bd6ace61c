// The loading screen of a map change in the game's own loop, on a 4:3 and a
// 16:9 screen (two frames of its fade kept as build/tests/loading_WxH_early.png
// and loading_WxH_late.png). The sample maps load at once: the fade is all a
// player sees of the screen, so it must show the tip once and unmoved, where
// the picture's own caption does not stand.
#include "tests/programs/game_run/game_run.h"

#include "game/frontend/font.h"
#include "game/frontend/screens/loading.h"
#include "game/world/map.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The tip's lines lie between these rows: from the tip's top (its line
// height, halved, and 80 units above the bottom, at 0.875 of the font's
// scale) to the top of the "LOADING...." caption, one line above the bottom.
struct Band {
    uint32_t top, bottom;
};

Band TipBand(uint32_t height)
{
    const double s = double(height) / 768.0;
    const double line = double(FONT_GetDefaultFont()->height);
    return Band{uint32_t(double(height) - (double(uint32_t(line) / 2) * 0.875 + 80.0) * s) - 2,
                uint32_t(double(height) - line * s) - 1};
}

// What a frame shows in the tip's band: the pixels of the tip's white text
// (grey, near the brightest grey there), and the stray light: pixels half
// as bright or more that touch none of those (a loading picture's caption,
// white to gold, or the ghosts of a zoomed tip).
struct BandPixels {
    std::set<size_t> text;
    int stray = 0;
};

BandPixels ReadBand(const std::vector<uint32_t>& pixels, uint32_t width, const Band& band)
{
    uint32_t brightest = 0;
    for (uint32_t y = band.top; y < band.bottom; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            const uint32_t high = std::max({Red(p), Green(p), Blue(p)}), low = std::min({Red(p), Green(p), Blue(p)});
            if (high - low < 24)
                brightest = std::max(brightest, low);
        }
    BandPixels read;
    for (uint32_t y = band.top; y < band.bottom; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            const uint32_t high = std::max({Red(p), Green(p), Blue(p)}), low = std::min({Red(p), Green(p), Blue(p)});
            if (high - low < 24 && low * 4 >= brightest * 3)
                read.text.insert(size_t(y) * width + x);
        }
    for (uint32_t y = band.top + 2; y + 2 < band.bottom; ++y)
        for (uint32_t x = 2; x + 2 < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            if (std::max({Red(p), Green(p), Blue(p)}) * 2 < brightest)
                continue;
            bool touches = false;
            for (uint32_t ny = y - 2; ny <= y + 2 && !touches; ++ny)
                for (uint32_t nx = x - 2; nx <= x + 2 && !touches; ++nx)
                    touches = read.text.count(size_t(ny) * width + nx) != 0;
            read.stray += !touches;
        }
    return read;
}

} // namespace

class LoadingScreen : public GameRun, public testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        m_screenWidth = GetParam().width;
        m_screenHeight = GetParam().height;
        GameRun::SetUp();
    }
    std::vector<uint32_t> Frame(const char* moment, uint32_t& width, uint32_t& height)
    {
        const std::string name = "loading_" + std::to_string(GetParam().width) + "x" +
                                 std::to_string(GetParam().height) + "_" + moment + ".png";
        return Screenshot(name.c_str(), width, height);
    }
};

TEST_P(LoadingScreen, ItsFadeShowsTheTipOnceUnmovedAndClearOfThePicturesCaption)
{
    Run("map E1L1");
    ASSERT_TRUE(PassUntil([] { return LOADING_GetCountdown() >= 0 && LOADING_GetCountdown() <= 50; }, 20000));
    uint32_t width, height;
    const std::vector<uint32_t> early = Frame("early", width, height);
    ASSERT_TRUE(PassUntil([] { return LOADING_GetCountdown() <= 36; }, 60));
    const std::vector<uint32_t> late = Frame("late", width, height);
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(late.empty());
    ASSERT_EQ(width, uint32_t(GetParam().width));
    const char* picture = LOADING_GetImage(LOADING_GetImageIndex());

    const Band band = TipBand(height);
    const BandPixels first = ReadBand(early, width, band), second = ReadBand(late, width, band);
    std::vector<size_t> both;
    std::set_intersection(first.text.begin(), first.text.end(), second.text.begin(), second.text.end(),
                          std::back_inserter(both));
    const size_t either = first.text.size() + second.text.size() - both.size();
    // The tip's letters: as many as a line of text leaves at full strength,
    // in the same places on both frames (a tip drawn into the zoomed
    // picture is drawn four times, blended, and moves as the zoom grows).
    const double s = double(height) / 768.0;
    EXPECT_GT(first.text.size(), size_t(1500 * s * s)) << picture;
    EXPECT_GT(double(both.size()), 0.8 * double(either)) << picture;
    // Nothing else lights the band: the picture's own caption stands
    // elsewhere.
    EXPECT_LT(first.stray, 50) << picture;
    EXPECT_LT(second.stray, 50) << picture;
}

INSTANTIATE_TEST_SUITE_P(FourThreeAndSixteenNine, LoadingScreen,
                         testing::Values(ScreenSize{1024, 768}, ScreenSize{1024, 576}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
