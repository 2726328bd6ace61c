#include "tests/journeys/harness/game_picture.h"

#include "tests/journeys/harness/game_journey.h"
#include "tests/support/fake_renderer.h"

#include "core/cvar.h"
#include "core/game.h"
#include "programs/quarn/main.h"
#include "core/renderer.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/item_objects.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "gfx/device.h"
#include "gfx/surface_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <strings.h>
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
// The share of the picture that must change when the map's textures are
// white, and that may change when the missing-texture checker is.
constexpr double MAP_TEXTURE_SHARE = 0.30;
constexpr double CHECKER_SHARE = 0.001;
// The share of the picture that must differ from the frame without the
// weapon in hand.
constexpr double WEAPON_SHARE = 0.02;

struct Region {
    const char* name;
    int left, top, right, bottom;
};

std::string gamepicture_Path(const char* journey, const std::string& name)
{
    return (JOURNEY_Folder() / (JOURNEY_FileName(journey) + "-" + JOURNEY_FileName(name) + ".png")).string();
}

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

// A 2D draw of the frame as a person sees it: a text, or a picture by its
// texture's name (empty for a plain quad), where the frame put it.
struct Drawn {
    bool text;
    std::string string;
    float x, y;
    // Not faded out, not shrunk to nothing.
    bool shown;
    // Placed on the virtual 4:3 screen rather than in the screen's pixels.
    bool virtualScreen;
};

// The frame's 2D draws as a person sees them.
std::vector<Drawn> gamepicture_Drawn(const std::vector<RecordedDraw>& draws)
{
    std::vector<Drawn> drawn;
    for (const RecordedDraw& draw : draws) {
        const RecordedOption* alpha = draw.Find(RENDER_ALPHA);
        const RecordedOption* scale = draw.Find(RENDER_SCALE);
        drawn.push_back({draw.text, draw.text ? draw.string : draw.texture ? draw.texture->name : "", draw.x, draw.y,
                         (!alpha || alpha->values[0] >= 0.5) && (!scale || scale->values[0] > 0.0),
                         draw.Find(RENDER_4_3) != nullptr});
    }
    return drawn;
}

// Saves the moment's picture; the path written (empty when none), the
// frame's 2D draws in drawn and, when asked, the names of the weapons whose
// view models it draws in weapons.
std::string gamepicture_SaveDrawn(CJourney& journey, const char* moment, std::vector<Drawn>& drawn,
                                  std::vector<std::string>* weapons = nullptr)
{
    std::filesystem::path path;
    std::vector<const CObject*> viewModels;
    const std::vector<RecordedDraw> draws =
        TEST_Record2DDraws([&] { path = journey.SaveScreen(moment); }, &viewModels);
    if (weapons) {
        weapons->clear();
        for (const CObject* weapon : viewModels)
            weapons->push_back(weapon && weapon->type ? weapon->type->name : "an object of no type");
    }
    drawn = gamepicture_Drawn(draws);
    return path.string();
}

std::string gamepicture_Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The texts shown in screen pixels (not on the virtual 4:3 screen) whose
// top-left lies in the area, left to right.
std::vector<std::string> gamepicture_Texts(const std::vector<Drawn>& draws, float left, float top, float right,
                                           float bottom)
{
    std::vector<const Drawn*> inside;
    for (const Drawn& draw : draws)
        if (draw.text && draw.shown && !draw.virtualScreen && draw.x >= left && draw.x <= right &&
            draw.y >= top && draw.y <= bottom && !gamepicture_Trimmed(draw.string).empty())
            inside.push_back(&draw);
    std::stable_sort(inside.begin(), inside.end(),
                     [](const Drawn* a, const Drawn* b) { return a->x < b->x; });
    std::vector<std::string> texts;
    for (const Drawn* draw : inside)
        texts.push_back(gamepicture_Trimmed(draw->string));
    return texts;
}

// Those texts read as one line, a space between them.
std::string gamepicture_Read(const std::vector<Drawn>& draws, float left, float top, float right, float bottom)
{
    std::string read;
    for (const std::string& text : gamepicture_Texts(draws, left, top, right, bottom))
        read += (read.empty() ? "" : " ") + text;
    return read;
}

