// The animated title screen: a 16:9 picture spanning the screen's width,
// its layers sliding in from the sides and then swaying slowly.
#include "game/frontend/story/title.h"

#include "core/angle.h"
#include "core/renderer.h"
#include "core/texture.h"
#include "game/frontend/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Draws the animated title screen and the version line, both fitted to the screen rectangle the
// renderer reports. Every layout number is in units of a 768-unit-high 16:9 design, scaled by s to
// a band as wide as the screen. All motion comes from TITLE_GetTitleTicks, so this code keeps no
// state of its own and draws the same frame for the same tick. Pictures are looked up by name on
// every draw through title_Layer and title_Width, and title_Dark draws the untextured quads for
// the side strips and the frame.
static const float title_TWO_PI = 6.2831853f;
// The colour of every untextured quad that title_Dark draws.
static const double title_DARK[3] = {0.0625, 0.05859375, 0.08203125};

// A picture of the given height, its width from its aspect ratio; missing
// pictures are skipped.
static void title_Layer(const char* name, float x, float y, float height, float alpha = 1.0f)
{
    const TextureRecord* texture = TEXTURE_FindTexture(name, TEXTURE_TITLE);
    if (!texture || !texture->imageHeight)
        return;
    // Width follows the picture's aspect ratio; for example, a 2048x1024 picture drawn 400 high is
    // 800 wide.
    const float width = height * float(texture->imageWidth) / float(texture->imageHeight);
    RENDERER_DrawQuad(texture, x, y, RENDER_SIZE, double(width), double(height), RENDER_ALPHA, double(alpha),
                      RENDER_END);
}

static float title_Width(const char* name, float height)
{
    const TextureRecord* texture = TEXTURE_FindTexture(name, TEXTURE_TITLE);
    // Gives 0 for a missing or zero-height picture, so a caller centring on it treats it as having
    // no width.
    return texture && texture->imageHeight ? height * float(texture->imageWidth) / float(texture->imageHeight) : 0;
}

static void title_Dark(float x, float y, float width, float height)
{
    RENDERER_DrawQuad(nullptr, x, y, RENDER_SIZE, double(width), double(height), RENDER_COLOR, title_DARK[0],
                      title_DARK[1], title_DARK[2], RENDER_END);
}

void title_DrawTitleScreen()
{
    const ScreenRect* rect = RENDERER_GetScreenRect();
    if (!rect || rect->bottom <= rect->top)
        return;
    const float w = float(rect->right - rect->left), h = float(rect->bottom - rect->top);
    const float left = float(rect->left), top = float(rect->top);
    // H is the height of a 16:9 band as wide as the screen, y0 is its top when centred vertically,
    // and s scales 768 design units to H. At 1920x1080, H=1080, y0=top and s=1.40625. At
    // 1280x1024, H=720, y0=top+152 and s=0.9375.
    const float H = w / 1.7777778f;
    const float y0 = top + (h - H) / 2;
    const float s = (h / 768.0f) * ((w / h) / 1.7777778f);
    const float t = float(TITLE_GetTitleTicks());

    // Between ticks 15 and 105, p eases from 0 to 1 and q runs the other way. Every term
    // multiplied by q is therefore an offset that shrinks to zero as the layers slide into place.
    const float p = t < 15 ? 0.0f : t < 105 ? ANGLE_Ease(4, (t - 15) / 90.0f) : 1.0f;
    const float q = 1.0f - p;
    float sway = 0, glow = 0.125f, prompt = 0;
    // After the slide-in, sway follows a sine with a 2160-tick period whose amplitude ramps up
    // linearly over the first 1080 ticks. Glow cycles between 0 and 1 every 360 ticks. Prompt
    // stays at 1 for half of each 180-tick cycle, then dips to 0 and comes back during the other
    // half.
    if (t >= 105) {
        const float u = t - 105;
        sway = -std::sin(u * title_TWO_PI / 2160.0f);
        if (u < 1080)
            sway *= u / 1080.0f;
        glow = (std::sin((u + 312) * title_TWO_PI / 360.0f) + 1) / 2;
        prompt = std::min(1.0f, 1.0f + std::sin((u + 135) * title_TWO_PI / 180.0f));
    }
    const float centre = left + w / 2;

    // The sky, tiled and scrolling left by half a unit per tick.
    const float tile = title_Width("sky_tiled_horizontal.png", h);
    // Tiles start at an offset that moves left as ticks pass and repeat until past the right edge.
    // A missing sky picture gives zero width, and without this guard the loop would never end.
    if (tile > 0)
        for (float x = left + std::trunc(-0.5f * t * s); x < left + w; x += tile)
            title_Layer("sky_tiled_horizontal.png", x, y0, h);

    float height = 800 * s;
    title_Layer("buildings.png", centre - title_Width("buildings.png", height) / 2 - 168 * s * q - 64 * s + 16 * s * sway,
                y0 - 16, height);
    title_Layer("colors.png", centre - title_Width("colors.png", H) / 2, y0, H);
    height = 320 * s;
    title_Layer("horde.png", centre - title_Width("horde.png", height) / 2 - 896 * s * q + 212 * s + 40 * s * sway,
                y0 + H - 288 * s + 288 * s * q, height);
    title_Dark(centre - 405.5f * s, y0, 23 * s, H);
    title_Dark(centre + 373 * s, y0, 23 * s, H);
    height = 304 * s;
    title_Layer("quarnlogo.png", centre - title_Width("quarnlogo.png", height) / 2, y0 + 40 * s, height);
    title_Layer("lizard_dudes.png", left + w - 800 * s + 1024 * s * q + 112 * s * sway, y0 + H - 408 * s - 48 * s * q,
                544 * s);
    const float torvX = left - 704 * s - 1024 * s * q + 80 * s * sway, torvY = y0 + H - 576 * s + 96 * s * q;
    title_Layer("torv.png", torvX, torvY, 656 * s);
    title_Layer("torv_glow.png", torvX, torvY, 656 * s, glow);

    // The frame round the picture.
    const float band = y0 - top + 12 * s;
    title_Dark(left, top, w, band);
    title_Dark(left, top + h - band, w, band);
    title_Dark(left, top, 12 * s, h);
    title_Dark(left + w - 12 * s, top, 12 * s, h);

    height = 64 * s;
    title_Layer("pressenterkey.png", centre - title_Width("pressenterkey.png", height) / 2, y0 + 432 * s, height,
                prompt);
}

void title_DrawVersionLines()
{
    const ScreenRect* rect = RENDERER_GetScreenRect();
    const Font* font = FONT_GetFont(3);
    if (!rect || !font || rect->bottom <= rect->top)
        return;
    const float w = float(rect->right - rect->left), h = float(rect->bottom - rect->top);
    const float H = w / 1.7777778f;
    const float y0 = float(rect->top) + (h - H) / 2;
    const float s = (h / 768.0f) * ((w / h) / 1.7777778f);
    char text[64] = "VERSION: ";
    // Bounding the append by the space left keeps the text and its terminator within the 64 bytes.
    strncat(text, "1.0.0", sizeof(text) - strlen(text) - 1);
    const float scale = 0.33f * s;
    const float width = FONT_GetScaledStringWidth(font, text, scale, 0);
    // The line is centred 152 design units in from the right edge and sits 16 units above the
    // picture's bottom.
    RENDERER_DrawText(text, float(rect->left) + w - 152 * s - width / 2,
                      y0 + H - float(font->height) * scale - 16 * s, RENDER_FONT, font, RENDER_SCALE, double(scale),
                      RENDER_END);
}
