// Screen flashes: their lifetime in ticks, their order and their opacity.
#include "game/frontend/screen_flash.h"
#include "tests/support/fake_renderer.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with no flashes and a fake 640×480 renderer that records every draw. TearDown
// clears the flashes and destroys the renderer.
class ScreenFlashes : public testing::Test {
protected:
    void SetUp() override
    {
        SCREENFLASH_Clear();
        renderer = TEST_InstallFakeRenderer();
        renderer->SetMode(640, 480);
    }
    void TearDown() override
    {
        SCREENFLASH_Clear();
        RENDERER_Destruct();
    }
    double DrawnAlpha(size_t index)
    {
        renderer->draws.clear();
        SCREENFLASH_Draw();
        // Draws one frame and reads the alpha option of the index-th recorded draw. at() throws if
        // fewer draws were made.
        return renderer->draws.at(index).Find(RENDER_ALPHA)->values[0];
    }
    CFakeRenderer* renderer = nullptr;
};

// With first argument 0 the alpha rises from 0. After 30 ticks it is 1, and the 31st tick removes
// the flash.
TEST_F(ScreenFlashes, AFadeToBlackEndsOpaqueAndGoesOnTheNextTick)
{
    SCREENFLASH_AddFlash(0, 0x00000000, 30);
    EXPECT_TRUE(SCREENFLASH_IsActive());
    EXPECT_DOUBLE_EQ(DrawnAlpha(0), 0.0);
    for (int tick = 0; tick < 30; tick++)
        SCREENFLASH_Tick();
    EXPECT_DOUBLE_EQ(DrawnAlpha(0), 1.0);
    const RecordedDraw& draw = renderer->draws[0];
    EXPECT_EQ(draw.texture, nullptr);
    EXPECT_DOUBLE_EQ(draw.Find(RENDER_SIZE)->values[0], 640.0);
    EXPECT_DOUBLE_EQ(draw.Find(RENDER_SIZE)->values[1], 480.0);
    SCREENFLASH_Tick();
    EXPECT_FALSE(SCREENFLASH_IsActive());
}

TEST_F(ScreenFlashes, FlashesDrawInTheOrderAddedAndIgnoreTheAlphaByte)
{
    SCREENFLASH_AddFlash(1, 0x00FF8000, 10);
    SCREENFLASH_AddFlash(0, 0x12000080, 4);
    SCREENFLASH_Tick();
    // After one tick, the 10-tick flash with first argument 1 is at 1 − 1/10 = 0.9. The 4-tick one
    // with 0 is at 1/4 = 0.25.
    EXPECT_FLOAT_EQ(float(DrawnAlpha(0)), 0.9f);
    EXPECT_DOUBLE_EQ(DrawnAlpha(1), 0.25);
    const RecordedOption* color = renderer->draws[0].Find(RENDER_COLOR);
    // From 0x00FF8000, red is 1, green is 0x80 / 255 and blue is 0.
    EXPECT_DOUBLE_EQ(color->values[0], 1.0);
    EXPECT_NEAR(color->values[1], 128.0 / 255.0, 1e-6);
    EXPECT_DOUBLE_EQ(color->values[2], 0.0);
    for (int tick = 0; tick < 4; tick++)
        SCREENFLASH_Tick();
    // The short one went; the first moved up.
    ASSERT_EQ(SCREENFLASH_GetNumFlashes(), 1);
    // After five ticks in all, the 4-tick flash is gone and the 10-tick one is now index 0, at
    // elapsed 5.
    EXPECT_EQ(SCREENFLASH_GetFlash(0)->elapsed, 5u);
    EXPECT_EQ(SCREENFLASH_GetFlash(0)->fadeOut, 1u);
}

} // namespace
