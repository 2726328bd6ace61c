// The achievements page: the list of achievements that the overlay would
// show, drawn by the game over its current screen on the virtual 1024 x 768
// screen, ten rows at a time.
#include "game/frontend/steam/achievements.h"

#include "core/input.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/frontend/font.h"
#include "services/services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Both opening the page and asking whether it is open go through the services layer under this
// name, so the open state is held there, not in this file.
constexpr const char* PAGE = "achievements";
constexpr int32_t ROWS = 10;
// The panel is centred on the 1024 x 768 screen, spanning 112 to 912 across and 56 to 712 down.
constexpr float LEFT = 112.0f, TOP = 56.0f, WIDTH = 800.0f, HEIGHT = 656.0f;
// Ten rows of 52 from 136 end at 656, which leaves room above the footer line at 678.
constexpr float ROW_TOP = 136.0f, ROW_HEIGHT = 52.0f;
// Text runs from 176 to 888, giving 712 units for a description.
constexpr float TEXT_LEFT = LEFT + 64.0f, TEXT_RIGHT = LEFT + WIDTH - 24.0f;

constexpr uint16_t KEY_ESCAPE = 1, KEY_UP = 200, KEY_PAGEUP = 201, KEY_DOWN = 208, KEY_PAGEDOWN = 209;
constexpr uint16_t PAD_UP = 266, PAD_DOWN = 267, PAD_B = 277;

// The first table index shown. OpenPage resets it to 0 and achievements_Scroll keeps it between 0
// and 59.
int32_t achievements_pageTop;

struct Colour {
    double red, green, blue;
};
constexpr Colour WHITE{1.0, 1.0, 1.0}, GREY{0.62, 0.66, 0.74}, LIT{0.45, 1.0, 0.5}, DIM{0.5, 0.5, 0.55};

// The top index is clamped to the range 0 to ACHIEVEMENTS_COUNT - ROWS. Example: top 55 plus Page
// Down (10) gives 65, which is clamped to 59, so the last page shows rows 59 to 68.
void achievements_Scroll(int32_t rows)
{
    achievements_pageTop = std::clamp(achievements_pageTop + rows, 0, std::max(0, ACHIEVEMENTS_COUNT - ROWS));
}

// Coordinates are in the 4:3 virtual screen, not in pixels.
void achievements_Quad(float x, float y, float width, float height, const Colour& colour, double alpha)
{
    RENDERER_DrawQuad(nullptr, x, y, RENDER_4_3, RENDER_SIZE, double(width), double(height), RENDER_COLOR,
                      colour.red, colour.green, colour.blue, RENDER_ALPHA, alpha, RENDER_END);
}

// The text at that line height, its left edge at x (or, right-aligned, its
// right edge), cut with "..." where it would pass maxWidth.
void achievements_Text(int32_t slot, const char* text, float x, float y, float height, const Colour& colour,
                       bool rightAligned = false, float maxWidth = 0.0f)
{
    const Font* font = FONT_GetFont(slot);
    // A missing font or a line height of 0 draws nothing, which also avoids dividing by zero
    // below.
    if (!font || font->lineHeight == 0)
        return;
    // Example: a 24-unit line in a font 48 units high draws at scale 0.5.
    const float scale = height / float(font->lineHeight);
    char shown[160];
    TEXT_Copy(shown, text);
    if (maxWidth > 0.0f && FONT_GetScaledStringWidth(font, shown, scale, 0) > maxWidth) {
        size_t length = strlen(shown);
        // The loop writes "..." at the current end and measures the result; while it is still too
        // wide, it drops one byte and tries again. If even "..." alone does not fit, shown ends up
        // empty.
        while (length > 0) {
            snprintf(shown + length, sizeof(shown) - length, "...");
            if (FONT_GetScaledStringWidth(font, shown, scale, 0) <= maxWidth)
                break;
            shown[--length] = 0;
        }
    }
    // The width is measured after the cut, so the right edge lands on x.
    if (rightAligned)
        x -= FONT_GetScaledStringWidth(font, shown, scale, 0);
    RENDERER_DrawText(shown, x, y, RENDER_FONT, font, RENDER_4_3, RENDER_SCALE, double(scale), RENDER_COLOR,
                      colour.red, colour.green, colour.blue, RENDER_END);
}

void achievements_DrawRow(const Achievement& row, float y)
{
    const bool unlocked = row.achieved != 0;
    // The badge: lit for an unlocked achievement.
    achievements_Quad(LEFT + 24.0f, y + 8.0f, 24.0f, 24.0f, unlocked ? LIT : DIM, unlocked ? 1.0 : 0.5);
    // Reads "LOCKED" or "UNLOCKED" followed by the local date; the date is left off when the
    // unlock time is 0 or the conversion fails.
    char status[64] = "LOCKED";
    if (unlocked) {
        const time_t when = time_t(row.unlockTime);
        tm local{};
        char date[32] = "";
        if (row.unlockTime && localtime_r(&when, &local))
            strftime(date, sizeof(date), " %Y-%m-%d", &local);
        snprintf(status, sizeof(status), "UNLOCKED%s", date);
    }
    achievements_Text(0, status, TEXT_RIGHT, y + 2.0f, 20.0f, unlocked ? LIT : DIM, true);
    const char* name = row.name[0] ? row.name : row.apiName;
    // The name is held to 512 units, which leaves 200 units for the right-aligned status on the
    // same line.
    achievements_Text(0, name, TEXT_LEFT, y, 24.0f, unlocked ? WHITE : GREY, false, TEXT_RIGHT - TEXT_LEFT - 200.0f);
    // A hidden achievement shows its real description only once it is unlocked.
    const char* description = row.hidden && !unlocked ? "Hidden until it is unlocked." : row.description;
    achievements_Text(0, description, TEXT_LEFT, y + 26.0f, 18.0f, GREY, false, TEXT_RIGHT - TEXT_LEFT);
}

} // namespace