// The texts the frame shows, where it drew them.
std::vector<GamePictureText> gamepicture_Placed(const std::vector<Drawn>& draws)
{
    std::vector<GamePictureText> placed;
    for (const Drawn& draw : draws)
        if (draw.text && draw.shown && !gamepicture_Trimmed(draw.string).empty())
            placed.push_back({gamepicture_Trimmed(draw.string), draw.x, draw.y, draw.virtualScreen});
    return placed;
}

// The texts the frame shows, in the order drawn and where each stands.
void gamepicture_ReadTexts(const std::vector<Drawn>& draws, GamePictureTexts& read)
{
    for (const Drawn& draw : draws)
        if (draw.text && draw.shown && !gamepicture_Trimmed(draw.string).empty())
            read.texts.push_back(draw.string);
    read.placed = gamepicture_Placed(draws);
}

// How far from a label's top a text on its line may begin: a smaller text
// beside a label sits a little lower.
constexpr float LINE_SLACK = 4.0f;

// The texts on the line of the first text that reads label (letter case
// aside), right of it and placed alike, left to right; false when no text
// reads label.
bool gamepicture_OnLineOf(const std::vector<GamePictureText>& placed, const std::string& label,
                          std::vector<std::string>& line)
{
    const auto found = std::find_if(placed.begin(), placed.end(), [&](const GamePictureText& text) {
        return strcasecmp(text.text.c_str(), label.c_str()) == 0;
    });
    line.clear();
    if (found == placed.end())
        return false;
    std::vector<const GamePictureText*> right;
    for (const GamePictureText& text : placed)
        if (text.virtualScreen == found->virtualScreen && text.x > found->x &&
            std::abs(text.y - found->y) <= LINE_SLACK)
            right.push_back(&text);
    std::stable_sort(right.begin(), right.end(),
                     [](const GamePictureText* a, const GamePictureText* b) { return a->x < b->x; });
    for (const GamePictureText* text : right)
        line.push_back(text->text);
    return true;
}

// Every text the frame showed, for a failure's message.
std::string gamepicture_AllTexts(const std::vector<Drawn>& draws)
{
    std::string all;
    for (const Drawn& draw : draws)
        if (draw.text && draw.shown)
            all += (all.empty() ? "\"" : ", \"") + draw.string + "\"";
    return all.empty() ? "none" : all;
}

std::string gamepicture_Pair(int32_t value, int32_t maximum)
{
    return std::to_string(std::min(value, 999)) + " / " + std::to_string(std::min(maximum, 999));
}

// The HUD's readouts as the player's state gives them, each with the area
// its text takes, where the HUD's definition anchors it: health and armor
// over their maximum, the ammunition of the weapon in hand (in the clip
// over the rest, or all over the most for ammunition without a clip), the
// lives after an "x", the score with thousands separators.
struct Readout {
    const char* name;
    float left, top, right, bottom;
    std::string expected;
};

