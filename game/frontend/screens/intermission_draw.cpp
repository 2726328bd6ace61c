// The intermission page: a comic page over the blurred last frame whose
// layers fly in during states 2 to 7, then the tallied rows, the medal, the
// run's result against the personal best and the continue prompt.
#include "core/angle.h"
#include "core/game.h"
#include "core/input.h"
#include "game/play/player.h"
#include "core/renderer.h"
#include "core/text.h"
#include "game/frontend/continue_prompt.h"
#include "game/frontend/ease.h"
#include "game/frontend/font.h"
#include "game/frontend/persistence/profile.h"
#include "game/frontend/screens/intermission_internal.h"
#include "game/world/map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Per-frame layout, filled in by INTERMISSION_Draw before any helper runs. Every helper reads
// these values, so one called outside that function sees the last frame's layout.
struct PageFrame {
    // For example, a rectangle 1080 high gives 1.40625. Page positions are written in 768-high
    // units and multiplied by s.
    float s;              // screen-rectangle height / 768
    float W, H;           // display size
    // cw is the comic background's width at display height H; pl and pr centre the panel on the
    // display.
    float cw, pl, pr;     // comic panel width and edges
    float results;        // the results panel's text scale
    const ScreenRect* rect;
    int32_t state;
    float t;
};
PageFrame page;
// Kept across frames, so a frame where the panel texture is not found still uses the last width
// measured.
float intermission_panelWidth = 0.0f;

const TextureRecord* intermission_Find(const char* name)
{
    return TEXTURE_FindTexture(name, TEXTURE_GENERAL);
}

// Width of a picture drawn at the height, keeping its aspect ratio.
float intermission_WidthAt(const TextureRecord* texture, float height)
{
    // A 1024x512 image at height 768 is 1536 wide. A null texture or one with zero height gives 0.
    return texture && texture->imageHeight ? float(texture->imageWidth) * height / float(texture->imageHeight) : 0.0f;
}

float intermission_HeightAt(const TextureRecord* texture, float width)
{
    return texture && texture->imageWidth ? float(texture->imageHeight) * width / float(texture->imageWidth) : 0.0f;
}

void intermission_Quad(const TextureRecord* texture, float x, float y, float width, float height, float alpha,
                       bool mirror = false)
{
    // A null texture draws nothing, so a missing picture simply leaves a gap.
    if (!texture)
        return;
    if (mirror)
        RENDERER_DrawQuad(texture, x, y, RENDER_SIZE, double(width), double(height), RENDER_ALPHA, double(alpha),
                          RENDER_MIRROR, RENDER_END);
    else
        RENDERER_DrawQuad(texture, x, y, RENDER_SIZE, double(width), double(height), RENDER_ALPHA, double(alpha),
                          RENDER_END);
}

void intermission_Black(float x, float y, float width, float height, float alpha = 1.0f)
{
    RENDERER_DrawQuad(nullptr, x, y, RENDER_SIZE, double(width), double(height), RENDER_COLOR, 0.0, 0.0, 0.0,
                      RENDER_ALPHA, double(alpha), RENDER_END);
}

void intermission_BlackScreen(float alpha)
{
    // Covers the screen rectangle, not the whole display.
    const ScreenRect* r = page.rect;
    intermission_Black(float(r->left), float(r->top), float(r->right - r->left), float(r->bottom - r->top), alpha);
}

const Font* intermission_Font(int slot)
{
    const Font* font = FONT_GetFont(slot);
    // Falls back to the default font. INTERMISSION_Draw returns without one, so no helper reads
    // through a null font.
    return font ? font : FONT_GetDefaultFont();
}

float intermission_LabelScale()
{
    const Font* font = intermission_Font(2);
    return font->lineHeight ? 32.0f / float(font->lineHeight) * page.s : page.s;
}

// The labels of the results panel: the run's result, then the best.
const char* intermission_ResultLabel(uint32_t mode)
{
    // Modes 1 and 3 are the timed ones.
    return mode == 1 || mode == 3 ? "YOUR TIME" : "YOUR SCORE";
}
const char* const BEST_LABEL = "PERSONAL BEST";

