// The frame profile: sections in the order they ran, each with its draw
// calls, its timer query's answer and the fragments it shaded.
#include "gfx/profile.h"
#include "tests/gfx/gfx_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GfxProfile, SectionsCountTheirDrawsAndFragments) {
    if (!TEST_EnsureDevice())
        TEST_SKIP_WITHOUT("OpenGL");
    GFX_SetTexture(0, nullptr);
    GFX_SetRenderState(GFX_RS_ZENABLE, 0);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    TestTarget target(64, 64);

    // Off, sections cost nothing and leave nothing to collect.
    GFX_ProfileSection("unseen");
    TEST_DrawColorQuad(0, 0, 64, 64, 0xFF000000);
    EXPECT_TRUE(GFX_ProfileCollect().empty());

    GFX_ProfileEnable(true);
    GFX_ProfileSection("clear");
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    GFX_ProfileSection("two quads");
    TEST_DrawColorQuad(0, 0, 32, 32, 0xFFFF0000);
    TEST_DrawColorQuad(32, 0, 64, 32, 0xFF00FF00);
    GFX_ProfileSection("whole target");
    TEST_DrawColorQuad(0, 0, 64, 64, 0xFF0000FF);
    const std::vector<GfxProfileSection> sections = GFX_ProfileCollect();
    GFX_ProfileEnable(false);

    ASSERT_EQ(sections.size(), 3u);
    const struct {
        const char* name;
        u32 draws;
        i64 pixels;
    } expected[3] = {{"clear", 0, 0}, {"two quads", 2, 64 * 32}, {"whole target", 1, 64 * 64}};
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(sections[i].name, expected[i].name);
        EXPECT_EQ(sections[i].drawCalls, expected[i].draws);
        EXPECT_GE(sections[i].gpuMilliseconds, 0.0);
        EXPECT_GE(sections[i].wallMilliseconds, 0.0);
        // A rasteriser may count fragments by blocks: at least the pixels,
        // and none where nothing was drawn.
        if (sections[i].pixels >= 0) {
            EXPECT_GE(sections[i].pixels, expected[i].pixels);
            EXPECT_LE(sections[i].pixels, expected[i].pixels * 2);
        }
    }
    // Collected once: the next collect starts afresh.
    EXPECT_TRUE(GFX_ProfileCollect().empty());
}

} // namespace
