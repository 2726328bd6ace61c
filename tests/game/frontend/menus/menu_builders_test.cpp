// The menus as built: the main menu with mods, the skill menus and the
// bonus skill, the pause menu by skill, quick play and the attack lists
// from the map list, the Workshop lists, the gallery and the picture
// precache.
#include "tests/game/frontend/menus/menu_fixture.h"

#include "core/config_file.h"
#include "core/cvars.h"
#include "core/main_loop.h"
#include "core/texture.h"
#include "game/frontend/menus/list_menus.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/world/map.h"

#include <cstring>

namespace {

using MenuBuilders = MenuTest;

std::vector<std::string> Labels(const CMenu* menu)
{
    std::vector<std::string> labels;
    for (const CMenuItem* item : menu->GetItems())
        labels.push_back(item->GetLabel());
    return labels;
}

TEST_F(MenuBuilders, ModsGreyThreeMainRowsAndTheHighlightSkipsThem)
{
    EXPECT_EQ(Menu("Main menu")->GetItem(2)->GetFlags(), 0u);
    Stop();
    Start(DefaultSkills(), true);
    CMenu* main = Menu("Main menu");
    for (uint32_t row : {2u, 3u, 4u})
        EXPECT_EQ(main->GetItem(row)->GetFlags(), ITEMFLAG_DISABLED) << row;
    MENU_OpenMainMenu();
    Settle();
    main->SetSelectedIndex(1);
    Press(208);
    EXPECT_EQ(main->GetSelectedIndex(), 5u);
    Press(200);
    EXPECT_EQ(main->GetSelectedIndex(), 1u);
}

TEST_F(MenuBuilders, SkillMenusFollowTheSkillTable)
{
    // Five skills, the fifth locked: "????????" with its own description.
    EXPECT_EQ(Labels(Menu("Skill menu")),
              (std::vector<std::string>{"menuitem_cakewalk", "menuitem_casual", "menuitem_medium", "menuitem_hardcore",
                                        "menuitem_question"}));
    CMenu* sub = Menu("Skill sub menu");
    EXPECT_STREQ(sub->GetItem(4)->GetLabel(), "????????");
    EXPECT_EQ(sub->GetItem(4)->GetFlags(), ITEMFLAG_DISABLED);
    EXPECT_STREQ(sub->GetItem(4)->GetDescription(), "Fifth.");
    EXPECT_EQ(sub->GetSelectedIndex(), 1u); // gm_skill
    // The unlock relabels both fifth rows and queues the news.
    MENU_UnlockBonusSkill();
    EXPECT_STREQ(Menu("Skill menu")->GetItem(4)->GetLabel(), "menuitem_bullshit");
    EXPECT_EQ(Menu("Skill menu")->GetItem(4)->GetFlags(), ITEMFLAG_NEW);
    EXPECT_STREQ(sub->GetItem(4)->GetLabel(), "Skill4");
    ASSERT_EQ(MENU_GetQueuedMenus().size(), 1u);

    // With the fifth skill configured but locked, both open on the fourth.
    Stop();
    gm_skill.SetValue(4);
    Start();
    EXPECT_EQ(Menu("Skill menu")->GetSelectedIndex(), 3u);
    EXPECT_EQ(Menu("Skill sub menu")->GetSelectedIndex(), 3u);

    // Three skills: three rows, and the unlock relabels nothing.
    Stop();
    Start(Skills(3));
    EXPECT_EQ(Menu("Skill menu")->GetItemCount(), 3u);
    EXPECT_EQ(Menu("Skill sub menu")->GetItemCount(), 3u);
    MENU_UnlockBonusSkill();
    EXPECT_EQ(Labels(Menu("Skill menu")).back(), "menuitem_medium");
    gm_skill.SetValue(1);
}

TEST_F(MenuBuilders, PauseMenuRowsFollowTheSkill)
{
    const struct {
        int32_t skill;
        std::vector<std::string> labels;
    } cases[] = {
        {0, {"Settings", "Quit to Title", "Quit Game"}},
        {1, {"Settings", "Cheats Menu", "Quit to Title", "Quit Game"}},
    };
    for (const auto& c : cases) {
        gm_skill.SetValue(c.skill);
        MENU_RebuildPauseMenu();
        EXPECT_EQ(Labels(Menu("Pause menu")), c.labels) << c.skill;
    }
    gm_skill.SetValue(1);
}

TEST_F(MenuBuilders, QuickPlayAndAttackListsComeFromTheMapList)
{
    auto entry = [](const char* file, const char* name, uint16_t order, uint32_t flags, uint8_t current) {
        MapListEntry e{};
        strcpy(e.fileName, file);
        strcpy(e.info.name, name);
        e.info.quickPlayOrder = order;
        e.info.flags = flags;
        e.formatIsCurrent = current;
        MAP_AppendMapListEntry(e);
    };
    MAP_ClearMapList();
    entry("E1L2.map", "Second", 2, 0, 1);
    entry("E1L6'.map", "Hidden", 5, 2, 1);
    entry("E1FINALE.map", "Finale", 9, 0, 1);
    entry("old.map", "Old", 0, 0, 0);
    entry("mymap.old.map", "", 1, 0, 1);
    Stop();
    Start();
    // Quick play: current maps not hidden, by their order; an unnamed map by
    // its file name.
    EXPECT_EQ(Labels(Menu("Quick play menu")), (std::vector<std::string>{"MYMAP", "Second", "Finale"}));
    // Attack lists: the nine episode maps the list holds, E1L6' last.
    EXPECT_EQ(Labels(Menu("Time attack menu")), (std::vector<std::string>{"Second", "Finale", "Hidden"}));
    EXPECT_EQ(Labels(Menu("Score attack menu")).size(), 3u);
    MAP_ClearMapList();
}

TEST_F(MenuBuilders, WorkshopListsAndTheRestartQuestion)
{
    // The placeholder Workshop lists nothing and says so at once, so both
    // lists are ready.
    auto* maps = static_cast<CSubscribedListMenu*>(Menu("Subscribed maps menu"));
    auto* mods = static_cast<CSubscribedListMenu*>(Menu("Subscribed mods menu"));
    EXPECT_FALSE(maps->IsRefreshing());
    EXPECT_FALSE(mods->IsRefreshing());
    // New items badge the rows that lead to them.
    MENU_AddSubscribedMapRow("ws.map", "Workshop Map", true);
    EXPECT_EQ(maps->GetItem(0)->GetFlags(), ITEMFLAG_WORKSHOP_MAP | ITEMFLAG_NEW);
    EXPECT_TRUE(Menu("Steam Workshop menu")->GetItem(0)->GetFlags() & ITEMFLAG_NEW);
    CMenu* episodes = Menu("Episode menu");
    EXPECT_TRUE(episodes->GetItem(episodes->GetItemCount() - 2)->GetFlags() & ITEMFLAG_NEW);
    MENU_AddSubscribedModRow("ws.qpk", "Workshop Mod", false);
    EXPECT_STREQ(mods->GetItem(0)->GetDescription(), "Load this mod the next time Quarn starts!");
    EXPECT_FALSE(Menu("Steam Workshop menu")->GetItem(1)->GetFlags() & ITEMFLAG_NEW);

    // Closing the mods list without a change pops it; after a change the
    // restart question is left on top.
    MENU_OpenMainMenu();
    Settle();
    Open("Subscribed mods menu");
    Settle();
    Press(1);
    EXPECT_EQ(TopName(), "Main menu");
    Open("Subscribed mods menu");
    Settle();
    Press(28); // enable the mod
    Press(1);
    EXPECT_EQ(TopName(), "Restart Quarn menu");
    EXPECT_TRUE(CONFIGFILE_IsWorkshopModListed("ws.qpk"));

    // The refresh row empties both lists and opens the notice; the answer
    // that comes at once leaves them ready.
    MENU_GetOpenMenus().clear();
    MENU_OpenMainMenu();
    Settle();
    Open("Steam Workshop menu");
    Ticks(60);
    Settle();
    ASSERT_EQ(TopName(), "Steam Workshop menu");
    MENU_GetTopMenu()->GetItem(4)->Activate(false);
    EXPECT_EQ(TopName(), "Refresh list menu");
    EXPECT_EQ(maps->GetItemCount(), 0u);
    EXPECT_FALSE(maps->IsRefreshing());
}

TEST_F(MenuBuilders, GalleryIsBuiltOnEveryOpening)
{
    MENU_OpenMainMenu();
    Settle();
    Open("View gallery menu");
    Settle();
    CMenu* gallery = MENU_GetTopMenu();
    ASSERT_EQ(gallery->GetItemCount(), 50u);
    const std::vector<std::string> labels = Labels(gallery);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "????????"), 47);
    EXPECT_STREQ(gallery->GetItem(4)->GetDescription(), "EARN A PLATINUM MEDAL ON E1L2.");
    EXPECT_STREQ(gallery->GetItem(13)->GetDescription(), "EARN A GOLD MEDAL ON E1L6'.");
    EXPECT_STREQ(gallery->GetItem(0)->GetDescription(), "AUTOMATICALLY UNLOCKED.");
    char left[64] = "", right[64] = "", centre[64] = "";
    float half = 0;
    gallery->GetInfoText(left, right, centre, sizeof(centre), &half);
    EXPECT_STREQ(centre, "6% UNLOCKED");

    // A locked row shows nothing; an unlocked one shows its picture full
    // screen until ESC.
    gallery->SetSelectedIndex(3);
    Press(28);
    EXPECT_EQ(MENU_GetGalleryPicture(), nullptr);
    gallery->SetSelectedIndex(0);
    Press(28);
    ASSERT_NE(MENU_GetGalleryPicture(), nullptr);
    renderer->draws.clear();
    MENU_Draw();
    ASSERT_EQ(renderer->draws.size(), 2u); // the white ground and the picture
    EXPECT_EQ(renderer->draws[1].texture, MENU_GetGalleryPicture());
    EXPECT_TRUE(Press(200));
    EXPECT_NE(MENU_GetGalleryPicture(), nullptr);
    Press(1);
    EXPECT_EQ(MENU_GetGalleryPicture(), nullptr);
    EXPECT_EQ(TopName(), "View gallery menu");

    // Dropped with every menu at once and opened again: 50 rows, not 100.
    MENU_CloseAllMenus();
    MENU_PrecacheTextures();
    MENU_OpenMainMenu();
    Settle();
    Open("View gallery menu");
    EXPECT_EQ(gallery->GetItemCount(), 50u);
    Settle();
    Press(1);
    EXPECT_EQ(gallery->GetItemCount(), 0u);
}

TEST_F(MenuBuilders, MenuPicturesLiveWhileMenusAreUp)
{
    EXPECT_EQ(TEXTURE_GetNumTextures(TEXTURE_MENU), 99u);
    EXPECT_NE(TEXTURE_FindTexture("MENUITEM_NEWGAME_HIGHLIGHT.PNG", TEXTURE_MENU), nullptr);
    MENU_CloseAllMenus();
    EXPECT_EQ(TEXTURE_GetNumTextures(TEXTURE_MENU), 0u);
    // A game asked to end (Ctrl+C while the title starts) loads none: it
    // ends before it would draw them.
    MAIN_RequestEnd();
    MENU_PrecacheTextures();
    MAIN_ForgetEndRequest();
    EXPECT_EQ(TEXTURE_GetNumTextures(TEXTURE_MENU), 0u);
    MENU_PrecacheTextures();
    EXPECT_EQ(TEXTURE_GetNumTextures(TEXTURE_MENU), 99u);
}

} // namespace
