/*
 * Builds the whole menu system over a fake 1024 x 768 renderer for each menu test, and takes it
 * down again. Start mounts a test game, can rebuild the file system with a mod package on the
 * command line, then runs the start-up steps in order. Stop undoes them in roughly reverse order
 * and switches the cheat variables off. Send pushes one event through the input queue into the
 * menus. Ticks, Settle and the lookup helpers work on the global menu state that Start built.
 */
#include "tests/game/frontend/menus/menu_fixture.h"

#include "core/args.h"
#include "core/bindings.h"
#include "core/config_file.h"
#include "core/console.h"
#include "core/controls.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/game.h"
#include "core/renderer.h"
#include "core/skill.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/screen_flash.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"

#include <vector>

namespace {

// The pictures the menus draw: the list menus' chrome, titles and buttons
// kept for the run, and the 99 menu pictures.
std::vector<std::string> Pictures()
{
    std::vector<std::string> names = {
        "precache/font.png", "precache/submenu_frame_topleft.png", "precache/submenu_frame_top.png",
        "precache/submenu_frame_topright.png", "precache/submenu_frame_left.png", "precache/submenu_frame_center.png",
        "precache/submenu_frame_right.png", "precache/submenu_frame_bottomleft.png",
        "precache/submenu_frame_bottom.png", "precache/submenu_frame_bottomright.png", "precache/menu_infobox.png",
        "precache/submenu_cursor_up.png", "precache/submenu_cursor_down.png", "precache/submenu_cursor_left.png",
        "precache/submenu_cursor_right.png", "precache/submenu_highlight.png", "precache/submenu_highlight_wide.png",
        "precache/confirmationmenu_highlight.png", "precache/mainmenu_highlight.png", "precache/gamepadbutton_a.png",
        "precache/gamepadbutton_b.png", "precache/gamepadbutton_y.png", "precache/menutitle_pausemenu.png",
        "precache/menutitle_settings.png", "precache/menutitle_soundsettings.png",
        "menus/mainmenu_circuit.png", "menus/mainmenu_circuit_gradient.png", "menus/mainmenu_frame.png",
        "menus/menu_new.png", "menus/menu_comingsoon.png", "menus/menu_indevelopment.png",
        "menus/menu_bronzemedal.png", "menus/menu_silvermedal.png", "menus/menu_goldmedal.png",
        "menus/menu_platinummedal.png", "menus/menu_tyderiummedal.png", "menus/menu_mod_enabled.png",
        "menus/menu_mod_notenabled.png", "gallery/Torv_portrait.png"};
    // Each word gives two pictures; for example "newgame" adds menus/menuitem_newgame.png and
    // menus/menuitem_newgame_highlight.png.
    for (const char* word : {"achievements", "browseworkshop", "bullshit", "cakewalk", "casual", "credits", "hardcore",
                             "loadgame", "maincampaign", "medium", "newgame", "question", "quickplay", "quitgame",
                             "refreshlist", "scoreattack", "settings", "steamworkshop", "subscribedmaps",
                             "subscribedmods", "timeattack", "viewgallery", "workshopcontent"}) {
        names.push_back(std::string("menus/menuitem_") + word + ".png");
        names.push_back(std::string("menus/menuitem_") + word + "_highlight.png");
    }
    for (const char* title : {"chooseskill", "leaderboard_timeattack", "leaderboard_scoreattack", "loadgame",
                              "mainmenu", "newgame", "quickplay", "scoreattack", "steamworkshop", "subscribedmaps",
                              "subscribedmods", "timeattack", "viewgallery"})
        names.push_back(std::string("menus/menutitle_") + title + ".png");
    // Three prefixes times nine keys give 27 names, such as menus/mainmenu_sidetext_credits.png.
    for (const char* prefix : {"background_", "sidegraphic_", "sidetext_"})
        for (const char* key : {"achievements", "credits", "gallery", "loadgame", "newgame", "quitgame", "scoreattack",
                                "settings", "timeattack"})
            names.push_back(std::string("menus/mainmenu_") + prefix + key + ".png");
    return names;
}

} // namespace

void MenuTest::SetConfiguredSkill(int32_t skill)
{
    // SetUp calls this before Start, so SKILL_Construct runs with skill 1 already set.
    gm_skill.SetValue(skill);
}

std::string MenuTest::DefaultSkills()
{
    // Five entries; the flag after "+" belongs only to its own entry.
    return "{ name = \"Skill0\" description = \"First.\" + cheatsenabled }\n"
           "{ name = \"Skill1\" description = \"Second.\" + cheatsmenu }\n"
           "{ name = \"Skill2\" description = \"Third.\" }\n"
           "{ name = \"Skill3\" description = \"Fourth.\" }\n"
           "{ name = \"Skill4\" description = \"Fifth.\" + erasequicksaves }\n";
}

std::string MenuTest::Skills(int count)
{
    std::string text;
    // Skills(3) gives three flagless lines, named Skill0, Skill1 and Skill2.
    for (int i = 0; i < count; i++)
        text += "{ name = \"Skill" + std::to_string(i) + "\" description = \"Skill.\" }\n";
    return text;
}