// The results panel's text scale: the labels' own, or smaller where the
// longer label and a value as wide as a time ("00:00:00") or a score
// ("000,000") would not fit side by side between the panel's edges.
float intermission_ResultsScale(uint32_t mode)
{
    const Font* font = intermission_Font(2);
    const float s = page.s, k = intermission_LabelScale();
    const char* sample = mode == 1 || mode == 3 ? "00:00:00" : "000,000";
    // The longer label, a 16-unit gap, and a sample value at kerning mode 2, which the values are
    // drawn with.
    const float needed = FONT_GetScaledStringWidth(font, BEST_LABEL, k, 0) + 16.0f * s +
                         FONT_GetScaledStringWidth(font, sample, k, 2);
    const float room = page.pr - 40.0f * s - 536.0f * s;
    // Scales down in proportion: 600 needed in 450 of room gives 0.75 of the label scale.
    return needed > room && needed > 0.0f ? k * room / needed : k;
}

float intermission_MarkerScale(float size)
{
    const Font* font = intermission_Font(4);
    return font->lineHeight ? size / float(font->lineHeight) * page.s : page.s;
}

// Slot-2 text, left-aligned or right-aligned at x.
void intermission_Text(const char* text, float x, float y, float scale, int32_t mode, float alpha, bool right,
                       const char* technique = nullptr, int slot = 2, const float* colour = nullptr)
{
    const Font* font = intermission_Font(slot);
    if (right)
        x -= FONT_GetScaledStringWidth(font, text, scale, mode);
    const double r = colour ? colour[0] : 1.0, g = colour ? colour[1] : 1.0, b = colour ? colour[2] : 1.0;
    if (technique)
        RENDERER_DrawText(text, x, y, RENDER_FONT, font, RENDER_SCALE, double(scale), RENDER_KERNINGMODE, mode,
                          RENDER_ALPHA, double(alpha), RENDER_COLOR, r, g, b, RENDER_TECHNIQUE, technique, RENDER_END);
    else
        RENDERER_DrawText(text, x, y, RENDER_FONT, font, RENDER_SCALE, double(scale), RENDER_KERNINGMODE, mode,
                          RENDER_ALPHA, double(alpha), RENDER_COLOR, r, g, b, RENDER_END);
}

void intermission_DrawBackground()
{
    const ScreenRect* r = page.rect;
    // In state 2 the background fades in over 20 ticks: at t 10 it is at 0.5. The dark overlay
    // follows at 62.5% of that.
    const float alpha = page.state == 2 ? page.t / 20.0f : 1.0f;
    const float width = float(r->right - r->left), height = float(r->bottom - r->top);
    if (intermission_background.texture)
        intermission_Quad(&intermission_background, float(r->left), float(r->top), width, height, alpha);
    intermission_Quad(intermission_Find("intermission_background.png"), float(r->left), float(r->top), width, height,
                      0.625f * alpha);
}

void intermission_DrawCity(float p)
{
    const float s = page.s, H = page.H;
    // An offset that moves only during state 6 and is 0 later, so the city comes to rest in place.
    const float c = page.state == 6 ? EASE_OutQuint(page.t, 20, 768, -768) : 0.0f;
    // p is added so the city moves with the sliding panel in state 3.
    const float shift = c * s + p;
    const TextureRecord* middle = intermission_Find("intermission_city_middle.png");
    const float middleWidth = 0.875f * page.cw, middleHeight = intermission_HeightAt(middle, middleWidth);
    intermission_Quad(middle, page.pl, H - middleHeight + shift, middleWidth, middleHeight, 1.0f);
    const TextureRecord* left = intermission_Find("intermission_city_left.png");
    // The left piece is 1.125 H tall with its bottom on the display's bottom, so its top sits
    // 0.125 H above the display.
    intermission_Quad(left, page.pl, H - 1.125f * H + shift, intermission_WidthAt(left, 1.125f * H), 1.125f * H, 1.0f);
    const TextureRecord* right = intermission_Find("intermission_city_right.png");
    const float rightWidth = 0.575f * page.cw, rightHeight = intermission_HeightAt(right, rightWidth);
    intermission_Quad(right, page.pr - rightWidth, H - rightHeight + shift, rightWidth, rightHeight, 1.0f);
}

