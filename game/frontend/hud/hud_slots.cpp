// Drawing the five message slots and the kill chain and kill combo
// displays with the chain's countdown bar and the finisher meter.
#include "core/angle.h"
#include "core/cvars.h"
#include "core/game.h"
#include "game/play/player.h"
#include "core/renderer.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud_internal.h"
#include "game/play/content_tables.h"
#include "game/world/map_object_base.h"
#include "game/world/object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Slide-up and slide-in tables, by a timer 0 to 7.
const int32_t hud_U[8] = {0, -1, -3, -5, -8, -11, -15, -20};
// hud_V moves side elements in by up to 35 units; entering elements read index 7 - t, so at timer
// 0 they sit 35 units off their place and reach it at timer 7.
const int32_t hud_V[8] = {0, 2, 5, 9, 14, 20, 27, 35};

// Clamps an animation timer to the last table index, so a timer that keeps counting (the steady
// state runs to 120) still reads a valid entry; e.g. 12 gives 7.
uint32_t hud_Index(uint32_t timer)
{
    return std::min(timer, 7u);
}

// Falls back to the default font when the numbered font is not loaded, so callers can dereference
// the result without a check.
const Font* hud_FontOr(int slot)
{
    const Font* font = FONT_GetFont(slot);
    return font ? font : FONT_GetDefaultFont();
}

// Slots 0 and 1: a line centred on the virtual screen.
void hud_DrawLine(const HudMessage& message, const Font* font, float y)
{
    // Styles above 2 are clamped to kerning mode 2, and the same mode is used to measure and to
    // draw so the centring matches the drawn text.
    const int32_t mode = int32_t(std::min(message.style, 2u));
    const float width = FONT_GetStringWidth(font, message.text, mode);
    // 512 here and 384 in the banner are the centre of the 4:3 virtual screen whose height is 768.
    RENDERER_DrawText(message.text, 512.0f - width / 2.0f, y, RENDER_4_3, RENDER_FONT, font, RENDER_KERNINGMODE, mode,
                      RENDER_ALPHA, double(hud_FadeFactor(message.state, message.timer) * hud_frame.alpha), RENDER_END);
}

// Slot 2: an optional 80-unit-high picture above optional text, centred on the screen and zoomed
// while entering or leaving.
void hud_DrawBanner(const HudMessage& message)
{
    const Font* font = hud_FontOr(4);
    const bool hasText = message.text[0] != 0;
    const float fontHeight = float(font->lineHeight);
    // The height stacks the picture and one text line, with half a line of gap when both exist;
    // e.g. line height 30 gives 80 + 30 + 15 = 125.
    float height = (message.texture ? 80.0f : 0.0f) + (hasText ? fontHeight : 0.0f);
    if (message.texture && hasText)
        height += float(int32_t(font->lineHeight) / 2);
    // A message with neither picture nor text draws nothing.
    if (height == 0.0f)
        return;
    const float t = float(hud_Index(message.timer));
    float zoom = 1.0f;
    // Entering shrinks the zoom from 1.875 at timer 0 to 1.0 at timer 7; leaving grows it back the
    // same way.
    if (message.state == 1)
        zoom = 1.0f + (7.0f - t) / 8.0f;
    else if (message.state == 3)
        zoom = 1.0f + t / 8.0f;
    const double alpha = hud_FadeFactor(message.state, message.timer) * hud_frame.alpha;
    // The top is chosen so the zoomed block is centred on y 384; e.g. height 125 at zoom 1 gives y
    // 321.5.
    float y = 384.0f - zoom * height / 2.0f;
    // A zero image height is skipped so the aspect-ratio division cannot divide by it; the picture
    // stays 80 units tall before zoom.
    if (message.texture && message.texture->imageHeight != 0) {
        const float pictureHeight = 80.0f * zoom;
        const float width = float(message.texture->imageWidth) * 80.0f * zoom / float(message.texture->imageHeight);
        RENDERER_DrawQuad(message.texture, 512.0f - width / 2.0f, y, RENDER_4_3, RENDER_SIZE, double(width),
                          double(pictureHeight), RENDER_ALPHA, alpha, RENDER_END);
        // The text goes below the picture and the half-line gap, both scaled by the zoom.
        if (hasText)
            y += (float(int32_t(font->lineHeight) / 2) + 80.0f) * zoom;
    }
    if (hasText) {
        const int32_t mode = int32_t(std::min(message.style, 2u));
        const float width = FONT_GetStringWidth(font, message.text, mode);
        // The width is measured unscaled, so it is multiplied by the zoom here to centre the
        // scaled text.
        RENDERER_DrawText(message.text, 512.0f - width * zoom / 2.0f, y, RENDER_4_3, RENDER_FONT, font, RENDER_SCALE,
                          double(zoom), RENDER_KERNINGMODE, mode, RENDER_ALPHA, alpha, RENDER_END);
    }
}

