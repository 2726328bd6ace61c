// HUD_Draw: the frame's order and fade, the time-attack clock, the main
// panel laid out by the current definition, the boss bar, the crosshair,
// the control prompt and the developer readouts.
#include "core/bindings.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud_internal.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/title.h"
#include "game/play/content_tables.h"
#include "game/play/item_objects.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Screen rectangle, scale and alpha for the frame being drawn; HUD_Draw sets them before any
// helper reads them.
HudFrame hud_frame;

namespace {

// The state copied at the start of the frame.
HudState hud_drawn;

const TextureRecord* hud_Find(const char* name)
{
    // An empty name skips the texture lookup and draws nothing.
    return name[0] ? TEXTURE_FindTexture(name, TEXTURE_GENERAL) : nullptr;
}

// Draws at the panel scale and frame alpha; width and height are HUD units, and a graphic that
// cannot be found is skipped.
void hud_Picture(const char* name, float x, float y, int32_t width, int32_t height)
{
    const TextureRecord* texture = hud_Find(name);
    if (!texture)
        return;
    RENDERER_DrawQuad(texture, x, y, RENDER_SIZE, double(width), double(height), RENDER_SCALE,
                      double(hud_frame.scale), RENDER_ALPHA, double(hud_frame.alpha), RENDER_END);
}

// The panel's numbers stand over whatever the 3D view shows behind them,
// a lit lamp as well as a dark wall: each glyph has a dark rim this many of
// the font's pixels wide.
constexpr double hud_OUTLINE = 2.0;

// Text in the default font at the panel scale times the pulse of a counter,
// anchored at (x, y) by the alignment.
void hud_Text(const char* text, float x, float y, uint32_t alignment, float pulse, int32_t mode = 1)
{
    const Font* font = FONT_GetDefaultFont();
    const float scale = hud_frame.scale * pulse;
    float drawX = x, drawY = y;
    FONT_GetAlignedTextPosition(font, text, x, y, &drawX, &drawY, scale, alignment, mode);
    RENDERER_DrawText(text, drawX, drawY, RENDER_SCALE, double(scale), RENDER_ALPHA, double(hud_frame.alpha),
                      RENDER_FONT, font, RENDER_KERNINGMODE, mode, RENDER_OUTLINE, hud_OUTLINE, RENDER_END);
}

float hud_Width(const char* text, int32_t mode = 1)
{
    return FONT_GetScaledStringWidth(FONT_GetDefaultFont(), text, hud_frame.scale, mode);
}

float hud_Pulse(int counter)
{
    // Pulse 0 draws at normal size, 4 at 1.5 times and 8 at twice the size.
    return 1.0f + float(hud_drawn.pulses[counter]) / 8.0f;
}

// alignment is 3 x vertical + horizontal, as FONT_GetAlignedTextPosition reads it.
constexpr uint32_t ALIGN_TOPLEFT = 0, ALIGN_TOPRIGHT = 2, ALIGN_BOTTOMLEFT = 6, ALIGN_BOTTOMRIGHT = 8;

// Value over maximum, right-aligned against the anchor.
void hud_DrawPair(int32_t value, int32_t maximum, float anchor, float baseline, int valuePulse, int maximumPulse)
{
    // Only the upper bound is capped, so a negative value prints with its sign.
    value = std::min(value, 999);
    maximum = std::min(maximum, 999);
    const Font* font = FONT_GetDefaultFont();
    const float s = hud_frame.scale;
    // The slash sits at a distance from the anchor set by "/ 999", whatever the numbers; placed
    // top-left one line above the baseline, its bottom lands on the baseline.
    hud_Text("/", anchor - hud_Width("/ 999"), baseline - float(font->lineHeight) * s, ALIGN_TOPLEFT, 1.0f);
    char text[32];
    snprintf(text, sizeof(text), "%d / %d", int(value), int(maximum));
    const float pairWidth = hud_Width(text);
    snprintf(text, sizeof(text), "%d", int(value));
    // For 75 / 100 the value's left edge is the whole pair's width left of the anchor, and the
    // maximum ends at the anchor.
    hud_Text(text, anchor - pairWidth, baseline, ALIGN_BOTTOMLEFT, hud_Pulse(valuePulse));
    snprintf(text, sizeof(text), "%d", int(maximum));
    hud_Text(text, anchor - hud_Width(text), baseline, ALIGN_BOTTOMLEFT, hud_Pulse(maximumPulse));
}

void hud_DrawAmmo(const HudDefinition& def, const CPlayer& player)
{
    // No weapon or no ammo type means no numbers; the ammo graphic is already drawn.
    const ObjectType* used = player.currentWeapon ? WEAPONOBJECT_GetAmmoType(player.currentWeapon) : nullptr;
    if (!used)
        return;
    const float s = hud_frame.scale;
    const float anchor = hud_frame.right - float(def.ammoTextOffsetX) * s;
    const float baseline = hud_frame.bottom - float(def.ammoTextOffsetY) * s;
    // Every inventory item of the weapon's ammo type is drawn at the same place.
    for (const CObject* item : player.inventory) {
        const CAmmoObject* ammo = dynamic_cast<const CAmmoObject*>(item);
        if (!ammo || ammo->type != used)
            continue;
        // Without a clip, amount over maxAmount; with one, clipAmount over the total amount.
        const bool noClip = ammo->itemFlags & AMMO_NOCLIP;
        const int32_t current = std::min(noClip ? ammo->amount : ammo->clipAmount, 999);
        const int32_t maximum = std::min(noClip ? ammo->maxAmount : ammo->amount, 999);
        char text[32];
        snprintf(text, sizeof(text), "/ %d", int(maximum));
        hud_Text("/", anchor - hud_Width(text), baseline, ALIGN_BOTTOMLEFT, 1.0f);
        snprintf(text, sizeof(text), " / %d", int(maximum));
        // The current count ends where " / max" begins, so it stays right-aligned against the gap
        // before the slash.
        const float currentRight = anchor - hud_Width(text);
        snprintf(text, sizeof(text), "%d", int(current));
        hud_Text(text, currentRight, baseline, ALIGN_BOTTOMRIGHT, hud_Pulse(HUDCOUNTER_AMMO));
        snprintf(text, sizeof(text), " %d", int(maximum));
        hud_Text(text, anchor - hud_Width(text), baseline, ALIGN_BOTTOMLEFT, 1.0f);
    }
}

void hud_DrawBossHealth(const HudDefinition& def)
{
    CObjectIterator iterator("MeshMapObject");
    MapObjectVitals vitals{};
    CObject* boss = nullptr;
    // The first living object whose flags have bit 15 or 16 set and bit 27 clear is taken; the
    // loop breaks at once, so vitals still hold that object's values.
    for (CObject* object = iterator.Next(); object; object = iterator.Next()) {
        const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
        if (!mapObject || !MAPOBJECT_GetVitals(object, vitals) || vitals.health <= 0)
            continue;
        const uint32_t flags = mapObject->GetFlags();
        if ((flags & ((1u << 15) | (1u << 16))) && !(flags & (1u << 27))) {
            boss = object;
            break;
        }
    }
    if (!boss)
        return;
    const float s = hud_frame.scale;
    const float top = hud_frame.top;
    // The centre goes through int32_t, so it falls on a whole pixel.
    const float centre = float(int32_t(hud_frame.left + hud_frame.right) / 2);
    hud_Picture(def.bossHealthGraphic, centre + float(def.bossHealthOffsetX) * s - float(def.bossHealthWidth / 2) * s,
                top + float(def.bossHealthOffsetY) * s, def.bossHealthWidth, def.bossHealthHeight);
    // Without a full health there is no share to show; a health above it
    // fills the bar and no more.
    if (vitals.fullHealth <= 0)
        return;
    // Health 30 of 120 gives 0.25, and the bar is drawn a quarter as wide, truncated to a whole
    // unit.
    const float ratio = std::clamp(float(vitals.health) / float(vitals.fullHealth), 0.0f, 1.0f);
    hud_Picture(def.bossHealthBarGraphic,
                centre + float(def.bossHealthBarOffsetX) * s - float(def.bossHealthBarWidth / 2) * s,
                top + float(def.bossHealthBarOffsetY) * s, int32_t(float(def.bossHealthBarWidth) * ratio),
                def.bossHealthBarHeight);
    const Font* font = FONT_GetDefaultFont();
    if (!font || font->lineHeight == 0)
        return;
    // Text 1.5 times the bar's height: bar 20, line height 32 and scale 1 give 0.9375.
    const float textScale = s * 1.5f * float(def.bossHealthBarHeight) / float(font->lineHeight);
    // Centres the taller text on the bar: height 20 gives (20 - 30) / 2 = -5, plus the bar's
    // offset.
    const int32_t offsetY =
        (def.bossHealthBarHeight - int32_t(1.5f * float(def.bossHealthBarHeight))) / 2 + def.bossHealthBarOffsetY;
    char text[64];
    snprintf(text, sizeof(text), "%d / %d", int(vitals.fullHealth), int(vitals.fullHealth));
    // Half the width of the full-health pair at 0.75 x scale fixes the right edge of the health
    // text, so it does not move as the current health changes digits.
    const int32_t half = int32_t(FONT_GetScaledStringWidth(font, text, 0.75f * s, 0) / 2.0f);
    snprintf(text, sizeof(text), "%d / %d", int(vitals.health), int(vitals.fullHealth));
    const float y = top + float(offsetY) * s;
    float x = centre + float(def.bossHealthBarOffsetX) * s + float(half);
    x -= FONT_GetScaledStringWidth(font, text, textScale, 1);
    RENDERER_DrawText(text, x, y, RENDER_SCALE, double(textScale), RENDER_ALPHA, double(hud_frame.alpha),
                      RENDER_FONT, font, RENDER_KERNINGMODE, 1, RENDER_END);
    // Slot 2's font when it exists, else the default font.
    const Font* nameFont = FONT_GetFont(2) ? FONT_GetFont(2) : font;
    char name[64];
    snprintf(name, sizeof(name), "%s", vitals.displayName[0] ? vitals.displayName : boss->type->name);
    // The name ends at the bar's right end.
    x = centre + float(def.bossHealthBarWidth / 2 + def.bossHealthBarOffsetX) * s -
        FONT_GetScaledStringWidth(nameFont, name, textScale, 0);
    RENDERER_DrawText(name, x, y, RENDER_SCALE, double(textScale), RENDER_ALPHA, double(hud_frame.alpha),
                      RENDER_FONT, nameFont, RENDER_KERNINGMODE, 0, RENDER_END);
}

void hud_DrawPanel(const CPlayer* player)
{
    // Bottom items stand offset up from hud_frame.bottom, top items down from hud_frame.top;
    // right-side items subtract offset plus width from hud_frame.right, so the offset is the gap
    // to the right edge.
    const HudDefinition* current = HUD_GetCurrentDefinition();
    if (!current)
        return;
    const HudDefinition& def = *current;
    const float s = hud_frame.scale;
    const float L = hud_frame.left, T = hud_frame.top, R = hud_frame.right, B = hud_frame.bottom;
    hud_Picture(def.ammoGraphic, R - float(def.ammoOffsetX + def.ammoWidth) * s,
                B - float(def.ammoOffsetY + def.ammoHeight) * s, def.ammoWidth, def.ammoHeight);
    if (player)
        hud_DrawAmmo(def, *player);
    hud_Picture(def.healthGraphic, L + float(def.healthOffsetX) * s, B - float(def.healthOffsetY + def.healthHeight) * s,
                def.healthWidth, def.healthHeight);
    // The armour graphic moves left by the width of this maximum's digits in mode 0, e.g. 150
    // shifts it by the width of "150"; without a player "0" is measured.
    const int32_t healthMaximum = player ? std::min(player->maxHealth + player->healthBonus, 999) : 0;
    if (player)
        hud_DrawPair(player->health, player->maxHealth + player->healthBonus, L + float(def.healthTextOffsetX) * s,
                     B - float(def.healthTextOffsetY) * s, HUDCOUNTER_HEALTH, HUDCOUNTER_HEALTHMAX);
    char digits[32];
    snprintf(digits, sizeof(digits), "%d", int(healthMaximum));
    hud_Picture(def.armorGraphic, L + float(def.armorOffsetX) * s - hud_Width(digits, 0),
                B - float(def.armorOffsetY + def.armorHeight) * s, def.armorWidth, def.armorHeight);
    if (player)
        hud_DrawPair(player->armor, player->maxArmor + player->armorBonus, L + float(def.armorTextOffsetX) * s,
                     B - float(def.armorTextOffsetY) * s, HUDCOUNTER_ARMOR, HUDCOUNTER_ARMORMAX);
    hud_Picture(def.livesGraphic, L + float(def.livesOffsetX) * s, T + float(def.livesOffsetY) * s, def.livesWidth,
                def.livesHeight);
    if (player) {
        const float x = L + float(def.livesTextOffsetX) * s, y = T + float(def.livesTextOffsetY) * s;
        hud_Text("x", x, y, ALIGN_TOPLEFT, 1.0f);
        char text[32];
        // Lives are shown 0 to 99, their right edge where "x99" would end.
        snprintf(text, sizeof(text), "%d", int(std::clamp(player->lives, 0, 99)));
        hud_Text(text, x + hud_Width("x99") - hud_Width(text, 0), y, ALIGN_TOPLEFT, hud_Pulse(HUDCOUNTER_LIVES));
    }
    hud_Picture(def.scoreGraphic, R - float(def.scoreOffsetX + def.scoreWidth) * s, T + float(def.scoreOffsetY) * s,
                def.scoreWidth, def.scoreHeight);
    if (player) {
        char text[32];
        // Scores above 99,999,999 show as that value, with commas from
        // PLAYER_FormatNumberWithCommas.
        PLAYER_FormatNumberWithCommas(std::min(player->score, 99999999u), sizeof(text), text);
        hud_Text(text, R - float(def.scoreTextOffsetX) * s, T + float(def.scoreTextOffsetY) * s, ALIGN_TOPRIGHT,
                 hud_Pulse(HUDCOUNTER_SCORE));
    }
    hud_DrawBossHealth(def);
}

void hud_DrawPrompt()
{
    // Nothing while the prompt timer is 0; HUD_NO_PROMPT and above mean no prompt.
    if (hud_drawn.promptTimer == 0 || hud_drawn.prompt >= HUD_NO_PROMPT)
        return;
    const BindingPrompt* prompt = BINDINGS_GetPrompt(int(hud_drawn.prompt));
    const Font* font = FONT_GetDefaultFont();
    if (!prompt || !font)
        return;
    const float width = FONT_GetStringWidth(font, prompt->text, 0);
    // Centred on x 512, five font lines above y 768; the timer fades it, 8 giving full and 4 half
    // alpha, times the frame alpha.
    RENDERER_DrawText(prompt->text, 512.0f - width / 2.0f, 768.0f - 5.0f * float(font->lineHeight), RENDER_4_3,
                      RENDER_ALPHA, double(float(hud_drawn.promptTimer) / 8.0f * hud_frame.alpha), RENDER_END);
}

void hud_Line(const char* text, float x, float y)
{
    RENDERER_DrawText(text, x, y, RENDER_SCALE, double(hud_frame.scale), RENDER_END);
}

void hud_DrawPosition(const CPlayer& player)
{
    const float s = hud_frame.scale;
    const float height = float(FONT_GetDefaultFont()->lineHeight);
    // The line step is rounded to whole pixels.
    const float step = std::round((height + 2.0f) * s);
    float y = hud_frame.bottom - 8.0f * height * s;
    // Positions divide by 65536 and angles by 2^32 per turn: 1073741824 reads as 90 degrees.
    const double turn = 4294967296.0;
    const double values[6] = {player.position.x / 65536.0, player.position.y / 65536.0, player.position.z / 65536.0,
                              double(player.angles[0]) / turn * 360.0, double(player.angles[2]) / turn * 360.0,
                              double(int32_t(player.angles[1])) / turn * 360.0};
    const char* const formats[6] = {"X: %5.2f", "Y: %5.2f", "Z: %5.2f", "Yaw: %5.2f", "Roll: %5.2f", "Pitch: %5.2f"};
    for (int i = 0; i < 6; i++, y += step) {
        char text[64];
        snprintf(text, sizeof(text), formats[i], values[i]);
        hud_Line(text, hud_frame.left, y);
    }
}

void hud_DrawSpeed(const CPlayer& player)
{
    // With tickCounter 0 there is no earlier sample to compare.
    if (player.tickCounter == 0)
        return;
    const float s = hud_frame.scale;
    const float height = float(FONT_GetDefaultFont()->lineHeight);
    const FixedVector& newest = player.positionHistory[player.tickCounter % PLAYER_POSITION_HISTORY];
    // (tickCounter + N - 1) % N is the slot written one tick before the newest.
    const FixedVector& before = player.positionHistory[(player.tickCounter + PLAYER_POSITION_HISTORY - 1) %
                                                       PLAYER_POSITION_HISTORY];
    // Differences are taken in 64 bits; a move of (3, 4, 0) per tick shows Overall 5.
    const double delta[3] = {(int64_t(newest.x) - before.x) / 65536.0, (int64_t(newest.y) - before.y) / 65536.0,
                             (int64_t(newest.z) - before.z) / 65536.0};
    const double values[4] = {delta[0], delta[1], delta[2],
                              std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2])};
    const char* const formats[4] = {"X: %5.2f", "Y: %5.2f", "Z: %5.2f", "Overall: %5.2f"};
    float y = hud_frame.bottom - 8.0f * height * s;
    for (int i = 0; i < 4; i++, y += (height + 2.0f) * s) {
        char text[64];
        snprintf(text, sizeof(text), formats[i], values[i]);
        hud_Line(text, hud_frame.left, y);
    }
}