float intermission_DrawFrameLayers()
{
    const float s = page.s, W = page.W, H = page.H;
    // The halftone strips and the panel slide in during state 3 and stay still after it.
    const float o = page.state == 3 ? EASE_InOutQuad(page.t, 20, -256, 256) * s : 0.0f;
    const float p = page.state == 3 ? EASE_InOutQuad(page.t, 20, -H, H) : 0.0f;
    const TextureRecord* halftone = intermission_Find("intermission_halftone.png");
    const float halftoneWidth = intermission_WidthAt(halftone, H);
    intermission_Quad(halftone, o, 0.0f, halftoneWidth, H, 1.0f);
    // The right strip is mirrored and set back by the same offset from the right edge.
    intermission_Quad(halftone, W - halftoneWidth - o, 0.0f, halftoneWidth, H, 1.0f, true);
    intermission_Quad(intermission_Find("intermission_comicbackground.png"), page.pl, p, page.cw, H, 1.0f);
    const float border = 11.5f * s;
    // Black borders 11.5 s wide on both sides of the panel, and a top border 23 s wider than the
    // panel that covers both corners.
    intermission_Black(page.pl - border, p, border, H);
    intermission_Black(page.pr, p, border, H);
    intermission_Black(page.pl - border, p - border, page.cw + 23.0f * s, border);
    if (page.state >= 6)
        intermission_DrawCity(p);
    const TextureRecord* strip = intermission_Find("intermission_topstrip.png");
    intermission_Quad(strip, page.pl, 23.0f * s + p, page.cw, intermission_HeightAt(strip, page.cw), 1.0f);
    const TextureRecord* logo = intermission_Find("intermission_logo.png");
    intermission_Quad(logo, page.pl, 10.0f * s + p, 108.0f * s, intermission_HeightAt(logo, 108.0f * s), 1.0f);
    const TextureRecord* barcode = intermission_Find("intermission_barcode.png");
    const float barcodeHeight = intermission_HeightAt(barcode, 96.0f * s);
    intermission_Quad(barcode, page.pl + 11.0f * s, H - 11.0f * s - barcodeHeight + p, 96.0f * s, barcodeHeight, 1.0f);
    // The strip's height, which sets the title's scale.
    return intermission_HeightAt(strip, page.cw);
}

void intermission_DrawTitle(float stripHeight)
{
    char title[300];
    const MapListEntry* entry = MAP_GetMapInfo();
    // The map info's name if it has one. Otherwise the file name is cut at its last dot and
    // upper-cased: "e1l2.map" becomes "E1L2".
    if (entry && entry->info.name[0]) {
        TEXT_Copy(title, entry->info.name);
    } else {
        TEXT_Copy(title, MAP_GetMapName());
        if (char* dot = strrchr(title, '.'))
            *dot = 0;
        for (char* c = title; *c; c++)
            *c = char(toupper(uint8_t(*c)));
    }
    const uint32_t mode = GAME_GetGameMode();
    if (mode == 1 || mode == 3)
        TEXT_Append(title, " - Time Attack");
    else if (mode == 2 || mode == 4)
        TEXT_Append(title, " - Score Attack");
    const Font* font = intermission_Font(2);
    // Scaled so that one text line fills the strip's height.
    const float scale = font->lineHeight && stripHeight > 0 ? stripHeight / float(font->lineHeight) : page.s;
    // The title slides in and fades in during state 4.
    const float e = page.state == 4 ? EASE_InOutQuad(page.t, 20, 64, -64) : 0.0f;
    const float alpha = page.state == 4 ? EASE_Linear(page.t, 20, 0, 1) : 1.0f;
    const float colour[3] = {1.0f, 240.0f / 255.0f, 152.0f / 255.0f};
    intermission_Text(title, (119.0f + e) * page.s + page.pl, 23.0f * page.s, scale, 0, alpha, false, nullptr, 2,
                      colour);
}