std::vector<Readout> gamepicture_HudReadouts(const CPlayer& player)
{
    const HudDefinition* def = HUD_GetCurrentDefinition();
    const ScreenRect* rect = RENDERER_GetScreenRect();
    const Font* font = FONT_GetDefaultFont();
    if (!def || !rect || !font)
        return {};
    const float s = float(rect->bottom - rect->top) / 768.0f;
    const float L = float(rect->left), T = float(rect->top), R = float(rect->right), B = float(rect->bottom);
    const float line = float(font->lineHeight) * s;
    // Room for the widest numbers, and for a counter's pulse, which draws
    // it larger for a moment.
    const float pair = 1.5f * FONT_GetScaledStringWidth(font, "999 / 999", s, 1);
    const auto below = [&](const char* name, float anchor, float baseline, std::string expected) {
        return Readout{name,          anchor - pair,   baseline - 2.0f * line,
                       anchor + 1.0f, baseline + 1.0f, std::move(expected)};
    };

    std::string ammo;
    const ObjectType* used = player.currentWeapon ? WEAPONOBJECT_GetAmmoType(player.currentWeapon) : nullptr;
    for (const CObject* item : player.inventory) {
        const CAmmoObject* carried = dynamic_cast<const CAmmoObject*>(item);
        if (!used || !carried || carried->type != used)
            continue;
        const bool noClip = carried->itemFlags & AMMO_NOCLIP;
        ammo += (ammo.empty() ? "" : " ") + gamepicture_Pair(noClip ? carried->amount : carried->clipAmount,
                                                            noClip ? carried->maxAmount : carried->amount);
    }
    char score[32];
    PLAYER_FormatNumberWithCommas(std::min(player.score, 99999999u), sizeof(score), score);
    const float livesX = L + float(def->livesTextOffsetX) * s, livesY = T + float(def->livesTextOffsetY) * s;
    const float scoreX = R - float(def->scoreTextOffsetX) * s, scoreY = T + float(def->scoreTextOffsetY) * s;
    return {
        below("health", L + float(def->healthTextOffsetX) * s, B - float(def->healthTextOffsetY) * s,
              gamepicture_Pair(player.health, player.maxHealth + player.healthBonus)),
        below("armor", L + float(def->armorTextOffsetX) * s, B - float(def->armorTextOffsetY) * s,
              gamepicture_Pair(player.armor, player.maxArmor + player.armorBonus)),
        below("ammo", R - float(def->ammoTextOffsetX) * s, B - float(def->ammoTextOffsetY) * s, ammo),
        Readout{"lives", livesX, livesY - line, livesX + 2.0f * FONT_GetScaledStringWidth(font, "x99", s, 1),
                livesY + line, "x " + std::to_string(std::clamp(player.lives, 0, 99))},
        Readout{"score", scoreX - 1.5f * FONT_GetScaledStringWidth(font, "99,999,999", s, 1), scoreY - line,
                scoreX + 1.0f, scoreY + line, score},
    };
}

void gamepicture_CheckReadouts(const char* moment, const std::vector<Drawn>& draws)
{
    const CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr) << moment << ": no player for the HUD to show";
    const std::vector<Readout> readouts = gamepicture_HudReadouts(*player);
    ASSERT_FALSE(readouts.empty()) << moment << ": the HUD has no definition to lay out its readouts";
    for (const Readout& readout : readouts) {
        const std::string shown = gamepicture_Read(draws, readout.left, readout.top, readout.right, readout.bottom);
        EXPECT_EQ(shown, readout.expected) << moment << ": the HUD's " << readout.name << " reads \"" << shown
                                           << "\" where the player has \"" << readout.expected << "\" (texts shown: "
                                           << gamepicture_AllTexts(draws) << ")";
    }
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

std::string gamepicture_Clock(int32_t seconds)
{
    char text[32];
    snprintf(text, sizeof(text), "%d:%02d", int(seconds / 60), int(seconds % 60));
    return text;
}