void hud_DrawTweakReadout()
{
    const Font* font = FONT_GetDefaultFont();
    const float s = hud_frame.scale;
    const float step = (float(font->lineHeight) + 2.0f) * s;
    float y = hud_frame.top;
    const char* const lines[2] = {"Use the numpad to tweak the weapon's position.", "Hold shift for larger tweaks."};
    for (const char* line : lines) {
        // Instructions are right-aligned against hud_frame.right; the values below share one left
        // edge, the width of "X: 0000.00" from the right.
        hud_Line(line, hud_frame.right - FONT_GetScaledStringWidth(font, line, s, 0), y);
        y += step;
    }
    y += step;
    const float valueWidth = FONT_GetScaledStringWidth(font, "X: 0000.00", s, 0);
    const float values[3] = {hud_weaponoffsetx.GetValue(), hud_weaponoffsety.GetValue(), hud_weaponoffsetz.GetValue()};
    const char* const formats[3] = {"X: %5.2f", "Y: %5.2f", "Z: %5.2f"};
    for (int i = 0; i < 3; i++, y += step) {
        char text[64];
        snprintf(text, sizeof(text), formats[i], double(values[i]));
        hud_Line(text, hud_frame.right - valueWidth, y);
    }
}

void hud_DrawGrid()
{
    const float R = hud_frame.right, B = hud_frame.bottom;
    // One-pixel white lines at a third and two thirds of hud_frame.right and hud_frame.bottom,
    // measured from 0.
    const float x[2] = {R / 3.0f, 2.0f * R / 3.0f}, y[2] = {B / 3.0f, 2.0f * B / 3.0f};
    for (float at : x)
        RENDERER_DrawQuad(nullptr, at, 0.0f, RENDER_SIZE, 1.0, double(B), RENDER_COLOR, 1.0, 1.0, 1.0, RENDER_END);
    for (float at : y)
        RENDERER_DrawQuad(nullptr, 0.0f, at, RENDER_SIZE, double(R), 1.0, RENDER_COLOR, 1.0, 1.0, 1.0, RENDER_END);
}

