#include "tests/journeys/harness/game_picture.h"

#include "tests/journeys/harness/game_journey.h"

#include "core/cvar.h"
#include "core/game.h"
#include "programs/quarn/main.h"
#include "core/renderer.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/player.h"
#include "gfx/device.h"
#include "gfx/surface_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// The turns drawn with the 3D scene before a picture: the frames before it
// leave what the frame it shows builds on (the scene textures, the depth
// and stencil surfaces the 2D drawn over them finds).
constexpr int SCENE_TURNS = 2;

// The share of a region's pixels that must differ from the frame drawn
// without a HUD panel, and of the whole screen without the scene.
constexpr double PANEL_SHARE = 0.25;
constexpr double SCENE_SHARE = 0.05;
// A key moment's picture with fewer pixels than this share unlike its most
// common colour is taken as one flat colour.
constexpr double FLAT_SHARE = 0.005;

struct Region {
    const char* name;
    int left, top, right, bottom;
};

bool gamepicture_Differs(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8)
            return true;
    return false;
}

// The share of the region's pixels that differ between the pictures, and
// their count.
double gamepicture_RegionShare(const JourneyImage& a, const JourneyImage& b, const Region& region, size_t* count = nullptr)
{
    const int left = std::max(region.left, 0), top = std::max(region.top, 0);
    const int right = std::min(region.right, int(a.width)), bottom = std::min(region.bottom, int(a.height));
    if (right <= left || bottom <= top || a.width != b.width || a.height != b.height)
        return 0.0;
    size_t different = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            different += gamepicture_Differs(a.pixels[size_t(y) * a.width + x], b.pixels[size_t(y) * a.width + x]);
    if (count)
        *count = different;
    return double(different) / double(size_t(right - left) * size_t(bottom - top));
}

void gamepicture_CheckScene(const char* moment, const JourneyImage& picture)
{
    JourneyImage without;
    ASSERT_TRUE(GAMEJOURNEY_DrawFrame(without, false, true)) << moment << ": no frame without the 3D scene";
    JourneyImage difference;
    const double share = GAMEPICTURE_DifferentShare(picture, without, difference);
    EXPECT_GE(share, SCENE_SHARE) << moment << ": the 3D scene is not drawn (the picture differs from the frame "
                                  << "without it in " << share * 100.0 << "% of its pixels)";
}

// The main panel's pictures, where hud_DrawPanel puts them: at the screen
// rectangle's corners by the current definition's offsets, in HUD units of
// a screen 768 high. The armor panel moves left by the width of the health
// maximum's digits.
std::vector<Region> gamepicture_HudPanels()
{
    const HudDefinition* def = HUD_GetCurrentDefinition();
    const ScreenRect* rect = RENDERER_GetScreenRect();
    if (!def || !rect)
        return {};
    const float s = float(rect->bottom - rect->top) / 768.0f;
    const float L = float(rect->left), T = float(rect->top), R = float(rect->right), B = float(rect->bottom);
    const CPlayer* player = PLAYER_GetPlayer();
    char digits[32];
    snprintf(digits, sizeof(digits), "%d", player ? std::min(player->maxHealth + player->healthBonus, 999) : 0);
    const float shift = FONT_GetScaledStringWidth(FONT_GetDefaultFont(), digits, s, 0);
    const auto at = [s](const char* name, float x, float y, int32_t width, int32_t height) {
        return Region{name, int(x), int(y), int(x + float(width) * s), int(y + float(height) * s)};
    };
    return {
        at("lives", L + float(def->livesOffsetX) * s, T + float(def->livesOffsetY) * s, def->livesWidth,
           def->livesHeight),
        at("score", R - float(def->scoreOffsetX + def->scoreWidth) * s, T + float(def->scoreOffsetY) * s,
           def->scoreWidth, def->scoreHeight),
        at("health", L + float(def->healthOffsetX) * s, B - float(def->healthOffsetY + def->healthHeight) * s,
           def->healthWidth, def->healthHeight),
        at("armor", L + float(def->armorOffsetX) * s - shift, B - float(def->armorOffsetY + def->armorHeight) * s,
           def->armorWidth, def->armorHeight),
        at("ammo", R - float(def->ammoOffsetX + def->ammoWidth) * s, B - float(def->ammoOffsetY + def->ammoHeight) * s,
           def->ammoWidth, def->ammoHeight),
    };
}