// The tally's rows at its end as a person reads them: each label and, on
// its line to the right, the row's value (then the markers beside the
// panel). The values are the map's statistics: the counters (the secrets
// as the player found them where the journey says so), the map's time
// against its par, the points the tally counted against the map's par
// score, and the medal those earn under the medal cap.
void gamepicture_CheckTallyRows(const char* moment, const std::vector<Drawn>& draws, const GamePictureTally& played)
{
    static const char* const medals[5] = {"BRONZE", "SILVER", "GOLD", "PLATINUM", "RUVOVAZI"};
    const IntermissionState& tally = INTERMISSION_GetSequence();
    const MapListEntry* entry = MAP_GetMapInfo();
    const int32_t parTime = entry && entry->info.parTime > 0 ? int32_t(entry->info.parTime) : -1;
    const uint32_t parScore = entry ? entry->info.parScore : 0;
    const int32_t seconds = int32_t(MAP_GetMapTime() / 60);
    char score[32], par[32];
    PLAYER_FormatNumberWithCommas(uint32_t(tally.scoreShown), sizeof(score), score);
    PLAYER_FormatNumberWithCommas(parScore, sizeof(par), par);
    const MedalInputs earned{INTERMISSION_GetKills(),
                             INTERMISSION_GetNumMonsters(),
                             INTERMISSION_GetTreasure(),
                             INTERMISSION_GetTreasureTotal(),
                             played.secretsFound >= 0 ? played.secretsFound : INTERMISSION_GetSecrets(),
                             played.secretTotal >= 0 ? played.secretTotal : INTERMISSION_GetSecretTotal(),
                             seconds,
                             parTime,
                             tally.points,
                             int32_t(std::min<uint32_t>(parScore, INT32_MAX))};
    const int32_t medal = std::clamp(std::min(INTERMISSION_ComputeMedal(earned), int32_t(INTERMISSION_GetMedalCap())),
                                     int32_t(MEDAL_BRONZE), int32_t(MEDAL_RUVOVAZI));
    const struct {
        const char* label;
        std::string value;
    } rows[] = {
        {"KILLS", std::to_string(earned.kills) + " / " + std::to_string(earned.monsters)},
        {"TREASURE", std::to_string(earned.treasure) + " / " + std::to_string(earned.treasureTotal)},
        {"SECRETS", std::to_string(earned.secrets) + " / " + std::to_string(earned.secretTotal)},
        {"TIME",
         gamepicture_Clock(seconds) + " / " + (parTime < 0 ? std::string("--:--") : gamepicture_Clock(parTime))},
        {"MAP SCORE", std::string(score) + " / " + par},
        {"MEDAL", medals[medal]},
    };
    const std::vector<GamePictureText> placed = gamepicture_Placed(draws);
    for (const auto& row : rows) {
        std::vector<std::string> line;
        if (!gamepicture_OnLineOf(placed, row.label, line)) {
            ADD_FAILURE() << moment << ": the tally shows no " << row.label << " row (texts shown: "
                          << gamepicture_AllTexts(draws) << ")";
            continue;
        }
        std::string read = row.label;
        for (const std::string& text : line)
            read += " " + text;
        EXPECT_TRUE(!line.empty() && line[0] == row.value)
            << moment << ": the tally's " << row.label << " row reads \"" << read
            << "\" where the play gives \"" << row.value << "\"";
    }
}

// The textures of the map's drawn faces but the missing-texture checker.
std::vector<TextureRecord*> gamepicture_MapTextures(const TextureRecord* checker)
{
    std::set<TextureRecord*> textures;
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
        const MapFace* face = MAP_GetFace(i);
        if (face && face->texture && face->texture != checker && !(face->flags & FACE_NOT_RENDERED))
            textures.insert(face->texture);
    }
    return {textures.begin(), textures.end()};
}

// The frame drawn anew with the textures showing another's image.
bool gamepicture_DrawWithImage(const std::vector<TextureRecord*>& textures, GfxTexture* image, JourneyImage& frame)
{
    std::vector<GfxTexture*> own;
    for (TextureRecord* texture : textures) {
        own.push_back(texture->texture);
        texture->texture = image;
    }
    const bool drawn = GAMEJOURNEY_DrawFrame(frame, true, true);
    for (size_t i = 0; i < textures.size(); ++i)
        textures[i]->texture = own[i];
    return drawn;
}

// What the map's textures add to the picture (the renderer's plain white
// texture in their place changes much of it), and what the missing-texture
// checker adds (next to nothing: no face of the map lacks its texture).
void gamepicture_CheckMapTextures(const std::string& journeyName, const char* moment, const JourneyImage& picture)
{
    TextureRecord* checker = TEXTURE_FindTexture("-notexture-.png", TEXTURE_GENERAL);
    const TextureRecord* plain = TEXTURE_FindTexture("notexture.png", TEXTURE_GENERAL);
    ASSERT_TRUE(checker && plain && plain->texture)
        << moment << ": the missing-texture checker or the renderer's plain texture is not loaded";
    const std::vector<TextureRecord*> textures = gamepicture_MapTextures(checker);
    JourneyImage white, difference;
    ASSERT_TRUE(gamepicture_DrawWithImage(textures, plain->texture, white))
        << moment << ": no frame with the map's textures white";
    const double own = GAMEPICTURE_DifferentShare(picture, white, difference);
    EXPECT_GE(own, MAP_TEXTURE_SHARE) << moment << ": the map's faces are not drawn in the map's textures ("
                                      << textures.size() << " textures on its faces; with their images white the "
                                      << "picture changes in only " << own * 100.0 << "% of its pixels)";
    ASSERT_TRUE(gamepicture_DrawWithImage({checker}, plain->texture, white))
        << moment << ": no frame with the missing-texture checker white";
    const double missing = GAMEPICTURE_DifferentShare(picture, white, difference);
    if (missing < CHECKER_SHARE)
        return;
    const std::string where = gamepicture_Path(journeyName.c_str(), std::string("checker ") + moment);
    JOURNEY_WritePng(where, difference);
    ADD_FAILURE() << moment << ": faces are drawn with the missing-texture checker in " << missing * 100.0
                  << "% of the picture (white where: " << where << ")";
}