void hud_DrawCrosshair()
{
    const Crosshair* crosshair = CROSSHAIR_GetCrosshair();
    if (!crosshair || !crosshair->graphic)
        return;
    const HudMessage& banner = hud_drawn.slots[2];
    // The banner in slot 2 hides the crosshair: appearing, timer 0 gives 7/8 and timer 7 gives 0;
    // shown, 0; disappearing, timer / 8; hidden, 1. Timers above 7 count as 7.
    float factor = 1.0f;
    const float timer = float(std::min(banner.timer, 7u));
    if (banner.state == 1)
        factor = (7.0f - timer) / 8.0f;
    else if (banner.state == 2)
        factor = 0.0f;
    else if (banner.state == 3)
        factor = timer / 8.0f;
    const float alpha = factor * hud_frame.alpha;
    // Half the screen height over 768: a 1536-high screen draws the crosshair at its image size.
    const float c = (hud_frame.bottom - hud_frame.top) * 0.5f / 768.0f;
    const TextureRecord* texture = crosshair->graphic;
    const float x = float(int32_t(hud_frame.left + hud_frame.right) / 2) - float(texture->imageWidth / 2) * c;
    const float y = float(int32_t(hud_frame.top + hud_frame.bottom) / 2) - float(texture->imageHeight / 2) * c;
    // At full alpha the quad is drawn with no alpha argument.
    if (alpha >= 1.0f)
        RENDERER_DrawQuad(texture, x, y, RENDER_SCALE, double(c), RENDER_END);
    else
        RENDERER_DrawQuad(texture, x, y, RENDER_SCALE, double(c), RENDER_ALPHA, double(alpha), RENDER_END);
}