void gamepicture_CheckHud(const char* moment, const JourneyImage& picture)
{
    const std::vector<Region> panels = gamepicture_HudPanels();
    ASSERT_FALSE(panels.empty()) << moment << ": the HUD has no definition to lay out its panels";
    JourneyImage without;
    ASSERT_TRUE(GAMEJOURNEY_DrawFrame(without, true, false)) << moment << ": no frame without the HUD";
    for (const Region& panel : panels) {
        const double share = gamepicture_RegionShare(picture, without, panel);
        EXPECT_GE(share, PANEL_SHARE) << moment << ": the HUD's " << panel.name << " panel is not drawn (at ("
                                      << panel.left << ", " << panel.top << ")-(" << panel.right << ", "
                                      << panel.bottom << ") only " << share * 100.0
                                      << "% of the pixels differ from the frame without the HUD)";
    }
}

// The tally's rows and what follows them (the medal, the markers beside
// the panel, the prompt) are what the page at its end adds to the page as
// it stood before the first row came in. The rows' values lie right-aligned
// in the comic panel, a row every 32 units from 264 down.
void gamepicture_CheckTally(const char* moment, const JourneyImage& picture)
{
    ASSERT_EQ(INTERMISSION_GetState(), 20u) << moment << ": the tally is not at its end";
    JourneyImage before;
    INTERMISSION_SetState(8);
    const bool drawn = GAMEJOURNEY_DrawFrame(before, true, true);
    INTERMISSION_SetState(20);
    ASSERT_TRUE(drawn) << moment << ": no frame of the tally before its rows";
    const float W = float(picture.width), H = float(picture.height);
    const ScreenRect* rect = RENDERER_GetScreenRect();
    const float s = rect ? float(rect->bottom - rect->top) / 768.0f : H / 768.0f;
    const TextureRecord* comic = TEXTURE_FindTexture("intermission_comicbackground.png", TEXTURE_GENERAL);
    const float panelWidth = comic && comic->imageHeight ? float(comic->imageWidth) * H / float(comic->imageHeight)
                                                          : H * 4.0f / 3.0f;
    const int panelLeft = int((W - panelWidth) / 2.0f), panelRight = int((W + panelWidth) / 2.0f);
    const char* const rows[5] = {"kills", "treasure", "secrets", "time", "map score"};
    for (int row = 0; row < 5; ++row) {
        const int top = int((264.0f + 32.0f * float(row)) * s), bottom = int((296.0f + 32.0f * float(row)) * s);
        size_t inside = 0;
        gamepicture_RegionShare(picture, before, {rows[row], panelLeft, top, panelRight, bottom}, &inside);
        EXPECT_GE(inside, size_t(40.0f * s * s)) << moment << ": the tally's " << rows[row]
                                                 << " row shows no text inside the panel (" << inside
                                                 << " pixels drawn between x " << panelLeft << " and "
                                                 << panelRight << ")";
    }
    // Nothing the rows and their markers add reaches the screen's edges.
    const int top = int(264.0f * s), bottom = int(560.0f * s);
    for (const Region edge : {Region{"left", 0, top, 2, bottom},
                              Region{"right", int(picture.width) - 2, top, int(picture.width), bottom}}) {
        size_t count = 0;
        gamepicture_RegionShare(picture, before, edge, &count);
        EXPECT_EQ(count, 0u) << moment << ": the tally's rows reach past the screen's " << edge.name << " edge ("
                             << count << " pixels drawn in its outer columns between y " << top << " and "
                             << bottom << ")";
    }
}

void gamepicture_ExpectNotFlat(const std::string& moment, const JourneyImage& picture, const std::string& path)
{
    uint32_t colour = 0;
    const double unlike = GAMEPICTURE_UnlikeMostCommon(picture, colour);
    EXPECT_GE(unlike, FLAT_SHARE) << moment << ": the picture is one flat colour (#" << std::hex << colour << std::dec
                                  << ", " << unlike * 100.0 << "% of the pixels unlike it); see " << path;
}

std::string gamepicture_Path(const char* journey, const std::string& name)
{
    return (JOURNEY_Folder() / (JOURNEY_FileName(journey) + "-" + JOURNEY_FileName(name) + ".png")).string();
}

} // namespace

double GAMEPICTURE_DifferentShare(const JourneyImage& a, const JourneyImage& b, JourneyImage& difference)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return 1.0;
    difference = a;
    size_t different = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const bool differs = gamepicture_Differs(a.pixels[i], b.pixels[i]);
        different += differs;
        difference.pixels[i] = differs ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return double(different) / double(a.pixels.size());
}

