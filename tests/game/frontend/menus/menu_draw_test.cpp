// What the menus draw through the recording renderer: the backdrop's
// clipped panels and side art, the main menu's text fallback, a list
// menu's rows, and every kind of menu without its pictures.
#include "tests/game/frontend/menus/menu_fixture.h"

#include "core/cvars.h"
#include "core/renderer.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"

#include <algorithm>
#include <string>

namespace {

using MenuDrawing = MenuTest;

const RecordedDraw* FindDraw(const std::vector<RecordedDraw>& draws, const char* picture)
{
    for (const RecordedDraw& draw : draws)
        if (draw.texture && std::string(draw.texture->name) == picture)
            return &draw;
    return nullptr;
}

int Count(const std::vector<RecordedDraw>& draws, const char* technique)
{
    int count = 0;
    for (const RecordedDraw& draw : draws)
        if (const RecordedOption* option = draw.Find(RENDER_TECHNIQUE))
            count += std::string(static_cast<const char*>(option->pointer)) == technique;
    return count;
}

TEST_F(MenuDrawing, BackdropClipsNinePanelsAndFollowsTheMainMenu)
{
    MENU_OpenMainMenu();
    // While sliding in for the first time no side art shows.
    Ticks(10);
    renderer->draws.clear();
    MENU_Draw();
    EXPECT_EQ(Count(renderer->draws, "MainMenu_ColorOverlay"), 9);
    EXPECT_EQ(FindDraw(renderer->draws, "mainmenu_sidetext_newgame.png"), nullptr);
    const RecordedDraw* background = FindDraw(renderer->draws, "mainmenu_background_settings.png");
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->mask.size(), 5u);
    // The 4:3 screen: the band is 576 pixels high from y 96, scale 0.75.
    EXPECT_FLOAT_EQ(background->mask[0].x, 914 * 0.75f);
    EXPECT_FLOAT_EQ(background->mask[0].y, 96 + 672 * 0.75f);

    // Settled: the selected entry's side art at full strength, its caption
    // where the emphasis puts it.
    Settle();
    renderer->draws.clear();
    MENU_Draw();
    const RecordedDraw* caption = FindDraw(renderer->draws, "mainmenu_sidetext_newgame.png");
    ASSERT_NE(caption, nullptr);
    EXPECT_FLOAT_EQ(caption->x, (656 + 20) * 0.75f);
    EXPECT_DOUBLE_EQ(caption->Find(RENDER_ALPHA)->values[0], 1.0);
    // Another main-style menu over it keeps following "Main menu".
    Open("Episode menu");
    Ticks(100);
    ASSERT_EQ(TopName(), "Episode menu");
    renderer->draws.clear();
    MENU_Draw();
    EXPECT_NE(FindDraw(renderer->draws, "mainmenu_sidetext_newgame.png"), nullptr);
    // The circuits tile the band with the gradient on stage 1.
    const RecordedDraw* circuit = FindDraw(renderer->draws, "mainmenu_circuit.png");
    ASSERT_NE(circuit, nullptr);
    ASSERT_NE(circuit->Find(RENDER_TEXTURE1), nullptr);
    EXPECT_STREQ(static_cast<const TextureRecord*>(circuit->Find(RENDER_TEXTURE1)->pointer)->name,
                 "mainmenu_circuit_gradient.png");
}