void hud_DrawClock()
{
    const Font* font = FONT_GetDefaultFont();
    const uint32_t t = MAP_GetMapTime();
    char text[16];
    PLAYER_FormatTime(t, sizeof(text), text);
    // Centred by the width of "00:00.00", so the clock does not shift as digits change; mode 2
    // keeps digits unkerned.
    const float x = 512.0f - FONT_GetStringWidth(font, "00:00.00", 2) / 2.0f;
    RENDERER_DrawText(text, x, float(font->lineHeight) + 72.0f, RENDER_4_3, RENDER_KERNINGMODE, 2, RENDER_ALPHA,
                      double(hud_frame.alpha), RENDER_END);
}

// A zoom scripted by the map fades the HUD out as it zooms in.
float hud_ComputeAlpha(const CPlayer* player)
{
    // A zoom 15 ticks into 60 gives 0.75; it overrides the cutscene fade.
    if (player && player->zoomElapsed != 0 && player->zoomDuration != 0)
        return std::clamp(1.0f - float(player->zoomElapsed) / float(player->zoomDuration), 0.0f, 1.0f);
    const float frame = float(CUTSCENE_GetFadeTicks());
    switch (CUTSCENE_GetState()) {
    case 0:
        return 1.0f;
    case 1:
        // Cutscene state 1 fades out over 30 ticks, tick 15 giving 0.5; state 2 fades in; any
        // state other than 0 to 2 hides the HUD.
        return std::clamp((30.0f - frame) / 30.0f, 0.0f, 1.0f);
    case 2:
        return std::clamp(frame / 30.0f, 0.0f, 1.0f);
    default:
        return 0.0f;
    }
}

} // namespace