// Slots 3 and above: a 48-unit-high picture placed from the left edge for slot 3 and from the
// right edge otherwise, positioned in display pixels rather than on the 4:3 virtual screen.
void hud_DrawWarning(int slot, const HudMessage& message)
{
    const TextureRecord* texture = message.texture;
    if (!texture || texture->imageHeight == 0)
        return;
    const float s = hud_frame.displayScale;
    const uint32_t t = hud_Index(message.timer);
    float distance = 48.0f;
    // While entering the distance grows from 13 at timer 0 to 48 at timer 7, so the picture slides
    // in from the edge; leaving runs the same values backwards.
    if (message.state == 1)
        distance = 48.0f - float(hud_V[7 - t]);
    else if (message.state == 3)
        distance = 48.0f - float(hud_V[t]);
    const float width = float(texture->imageWidth) * 48.0f / float(texture->imageHeight);
    // For slot 3 this is the x itself; other slots subtract it and the scaled width from the right
    // edge so the picture ends that far from it.
    const float edge = 0.75f * (hud_frame.left + distance * s);
    const float x = slot == 3 ? edge : hud_frame.right - edge - width * s;
    // Only the steady state glows; entering and leaving pass glow strength 1.
    const float glow = message.state == 2 ? hud_GlowValue(message.timer) : 1.0f;
    RENDERER_DrawQuad(texture, x, 180.0f * s, RENDER_SIZE, double(width), 48.0, RENDER_SCALE, double(s),
                      RENDER_TECHNIQUE, "Glow", RENDER_FLOAT1, double(glow), RENDER_ALPHA,
                      double(hud_FadeFactor(message.state, message.timer) * hud_frame.alpha), RENDER_END);
}

// One row of a kill display: where it is and how it fades.
struct KillRow {
    float slide;  // the distance from the side
    // Top of the picture in 768-high units; the text sits 80 below it.
    float baseY;
    // Alpha multiplier, 1 outside the slide states.
    float fade;
    // Strength passed to the Glow technique.
    float glow;
    // Kerning mode: 2 for the running count, 0 for the result.
    int32_t mode;
};

// States 1 and 5 slide in, 4 and 7 slide out, 6 glows, and the others hold still; result states (5
// to 7) use mode 0 and, with a finisher, move up to y 260 to leave room for the finisher line.
KillRow hud_KillRow(const HudKillDisplay& display)
{
    KillRow row{48.0f, 332.0f, 1.0f, 1.0f, 2};
    const uint32_t t = hud_Index(display.timer);
    const bool result = display.state >= 5;
    if (result) {
        row.mode = 0;
        if (display.finisher)
            row.baseY = 260.0f;
    }
    switch (display.state) {
    case 1:
    case 5:
        row.slide = 48.0f - float(hud_V[7 - t]);
        // The fade follows the kill-display state numbers, not hud_FadeFactor's; e.g. timer 4 in
        // state 1 gives alpha 0.5.
        row.fade = float(t) / 8.0f;
        break;
    case 4:
    case 7:
        row.slide = 48.0f - float(hud_V[t]);
        row.fade = (7.0f - float(t)) / 8.0f;
        break;
    case 6:
        row.glow = hud_GlowValue(display.timer);
        break;
    default:
        break;
    }
    return row;
}