void gamepicture_CheckWeapon(const char* moment, const JourneyImage& picture)
{
    const CPlayer* player = PLAYER_GetPlayer();
    ASSERT_TRUE(player && player->currentWeapon) << moment << ": the player holds no weapon";
    const char* name = player->currentWeapon->type ? player->currentWeapon->type->name : "weapon";
    CCVar* drawWeapon = CVAR_FindCVar("vid_renderweapon");
    ASSERT_NE(drawWeapon, nullptr);
    char before[CVAR_VALUE_SIZE] = "1";
    drawWeapon->GetValueString(before);
    JourneyImage without, difference;
    drawWeapon->SetValueString("0");
    const bool drawn = GAMEJOURNEY_DrawFrame(without, true, true);
    drawWeapon->SetValueString(before);
    ASSERT_TRUE(drawn) << moment << ": no frame without the weapon";
    const double share = GAMEPICTURE_DifferentShare(picture, without, difference);
    EXPECT_GE(share, WEAPON_SHARE) << moment << ": the " << name
                                   << " in the player's hand is not drawn (the picture differs from the frame "
                                   << "without it in " << share * 100.0 << "% of its pixels)";
}

void gamepicture_CheckCountdown(const char* moment, const std::vector<Drawn>& draws)
{
    std::string shown;
    for (const Drawn& draw : draws)
        if (!draw.text && draw.shown && strncasecmp(draw.string.c_str(), "secondsleft_", 12) == 0)
            shown += (shown.empty() ? "" : ", ") + draw.string;
    const uint32_t left = GAMEOVER_GetCountdown();
    EXPECT_EQ(shown, "secondsleft_" + std::to_string(left) + ".png")
        << moment << ": the continue countdown shows " << (shown.empty() ? std::string("no number") : shown)
        << " with " << left << " seconds left";
}

// Every row of the top menu drawn: its label as text, or the picture named
// after it (the main menu's rows are pictures where the game has them).
void gamepicture_CheckMenuRows(const std::string& moment, const std::vector<Drawn>& draws)
{
    const CMenu* menu = MENU_GetTopMenu();
    ASSERT_NE(menu, nullptr) << moment << ": no menu is open";
    std::string missing, pictures;
    for (const Drawn& draw : draws)
        if (!draw.text && draw.shown && !draw.string.empty())
            pictures += (pictures.empty() ? "" : ", ") + draw.string;
    for (const CMenuItem* item : menu->GetItems()) {
        const std::string label = item ? item->GetLabel() : "";
        if (label.empty())
            continue;
        const bool drawn = std::any_of(draws.begin(), draws.end(), [&](const Drawn& draw) {
            if (!draw.shown)
                return false;
            return draw.text ? draw.string == label
                             : strcasecmp(draw.string.c_str(), (label + ".png").c_str()) == 0 ||
                                   strcasecmp(draw.string.c_str(), (label + "_highlight.png").c_str()) == 0;
        });
        if (!drawn)
            missing += (missing.empty() ? "\"" : ", \"") + label + "\"";
    }
    EXPECT_EQ(missing, "") << moment << ": the " << menu->GetName() << " does not draw its rows " << missing
                           << ", neither as text nor as its picture (texts shown: " << gamepicture_AllTexts(draws)
                           << "; pictures: " << (pictures.empty() ? "none" : pictures) << ")";
}