void ACHIEVEMENTS_OpenPage()
{
    achievements_pageTop = 0;
    SERVICES_ActivateOverlay(PAGE);
}

bool ACHIEVEMENTS_IsPageOpen()
{
    return SERVICES_IsOverlayPageOpen(PAGE);
}

int32_t ACHIEVEMENTS_GetPageTop()
{
    return achievements_pageTop;
}

bool ACHIEVEMENTS_HandlePageInput(const InputEvent& event)
{
    // Returns whether the event was consumed; with the page closed, nothing is consumed.
    if (!ACHIEVEMENTS_IsPageOpen())
        return false;
    switch (event.type) {
    // Releases pass through so that controls held before the page opened can end.
    case INPUTEVENT_RELEASED:
        return false;
    case INPUTEVENT_WHEEL:
        // A wheel code of 1 scrolls up and any other code scrolls down.
        achievements_Scroll(event.code == 1 ? -1 : 1);
        return true;
    case INPUTEVENT_PRESSED:
    case INPUTEVENT_HELD:
        // Closing reacts to a press only, while the scroll keys also repeat when held.
        if (event.type == INPUTEVENT_PRESSED && (event.code == KEY_ESCAPE || event.code == PAD_B)) {
            SERVICES_CloseOverlay();
            SOUND_PlaySoundEffect("menu_deactivate.wav", nullptr, 1.0f, 40, 2, 3, 0);
        } else if (event.code == KEY_UP || event.code == PAD_UP) {
            achievements_Scroll(-1);
        } else if (event.code == KEY_DOWN || event.code == PAD_DOWN) {
            achievements_Scroll(1);
        } else if (event.code == KEY_PAGEUP) {
            achievements_Scroll(-ROWS);
        } else if (event.code == KEY_PAGEDOWN) {
            achievements_Scroll(ROWS);
        }
        return true;
    // Event types with no action here are still swallowed while the page is open.
    default:
        return true;
    }
}

void ACHIEVEMENTS_DrawPage()
{
    // A null screen rect skips drawing as well.
    const ScreenRect* r = RENDERER_GetScreenRect();
    if (!ACHIEVEMENTS_IsPageOpen() || !r)
        return;
    // The screen below stays in view, darkened.
    RENDERER_DrawQuad(nullptr, float(r->left), float(r->top), RENDER_SIZE, double(r->right - r->left),
                      double(r->bottom - r->top), RENDER_COLOR, 0.0, 0.0, 0.0, RENDER_ALPHA, 0.6, RENDER_END);
    achievements_Quad(LEFT, TOP, WIDTH, HEIGHT, Colour{0.06, 0.07, 0.11}, 0.92);
    achievements_Quad(LEFT, TOP + 64.0f, WIDTH, 2.0f, GREY, 0.6);

    // The count reads the table, so it changes as unlocks arrive.
    int32_t unlocked = 0;
    for (int32_t i = 0; i < ACHIEVEMENTS_COUNT; ++i)
        if (const Achievement* row = ACHIEVEMENTS_GetAchievement(i); row && row->achieved)
            ++unlocked;
    achievements_Text(2, "ACHIEVEMENTS", LEFT + 24.0f, TOP + 16.0f, 36.0f, WHITE);
    char count[64];
    snprintf(count, sizeof(count), "%d OF %d UNLOCKED", int(unlocked), int(ACHIEVEMENTS_COUNT));
    achievements_Text(2, count, TEXT_RIGHT, TOP + 26.0f, 22.0f, unlocked ? LIT : GREY, true);

    // Indices past the table give null and leave their slot empty.
    for (int32_t i = 0; i < ROWS; ++i)
        if (const Achievement* row = ACHIEVEMENTS_GetAchievement(achievements_pageTop + i))
            achievements_DrawRow(*row, ROW_TOP + float(i) * ROW_HEIGHT);

    char footer[96];
    // Example: with top 59 the footer reads "60-69 of 69".
    const int32_t last = std::min(achievements_pageTop + ROWS, ACHIEVEMENTS_COUNT);
    snprintf(footer, sizeof(footer), "%d-%d of %d", int(achievements_pageTop + 1), int(last),
             int(ACHIEVEMENTS_COUNT));
    achievements_Text(0, footer, LEFT + 24.0f, TOP + HEIGHT - 34.0f, 20.0f, GREY);
    achievements_Text(0, INPUT_IsGamepadActive() ? "D-PAD: Scroll   B: Close" : "UP/DOWN: Scroll   ESC: Close",
                      TEXT_RIGHT, TOP + HEIGHT - 34.0f, 20.0f, WHITE, true);
}
