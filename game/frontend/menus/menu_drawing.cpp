// Drawing helpers of the menus: display sizes, pictures found by name and
// drawn at a height keeping their aspect, plain quads and texts in the row
// colours. A picture that is not loaded draws nothing.
#include "game/frontend/menus/menu_internal.h"

#include "core/angle.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/texture.h"
#include "game/frontend/font.h"

#include <cctype>

void menu_PlaySound(const char* name)
{
    // Every menu sound uses the same fixed playback arguments, so only the file name varies.
    SOUND_PlaySoundEffect(name, nullptr, 1.0f, 40, 2, 3, 0);
}

float menu_GlowStrength()
{
    // The value depends only on the game tick, so every highlight and badge drawn in one tick
    // pulses alike.
    return 1.0f + 0.1875f * ANGLE_Sin(GAME_GetTicks() * 0x2222220u);
}

int32_t menu_PointerY(int32_t y)
{
    const DisplayMode* mode = RENDERER_GetCurrentDisplayMode();
    // Only in full screen with differing heights: a screen height of 1080 with a picture height of
    // 900 takes 90 off y.
    if (vid_fullscreen.GetValue() && mode && mode->screenHeight != mode->height)
        y -= int32_t((mode->screenHeight - mode->height) / 2);
    return y;
}

float menu_DisplayWidth()
{
    return float(RENDERER_GetDisplayWidth());
}

float menu_DisplayHeight()
{
    return float(RENDERER_GetDisplayHeight());
}

float menu_ScreenScale()
{
    const ScreenRect* rect = RENDERER_GetScreenRect();
    // A screen rectangle 1536 high gives 2.0. Without a rectangle the scale is 0, and every size
    // scaled by it collapses.
    return rect ? float(rect->bottom - rect->top) / 768.0f : 0.0f;
}

TextureRecord* menu_FindTexture(const char* name, uint32_t category)
{
    return TEXTURE_FindTexture(name, category);
}

TextureRecord* menu_FindPicture(const char* name)
{
    // The menu category is searched before the general one, so a menu picture shadows a general
    // texture of the same name.
    if (TextureRecord* picture = TEXTURE_FindTexture(name, TEXTURE_MENU))
        return picture;
    return TEXTURE_FindTexture(name, TEXTURE_GENERAL);
}

float menu_PictureWidth(const TextureRecord* picture, float height)
{
    // The zero-height check avoids a division by zero.
    if (!picture || picture->imageHeight == 0)
        return 0.0f;
    // A picture 256 wide and 128 high, drawn 40 high, is 80 wide.
    return height * float(picture->imageWidth) / float(picture->imageHeight);
}

void menu_DrawColorQuad(float x, float y, float width, float height, float red, float green, float blue, float alpha)
{
    RENDERER_DrawQuad(nullptr, x, y, RENDER_SIZE, double(width), double(height), RENDER_COLOR, double(red),
                      double(green), double(blue), RENDER_ALPHA, double(alpha), RENDER_END);
}

float menu_DrawPicture(const TextureRecord* picture, float x, float y, float height)
{
    const float width = menu_PictureWidth(picture, height);
    if (width > 0.0f)
        RENDERER_DrawQuad(picture, x, y, RENDER_SIZE, double(width), double(height), RENDER_END);
    // A missing picture draws nothing and answers 0, so callers that advance x by the result do
    // not move.
    return width;
}

void menu_DrawGlowPicture(const TextureRecord* picture, float x, float y, float width, float height, float strength)
{
    if (!picture)
        return;
    // Unlike menu_DrawPicture, the size is taken as given and the aspect is not kept.
    RENDERER_DrawQuad(picture, x, y, RENDER_SIZE, double(width), double(height), RENDER_TECHNIQUE, "Glow",
                      RENDER_FLOAT1, double(strength), RENDER_END);
}

float menu_FontScale(const Font* font, float units, float screenScale)
{
    if (!font || font->lineHeight == 0)
        return 0.0f;
    // With 24 units, a line height of 48 and a screen scale of 1.5, the scale is 0.75.
    return units / float(font->lineHeight) * screenScale;
}

float menu_TextWidth(const Font* font, const char* text, float scale, uint32_t mode)
{
    return FONT_GetScaledStringWidth(font, text, scale, int32_t(mode));
}

void menu_DrawText(const Font* font, const char* text, float x, float y, float scale, uint32_t mode,
                   MenuTextLook look)
{
    // Empty or null text returns before any renderer call.
    if (!font || !text || !text[0])
        return;
    switch (look) {
    case TEXTLOOK_SELECTED:
        RENDERER_DrawText(text, x, y, RENDER_FONT, font, RENDER_SCALE, double(scale), RENDER_KERNINGMODE, int(mode),
                          RENDER_TECHNIQUE, "MainMenu_TextGradient", RENDER_END);
        break;
    case TEXTLOOK_GREY:
        RENDERER_DrawText(text, x, y, RENDER_FONT, font, RENDER_SCALE, double(scale), RENDER_KERNINGMODE, int(mode),
                          RENDER_COLOR, 0.5, 0.5, 0.5, RENDER_END);
        break;
    default:
        RENDERER_DrawText(text, x, y, RENDER_FONT, font, RENDER_SCALE, double(scale), RENDER_KERNINGMODE, int(mode),
                          RENDER_END);
        break;
    }
}

void menu_ToUpper(char* text)
{
    // The cast to unsigned char avoids passing a negative char to toupper, which is undefined.
    for (; *text; text++)
        *text = char(toupper(static_cast<unsigned char>(*text)));
}
