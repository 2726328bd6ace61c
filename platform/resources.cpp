/*
 * Paints the splash bitmap and the window icon in memory as 24-bit RGB SDL surfaces, with no image
 * files. Every pixel is written by the small helpers below, which clip to the surface. The splash
 * is a night sky with a fixed star pattern, a ground line, a word of block letters from a 5 × 7
 * glyph table with a dark shadow behind them, and a loading bar; the icon puts the first glyph on
 * the same sky gradient.
 */
#include "platform/resources.h"

#include <SDL.h>

#include <cstdint>
#include <initializer_list>

namespace {

// The letters of the name, 5 x 7 cells each, top row first.
struct Glyph {
    // Six characters per row: five cells plus the string literal's terminating null.
    char rows[7][6];
};

const Glyph resource_GLYPHS[] = {
    {{".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}}, // Q
    {{"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}}, // U
    {{".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}}, // A
    {{"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}}, // R
    {{"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}}, // N
};

struct Colour {
    int r, g, b;
};

// Integer blend from a (numerator 0) to b (numerator equal to denominator), truncated toward zero;
// Mix({255,214,64}, {236,96,24}, 3, 6) gives r = 255 − 57/6 = 246, g = 214 − 354/6 = 155, b = 64 −
// 120/6 = 44.
Colour resource_Mix(Colour a, Colour b, int numerator, int denominator)
{
    return {a.r + (b.r - a.r) * numerator / denominator, a.g + (b.g - a.g) * numerator / denominator,
            a.b + (b.b - a.b) * numerator / denominator};
}

void resource_Put(SDL_Surface* surface, int x, int y, Colour c)
{
    // Off-surface pixels are dropped silently, so callers may draw partly outside the surface,
    // like the shadow's offset letters.
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return;
    // Three bytes per pixel in red, green, blue order, as the RGB24 format of these surfaces lays
    // them out.
    uint8_t* pixel = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 3;
    pixel[0] = uint8_t(c.r);
    pixel[1] = uint8_t(c.g);
    pixel[2] = uint8_t(c.b);
}

void resource_FillRect(SDL_Surface* surface, int x, int y, int w, int h, Colour c)
{
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            resource_Put(surface, column, row, c);
}

// One lit cell of a letter: a tile with a light top-left edge and a dark
// bottom-right edge, its face shaded from top to bottom of the letter.
void resource_DrawCell(SDL_Surface* surface, int x, int y, int cell, Colour face, Colour light, Colour dark)
{
    // The bevel is an eighth of the cell and at least one pixel: 16 gives 2, 4 gives 1.
    const int edge = cell / 8 > 0 ? cell / 8 : 1;
    resource_FillRect(surface, x, y, cell, cell, face);
    resource_FillRect(surface, x, y, cell, edge, light);
    resource_FillRect(surface, x, y, edge, cell, light);
    // The dark edges go on last, so they cover the light ones at the top-right and bottom-left
    // corners.
    resource_FillRect(surface, x, y + cell - edge, cell, edge, dark);
    resource_FillRect(surface, x + cell - edge, y, edge, cell, dark);
}

void resource_DrawGlyph(SDL_Surface* surface, const Glyph& glyph, int x, int y, int cell, bool shadow)
{
    const Colour top = {255, 214, 64}, bottom = {236, 96, 24}, shadowColour = {10, 6, 24};
    for (int row = 0; row < 7; ++row) {
        // Row 0 gets the top colour and row 6 the bottom one, so the shading spans the letter's
        // height.
        const Colour face = resource_Mix(top, bottom, row, 6);
        const Colour light = resource_Mix(face, {255, 255, 255}, 1, 2);
        const Colour dark = resource_Mix(face, {0, 0, 0}, 1, 2);
        for (int column = 0; column < 5; ++column) {
            if (glyph.rows[row][column] != '#')
                continue;
            const int cx = x + column * cell, cy = y + row * cell;
            if (shadow)
                resource_FillRect(surface, cx, cy, cell, cell, shadowColour);
            else
                resource_DrawCell(surface, cx, cy, cell, face, light, dark);
        }
    }
}

SDL_Surface* resource_NewSurface(int width, int height)
{
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
}

} // namespace

SDL_Surface* RESOURCE_CreateSplashBitmap()
{
    SDL_Surface* surface = resource_NewSurface(RESOURCE_SPLASH_WIDTH, RESOURCE_SPLASH_HEIGHT);
    if (!surface)
        return nullptr;
    // The surface is locked while its pixels are written directly.
    SDL_LockSurface(surface);
    // A night sky: deep blue at the top to violet at the horizon, with a
    // faint grid of stars.
    for (int y = 0; y < RESOURCE_SPLASH_HEIGHT; ++y) {
        const Colour sky = resource_Mix({8, 10, 40}, {70, 24, 88}, y, RESOURCE_SPLASH_HEIGHT - 1);
        for (int x = 0; x < RESOURCE_SPLASH_WIDTH; ++x) {
            // A fixed arithmetic pattern rather than random numbers, so the stars are the same
            // every run; y < 300 keeps them above the ground.
            const bool star = ((x * 7919 + y * 104729) % 2053) == 0 && y < 300;
            resource_Put(surface, x, y, star ? Colour{220, 220, 255} : sky);
        }
    }
    // The ground line.
    resource_FillRect(surface, 0, 330, RESOURCE_SPLASH_WIDTH, 3, {236, 96, 24});
    resource_FillRect(surface, 0, 333, RESOURCE_SPLASH_WIDTH, RESOURCE_SPLASH_HEIGHT - 333, {14, 8, 30});

    const int cell = 16, gap = 16;
    const int count = int(sizeof(resource_GLYPHS) / sizeof(resource_GLYPHS[0]));
    // Five glyphs give 5 × 5 × 16 + 4 × 16 = 464 pixels.
    const int width = count * 5 * cell + (count - 1) * gap;
    // y0 = 330 − 112 − 40 = 178, so the letters end 40 pixels above the ground line.
    const int x0 = (RESOURCE_SPLASH_WIDTH - width) / 2, y0 = 330 - 7 * cell - 40;
    // The shadows go first, 6 pixels right and down, so the letters cover them.
    for (bool shadow : {true, false})
        for (int i = 0; i < count; ++i)
            resource_DrawGlyph(surface, resource_GLYPHS[i], x0 + i * (5 * cell + gap) + (shadow ? 6 : 0),
                               y0 + (shadow ? 6 : 0), cell, shadow);
    // A loading bar under the ground line.
    resource_FillRect(surface, 260, 380, 200, 8, {40, 26, 70});
    // The fill is a fixed 120 pixels of the bar's 196-pixel inside, not tied to any progress
    // value.
    resource_FillRect(surface, 262, 382, 120, 4, {255, 214, 64});
    SDL_UnlockSurface(surface);
    return surface;
}

SDL_Surface* RESOURCE_CreateIcon()
{
    SDL_Surface* surface = resource_NewSurface(RESOURCE_ICON_SIZE, RESOURCE_ICON_SIZE);
    if (!surface)
        return nullptr;
    SDL_LockSurface(surface);
    for (int y = 0; y < RESOURCE_ICON_SIZE; ++y)
        resource_FillRect(surface, 0, y, RESOURCE_ICON_SIZE, 1, resource_Mix({8, 10, 40}, {70, 24, 88}, y, 31));
    // At cell size 4 the glyph covers 20 × 28 pixels from (6, 2).
    resource_DrawGlyph(surface, resource_GLYPHS[0], 6, 2, 4, false);
    SDL_UnlockSurface(surface);
    return surface;
}