void intermission_DrawShadowsAndLabels(const IntermissionState& st)
{
    const float s = page.s;
    // In state 7 the shadows fade in over ticks 0 to 10 and the labels over ticks 10 to 20; the
    // min keeps each alpha at most 1.
    const float shadowAlpha = page.state == 7 ? EASE_Linear(page.t, 10, 0, 1) : 1.0f;
    const float fullShadow = std::min(shadowAlpha, 1.0f);
    intermission_Quad(intermission_Find("intermission_textshadow_bottom.png"), 504.0f * s, 628.0f * s,
                      page.pr - 8.0f * s - 504.0f * s, 121.0f * s, fullShadow);
    const TextureRecord* middle = intermission_Find("intermission_textshadow_middle.png");
    intermission_Quad(middle, page.pl + 8.0f * s, 452.0f * s, page.cw - 16.0f * s,
                      intermission_HeightAt(middle, page.cw - 16.0f * s), fullShadow);
    const TextureRecord* top = intermission_Find("intermission_textshadow_top.png");
    intermission_Quad(top, page.pl + 8.0f * s, 240.0f * s, page.cw - 16.0f * s,
                      intermission_HeightAt(top, page.cw - 16.0f * s), fullShadow);
    float alpha = 1.0f;
    if (page.state == 7)
        alpha = page.t < 10 ? 0.0f : std::min(EASE_Linear(page.t - 10, 10, 0, 1), 1.0f);
    const float k = intermission_LabelScale();
    const char* const labels[5] = {"KILLS", "TREASURE", "SECRETS", "TIME", "MAP SCORE"};
    // Five labels 32 units apart from 264 (264, 296, 328, 360, 392), the same lines the rows use.
    for (int i = 0; i < 5; i++)
        intermission_Text(labels[i], page.pl + 40.0f * s, (264.0f + 32.0f * float(i)) * s, k, 0, alpha, false,
                          "MainMenu_TextGradient");
    intermission_Text("MEDAL", page.pl + 40.0f * s, 520.0f * s, k, 0, alpha, false, "MainMenu_TextGradient");
    const uint32_t mode = GAME_GetGameMode();
    // At index 30 only the result line is drawn, lower down at 672.5.
    const bool outside = st.mapIndex == 30;
    const float results = page.results;
    // Centres the smaller results text on the label line, by half the difference in line height.
    const float lift = (k - results) * float(intermission_Font(2)->lineHeight) * 0.5f;
    intermission_Text(intermission_ResultLabel(mode), 536.0f * s, (outside ? 672.5f : 652.0f) * s + lift, results, 0,
                      alpha, false, "MainMenu_TextGradient");
    if (!outside)
        intermission_Text(BEST_LABEL, 536.0f * s, 693.0f * s + lift, results, 0, alpha, false, "MainMenu_TextGradient");
}