void HUD_Draw()
{
    // Drawn only with title state 0 and map state 4, a screen rectangle and a default font.
    if (TITLE_GetState() != 0 || MAP_GetMapState() != 4)
        return;
    const ScreenRect* rect = RENDERER_GetScreenRect();
    const Font* font = FONT_GetDefaultFont();
    if (!rect || !font)
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(hud_lock);
        hud_drawn = hud_state;
    }
    const CPlayer* player = PLAYER_GetPlayer();
    hud_frame.left = float(rect->left);
    hud_frame.top = float(rect->top);
    hud_frame.right = float(rect->right);
    hud_frame.bottom = float(rect->bottom);
    // Scale maps the 768-unit HUD onto the rectangle: a rectangle 1080 high gives 1.40625.
    hud_frame.scale = float(rect->bottom - rect->top) / 768.0f;
    hud_frame.displayScale = float(RENDERER_GetDisplayHeight()) / 768.0f;
    hud_frame.alpha = hud_ComputeAlpha(player);

    const uint32_t mode = GAME_GetGameMode();
    // Game modes 1 and 3 draw the clock even when hud_display is off.
    if (mode == 1 || mode == 3)
        hud_DrawClock();
    if (!hud_display.GetValue())
        return;
    const MapListEntry* info = MAP_GetMapInfo();
    if (info && (info->info.flags & 4)) {
        const char* note = "NOTE: This map is a work in progress. Be cool.";
        RENDERER_DrawText(note, 512.0f - FONT_GetStringWidth(font, note, 0) / 2.0f, 768.0f - float(font->lineHeight),
                          RENDER_4_3, RENDER_ALPHA, double(hud_frame.alpha), RENDER_END);
    }
    if (hud_displaybase.GetValue()) {
        hud_DrawPanel(player);
        hud_DrawPrompt();
    }
    // The position readout takes precedence; speed shows only when position is off.
    if (player && hud_displayposition.GetValue())
        hud_DrawPosition(*player);
    else if (player && hud_displayspeed.GetValue())
        hud_DrawSpeed(*player);
    if (hud_displayruleofthirdsgrid.GetValue())
        hud_DrawGrid();
    if (hud_tweakweaponoffset.GetValue())
        hud_DrawTweakReadout();
    hud_DrawCrosshair();
    // The kill chain also draws while the player holds a finisher level.
    if (hud_drawn.chain.state != 0 || (player && player->finisherLevel != 0))
        hud_DrawKillChain();
    if (hud_drawn.combo.state != 0)
        hud_DrawKillCombo();
    // Slots draw in order, so a higher slot is drawn over a lower one.
    for (int slot = 0; slot < HUD_NUM_SLOTS; slot++) {
        if (hud_drawn.slots[slot].state != 0)
            hud_DrawSlot(slot, hud_drawn.slots[slot]);
    }
}

// The state as the frame drew it, for the slot and display steps.
const HudState& hud_GetDrawnState()
{
    // A reference to the snapshot, replaced at the next HUD_Draw; readers do not take hud_lock.
    return hud_drawn;
}