// The highlighted entry's caption is whole on the screen at every kind of
// display mode, over its whole slide, however wide its picture: one wider
// than the room its point leaves moves in, and one too large for the page
// is made smaller (one that fits stays at its point, as above).
TEST_F(MenuDrawing, CaptionsStayWholeOnTheScreenAtEveryDisplayMode)
{
    const char* const keys[9] = {"newgame",      "loadgame", "timeattack", "scoreattack", "gallery",
                                 "achievements", "settings", "credits",    "quitgame"};
    // Captions ten times as wide as high: wider than any entry's room, and
    // the tallest wider than the page.
    for (const char* key : keys) {
        TextureRecord* caption = TEXTURE_FindTexture(("mainmenu_sidetext_" + std::string(key) + ".png").c_str(),
                                                     TEXTURE_MENU);
        ASSERT_NE(caption, nullptr) << key;
        caption->imageWidth = 160;
        caption->imageHeight = 16;
    }
    struct Mode {
        uint32_t width, height;
    } const modes[] = {{640, 480},   {800, 600},  {1024, 768},  {1280, 1024}, {1280, 960}, {1280, 720},
                       {1366, 768},  {1920, 1080}, {1280, 800}, {1440, 900},  {1680, 1050}, {1024, 576},
                       {2560, 1080}, {3440, 1440}};
    CMenu* main = Menu("Main menu");
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->GetItemCount(), 9u);
    MENU_OpenMainMenu();
    Settle();
    for (const Mode& mode : modes) {
        renderer->SetMode(mode.width, mode.height);
        // What the screen shows of the 16:9 band the menu is laid out in.
        const float bandTop = (float(mode.height) - float(mode.width) * 9.0f / 16.0f) / 2.0f;
        const float top = std::max(0.0f, bandTop), bottom = std::min(float(mode.height), float(mode.height) - bandTop);
        for (uint32_t entry = 0; entry < 9; entry++) {
            const std::string name = "mainmenu_sidetext_" + std::string(keys[entry]) + ".png";
            main->SetSelectedIndex(entry);
            // The caption of the entry left fades out, the new one slides in.
            for (int tick = 0; tick < 14; tick++) {
                renderer->draws.clear();
                MENU_Draw();
                for (const RecordedDraw& draw : renderer->draws) {
                    if (!draw.texture || std::string(draw.texture->name).rfind("mainmenu_sidetext_", 0) != 0)
                        continue;
                    const RecordedOption* size = draw.Find(RENDER_SIZE);
                    ASSERT_NE(size, nullptr);
                    const float right = draw.x + float(size->values[0]), lower = draw.y + float(size->values[1]);
                    EXPECT_TRUE(draw.x >= 0.0f && right <= float(mode.width) && draw.y >= top && lower <= bottom)
                        << draw.texture->name << " at " << mode.width << "x" << mode.height << ", tick " << tick
                        << ": (" << draw.x << ", " << draw.y << ")-(" << right << ", " << lower
                        << ") on a screen showing 0-" << mode.width << " by " << top << "-" << bottom;
                }
                Ticks(1);
            }
            const RecordedDraw* shown = FindDraw(renderer->draws, name.c_str());
            ASSERT_NE(shown, nullptr) << name;
            EXPECT_DOUBLE_EQ(shown->Find(RENDER_ALPHA)->values[0], 1.0) << name;
        }
    }
    renderer->SetMode(1024, 768);
}

TEST_F(MenuDrawing, MainMenuRowsFallBackToTheirLabels)
{
    // The episode row has no picture: its label is drawn as text, with its
    // badge after the text.
    CMenu* main = Menu("Main menu");
    main->GetItem(0)->SetLabel("no_picture");
    main->GetItem(0)->SetFlags(ITEMFLAG_NEW);
    MENU_OpenMainMenu();
    Settle();
    renderer->draws.clear();
    MENU_Draw();
    bool text = false;
    for (const RecordedDraw& draw : renderer->draws)
        text |= draw.text && draw.string == "no_picture";
    EXPECT_TRUE(text);
    EXPECT_NE(FindDraw(renderer->draws, "menu_new.png"), nullptr);
    EXPECT_NE(FindDraw(renderer->draws, "menuitem_loadgame.png"), nullptr);
}

