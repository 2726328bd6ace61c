#include "game/frontend/screens/loading.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/game.h"
#include "core/random.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/world/map.h"

#include <algorithm>
#include <cstring>
#include <vector>

struct LoadingImageName {
    char name[260];
};

static std::vector<LoadingImageName> loading_images;
static uint32_t loading_tipIndex = LOADING_NO_TIP;
static uint32_t loading_imageIndex = LOADING_NO_IMAGE;
static char loading_tipText[256];
static int32_t loading_countdown = -1;
static TextureRecord loading_snapshot;

// The map change fades the loading screen in from black over 30 ticks (its
// screen flash). A map that loads sooner holds the fade-out until the
// screen has come up whole: run at once, the two fades would meet halfway
// and the tip would never be drawn brighter than grey.
constexpr int32_t loading_FADE_IN_TICKS = 30;
static int32_t loading_shownTicks = loading_FADE_IN_TICKS;
static bool loading_fadeHeld = false;

// The fade-out draws its snapshot opaque over the whole screen, so the 3D
// frame beneath shows nowhere. Its last frames draw the scene all the same:
// the frames a combine pass reads back (four scene copies) are then the new
// map's when it starts.
constexpr int32_t loading_SCENE_FRAMES = 4;

static void loading_CoverScene()
{
    RENDERER_SetSceneCovered(loading_countdown >= loading_SCENE_FRAMES);
}

static const char* const loading_FUNCTION = "loading_ParseLoadingScreen";

void loading_ParseLoadingScreen(const char* fileName)
{
    while (PARSER_NextToken()) {
        // The words before a "{" name the entry; only the clear keyword
        // among them does anything.
        if (PARSER_GetToken()[0] != '{') {
            if (TEXT_EqualNoCase(PARSER_GetToken(), "clearloadingscreens"))
                loading_images.clear();
            continue;
        }
        while (PARSER_NextToken() && PARSER_GetToken()[0] != '}') {
            char key[32];
            TEXT_Copy(key, PARSER_GetToken());
            char token[PARSER_TOKEN_SIZE];
            if (!DEFINITION_ReadValue(token,
                                      "%s: Missing \"=\" in loading screen definition for property \"%s\" in file "
                                      "\"%s\"!\n",
                                      loading_FUNCTION, key, fileName))
                return;
            char value[256];
            TEXT_Copy(value, token);
            if (!TEXT_EqualNoCase(key, "screen")) {
                ERROR_FatalError("%s: Unknown property \"%s\" in loading screen definition in file \"%s\"!\n",
                                 loading_FUNCTION, key, fileName);
                return;
            }
            LoadingImageName image{};
            TEXT_Copy(image.name, value);
            loading_images.push_back(image);
        }
    }
}

void LOADING_Construct()
{
    loading_tipIndex = LOADING_NO_TIP;
    loading_imageIndex = LOADING_NO_IMAGE;
    loading_countdown = -1;
    loading_shownTicks = loading_FADE_IN_TICKS;
    loading_fadeHeld = false;
    loading_CoverScene();
    loading_tipText[0] = 0;
    loading_images.clear();
    DEFINITION_ReadFolder("loadingscreendef", loading_ParseLoadingScreen);
}

void LOADING_Destruct()
{
    loading_images.clear();
}

static bool loading_IsWidescreen()
{
    const DisplayMode* mode = RENDERER_GetCurrentDisplayMode();
    return mode && mode->widescreen;
}

void loading_SetTip(uint32_t index)
{
    loading_tipIndex = index < LOADING_NUM_TIPS ? index : 0;
    TEXT_Copy(loading_tipText, LOADING_GetTip(loading_tipIndex).text);
    FONT_ProcessColorCodes(loading_tipText);
}

void loading_SetImage(uint32_t index)
{
    loading_imageIndex = index < loading_images.size() ? index : LOADING_NO_IMAGE;
}

void LOADING_PickTipAndImage()
{
    const bool widescreen = loading_IsWidescreen();
    uint32_t tip;
    do
        tip = uint32_t(RANDOM_Rand()) % LOADING_NUM_TIPS;
    while (tip == loading_tipIndex || (!widescreen && LOADING_GetTip(tip).widescreenOnly));
    // With no picture there is nothing to choose and with one there is no
    // other to change to: only from two on is a repeat avoided.
    const uint32_t count = uint32_t(loading_images.size());
    if (count == 0)
        loading_imageIndex = LOADING_NO_IMAGE;
    else if (count == 1)
        loading_imageIndex = 0;
    else {
        uint32_t image;
        do
            image = uint32_t(RANDOM_Rand()) % count;
        while (image == loading_imageIndex);
        loading_imageIndex = image;
    }
    loading_SetTip(tip);
}

static const char* loading_ChosenImage()
{
    return loading_imageIndex < loading_images.size() ? loading_images[loading_imageIndex].name : nullptr;
}

void LOADING_LoadImages()
{
    if (const char* image = loading_ChosenImage())
        TEXTURE_LoadTexture(image, TEXTURE_LOADING, true);
    TEXTURE_LoadTexture("loading_frame.png", TEXTURE_LOADING, true);
    TEXTURE_SortTextures(TEXTURE_LOADING);
    loading_shownTicks = 0;
}

// The loading screen's pictures: the chosen one and the frame over it.
static void loading_DrawPictures()
{
    const char* image = loading_ChosenImage();
    if (const TextureRecord* picture = image ? TEXTURE_FindTexture(image, TEXTURE_LOADING) : nullptr)
        RENDERER_DrawFittedScreenImage(picture, true, true);
    if (const TextureRecord* frame = TEXTURE_FindTexture("loading_frame.png", TEXTURE_LOADING))
        RENDERER_DrawFittedScreenImage(frame, true, true);
}

