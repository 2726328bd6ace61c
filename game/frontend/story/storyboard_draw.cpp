// A storyboard on screen: the panel in the upper part (16:9 wide, its
// bottom on the area's bottom or panning down), its effects, and the
// speaker and text in the black band below.
#include "game/frontend/story/storyboard.h"

#include "core/game.h"
#include "core/input.h"
#include "core/random.h"
#include "core/renderer.h"
#include "core/speaker.h"
#include "core/texture.h"
#include "game/frontend/font.h"

#include <cmath>
#include <cstring>

// A flat, untextured rectangle in pixels with the given colour and alpha.
static void storyboard_Quad(float x, float y, float width, float height, float r, float g, float b, float alpha)
{
    RENDERER_DrawQuad(nullptr, x, y, RENDER_SIZE, double(width), double(height), RENDER_COLOR, double(r), double(g),
                      double(b), RENDER_ALPHA, double(alpha), RENDER_END);
}

// Draws the wrapped text, at most count characters of it, line under line.
void storyboard_DrawTypedText(const char* text, uint32_t count, float x, float y, float wrapWidth, float alpha)
{
    const Font* font = FONT_GetDefaultFont();
    if (!font)
        return;
    // Wrap width and scale are given in the 768-high frame; multiplying by display height over 768
    // turns them into pixels for the wrapper.
    const float screen = float(RENDERER_GetDisplayHeight()) / 768.0f;
    std::vector<FontLine> lines;
    FONT_WrapText(font, text, wrapWidth * screen, 1.125f * screen, lines, 0);
    // The character budget runs across wrapped lines: with count 10 and lines "Hello" and "world
    // again", 5 characters go to the first line and "world" to the second, and the loop stops once
    // the budget is 0.
    uint32_t left = count;
    for (size_t i = 0; i < lines.size() && left > 0; i++) {
        char shown[FONT_LINE_SIZE];
        const size_t length = strlen(lines[i].text);
        const size_t n = length < left ? length : left;
        memcpy(shown, lines[i].text, n);
        shown[n] = 0;
        left -= uint32_t(n);
        RENDERER_DrawText(shown, x, y + float(i) * float(font->height) * 1.125f, RENDER_4_3, RENDER_FONT, font,
                          RENDER_SCALE, 1.125, RENDER_ALPHA, double(alpha), RENDER_END);
    }
}