TEST_F(MenuDrawing, ListMenuRowsWithValuesAndArrows)
{
    MENU_OpenMainMenu();
    Settle();
    Open("Settings menu");
    Settle();
    Open("Sounds menu");
    Settle();
    snd_sfxvolume.SetValue(1.0f);
    renderer->draws.clear();
    MENU_Draw();
    std::vector<std::string> texts;
    for (const RecordedDraw& draw : renderer->draws)
        if (draw.text)
            texts.push_back(draw.string);
    for (const char* expected : {"Effect Volume", "1.00", "Optimize For", "Speakers",
                                 "OVERALL VOLUME LEVEL OF SOUND EFFECTS.", "LEFT/RIGHT ARROW: Change    ESC: Back"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    // Arrows around the selected row's value, the highlight bar glowing.
    EXPECT_NE(FindDraw(renderer->draws, "submenu_cursor_left.png"), nullptr);
    EXPECT_NE(FindDraw(renderer->draws, "submenu_cursor_right.png"), nullptr);
    const RecordedDraw* bar = FindDraw(renderer->draws, "submenu_highlight_wide.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(static_cast<const char*>(bar->Find(RENDER_TECHNIQUE)->pointer), "Glow");
}

// Without their pictures the menus draw what they can and nothing placed
// from a missing picture.
TEST_F(MenuDrawing, MenusWithoutPicturesDrawNoPictures)
{
    TEXTURE_FreeAllTextures();
    MENU_OpenMainMenu();
    for (const char* name : {"", "Settings menu", "Quit menu"}) {
        if (name[0])
            Open(name);
        for (int tick = 0; tick < 60; tick++) {
            Ticks(1);
            renderer->draws.clear();
            MENU_Draw();
            for (const RecordedDraw& draw : renderer->draws)
                EXPECT_EQ(draw.texture, nullptr) << name;
        }
    }
    Menu("Main menu")->UpdateItemRects();
    Menu("Quit menu")->UpdateItemRects();
    for (const CMenuItem* row : Menu("Quit menu")->GetItems())
        EXPECT_EQ(row->GetRectValues()[2], 0) << row->GetLabel();
}

// An error text wider than the screen (a damaged map's reason) wraps into
// lines that stay on screen, in the order of the text.
TEST_F(MenuDrawing, ALongErrorTextWrapsOnScreen)
{
    const std::string text = "map_DoMapLoad: Map E1L2-cut.map is damaged (a count of 2892 faces is more than the "
                             "rest of the file holds, at byte 254687)";
    MENU_ShowErrorMenu(text.c_str());
    MENU_OpenMainMenu();
    Ticks(60);
    Settle();
    ASSERT_EQ(TopName(), "Error menu");
    renderer->draws.clear();
    MENU_Draw();
    std::string joined;
    int lines = 0;
    const float width = float(RENDERER_GetDisplayWidth());
    for (const RecordedDraw& draw : renderer->draws) {
        if (!draw.text || draw.string.size() < 4 || text.find(draw.string) == std::string::npos)
            continue;
        ++lines;
        joined += (joined.empty() ? "" : " ") + draw.string;
        const RecordedOption* scale = draw.Find(RENDER_SCALE);
        ASSERT_NE(scale, nullptr);
        EXPECT_GE(draw.x, 0.0f) << draw.string;
        EXPECT_LE(draw.x + FONT_GetScaledStringWidth(FONT_GetFont(1), draw.string.c_str(), float(scale->values[0]), 0),
                  width)
            << draw.string;
    }
    EXPECT_GE(lines, 2);
    EXPECT_LE(lines, 3);
    EXPECT_EQ(joined, text);
}

std::string WithoutSpaces(std::string text)
{
    std::erase(text, ' ');
    return text;
}

// An error text of any length is drawn whole: every word in order (a word
// wider than the screen, a long path, broken where the screen ends), each
// line inside the screen and inside the band, above the OK row, at 4:3 and
// at 16:9.
TEST_F(MenuDrawing, AnErrorTextOfAnyLengthIsDrawnWholeInsideItsBand)
{
    const std::string path = "/home/player/" + std::string(180, 'x') + "/E1L2.map";
    std::string huge;
    while (huge.size() < 3000)
        huge += "map_DoMapLoad: Map " + path + " is damaged (a count of 11568 vertices is more than the rest of "
                "the file holds, at byte 191) and was not loaded! ";
    const std::string texts[] = {
        "Couldn't find map: \"nosuchmap\"!",
        "map_DoMapLoad: Map E1L2.map is damaged (a count of 11568 vertices is more than the rest of the file "
        "holds, at byte 191) and was not loaded!",
        "Couldn't find map: \"" + path + "\"!",
        huge,
    };
    const struct {
        int width, height;
    } sizes[] = {{1024, 768}, {1024, 576}};
    for (const auto& size : sizes)
        for (const std::string& text : texts) {
            const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height) + ", " +
                                     std::to_string(text.size()) + " characters";
            renderer->SetMode(uint32_t(size.width), uint32_t(size.height));
            MENU_ResizeMenus();
            MENU_CloseAllMenus();
            MENU_ShowErrorMenu(text.c_str());
            MENU_OpenMainMenu();
            Ticks(60);
            Settle();
            ASSERT_EQ(TopName(), "Error menu") << what;
            renderer->draws.clear();
            MENU_Draw();
            const float scale = float(size.height) / 768.0f;
            const RecordedDraw* bandTop = FindDraw(renderer->draws, "submenu_frame_top.png");
            ASSERT_NE(bandTop, nullptr) << what;
            EXPECT_GE(bandTop->y, 0.0f) << what;
            std::string joined;
            float previousY = -1.0f;
            // The dialog draws over the main menu, its band first.
            for (const RecordedDraw& draw :
                 std::vector<RecordedDraw>(renderer->draws.begin() + (bandTop - renderer->draws.data()),
                                           renderer->draws.end())) {
                if (!draw.text || draw.string == "OK")
                    continue;
                joined += draw.string;
                const float fontScale = float(draw.Find(RENDER_SCALE)->values[0]);
                const float width = FONT_GetScaledStringWidth(FONT_GetFont(1), draw.string.c_str(), fontScale, 0);
                const float height = float(FONT_GetFont(1)->lineHeight) * fontScale;
                EXPECT_GE(draw.x, 0.0f) << what << ": " << draw.string;
                EXPECT_LE(draw.x + width, float(size.width)) << what << ": " << draw.string;
                EXPECT_GE(draw.y, bandTop->y) << what << ": " << draw.string;
                EXPECT_LE(draw.y + height, 400.0f * scale) << what << ": over the OK row: " << draw.string;
                EXPECT_GT(draw.y, previousY) << what << ": lines in order";
                previousY = draw.y;
            }
            EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(text)) << what;
        }
}

} // namespace
