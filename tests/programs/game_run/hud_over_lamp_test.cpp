// The HUD over the brightest thing in E1L1, the lamp on the east wall: the
// lives count, at the top left of the screen, is turned to stand over the
// lamp's glare, and reads there by the dark rim round its glyphs, as every
// number of the HUD has (kept as build/tests/hud_lives_over_lamp.png).
#include "tests/programs/game_run/game_run.h"

#include "core/angle.h"
#include "core/renderer.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud.h"
#include "game/play/player.h"

#include <algorithm>
#include <cmath>
#include <vector>

class HudOverALamp : public GameRun {
protected:
    void SetUp() override
    {
        m_renderScene = true;
        GameRun::SetUp();
    }
};

TEST_F(HudOverALamp, TheLivesCountReadsOverTheLampsGlare)
{
    ASSERT_TRUE(StartMap("E1L1"));
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    // Eyes on the lamp's middle, then turned right and down so that the
    // lamp lies behind the top left corner of the screen.
    constexpr int32_t DEGREE = 11930464;
    const double dx = 247.0 * 65536.0 - player->position.x, dz = 160.0 * 65536.0 - player->position.z;
    const double dy = 104.0 * 65536.0 - (double(player->position.y) + player->GetEyeHeight());
    player->angles[0] = ANGLE_ArcTan(float(dx), float(dz)) + uint32_t(31 * DEGREE);
    player->angles[1] = ANGLE_ArcTan(float(dy), float(std::sqrt(dx * dx + dz * dz))) - uint32_t(36 * DEGREE);
    uint32_t width, height;
    const std::vector<uint32_t> pixels = Screenshot("hud_lives_over_lamp.png", width, height);
    ASSERT_FALSE(pixels.empty());

    // Where the panel writes "x" and the lives, a line of the default font
    // as wide as "x99".
    const HudDefinition* def = HUD_GetCurrentDefinition();
    const Font* font = FONT_GetDefaultFont();
    ASSERT_TRUE(def && font);
    const double s = double(height) / 768.0;
    const uint32_t left = uint32_t(def->livesTextOffsetX * s), top = uint32_t(def->livesTextOffsetY * s);
    const uint32_t right = left + uint32_t(FONT_GetScaledStringWidth(font, "x99", float(s), 1));
    const uint32_t bottom = top + uint32_t(font->lineHeight * s);
    ASSERT_TRUE(right < width && bottom < height);
    std::vector<double> luminances;
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = left; x < right; ++x)
            luminances.push_back(Luminance(pixels[size_t(y) * width + x]));
    std::sort(luminances.begin(), luminances.end());
    const double median = luminances[luminances.size() / 2];
    const double dark = double(std::count_if(luminances.begin(), luminances.end(), [](double l) { return l < 0.05; })) /
                        double(luminances.size());
    // The lamp's glare fills the count's place (or the view missed it)...
    EXPECT_GT(median, 0.5) << "the lamp is not behind the lives count";
    // ...and the white glyphs stand out from it by their dark rims.
    EXPECT_GT(dark, 0.08) << "the lives count has no dark rim over the lamp (" << dark * 100.0
                          << "% of its place is dark)";
}