// A marker in the margin beside the panel. Where the margin is too narrow
// for it at its size (the record marker on a 4:3 or 16:9 screen) it is drawn
// smaller, centred on its line, so that it ends 16 s inside the screen's
// edge: neither cut off by the edge nor over the panel's values. A marker
// with room above and below (the record's) that would shrink to less than
// two thirds of its size takes two lines instead, broken at its last space,
// when that keeps it larger.
void intermission_DrawMarker(const char* text, float y, float size, float alpha, const float* colour,
                             bool twoLines = false)
{
    const Font* font = intermission_Font(4);
    const float scale = intermission_MarkerScale(size);
    const float width = FONT_GetScaledStringWidth(font, text, scale, 0);
    // The marker starts two space widths to the right of the panel's edge.
    const float beside = page.pr + 2.0f * intermission_Font(2)->spaceWidth * page.s;
    const float room = page.W - 16.0f * page.s - beside;
    if (width <= room) {
        intermission_Text(text, beside, y, scale, 0, alpha, false, nullptr, 4, colour);
        return;
    }
    if (room <= 0.0f) {
        // No margin at all (a panel as wide as the screen): at the edge.
        intermission_Text(text, page.W - 16.0f * page.s - width, y, scale, 0, alpha, false, nullptr, 4, colour);
        return;
    }
    const float line = float(font->lineHeight) * scale;
    const float middle = y + line / 2.0f;
    // For example, a 300-wide marker in 150 of room gives 0.5.
    float shrink = room / width;
    char first[64] = "";
    const char* second = nullptr;
    // Two lines are tried only for markers that allow them and that would shrink below two thirds,
    // broken at the last space.
    if (const char* space = twoLines && shrink < 2.0f / 3.0f ? strrchr(text, ' ') : nullptr) {
        snprintf(first, sizeof(first), "%.*s", int(space - text), text);
        const float wider = std::max(FONT_GetScaledStringWidth(font, first, scale, 0),
                                     FONT_GetScaledStringWidth(font, space + 1, scale, 0));
        // Taken only if it is larger than one line. For "NEW RECORD!!" at 300 in 150 of room, with
        // the wider half at 180, the shrink goes from 0.5 to about 0.83.
        if (std::min(room / wider, 1.0f) > shrink) {
            shrink = std::min(room / wider, 1.0f);
            second = space + 1;
        }
    }
    if (!second) {
        // Centred on the middle of the original line.
        intermission_Text(text, beside, middle - line * shrink / 2.0f, scale * shrink, 0, alpha, false, nullptr, 4,
                          colour);
        return;
    }
    // The first line ends at the middle and the second starts there.
    intermission_Text(first, beside, middle - line * shrink, scale * shrink, 0, alpha, false, nullptr, 4, colour);
    intermission_Text(second, beside, middle, scale * shrink, 0, alpha, false, nullptr, 4, colour);
}

// "+500!" when the row earned its bonus, "So Close!!" when it came near.
void intermission_Marker(float y, bool earned, bool close, float alpha)
{
    if (earned) {
        const float colour[3] = {0.125f, 1.0f, 1.0f};
        intermission_DrawMarker("+500!", y, 32.0f, alpha, colour);
    } else if (close) {
        const float colour[3] = {1.0f, 1.0f, 0.125f};
        intermission_DrawMarker("So Close!!", y, 32.0f, alpha, colour);
    }
}

// A row's slide and fade during the first 11 ticks of its own state.
void intermission_RowMotion(int32_t rowState, float& offset, float& alpha)
{
    offset = 0.0f;
    alpha = 1.0f;
    // Only during ticks 0 to 10 of the row's own state; in any other state the row is in place and
    // opaque.
    if (page.state == rowState && page.t <= 10) {
        offset = EASE_InOutQuad(page.t, 10, 128, -128);
        alpha = EASE_Linear(page.t, 10, 0, 1);
    }
}

