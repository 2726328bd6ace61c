// The comic-page backdrop behind every main-style menu: nine panels, one per
// entry of "Main menu", each a background and a tinted character clipped to
// its slanted outline; the frame over them; plain bars above and below the
// 16:9 band; and the highlighted entry's character breaking out of its panel
// with its caption sliding in. It follows the highlight of "Main menu", also
// while another main-style menu is the one drawn.
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menus.h"

#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/ease.h"

#include <algorithm>
#include <cmath>

namespace {

// A point that moves with the emphasis a: (x + dx a, y + dy a).
struct MovingPoint {
    float x, dx, y, dy;
};

struct OutlinePoint {
    float x, y;
};

struct BackdropEntry {
    const char* key;
    OutlinePoint panel[5];
    int panelCount;
    OutlinePoint background;
    float backgroundWidth;
    MovingPoint character;
    float characterWidth, characterHeight;
    float tint[3];
    // Side art.
    float sideCharacterHeight;
    OutlinePoint breakOut[7];
    int breakOutCount;
    MovingPoint sideText;
    float sideTextHeight;
};

const BackdropEntry backdrop_ENTRIES[9] = {
    {"newgame", {{1009, 480}, {652, 480}, {1046, 300}, {711, 300}}, 4, {652, 300}, 394, {516, -16, 214, -32}, 757,
     1024, {0.515625f, 0.140625f, 0.625f}, 1024,
     {{1002, 472}, {644, 472}, {1036, 309}, {716, 309}, {1036, 0}, {1080, 309}, {716, 309}}, 7, {656, 20, 428, 0}, 45},
    {"loadgame", {{1357, 480}, {1010, 480}, {1357, 300}, {1047, 300}}, 4, {1010, 300}, 347, {964, -32, 272, -32}, 515,
     667, {0.6875f, 0.203125f, 0.296875f}, 617, {{1352, 472}, {1010, 472}, {1352, 120}, {1010, 120}}, 4,
     {1152, -20, 428, 0}, 45},
    {"timeattack", {{1066, 300}, {712, 300}, {1066, 144}, {762, 144}}, 4, {712, 144}, 354, {726, -32, 140, -32}, 446,
     383, {0.0f, 0.4375f, 0.71875f}, 383, {{1058, 290}, {512, 290}, {1058, 12}, {512, 12}}, 4, {760, -32, 212, 0},
     79},
    {"scoreattack", {{1066, 144}, {762, 144}, {1066, 6}, {804, 6}}, 4, {762, 6}, 304, {572, 32, -84, 0}, 478, 629,
     {0.078125f, 0.125f, 0.34375f}, 629, {{1352, 364}, {512, 364}, {1352, 12}, {512, 12}}, 4, {888, 32, 64, 0}, 79},
    {"gallery", {{1357, 300}, {1066, 300}, {1357, 6}, {1066, 6}}, 4, {1066, 6}, 291, {1062, -24, 16, 0}, 421, 570,
     {0.015625f, 0.640625f, 0.328125f}, 570, {{1352, 290}, {780, 290}, {1352, 12}, {780, 12}}, 4, {1308, 0, 40, 40},
     206},
    {"achievements", {{916, 672}, {808, 482}, {1242, 482}}, 3, {808, 482}, 434, {750, -8, 449, -36}, 512, 512,
     {0.171875f, 0.15625f, 0.5625f}, 512, {{920, 660}, {822, 490}, {1208, 490}, {822, 384}, {1208, 384}}, 5,
     {960, 0, 444, 20}, 164},
    {"settings", {{914, 672}, {772, 762}, {810, 480}, {562, 762}, {652, 480}}, 5, {562, 480}, 352,
     {650, -8, 518, -24}, 192, 390, {0.078125f, 0.125f, 0.359375f}, 390,
     {{902, 669}, {756, 755}, {800, 490}, {571, 755}, {657, 490}}, 5, {604, -20, 580, 0}, 174},
    {"credits", {{767, 762}, {1072, 584}, {1172, 762}}, 3, {767, 584}, 405, {838, 8, 515, -24}, 282, 269,
     {0.515625f, 0.109375f, 0.3125f}, 269, {{1160, 755}, {752, 755}, {1160, 384}, {752, 384}}, 4, {848, -20, 708, 0},
     45},
    {"quitgame", {{1357, 480}, {1357, 762}, {1232, 480}, {1170, 762}, {1072, 584}}, 5, {1072, 480}, 285,
     {870, -8, 81, 20}, 514, 665, {0.09375f, 0.1875f, 0.3125f}, 665,
     {{1085, 768}, {1085, 584}, {1352, 768}, {1252, 490}, {1352, 490}}, 5, {1254, -20, 676, 0}, 80},
};

struct BackdropFrame {
    float s, y0;
    // What the screen shows of the page, in page units: its whole width
    // (the page spans the screen's), and its height less what a screen
    // wider than the page crops above and below.
    float left, top, right, bottom;
    float X(float x) const { return x * s; }
    float Y(float y) const { return y0 + y * s; }
};

// The page's gutter: the panels stop this far short of the screen's edges,
// and so do the captions.
constexpr float backdrop_GUTTER = 8.0f;

BackdropFrame backdrop_Frame(float s, const MainMenuLayout& layout)
{
    BackdropFrame frame{s, layout.bandTop, 0.0f, 0.0f, 768.0f, 768.0f};
    if (s > 0.0f) {
        frame.right = layout.width / s;
        frame.top = std::max(0.0f, -layout.bandTop / s);
        frame.bottom = std::min(768.0f, (layout.height - layout.bandTop) / s);
    }
    return frame;
}

// The start of a span of that size which slides by `slide`, moved as little
// as it takes to keep the span within low..high over the whole slide.
float backdrop_FitSpan(float start, float slide, float size, float low, float high)
{
    const float first = start + std::min(slide, 0.0f), last = start + std::max(slide, 0.0f) + size;
    if (last > high)
        return start - (last - high);
    if (first < low)
        return start + (low - first);
    return start;
}

TextureRecord* backdrop_Picture(const char* prefix, const char* key)
{
    char name[TEXTURE_NAME_SIZE];
    TEXT_Format(name, sizeof(name), "%s%s.png", prefix, key);
    return menu_FindTexture(name, TEXTURE_MENU);
}

// The outline as a screen-space triangle strip for the stencil mask.
void backdrop_MakeMask(const BackdropFrame& frame, const OutlinePoint* points, int count, ScreenVertex* out)
{
    for (int i = 0; i < count; i++)
        out[i] = ScreenVertex{frame.X(points[i].x), frame.Y(points[i].y), 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

} // namespace

// The entry's background and tinted character, clipped to its panel; the
// character shifts with the emphasis a.
static void menu_DrawEntryPanel(const BackdropEntry& entry, const BackdropFrame& frame, float a)
{
    ScreenVertex mask[7];
    backdrop_MakeMask(frame, entry.panel, entry.panelCount, mask);
    if (const TextureRecord* background = backdrop_Picture("mainmenu_background_", entry.key)) {
        const float width = entry.backgroundWidth * frame.s;
        const float height = background->imageWidth
                                 ? width * float(background->imageHeight) / float(background->imageWidth)
                                 : 0.0f;
        RENDERER_DrawQuad(background, frame.X(entry.background.x), frame.Y(entry.background.y), RENDER_SIZE,
                          double(width), double(height), RENDER_MASK, mask, RENDER_MASKCOUNT, entry.panelCount,
                          RENDER_END);
    }
    if (const TextureRecord* character = backdrop_Picture("mainmenu_sidegraphic_", entry.key))
        RENDERER_DrawQuad(character, frame.X(entry.character.x + entry.character.dx * a),
                          frame.Y(entry.character.y + entry.character.dy * a), RENDER_SIZE,
                          double(entry.characterWidth * frame.s), double(entry.characterHeight * frame.s), RENDER_MASK,
                          mask, RENDER_MASKCOUNT, entry.panelCount, RENDER_TECHNIQUE, "MainMenu_ColorOverlay",
                          RENDER_FLOAT1, double(entry.tint[0]), RENDER_FLOAT2, double(entry.tint[1]), RENDER_FLOAT3,
                          double(entry.tint[2]), RENDER_FLOAT4, 1.0, RENDER_END);
}

// The emphasised entry's untinted character breaking out of its panel, and
// its caption, both at opacity a.
static void menu_DrawEntrySideArt(const BackdropEntry& entry, const BackdropFrame& frame, float a)
{
    ScreenVertex mask[7];
    backdrop_MakeMask(frame, entry.breakOut, entry.breakOutCount, mask);
    if (const TextureRecord* character = backdrop_Picture("mainmenu_sidegraphic_", entry.key))
        RENDERER_DrawQuad(character, frame.X(entry.character.x + entry.character.dx * a),
                          frame.Y(entry.character.y + entry.character.dy * a), RENDER_SIZE,
                          double(entry.characterWidth * frame.s), double(entry.sideCharacterHeight * frame.s),
                          RENDER_ALPHA, double(a), RENDER_MASK, mask, RENDER_MASKCOUNT, entry.breakOutCount,
                          RENDER_END);
    // The caption keeps its point and height while it fits the page; a
    // caption wider than the room its point leaves before the gutter moves
    // in, and one too large for the page is also made smaller.
    if (const TextureRecord* text = backdrop_Picture("mainmenu_sidetext_", entry.key)) {
        const MovingPoint& at = entry.sideText;
        float height = entry.sideTextHeight;
        float width = menu_PictureWidth(text, height);
        const float roomX = frame.right - frame.left - 2.0f * backdrop_GUTTER - std::fabs(at.dx);
        const float roomY = frame.bottom - frame.top - 2.0f * backdrop_GUTTER - std::fabs(at.dy);
        if (width > 0.0f && height > 0.0f) {
            const float fit = std::max(0.0f, std::min({1.0f, roomX / width, roomY / height}));
            width *= fit;
            height *= fit;
        }
        const float x = backdrop_FitSpan(at.x, at.dx, width, frame.left + backdrop_GUTTER,
                                         frame.right - backdrop_GUTTER);
        const float y = backdrop_FitSpan(at.y, at.dy, height, frame.top + backdrop_GUTTER,
                                         frame.bottom - backdrop_GUTTER);
        RENDERER_DrawQuad(text, frame.X(x + at.dx * a), frame.Y(y + at.dy * a), RENDER_SIZE,
                          double(width * frame.s), double(height * frame.s), RENDER_ALPHA, double(a), RENDER_END);
    }
}

void menu_DrawMainMenuBackdrop(float scale)
{
    const MainMenuLayout layout = menu_GetMainMenuLayout();
    const BackdropFrame frame = backdrop_Frame(scale, layout);

    // The emphasised entry follows the highlight of "Main menu": the art of
    // the row being left fades out over 6 ticks, the art of the row being
    // reached fades in over the next 6.
    float emphasis = 0.0f;
    uint32_t entry = MENU_NONE;
    if (const CMenu* main = MENU_FindMenuByName("Main menu")) {
        const float timer = float(main->GetHighlightTimer());
        switch (main->GetHighlightState()) {
        case HIGHLIGHT_ARRIVING_NO_FADE:
        case HIGHLIGHT_STEADY:
            emphasis = 1.0f;
            entry = main->GetSelectedIndex();
            break;
        case HIGHLIGHT_ARRIVING:
            emphasis = EASE_OutQuint(6.0f - timer, 6.0f, 0.0f, 1.0f);
            entry = main->GetSelectedIndex();
            break;
        default:
            emphasis = EASE_InQuint(timer, 6.0f, 0.0f, 1.0f);
            if (main->GetPreviousIndex() != main->GetItemCount())
                entry = main->GetPreviousIndex();
            break;
        }
    }

    for (uint32_t i = 0; i < 9; i++)
        menu_DrawEntryPanel(backdrop_ENTRIES[i], frame, i == entry ? emphasis : 0.0f);

    if (const TextureRecord* picture = menu_FindTexture("mainmenu_frame.png", TEXTURE_MENU))
        menu_DrawPicture(picture, 0.0f, layout.bandTop, layout.bandHeight);

    // Bars above and below the band; off screen when the band is cropped.
    if (layout.bandTop > 0.0f) {
        const float r = 0.0625f, g = 0.05859375f, b = 0.08203125f;
        menu_DrawColorQuad(0.0f, 0.0f, layout.width, layout.bandTop, r, g, b, 1.0f);
        menu_DrawColorQuad(0.0f, menu_DisplayHeight() - layout.bandTop, layout.width, layout.bandTop, r, g, b, 1.0f);
    }

    if (entry < 9)
        menu_DrawEntrySideArt(backdrop_ENTRIES[entry], frame, emphasis);
}