double GAMEPICTURE_UnlikeMostCommon(const JourneyImage& image, uint32_t& colour)
{
    colour = 0;
    if (image.pixels.empty())
        return 0.0;
    std::unordered_map<uint32_t, size_t> counts;
    for (const uint32_t pixel : image.pixels)
        ++counts[pixel & 0xFFFFFFu];
    size_t most = 0;
    for (const auto& [value, count] : counts)
        if (count > most) {
            most = count;
            colour = value;
        }
    size_t unlike = 0;
    for (const uint32_t pixel : image.pixels)
        unlike += gamepicture_Differs(pixel, colour);
    return double(unlike) / double(image.pixels.size());
}

JourneyImage GAMEPICTURE_Look(CJourney& journey, const char* moment, uint32_t checks)
{
    JourneyImage picture;
    if (journey.Failed()) {
        journey.SaveScreen(moment);
        return picture;
    }
    if (!(checks & GAMEPICTURE_AS_IT_STANDS)) {
        GAMEJOURNEY_DrawScene(true);
        journey.Pump(SCENE_TURNS);
        GAMEJOURNEY_DrawScene(false);
    }
    const std::string path = journey.SaveScreen(moment).string();
    if (path.empty() || !JOURNEY_ReadPng(path, picture)) {
        ADD_FAILURE() << moment << ": the screen shows nothing";
        return picture;
    }
    gamepicture_ExpectNotFlat(moment, picture, path);
    if (checks & GAMEPICTURE_SCENE)
        gamepicture_CheckScene(moment, picture);
    if (checks & GAMEPICTURE_HUD)
        gamepicture_CheckHud(moment, picture);
    if (checks & GAMEPICTURE_TALLY)
        gamepicture_CheckTally(moment, picture);
    return picture;
}

JourneyImage GAMEPICTURE_SettledMainMenu(CJourney& journey, const char* moment, uint32_t& phase)
{
    const std::string open = std::string("the main menu is open ") + moment;
    const std::string settles = std::string("the main menu settles ") + moment;
    journey.WaitUntil(open.c_str(), [] {
        const CMenu* top = MENU_GetTopMenu();
        return top && strcmp(top->GetName(), "Main menu") == 0 && top->GetState() == MENUSTATE_OPEN &&
               MENU_GetPendingAction() == MENUACTION_NONE;
    }, 1200);
    journey.WaitUntil(settles.c_str(), [&phase] {
        GAMEJOURNEY_SetTicksPerPass(1);
        const CMenu* top = MENU_GetTopMenu();
        if (!top || top->GetHighlightState() != HIGHLIGHT_STEADY || SCREENFLASH_IsActive())
            return false;
        const uint32_t at = GAME_GetTicks() % GAMEPICTURE_MENU_ROUND;
        if (phase == GAMEPICTURE_ANY_PHASE)
            phase = at;
        if (at == phase)
            return true;
        // On to that tick of the round in one turn: the frames on the way
        // show nothing the picture needs, and each costs.
        GAMEJOURNEY_SetTicksPerPass(int((phase + GAMEPICTURE_MENU_ROUND - at) % GAMEPICTURE_MENU_ROUND));
        return false;
    }, 1200);
    GAMEJOURNEY_SetTicksPerPass(4);
    JourneyImage image;
    if (journey.Failed())
        return image;
    const std::string path = journey.SaveScreen((std::string("main menu ") + moment).c_str()).string();
    if (path.empty() || !JOURNEY_ReadPng(path, image))
        ADD_FAILURE() << "the main menu " << moment << ": the screen shows nothing";
    else
        gamepicture_ExpectNotFlat(std::string("the main menu ") + moment, image, path);
    return image;
}

void GAMEPICTURE_ExpectSameMenu(CJourney& journey, const JourneyImage& startUp, const JourneyImage& now,
                                const char* moment)
{
    if (journey.Failed())
        return;
    JourneyImage difference;
    const double share = GAMEPICTURE_DifferentShare(startUp, now, difference);
    EXPECT_LT(share, 0.002) << "the main menu " << moment << " differs from the one at start-up in "
                            << share * 100.0 << "% of its pixels";
    if (share >= 0.002)
        JOURNEY_WritePng(gamepicture_Path(journey.Name().c_str(), std::string("difference ") + moment), difference);
}