void intermission_DrawRows(const IntermissionState& st)
{
    const float s = page.s, k = intermission_LabelScale();
    const float right = page.pr - 40.0f * s;
    char text[96];
    float offset, alpha;
    struct Row {
        int32_t state;
        float y;
    };
    const int32_t monsters = INTERMISSION_GetNumMonsters(), treasureTotal = INTERMISSION_GetTreasureTotal(),
                  secretTotal = INTERMISSION_GetSecretTotal();
    // Each row appears from the state whose step tallied it: 9, 11, 13, 15 and 17.
    if (st.state >= 9) {
        intermission_RowMotion(9, offset, alpha);
        snprintf(text, sizeof(text), "%d / %d", int(st.killsTallied), int(monsters));
        intermission_Text(text, right + offset * s, 264.0f * s, k, 1, alpha, true);
        // The "close" limits are the medal rule's 0.75 tiers: 90% here, the total minus 2 for
        // treasure, minus 1 for secrets, 1.0625 times the par, and 90% of the par score. "Earned"
        // is checked first.
        intermission_Marker(264.0f * s, st.killsTallied == monsters,
                            st.killsTallied >= intermission_Threshold(monsters, 0.9f), alpha);
    }
    if (st.state >= 11) {
        intermission_RowMotion(11, offset, alpha);
        snprintf(text, sizeof(text), "%d / %d", int(st.treasureTallied), int(treasureTotal));
        intermission_Text(text, right + offset * s, 296.0f * s, k, 1, alpha, true);
        intermission_Marker(296.0f * s, st.treasureTallied == treasureTotal, st.treasureTallied >= treasureTotal - 2,
                            alpha);
    }
    if (st.state >= 13) {
        intermission_RowMotion(13, offset, alpha);
        snprintf(text, sizeof(text), "%d / %d", int(st.secretsTallied), int(secretTotal));
        intermission_Text(text, right + offset * s, 328.0f * s, k, 1, alpha, true);
        intermission_Marker(328.0f * s, st.secretsTallied == secretTotal, st.secretsTallied >= secretTotal - 1, alpha);
    }
    if (st.state >= 15) {
        intermission_RowMotion(15, offset, alpha);
        // Minutes and seconds: 125 s reads "2:05".
        if (st.parTime == -1)
            snprintf(text, sizeof(text), "%d:%02d / --:--", int(st.timeTallied / 60), int(st.timeTallied % 60));
        else
            snprintf(text, sizeof(text), "%d:%02d / %d:%02d", int(st.timeTallied / 60), int(st.timeTallied % 60),
                     int(st.parTime / 60), int(st.parTime % 60));
        intermission_Text(text, right + offset * s, 360.0f * s, k, 1, alpha, true);
        const bool hasPar = st.parTime != -1;
        // Compares s.time with the par, both in seconds.
        intermission_Marker(360.0f * s, hasPar && st.time <= st.parTime,
                            hasPar && st.time <= int32_t(std::trunc(1.0625 * st.parTime)), alpha);
    }
    if (st.state >= 17) {
        intermission_RowMotion(17, offset, alpha);
        char shown[32], par[32];
        // The score as it stood before the score step's own bonus.
        PLAYER_FormatNumberWithCommas(uint32_t(st.scoreShown), sizeof(shown), shown);
        PLAYER_FormatNumberWithCommas(uint32_t(st.parScore), sizeof(par), par);
        snprintf(text, sizeof(text), "%s / %s", shown, par);
        intermission_Text(text, right + offset * s, 392.0f * s, k, 1, alpha, true);
        intermission_Marker(392.0f * s, st.points >= st.parScore,
                            st.points >= intermission_Threshold(st.parScore, 0.9f), alpha);
    }
}

void intermission_DrawMedal(const IntermissionState& st)
{
    static const char* const names[5] = {"BRONZE", "SILVER", "GOLD", "PLATINUM", "RUVOVAZI"};
    static const char* const bonuses[5] = {"+1,000!", "+2,500!", "+5,000!", "+10,000!", "+25,000!!"};
    static const char* const pictures[5] = {"intermission_medal_bronze.png", "intermission_medal_silver.png",
                                            "intermission_medal_gold.png", "intermission_medal_platinum.png",
                                            "intermission_medal_ruvovazi.png"};
    const float s = page.s;
    // Clamped to 0..4, so the three tables are always indexed in range.
    const int32_t medal = std::clamp(st.medal, 0, 4);
    // The flare behind a RUVOVAZI medal appears from tick 11 of state 19 on.
    if (medal == MEDAL_RUVOVAZI && (page.state > 19 || page.t >= 11))
        intermission_Quad(intermission_Find("intermission_flare.png"), page.W / 2.0f - 512.0f * s, 24.0f * s,
                          1024.0f * s, 1024.0f * s, 1.0f);
    float offset, alpha;
    intermission_RowMotion(19, offset, alpha);
    intermission_Text(names[medal], page.pr - 40.0f * s + offset * s, 520.0f * s, intermission_LabelScale(), 1, alpha,
                      true);
    const float colour[3] = {0.125f, 1.0f, 1.0f};
    intermission_DrawMarker(bonuses[medal], 520.0f * s, 32.0f, alpha, colour);
    // The medal's size changes during ticks 0 to 10 of state 19 and is 128 units after that.
    const float m = page.state == 19 && page.t <= 10 ? EASE_InOutQuad(page.t, 10, 384, -256) : 128.0f;
    // The sine lies between -1 and 1, so the glow passed to the shader stays between 1.0 and 1.25.
    const float glow = (ANGLE_Sin(uint32_t(uint64_t(GAME_GetTicks()) * 4294967296ull / 180u)) + 1.0f) * 0.125f + 1.0f;
    const TextureRecord* picture = intermission_Find(pictures[medal]);
    if (picture)
        RENDERER_DrawQuad(picture, page.W / 2.0f - m * s / 2.0f, 536.0f * s - m * s / 2.0f, RENDER_SIZE,
                          double(m * s), double(m * s), RENDER_TECHNIQUE, "Glow", RENDER_FLOAT1, double(glow),
                          RENDER_END);
}