// Draws one display; rightSide mirrors it.
void hud_DrawKillDisplay(const HudKillDisplay& display, bool combo)
{
    // State 0 is the idle display.
    if (display.state == 0)
        return;
    const float s = hud_frame.displayScale;
    const KillRow row = hud_KillRow(display);
    // The combo anchors to the right edge and draws leftwards; the chain anchors to the left edge
    // and draws rightwards.
    const float anchor = combo ? hud_frame.right - row.slide * s : hud_frame.left + row.slide * s;
    const double alpha = row.fade * hud_frame.alpha;
    const bool result = display.state >= 5;
    // Before the result the graphic is looked up with -1; the result states pass the count.
    const TextureRecord* picture = combo ? KILLCOMBO_GetGraphic(result ? int32_t(display.count) : -1)
                                         : KILLCHAIN_GetGraphic(result ? int32_t(display.count) : -1);
    auto drawPicture = [&](const TextureRecord* texture, float y, float height) {
        if (!texture || texture->imageHeight == 0)
            return;
        const float width = float(texture->imageWidth) * height / float(texture->imageHeight);
        // The combo's picture ends at the anchor instead of starting there.
        const float x = combo ? anchor - width * s : anchor;
        RENDERER_DrawQuad(texture, x, y * s, RENDER_SIZE, double(width), double(height), RENDER_SCALE, double(s),
                          RENDER_ALPHA, alpha, RENDER_TECHNIQUE, "Glow", RENDER_FLOAT1, double(row.glow), RENDER_END);
    };
    const Font* font = FONT_GetDefaultFont();
    auto drawText = [&](const char* text, float y, const Font* with) {
        // Right-aligned combo text is measured with the same scale and mode it is drawn with.
        const float x = combo ? anchor - FONT_GetScaledStringWidth(with, text, s, row.mode) : anchor;
        RENDERER_DrawText(text, x, y * s, RENDER_FONT, with, RENDER_SCALE, double(s), RENDER_ALPHA, alpha,
                          RENDER_KERNINGMODE, row.mode, RENDER_END);
    };
    drawPicture(picture, row.baseY, 64.0f);
    char text[48];
    // Until paid the row shows the running count, e.g. "5x KILL"; the result states show the
    // reward with thousands separators, e.g. "+1,500!".
    if (!result) {
        snprintf(text, sizeof(text), "%dx KILL", int(display.count));
    } else {
        char number[32];
        const int32_t reward = combo ? KILLCOMBO_GetReward(display.count) : KILLCHAIN_GetReward(display.count);
        PLAYER_FormatNumberWithCommas(uint32_t(reward), sizeof(number), number);
        snprintf(text, sizeof(text), "+%s!", number);
    }
    drawText(text, row.baseY + 80.0f, font);
    if (!result || !display.finisher)
        return;
    // The finisher line uses the drawn state's level; with no finisher found for it nothing more
    // is drawn.
    const HudState& state = hud_GetDrawnState();
    const ChainFinisher* finisher = CHAINFINISHER_FindChainFinisher(state.finisherLevel);
    if (!finisher)
        return;
    drawPicture(combo ? finisher->comboBonusGraphic : finisher->graphic, row.baseY + 136.0f, 48.0f);
    char number[32];
    // The chain's finisher bonus is a fixed value of the finisher, while the combo's also depends
    // on the count.
    const int32_t reward =
        combo ? KILLCOMBO_GetFinisherReward(display.count, state.finisherLevel) : finisher->bonus;
    PLAYER_FormatNumberWithCommas(uint32_t(reward), sizeof(number), number);
    snprintf(text, sizeof(text), "+%s!", number);
    // The finisher text sits below the 48-unit picture at a gap set by font 4's line height plus
    // 8.
    drawText(text, float(hud_FontOr(4)->lineHeight) + 8.0f + row.baseY + 136.0f, font);
}

// Draws the countdown bar at y 158 while the chain is at least 3, and the four-segment finisher
// meter at y 606; nothing is drawn without a player, with hud_displaybase off, or while an object
// with the finisher bit is alive.
void hud_DrawCountdownAndMeter()
{
    const CPlayer* player = PLAYER_GetPlayer();
    if (!player || !hud_displaybase.GetValue() || hud_FinisherProjectileAlive())
        return;
    const float s = hud_frame.displayScale;
    // The centre is truncated to a whole pixel.
    const float centre = float(int32_t(hud_frame.left + hud_frame.right) / 2);
    if (player->killChain >= 3) {
        // A black 384-wide track is drawn first and the coloured fill over it.
        RENDERER_DrawQuad(nullptr, centre - 192.0f * s, 158.0f * s, RENDER_SIZE, 384.0, 4.0, RENDER_SCALE, double(s),
                          RENDER_COLOR, 0.0, 0.0, 0.0, RENDER_END);
        // The finisher's hold, while a weapon script runs one, shows
        // instead of the chain's own countdown.
        const bool second = player->finisherHold != 0;
        const uint32_t left = second ? player->chainHold : player->killChainTimer;
        const uint32_t total = second ? player->finisherHold : player->killChainDelay;
        // No countdown without a total; a count beyond it fills the bar.
        if (total != 0) {
            // The fill is centred and shrinks toward the middle; e.g. q of 0.5 gives a 192-wide
            // bar from centre - 96 to centre + 96, times the scale.
            const float q = std::clamp(float(left) / float(total), 0.0f, 1.0f);
            // Blue-tinted while the finisher hold shows, white for the chain's own timer.
            const double red = second ? 0.4375 : 1.0, green = second ? 0.5 : 1.0;
            RENDERER_DrawQuad(nullptr, centre - 192.0f * q * s, 158.0f * s, RENDER_SIZE, double(384.0f * q), 4.0,
                              RENDER_SCALE, double(s), RENDER_COLOR, red, green, 1.0, RENDER_END);
        }
    }
    // Each 60 points of finisher level fill one 56-wide segment; segments are 64 apart, the first
    // starting 124 left of the centre.
    const uint32_t F = player->finisherLevel;
    if (F == 0)
        return;
    for (uint32_t k = 0; k < 4; k++) {
        const float x = centre + (-124.0f + 64.0f * float(k)) * s, y = 606.0f * s;
        // Full segments pulse; the clamp keeps the brightness factor in 1 to 1.5 and each channel
        // is capped at 1.
        if (F >= 60 * (k + 1)) {
            float p = 1.0f + 0.5f * (0.25f + ANGLE_Sin(uint32_t(uint64_t(GAME_GetTicks()) * 214748352u)));
            p = std::clamp(p, 1.0f, 1.5f);
            RENDERER_DrawQuad(nullptr, x, y, RENDER_SIZE, 56.0, 4.0, RENDER_SCALE, double(s), RENDER_COLOR,
                              double(std::min(1.0f, 0.4375f * p)), double(std::min(1.0f, 0.5f * p)),
                              double(std::min(1.0f, p)), RENDER_END);
            continue;
        }
        RENDERER_DrawQuad(nullptr, x, y, RENDER_SIZE, 56.0, 4.0, RENDER_SCALE, double(s), RENDER_COLOR, 0.0, 0.0, 0.0,
                          RENDER_END);
        // A partly filled segment gets a fill in proportion to its share; e.g. level 90 gives
        // segment 1 a width of 30 / 60 * 56 = 28.
        if (F > 60 * k) {
            const float width = float(F - 60 * k) / 60.0f * 56.0f;
            RENDERER_DrawQuad(nullptr, x, y, RENDER_SIZE, double(width), 4.0, RENDER_SCALE, double(s), RENDER_COLOR,
                              0.4375, 0.5, 1.0, RENDER_END);
        }
    }
}

} // namespace

