// Bitmap fonts for all text on screen. Each font of a "fontdef" file is a
// list of glyph rectangles on one texture; at start-up every font gets a
// uniform scale that maps its tallest glyph to its line height, and a
// 256 x 256 kerning table measured from the glyph pixels. Five fixed slots
// give the rest of the game its fonts. The renderer draws the glyphs
// (RENDERER_DrawText); this module measures, aligns and wraps text.
//
// Text is a NUL-terminated byte string. After FONT_ProcessColorCodes, byte
// 28 followed by one colour character marks a colour change ('-' returns to
// the caller's colour); the two bytes have no width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextureRecord;

constexpr int FONT_NUM_SLOTS = 5;
constexpr int FONT_LINE_SIZE = 128;
constexpr char FONT_COLOR_MARK = 28;

struct Font {
    char name[128];
    TextureRecord* texture; // the glyph sheet; null when not loaded
    uint8_t defined[256];
    uint32_t glyphX[256];
    uint32_t glyphY[256];
    uint32_t glyphWidth[256];
    uint32_t glyphHeight[256];
    uint8_t kernFlag[256];      // the glyph takes part in automatic kerning
    float kerning[256][256];    // [first][second], already scaled
    float spaceWidth;           // scaled after loading
    uint32_t lineHeight;        // while loading the tallest glyph; then equal to height
    uint32_t height;            // the line height the font is normalised to
    float scale;                // height / tallest glyph
    int32_t baseKerning;
};

// One wrapped line.
struct FontLine {
    char text[FONT_LINE_SIZE];
};

// Start-up: reads every "fontdef" file, computes scales and kerning, fills
// the slots. The glyph sheets must be loaded before (texture precache).
void FONT_Construct();
void FONT_Destruct();
// Slot 0-4 (not checked); null when no font has the slot's name.
Font* FONT_GetFont(int32_t slot);
Font* FONT_GetDefaultFont();
// The first font of that name (ignoring case), or null.
Font* FONT_FindFont(const char* name);
int32_t FONT_GetNumFonts();

// Glyph width / height x scale; 0 without a glyph.
float FONT_GetCharWidth(const Font* font, uint8_t c);
float FONT_GetCharHeight(const Font* font, uint8_t c);
float FONT_GetKerningAmount(const Font* font, uint8_t first, uint8_t second);
// Measuring modes: 0 kerning, 1 no kerning, 2 no kerning around digits.
float FONT_GetStringWidth(const Font* font, const char* text, int32_t mode);
float FONT_GetScaledStringWidth(const Font* font, const char* text, float scale, int32_t mode);
// The top-left at which to draw the text so that (x, y) is the point named
// by the alignment, 3 x vertical + horizontal (0 top-left, 4 centre, 8
// bottom-right); above 8 leaves the outputs unwritten.
void FONT_GetAlignedTextPosition(const Font* font, const char* text, float x, float y, float* outX, float* outY,
                                 float scale, uint32_t alignment, int32_t mode);
// "^c" followed by '-' or a known colour character becomes byte 28 and that
// character, in place.
void FONT_ProcessColorCodes(char* text);
// Appends the wrapped lines of the text (a colour in force carries over to
// the next line). Each line holds at most 127 characters: text beyond that
// is cut.
void FONT_WrapText(const Font* font, const char* text, float maxWidth, float scale, std::vector<FontLine>& lines,
                   int32_t mode);

// The text in lines no wider than the room at the scale, every character
// kept (an error's reason, a notice): a line break in the text starts a new
// line, words wrap, and a word wider than the room (a long path) is broken
// where the room ends. FONT_WrapText serves the tips and storyboards, whose
// lines it keeps within 127 characters and never breaks inside a word.
std::vector<std::string> FONT_WrapWhole(const Font* font, const char* text, float room, float scale, int32_t mode);

// Reads the fonts of the open tokenizer file (fontdef).
void font_ParseFont(const char* fileName);
// The scale and kerning of a font just read (FONT_Construct's second step).
void font_FinishFont(Font& font);