// A result's value, right-aligned at the panel's edge on its label's line
// at the results' scale; a value wider than the room its label leaves (a
// score of millions) is drawn smaller still, centred on the line, so that
// label and value never run into each other.
void intermission_ResultValue(const char* label, const char* value, float y)
{
    const Font* font = intermission_Font(2);
    const float s = page.s, k = intermission_LabelScale();
    const float results = page.results;
    const float right = page.pr - 40.0f * s;
    // The room to the right of the label, after a 16-unit gap.
    const float room = right - (536.0f * s + FONT_GetScaledStringWidth(font, label, results, 0) + 16.0f * s);
    const float width = FONT_GetScaledStringWidth(font, value, results, 2);
    // Shrinks only when both the room and the width are positive.
    const float scale = width > room && width > 0.0f && room > 0.0f ? results * room / width : results;
    intermission_Text(value, right, y + (k - scale) * float(font->lineHeight) * 0.5f, scale, 2, 1.0f, true);
}

void intermission_DrawResults(const IntermissionState& st)
{
    const float s = page.s;
    const uint32_t mode = GAME_GetGameMode();
    const bool timed = mode == 1 || mode == 3;
    const bool outside = st.mapIndex == 30;
    const uint32_t map = uint32_t(st.mapIndex);
    const CPlayer* player = PLAYER_GetPlayer();
    char text[64];
    int64_t result = 0;
    if (timed) {
        // The run's time reads as its best time and the clock do.
        PLAYER_FormatTime(MAP_GetMapTime(), sizeof(text), text);
    } else {
        // The medal bonus joins the shown score only from the wait on. For example, 12,000 points
        // with gold show 17,000 from state 20.
        result = int64_t(st.points) + (st.state >= INTERMISSION_WAITING ? INTERMISSION_GetMedalBonus(st.medal) : 0);
        PLAYER_FormatNumberWithCommas(uint32_t(result), sizeof(text), text);
    }
    intermission_ResultValue(intermission_ResultLabel(mode), text, (outside ? 672.5f : 652.0f) * s);
    if (outside)
        return;
    int64_t best = 0;
    if (timed) {
        best = PROFILE_GetTimeAttackBest(map);
        PLAYER_FormatTime(uint32_t(best), sizeof(text), text);
    } else {
        // In mode 0 the best is the stored high score, which includes a medal bonus; in other
        // modes it is the score-attack best.
        best = mode == 0 ? int64_t(PROFILE_GetHighScore(map)) : int64_t(PROFILE_GetScoreAttackBest(map));
        PLAYER_FormatNumberWithCommas(uint32_t(best), sizeof(text), text);
    }
    intermission_ResultValue(BEST_LABEL, text, 693.0f * s);
    // The marker shows only from the wait on. The best compared against is still the old one,
    // because results are recorded when the sequence leaves.
    if (st.state < INTERMISSION_WAITING)
        return;
    bool record, close;
    if (timed) {
        const int64_t ticks = MAP_GetMapTime();
        // A lower time is a record; a time within 1.0625 times the best counts as close.
        record = ticks < best;
        close = ticks <= int64_t(std::trunc(1.0625 * double(best)));
    } else {
        // Mode 0 compares the result with its medal bonus; other modes compare the player's score,
        // as it is recorded.
        const int64_t score = mode == 0 ? result : int64_t(player ? player->score : uint32_t(st.points));
        record = score > best;
        // The best is clamped to INT32_MAX before the 90% threshold is taken.
        close = score >= intermission_Threshold(int32_t(std::min<int64_t>(best, INT32_MAX)), 0.9f);
    }
    if (record) {
        const float colour[3] = {1.0f, 0.125f, 0.5625f};
        intermission_DrawMarker("NEW RECORD!!", 664.5f * s, 48.0f, 1.0f, colour, true);
    } else if (close) {
        const float colour[3] = {1.0f, 1.0f, 0.125f};
        intermission_DrawMarker("So Close!!", 664.5f * s, 48.0f, 1.0f, colour, true);
    }
}


} // namespace