// Entering (state 1) fades from 0 to 7/8 over timers 0 to 7, leaving (state 3) from 7/8 down to 0;
// any other state is opaque.
float hud_FadeFactor(uint32_t state, uint32_t timer)
{
    const float t = float(hud_Index(timer));
    switch (state) {
    case 1:
        return t / 8.0f;
    case 3:
        return (7.0f - t) / 8.0f;
    default:
        return 1.0f;
    }
}

// Sums Gaussian weights of the distance from tick 30 over ticks 0 to timer - 1, stopping at 60 -
// timer, so the glow builds toward timer 30 and fades after it; e.g. timer 60 sums only distance
// 30, and past 60 the loop is empty and the value is 1.
float hud_GlowValue(uint32_t timer)
{
    float sum = 0.0f;
    // Signed 64-bit indices keep 60 - timer negative rather than wrapping once the timer passes
    // 60.
    for (int64_t i = 0; i < int64_t(timer) && i <= 60 - int64_t(timer); i++)
        sum += ANGLE_GaussianWeight(int32_t(std::llabs(i - 30)), 4.0f);
    return 1.0f + 2.0f * sum;
}

// Walks every MapObject on each call, so the cost grows with the map's object count.
bool hud_FinisherProjectileAlive()
{
    CObjectIterator iterator("MapObject");
    for (CObject* object = iterator.Next(); object; object = iterator.Next()) {
        const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
        if (mapObject && (mapObject->GetFlags() & (1u << 29)))
            return true;
    }
    return false;
}

// Slot 0 slides down to y 72 from 20 units above, slot 1 up to y 664 from 20 below; slot 2 is the
// banner and every higher slot a side picture.
void hud_DrawSlot(int slot, const HudMessage& message)
{
    const uint32_t t = hud_Index(message.timer);
    switch (slot) {
    case 0: {
        float y = 72.0f;
        if (message.state == 1)
            y += float(hud_U[7 - t]);
        else if (message.state == 3)
            y += float(hud_U[t]);
        hud_DrawLine(message, hud_FontOr(2), y);
        break;
    }
    case 1: {
        float y = 664.0f;
        if (message.state == 1)
            y -= float(hud_U[7 - t]);
        else if (message.state == 3)
            y -= float(hud_U[t]);
        hud_DrawLine(message, FONT_GetDefaultFont(), y);
        break;
    }
    case 2:
        hud_DrawBanner(message);
        break;
    default:
        hud_DrawWarning(slot, message);
        break;
    }
}

void hud_DrawKillChain()
{
    // The countdown and meter are drawn even while the chain display is idle.
    hud_DrawKillDisplay(hud_GetDrawnState().chain, false);
    hud_DrawCountdownAndMeter();
}

void hud_DrawKillCombo()
{
    hud_DrawKillDisplay(hud_GetDrawnState().combo, true);
}