void STORYBOARD_Draw()
{
    const StoryboardPlayback& play = STORYBOARD_GetPlayback();
    if (play.state == 0)
        return;
    const float width = float(RENDERER_GetDisplayWidth()), height = float(RENDERER_GetDisplayHeight());
    // The opening tick and the black hold before the target cover the whole display in black.
    if (play.state == 1 || play.state == 7) {
        storyboard_Quad(0, 0, width, height, 0, 0, 0, 1);
        return;
    }
    // The panel is the display height's 16:9 width, centred (x0 goes negative on narrower
    // displays). P is the top of the text band, 800 at 1080 high.
    const float W = std::round(height * 16.0f / 9.0f);
    const float P = std::round(height * 0.7407407f);
    const float x0 = (width - height * 16.0f / 9.0f) / 2;
    const StoryboardLine* line = storyboard_GetCurrentLine();
    const TextureRecord* panel = line ? TEXTURE_FindTexture(line->image, TEXTURE_LOADING) : nullptr;
    float x = x0, y = 0, panelWidth = W, panelHeight = 0;
    if (panel && panel->imageWidth) {
        // Keeps the image's aspect at width W. Without a pan the panel's bottom sits on P. A pan
        // moves y from 0 to P minus panelHeight: a 1200-high panel at P 800 slides from 0 up to
        // -400.
        panelHeight = W * float(panel->imageHeight) / float(panel->imageWidth);
        y = play.pan && play.panLength ? float(play.panPosition) / float(play.panLength) * (P - panelHeight)
                                       : P - panelHeight;
        if (play.shake) {
            // Shaking enlarges the panel by 16 pixels per 1080 of height and moves it up and left
            // by a random part of the same reach each frame.
            const float grow = std::trunc(height / 1080.0f * 16.0f);
            const float reach = 16.0f * height / 1080.0f;
            panelWidth += grow;
            panelHeight += grow;
            x -= reach * float(RANDOM_Rand()) / 32767.0f;
            y -= reach * float(RANDOM_Rand()) / 32767.0f;
        }
        RENDERER_DrawQuad(panel, x, y, RENDER_SIZE, double(panelWidth), double(panelHeight), RENDER_END);
    } else if (const Font* font = FONT_GetFont(4)) {
        const char* missing = "ARTWORK FORTHCOMING";
        const float textWidth = FONT_GetScaledStringWidth(font, missing, 1.5f, 0);
        RENDERER_DrawText(missing, 512.0f - textWidth / 2, 256.0f - 1.5f * float(font->height), RENDER_4_3,
                          RENDER_FONT, font, RENDER_SCALE, 1.5, RENDER_END);
    }
    // During a fade to the next panel, that panel is drawn over the current one in the same
    // rectangle, growing opaque as transition goes from 0 to 30.
    if (play.fadeToNext && panel)
        if (const StoryboardLine* next = storyboard_GetNextPlainLine())
            if (const TextureRecord* nextPanel = TEXTURE_FindTexture(next->image, TEXTURE_LOADING))
                RENDERER_DrawQuad(nextPanel, x, y, RENDER_SIZE, double(panelWidth), double(panelHeight), RENDER_ALPHA,
                                  double(float(play.transition) / 30.0f), RENDER_END);
    // The red light covers the panel area above P and pulses with |sin|, peaking at alpha 0.5
    // every 90 ticks.
    if (play.redLight)
        storyboard_Quad(0, 0, width, P, 1, 0, 0,
                        0.5f * std::fabs(std::sin(float(GAME_GetTicks()) * 6.2831853f / 180.0f)));
    // The black text band covers everything below P, including any part of a shaken or panned
    // panel that reaches it.
    storyboard_Quad(0, P, width, height - P, 0, 0, 0, 1);
    // No speaker or text during the fade in.
    if (play.state == 2 || !line)
        return;

    // In state 6 the text fades with the delay, from 14/15 to nothing over 15 ticks; the speaker's
    // name fades along only when the next panel fades in.
    const float alpha = play.state == 6 ? float(14 - int32_t(play.delay)) / 15.0f : 1.0f;
    const Font* font = FONT_GetDefaultFont();
    if (const SpeakerDefinition* speaker = SPEAKER_FindSpeaker(line->speaker))
        RENDERER_DrawText(speaker->display, 32.0f, 579.0f, RENDER_4_3, RENDER_FONT, font, RENDER_SCALE, 1.5,
                          RENDER_COLOR, double(speaker->color[0]), double(speaker->color[1]), double(speaker->color[2]),
                          RENDER_ALPHA, double(play.fadeToNext ? alpha : 1.0f), RENDER_END);
    storyboard_DrawTypedText(line->text, play.charactersShown, 32.0f, 638.0f, 960.0f, alpha);

    // The next and skip prompt appears only while waiting in state 5, set 16 scaled pixels from
    // the right edge at the bottom.
    if (play.state == 5 && font) {
        const float s = height / 768.0f;
        const char* prompt = INPUT_IsGamepadActive() ? "A: Next    B: Skip" : "SPACE: Next    ESC: Skip";
        RENDERER_DrawText(prompt, width - 16 * s - FONT_GetScaledStringWidth(font, prompt, s, 0),
                          height - s * (float(font->height) + 4), RENDER_FONT, font, RENDER_SCALE, double(s),
                          RENDER_ALPHA, 0.75, RENDER_END);
    }
}