void INTERMISSION_Draw()
{
    const IntermissionState& st = intermission_state;
    const ScreenRect* rect = RENDERER_GetScreenRect();
    // Draws nothing while off or capturing, or without a screen rectangle or a default font.
    if (st.state < 2 || !rect || !FONT_GetDefaultFont())
        return;
    page.rect = rect;
    page.state = st.state;
    page.t = float(st.timer);
    page.s = float(rect->bottom - rect->top) / 768.0f;
    page.W = float(RENDERER_GetDisplayWidth());
    page.H = float(RENDERER_GetDisplayHeight());
    // State 22 is plain black, and state 23 fades to black over 30 ticks. Neither draws the page.
    if (st.state == 22) {
        intermission_BlackScreen(1.0f);
        return;
    }
    if (st.state == 23) {
        intermission_BlackScreen(std::min(page.t / 30.0f, 1.0f));
        return;
    }
    if (const TextureRecord* panel = intermission_Find("intermission_comicbackground.png"))
        intermission_panelWidth = intermission_WidthAt(panel, page.H);
    // Without a measured panel width, the panel is 4:3 of the display height.
    page.cw = intermission_panelWidth > 0.0f ? intermission_panelWidth : page.H * 4.0f / 3.0f;
    page.pl = (page.W - page.cw) / 2.0f;
    page.pr = (page.W + page.cw) / 2.0f;
    // Computed once per frame, before any of the results text is drawn.
    page.results = intermission_ResultsScale(GAME_GetGameMode());

    intermission_DrawBackground();
    // The layers build up with the state: frame from 3, title from 4, banner from 5, labels from
    // 7, rows and results from 8, medal from 19, prompt from 20.
    if (st.state >= 3) {
        const float stripHeight = intermission_DrawFrameLayers();
        if (st.state >= 4)
            intermission_DrawTitle(stripHeight);
    }
    if (st.state >= 5) {
        const float s = page.s;
        const float alpha = st.state == 5 ? EASE_Linear(page.t, 20, 0, 1) : 1.0f;
        const TextureRecord* banner = intermission_Find("intermission_levelcomplete.png");
        intermission_Quad(banner, page.pl + 119.0f * s, 74.0f * s, page.cw - 130.0f * s,
                          intermission_HeightAt(banner, page.cw - 130.0f * s), alpha);
    }
    if (st.state >= 7)
        intermission_DrawShadowsAndLabels(st);
    if (st.state >= 8) {
        intermission_DrawRows(st);
        if (st.state >= 19)
            intermission_DrawMedal(st);
        intermission_DrawResults(st);
        if (st.state >= INTERMISSION_WAITING)
            PROMPT_DrawContinue("SPACE: Continue", "A: Continue");
    }
    // Black rises over the page across the 30-tick leave.
    if (st.state == 21)
        intermission_BlackScreen(std::min(page.t / 30.0f, 1.0f));
}