void gamepicture_ExpectNotFlat(const std::string& moment, const JourneyImage& picture, const std::string& path)
{
    uint32_t colour = 0;
    const double unlike = GAMEPICTURE_UnlikeMostCommon(picture, colour);
    EXPECT_GE(unlike, FLAT_SHARE) << moment << ": the picture is one flat colour (#" << std::hex << colour << std::dec
                                  << ", " << unlike * 100.0 << "% of the pixels unlike it); see " << path;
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

JourneyImage GAMEPICTURE_Look(CJourney& journey, const char* moment, uint32_t checks, const GamePictureTally& played)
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
    std::vector<Drawn> draws;
    const std::string path = gamepicture_SaveDrawn(journey, moment, draws);
    if (path.empty() || !JOURNEY_ReadPng(path, picture)) {
        ADD_FAILURE() << moment << ": the screen shows nothing";
        return picture;
    }
    gamepicture_ExpectNotFlat(moment, picture, path);
    if (checks & GAMEPICTURE_SCENE)
        gamepicture_CheckScene(moment, picture);
    if (checks & GAMEPICTURE_MAP_TEXTURES)
        gamepicture_CheckMapTextures(journey.Name(), moment, picture);
    if (checks & GAMEPICTURE_WEAPON)
        gamepicture_CheckWeapon(moment, picture);
    if (checks & GAMEPICTURE_HUD) {
        gamepicture_CheckHud(moment, picture);
        gamepicture_CheckReadouts(moment, draws);
    }
    if (checks & GAMEPICTURE_TALLY) {
        gamepicture_CheckTally(moment, picture);
        gamepicture_CheckTallyRows(moment, draws, played);
    }
    if (checks & GAMEPICTURE_COUNTDOWN)
        gamepicture_CheckCountdown(moment, draws);
    return picture;
}

bool GamePictureTexts::Shows(const std::string& text) const
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& shown) { return shown.find(text) != std::string::npos; });
}

std::string GamePictureTexts::All() const
{
    std::string all;
    for (const std::string& text : texts)
        all += (all.empty() ? "\"" : ", \"") + text + "\"";
    return all.empty() ? "none" : all;
}

std::string GamePictureTexts::OnLineOf(const std::string& label) const
{
    std::vector<std::string> line;
    gamepicture_OnLineOf(placed, label, line);
    std::string read;
    for (const std::string& text : line)
        read += (read.empty() ? "" : " ") + text;
    return read;
}

GamePictureTexts GAMEPICTURE_ReadDraws(const std::vector<RecordedDraw>& draws)
{
    GamePictureTexts read;
    gamepicture_ReadTexts(gamepicture_Drawn(draws), read);
    return read;
}

void GAMEPICTURE_CheckTallyText(const char* moment, const std::vector<RecordedDraw>& draws,
                                const GamePictureTally& played)
{
    gamepicture_CheckTallyRows(moment, gamepicture_Drawn(draws), played);
}

void GAMEPICTURE_CheckMenuText(const char* moment, const std::vector<RecordedDraw>& draws)
{
    gamepicture_CheckMenuRows(moment, gamepicture_Drawn(draws));
}

GamePictureTexts GAMEPICTURE_Read(CJourney& journey, const char* moment)
{
    GamePictureTexts read;
    GAMEJOURNEY_DrawScene(true);
    journey.Pump(SCENE_TURNS);
    GAMEJOURNEY_DrawScene(false);
    std::vector<Drawn> draws;
    std::vector<std::string> weapons;
    if (gamepicture_SaveDrawn(journey, moment, draws, &weapons).empty())
        ADD_FAILURE() << moment << ": the screen shows nothing";
    gamepicture_ReadTexts(draws, read);
    for (const std::string& weapon : weapons)
        read.weapon += (read.weapon.empty() ? "" : ", ") + weapon;
    if (const CPlayer* player = PLAYER_GetPlayer())
        for (const Readout& readout : gamepicture_HudReadouts(*player))
            read.readouts[readout.name] =
                gamepicture_Read(draws, readout.left, readout.top, readout.right, readout.bottom);
    return read;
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
    std::vector<Drawn> draws;
    const std::string path = gamepicture_SaveDrawn(journey, (std::string("main menu ") + moment).c_str(), draws);
    if (path.empty() || !JOURNEY_ReadPng(path, image)) {
        ADD_FAILURE() << "the main menu " << moment << ": the screen shows nothing";
        return image;
    }
    gamepicture_ExpectNotFlat(std::string("the main menu ") + moment, image, path);
    gamepicture_CheckMenuRows(std::string("the main menu ") + moment, draws);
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
