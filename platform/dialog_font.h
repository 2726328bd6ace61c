// The typeface of the Play map window, which opens at start-up before the
// renderer and the game's fonts exist: characters 32-126 of DejaVu Sans,
// rasterised when the program is built (data/generator/make_dialog_font.cpp)
// into coverage bytes, 0 clear to 255 covered.
#pragma once

#include <cstdint>

constexpr int DIALOG_FONT_FIRST = 32;
constexpr int DIALOG_FONT_LAST = 126;

struct DialogGlyph {
    uint32_t offset;  // of its coverage rows in DialogFont::coverage
    int32_t width;    // of its coverage, in pixels
    int32_t height;
    int32_t left;     // from the pen to the coverage's left edge
    int32_t top;      // from the line's top to the coverage's top edge
    int32_t advance;  // of the pen, in sixteenths of a pixel
};

struct DialogFont {
    int32_t lineHeight; // ascent and descent, in pixels
    const DialogGlyph* glyphs;
    const unsigned char* coverage;
};

extern const DialogFont DIALOG_FONT;
