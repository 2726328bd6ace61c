// The main menu's captions on the sample data's pictures: the caption that
// slides in beside the highlighted entry's character is whole on the
// screen, on a 4:3 screen and on a letterboxed 16:9 one (the menu's page is
// laid out to the screen's width, so every display mode places a caption
// alike against the page's right edge; "LOAD GAME" read "LOAD GAM" on all).
// The two captions at that edge are kept as
// build/tests/main_menu_caption_<entry>_<W>x<H>.png.
#include "tests/programs/game_run/game_run.h"
#include "tests/support/fake_renderer.h"

#include "core/renderer.h"
#include "core/texture.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/story/title.h"

#include <string>


class MainMenuCaptions : public GameRun, public testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        m_screenWidth = GetParam().width;
        m_screenHeight = GetParam().height;
        GameRun::SetUp();
    }
};

TEST_P(MainMenuCaptions, EveryEntrysCaptionIsWholeOnTheScreen)
{
    const char* const keys[9] = {"newgame",      "loadgame", "timeattack", "scoreattack", "gallery",
                                 "achievements", "settings", "credits",    "quitgame"};
    TITLE_Stop();
    MENU_OpenMainMenu();
    CMenu* main = MENU_FindMenuByName("Main menu");
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->GetItemCount(), 9u);
    ASSERT_TRUE(PassUntil(
        [main] { return main->GetState() == MENUSTATE_OPEN && main->GetHighlightState() == HIGHLIGHT_STEADY; }, 200,
        6));
    const ScreenRect* rect = RENDERER_GetScreenRect();
    ASSERT_NE(rect, nullptr);
    const float width = float(rect->right - rect->left), height = float(rect->bottom - rect->top);
    for (uint32_t entry = 0; entry < 9; entry++) {
        const std::string name = "mainmenu_sidetext_" + std::string(keys[entry]) + ".png";
        main->SetSelectedIndex(entry);
        ASSERT_TRUE(PassUntil([main] { return main->GetHighlightState() == HIGHLIGHT_STEADY; }, 20, 6)) << name;
        const std::vector<RecordedDraw> draws = TEST_Record2DDraws(DrawnPass);
        const RecordedDraw* caption = nullptr;
        for (const RecordedDraw& draw : draws)
            if (draw.texture && name == draw.texture->name)
                caption = &draw;
        ASSERT_NE(caption, nullptr) << name << " is not drawn";
        const RecordedOption* size = caption->Find(RENDER_SIZE);
        ASSERT_NE(size, nullptr) << name;
        const float right = caption->x + float(size->values[0]), bottom = caption->y + float(size->values[1]);
        EXPECT_TRUE(caption->x >= 0.0f && right <= width && caption->y >= 0.0f && bottom <= height)
            << name << " is drawn at (" << caption->x << ", " << caption->y << ")-(" << right << ", " << bottom
            << ") on a screen of " << width << " x " << height;
        if (entry == 1 || entry == 8) {
            const std::string shot = "main_menu_caption_" + std::string(keys[entry]) + "_" +
                                     std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) +
                                     ".png";
            // The line an earlier shot wrote at the top of the screen goes
            // first.
            Passes(1, 181);
            uint32_t shotWidth, shotHeight;
            EXPECT_FALSE(Screenshot(shot.c_str(), shotWidth, shotHeight).empty()) << shot;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FourThreeAndSixteenNine, MainMenuCaptions,
                         testing::Values(ScreenSize{1024, 768}, ScreenSize{1024, 576}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