// The loading screen's texts: the caption and the tip.
static void loading_DrawTexts()
{
    const ScreenRect* rect = RENDERER_GetScreenRect();
    if (!rect)
        return;
    const float s = float(rect->bottom - rect->top) / 768.0f;
    const Font* font = FONT_GetDefaultFont();
    if (!font)
        return;
    static const char* const captions[4] = {"LOADING.", "LOADING..", "LOADING...", "LOADING...."};
    const uint32_t phase = GAME_GetTicks() % 120;
    const char* caption = captions[phase <= 30 ? 0 : phase <= 60 ? 1 : phase <= 90 ? 2 : 3];
    const int32_t centre = (rect->left + rect->right) / 2;
    const float lineHeight = float(font->height);
    RENDERER_DrawText(caption, float(centre) - FONT_GetStringWidth(font, "LOADING....", 0) * 0.5f * s,
                      float(rect->bottom) - lineHeight * s, RENDER_FONT, font, RENDER_SCALE, double(s), RENDER_END);

    if (!loading_tipText[0])
        return;
    const float margin = float(rect->left) + 8.0f * s;
    const float halfLine = float(font->height / 2);
    const float y = float(rect->bottom) - (halfLine * 0.875f + 80.0f) * s;
    const float tipWidth = FONT_GetScaledStringWidth(font, loading_tipText, 0.875f, 0);
    if (!loading_IsWidescreen() && centre - int32_t(tipWidth * 0.5f * s) < int32_t(margin)) {
        std::vector<FontLine> lines;
        FONT_WrapText(font, loading_tipText, float(rect->right - rect->left) - 8.0f, 0.875f * s, lines, 0);
        for (size_t i = 0; i < lines.size(); i++)
            RENDERER_DrawText(lines[i].text, margin,
                              float(rect->bottom) - ((halfLine - lineHeight * float(i)) * 0.875f + 80.0f) * s,
                              RENDER_FONT, font, RENDER_SCALE, double(0.875f * s), RENDER_END);
        return;
    }
    RENDERER_DrawText(loading_tipText, std::max(float(centre) - tipWidth * 0.5f * s, margin), y, RENDER_FONT, font,
                      RENDER_SCALE, double(0.875f * s), RENDER_END);
}

// The snapshot that the fade zooms holds the pictures alone. The zoom draws
// it four times, enlarged: texts in it would be drawn four times over, a
// ghost that cannot be read, and a map that loads at once shows its tip on
// no other frame. So the caption and the tip are drawn once over the zoom,
// unmoved, and fade to black with it.
static TextureRecord loading_RenderSnapshot()
{
    static const RenderCallback callback{loading_DrawPictures};
    return RENDERER_RenderCallbackToTexture(&callback);
}

void LOADING_Draw()
{
    const uint32_t state = MAP_GetMapState();
    if (state < MAPSTATE_THREAD_RUNNING || state > MAPSTATE_LOADED)
        return;
    if (loading_countdown < 0) {
        loading_DrawPictures();
        loading_DrawTexts();
        return;
    }
    const ScreenRect* rect = RENDERER_GetScreenRect();
    if (!rect)
        return;
    RENDERER_DrawZoomedScreenImage(&loading_snapshot, float(60 - loading_countdown) / 60.0f);
    loading_DrawTexts();
    RENDERER_DrawQuad(nullptr, float(rect->left), float(rect->top), RENDER_SIZE, double(rect->right - rect->left),
                      double(rect->bottom - rect->top), RENDER_COLOR, 0.0, 0.0, 0.0, RENDER_ALPHA,
                      double(float(61 - loading_countdown) / 60.0f), RENDER_END);
}

void LOADING_Finish()
{
    loading_snapshot = loading_RenderSnapshot();
    loading_countdown = 60;
    loading_fadeHeld = loading_shownTicks < loading_FADE_IN_TICKS;
    // The music fades with the picture.
    if (!loading_fadeHeld)
        SOUND_StartFade(0, 1, 0, 60);
    loading_CoverScene();
}

void LOADING_Tick()
{
    if (loading_shownTicks < loading_FADE_IN_TICKS)
        loading_shownTicks++;
    if (loading_fadeHeld) {
        if (loading_shownTicks >= loading_FADE_IN_TICKS) {
            loading_fadeHeld = false;
            SOUND_StartFade(0, 1, 0, 60);
        }
    } else if (loading_countdown >= 0) {
        loading_countdown--;
    }
    loading_CoverScene();
}

bool LOADING_IsFadingOut()
{
    return loading_countdown > 0;
}

void LOADING_FreeImages()
{
    TEXTURE_FreeTextures(TEXTURE_LOADING);
}

void LOADING_OnDeviceReset()
{
    if (loading_countdown != -1)
        loading_snapshot = loading_RenderSnapshot();
}

uint32_t LOADING_GetTipIndex()
{
    return loading_tipIndex;
}

uint32_t LOADING_GetImageIndex()
{
    return loading_imageIndex;
}

const char* LOADING_GetTipText()
{
    return loading_tipText;
}

int32_t LOADING_GetCountdown()
{
    return loading_countdown;
}

uint32_t LOADING_GetNumImages()
{
    return uint32_t(loading_images.size());
}

const char* LOADING_GetImage(uint32_t index)
{
    return index < loading_images.size() ? loading_images[index].name : nullptr;
}