void MenuTest::Start(const std::string& skills, bool withMod, const std::vector<ZipMember>& definitions,
                     const std::vector<std::string>& pictures)
{
    // The mode is set before BeforeMenus, so a test's hook sees a 1024 x 768 device.
    renderer = TEST_InstallFakeRenderer();
    renderer->SetMode(1024, 768);
    BeforeMenus();
    std::vector<ZipMember> graphics;
    // Every picture has the same content, "picture"; the fixture's own names come first and the
    // test's extra names after them.
    for (const std::string& name : Pictures())
        graphics.push_back({"graphics/" + name, "picture"});
    for (const std::string& name : pictures)
        graphics.push_back({"graphics/" + name, "picture"});
    std::vector<ZipMember> scriptdefs = {
        {"fontdef/fonts.txt", TEST_FontEntry("AMA") + TEST_FontEntry("AMA (uppercase)") + TEST_FontEntry("Anime Ace")},
        {"skilldef/skills.txt", skills}};
    // A test's definition files follow the fonts and skills files in the mounted game.
    scriptdefs.insert(scriptdefs.end(), definitions.begin(), definitions.end());
    game = std::make_unique<MountedGame>(scriptdefs, graphics);
    if (withMod) {
        // The mod is a one-member zip written under the mounted root. The file system is torn down
        // before the arguments change and built again after, so it is constructed with the
        // two-entry argument list.
        const std::string program = (game->Root().Path() / "game/Quarn").string();
        const std::string mod = game->Root().Write("Mod.qpk", TEST_MakeZip({{"a.txt", "a"}})).string();
        const char* argv[] = {program.c_str(), mod.c_str()};
        FILE_Destruct();
        ARGS_Construct(2, argv);
        FILE_Construct();
    }
    // Shared state is cleared before the constructors run. Textures are precached before the fonts
    // and menus that use them. The menus are created as main, sub, then confirmation menus, and
    // only then precached and sized.
    CONFIGFILE_Clear();
    CONSOLE_Clear();
    INPUT_ClearEvents();
    SCREENFLASH_Clear();
    GAME_Construct();
    BINDINGS_Clear();
    CONTROLS_Construct();
    SKILL_Construct();
    TEXTURE_PrecacheTextures();
    FONT_Construct();
    MENU_Construct();
    MENU_CreateMainMenus();
    MENU_CreateSubMenus();
    MENU_CreateConfirmationMenus();
    MENU_PrecacheTextures();
    MENU_ResizeMenus();
    // With no map and time zero, ESC opens no pause menu.
    MAP_SetMapState(MAPSTATE_NONE);
    MAP_SetMapTime(0);
}

void MenuTest::Stop()
{
    // Menus go before the fonts and textures they draw with, and the game is dropped before the
    // renderer. The hooks are reset to empty ones for the next test.
    MENU_Destruct();
    FONT_Destruct();
    TEXTURE_FreeAllTextures();
    SKILL_Destruct();
    CONTROLS_Destruct();
    BINDINGS_Clear();
    CONFIGFILE_Clear();
    SCREENFLASH_Clear();
    INPUT_ClearEvents();
    GAME_SetGameMode(0);
    game.reset();
    RENDERER_Destruct();
    RENDERER_SetHooks(RendererHooks{});
    // A skill that allows cheats can switch some of these on, so each is set back to false.
    for (CBoolCVar* cheat : {&cht_invulnerable, &cht_ghost, &cht_fly, &cht_infiniteammo, &cht_allowfinisher,
                             &cht_notarget, &cht_instagib, &cht_freeze})
        cheat->SetValue(false);
}

bool MenuTest::Send(uint32_t type, uint16_t code, int32_t value1, int32_t value2)
{
    // The second argument is true only for codes in the game-pad range. The loop ends when the
    // queue is empty or holds a type-0 event. It returns whether the last handled event was used,
    // or false when none was handled.
    INPUT_AddEvent(InputEvent{type, code, value1, value2}, code >= INPUTCODE_PAD_FIRST && code <= INPUTCODE_PAD_LAST);
    InputEvent event;
    bool used = false;
    while (INPUT_GetNextEvent(event) && event.type != 0)
        used = MENU_HandleInput(event);
    return used;
}

void MenuTest::Ticks(int count)
{
    for (int i = 0; i < count; i++) {
        // In each tick the menus step before the game.
        MENU_Tick();
        GAME_Tick();
    }
}

CMenu* MenuTest::Menu(const char* name)
{
    return MENU_FindMenuByName(name);
}

std::string MenuTest::TopName()
{
    const CMenu* top = MENU_GetTopMenu();
    // The result is empty when no menu is open.
    return top ? top->GetName() : "";
}

void MenuTest::Open(const char* name)
{
    // When no menu is open, the top menu is null, so the menu opens from none.
    MENU_OpenMenuFrom(MENU_GetTopMenu(), MENU_FindMenu(name));
}

void MenuTest::Settle()
{
    // This runs at most 100 ticks. It stops early once no menu is open, or once the top menu is
    // open and its highlight is steady.
    for (int i = 0; i < 100 && MENU_GetTopMenu() &&
                    (MENU_GetTopMenu()->GetState() != MENUSTATE_OPEN ||
                     MENU_GetTopMenu()->GetHighlightState() != HIGHLIGHT_STEADY);
         i++)
        Ticks(1);
}
