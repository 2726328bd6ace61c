// The texture chooser's grid state: rows, zoom, hover cells and the letter
// search.
#include "editor/app/texture_selection.h"
#include "tests/editor/app/app_fixture.h"

#include <string>

namespace {

// Each test starts from the base fixture's textures, with the chooser's grid state reset in SetUp.
class QuarnEdTextureGrid : public EditorAppTest {
protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        // Runs after the base SetUp, so the reset sees the fixture's textures.
        TEXSEL_Reset();
    }
    static void Textures(int count)
    {
        for (int i = 0; i < count; ++i) {
            char name[32];
            // Zero-padded names keep name order equal to creation order.
            snprintf(name, sizeof(name), "t%03d.png", i);
            TEXTURE_AddTexture(name, 64, 64, 64, 64);
        }
    }
};

} // namespace

TEST_F(QuarnEdTextureGrid, RowsZoomAndScroll)
{
    Textures(50);
    // The 50 textures plus the fixture's own make 51; at 8 per row that is 7 rows, and 7 - 6
    // visible gives 1.
    EXPECT_EQ(TEXSEL_GetMaxScrollRow(), 1); // 7 rows of 8, 6 visible
    TEXSEL_ZoomIn();
    EXPECT_EQ(TEXSEL_GetMaxScrollRow(), 10); // 13 rows of 4, 3 visible
    // The first call reaches zoom 2 and the second fails, so 2 is the largest zoom.
    EXPECT_FALSE(TEXSEL_ZoomIn() && TEXSEL_ZoomIn());
    EXPECT_EQ(TEXSEL_GetZoom(), 2);
    // Out-of-range zooms wrap: 3 becomes 0 and -1 becomes 2.
    TEXSEL_SetZoom(3);
    EXPECT_EQ(TEXSEL_GetZoom(), 0);
    TEXSEL_SetZoom(-1);
    EXPECT_EQ(TEXSEL_GetZoom(), 2);
    TEXSEL_SetZoom(0);
    EXPECT_FALSE(TEXSEL_ZoomOut());
    TEXSEL_SetSelected(17);
    // At 8 per row, 17 / 8 gives row 2, which starts at 16; a row past the last gives 0.
    EXPECT_EQ(TEXSEL_GetSelectedRow(), 2);
    EXPECT_EQ(TEXSEL_GetFirstTextureOfRow(2), 16);
    EXPECT_EQ(TEXSEL_GetFirstTextureOfRow(9), 0);
    TEXSEL_ScrollToRow(2);
    // Row 2 scrolls to 128, so each row is 64 units.
    EXPECT_EQ(TEXSEL_GetScroll(), 128);
}

TEST_F(QuarnEdTextureGrid, WithHiddenTexturesTheRowCountsTheShownOnes)
{
    Textures(20);
    for (int i = 0; i < 20; ++i)
        TEXTURE_GetTexture(size_t(i))->used = i % 2;
    TEXSEL_SetHideUnused(true);
    // Only odd indices are used, so 1, 3, ..., 17 makes 17 the ninth shown, index 8 at 8 per row.
    TEXSEL_SetSelected(17); // the ninth shown texture: row 1, not row 2
    EXPECT_EQ(TEXSEL_GetSelectedRow(), 1);
    EXPECT_EQ(TEXSEL_GetFirstTextureOfRow(1), 17);
    TEXSEL_SetSelected(4); // hidden
    EXPECT_EQ(TEXSEL_GetSelectedRow(), 0);
}

TEST_F(QuarnEdTextureGrid, HoverFindsTheCellUnderTheCursor)
{
    TEXTURE_AddTexture("a.png", 64, 64, 64, 64);
    TEXTURE_AddTexture("b.png", 32, 32, 32, 32);
    // Grid x = -256 + trunc(px / 1.3515625), y = 192 - trunc(py / 1.26822913).
    // The fixture's "-notexture-.png" sorts first; a.png is the second cell.
    EXPECT_EQ(TEXSEL_HandleInput(3, 0, 101, 10), TEXSEL_HANDLED | TEXSEL_CHANGED);
    EXPECT_EQ(TEXSEL_GetHovered(), 1);
    // A move that stays in the same cell is handled but reports no change.
    EXPECT_EQ(TEXSEL_HandleInput(3, 0, 102, 11), TEXSEL_HANDLED);
    // The small picture covers only the top-left 32 units of its cell:
    // grid (-128 + 10, 192 - 10) is in, (-128 + 40, 192 - 10) is not.
    EXPECT_EQ(TEXSEL_HandleInput(3, 0, int((128 + 10) * 1.3515625) + 1, 13), TEXSEL_HANDLED | TEXSEL_CHANGED);
    EXPECT_EQ(TEXSEL_GetHovered(), 2);
    EXPECT_EQ(TEXSEL_HandleInput(3, 0, int((128 + 40) * 1.3515625) + 1, 13), TEXSEL_HANDLED | TEXSEL_CHANGED);
    EXPECT_EQ(TEXSEL_GetHovered(), -1);
    // Event 4 with nothing hovered changes nothing; after hovering cell 1 it selects it.
    EXPECT_EQ(TEXSEL_HandleInput(4, 0, 0, 0), TEXSEL_HANDLED);
    TEXSEL_HandleInput(3, 0, 101, 10);
    EXPECT_EQ(TEXSEL_HandleInput(4, 0, 0, 0), TEXSEL_HANDLED | TEXSEL_CHANGED);
    EXPECT_EQ(TEXSEL_GetSelected(), 1);
}

TEST_F(QuarnEdTextureGrid, LettersSelectTheFirstOfThatLetterOrTheLastBefore)
{
    // Clearing removes the fixture's texture, so a, b and z are indices 0 to 2.
    TEXTURE_FreeAll();
    for (const char* name : {"a.png", "b.png", "z.png"})
        TEXTURE_AddTexture(name, 64, 64, 64, 64);
    // No texture starts with M, so the last one before it, b, is chosen.
    TEXSEL_HandleInput(1, 'M', 0, 0);
    EXPECT_EQ(TEXSEL_GetSelected(), 1);
    TEXSEL_HandleInput(1, 'Z', 0, 0);
    EXPECT_EQ(TEXSEL_GetSelected(), 2);
    TEXSEL_HandleInput(1, 'A', 0, 0);
    EXPECT_EQ(TEXSEL_GetSelected(), 0);
    // A digit is handled but selects nothing.
    EXPECT_EQ(TEXSEL_HandleInput(1, '5', 0, 0), TEXSEL_HANDLED);
}
