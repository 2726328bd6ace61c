/*
 * Loads bitmap fonts from definition files into one vector, derives each font's scale and kerning
 * table, binds the five named slots, and measures, aligns and wraps text with those fonts.
 * FONT_Construct clears the vector, lets DEFINITION_ReadFolder call font_ParseFont for each file,
 * runs font_FinishFont once per font, and only then resolves the slots by name. Slots and
 * FONT_FindFont results point into the vector, so they stay valid only until it is cleared or
 * reallocated. Measuring skips each colour mark together with the byte after it, and reads the
 * per-pair kerning table built at start-up.
 */
#include "game/frontend/font.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/play/content_tables.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

static std::vector<Font> font_fonts;
static Font* font_slots[FONT_NUM_SLOTS];

// Each slot takes the first font with this name, ignoring case; slots 0 and 1 name the same font
// and so resolve to the same record.
static const char* const font_SLOT_NAMES[FONT_NUM_SLOTS] = {"AMA", "AMA", "AMA (uppercase)", "Anime Ace",
                                                            "Badaboom"};
static const char* const font_FUNCTION = "font_ParseFont";

// Parses a value of the form { x, y, width, height, kern }: four numbers each followed by a comma,
// then true or false in any case, then a closing brace. Numbers go through atoi, so a non-numeric
// token reads as 0.
static bool font_ReadGlyph(Font& font, int32_t c, const char* key, const char* value)
{
    if (value[0] != '{') {
        ERROR_FatalError("%s: Expected '{' in \"%s\" definition.", font_FUNCTION, key);
        return false;
    }
    uint32_t numbers[4];
    for (uint32_t& number : numbers) {
        number = uint32_t(atoi(DEFINITION_NextToken()));
        if (!DEFINITION_Expect(",", "%s: Expected ',' in \"%s\" definition.", font_FUNCTION, key))
            return false;
    }
    const char* flag = DEFINITION_NextToken();
    const bool kern = TEXT_EqualNoCase(flag, "true");
    if (!kern && !TEXT_EqualNoCase(flag, "false")) {
        ERROR_FatalError("%s: Expected 'true' or 'false' in \"%s\" definition.", font_FUNCTION, key);
        return false;
    }
    if (!DEFINITION_Expect("}", "%s: Expected '}' in \"%s\" definition.", font_FUNCTION, key))
        return false;
    // Nothing is stored until the closing brace is seen, so a malformed entry leaves the glyph
    // undefined; lineHeight keeps the tallest glyph so far for font_FinishFont.
    font.defined[c] = 1;
    font.glyphX[c] = numbers[0];
    font.glyphY[c] = numbers[1];
    font.glyphWidth[c] = numbers[2];
    font.glyphHeight[c] = numbers[3];
    font.kernFlag[c] = kern ? 1 : 0;
    if (numbers[3] > font.lineHeight)
        font.lineHeight = numbers[3];
    return true;
}

// One property of a font entry; false after a fatal error.
static bool font_ReadProperty(Font& font, const char* fileName)
{
    char key[32];
    TEXT_Copy(key, PARSER_GetToken());
    if (strcmp(DEFINITION_NextToken(), "=") != 0) {
        ERROR_FatalError("%s: Missing \"=\" in font definition for property \"%s\" in file \"%s\"!\n", font_FUNCTION,
                         key, fileName);
        return false;
    }
    char value[PARSER_TOKEN_SIZE];
    TEXT_Copy(value, DEFINITION_NextToken());
    if (TEXT_EqualNoCase(key, "name"))
        TEXT_Copy(font.name, value);
    else if (TEXT_EqualNoCase(key, "texture"))
        font.texture = TEXTURE_FindTexture(value, TEXTURE_GENERAL);
    else if (TEXT_EqualNoCase(key, "spacewidth"))
        font.spaceWidth = float(atof(value));
    else if (TEXT_EqualNoCase(key, "height"))
        font.height = uint32_t(atoi(value));
    else if (TEXT_EqualNoCase(key, "basekerning"))
        font.baseKerning = atoi(value);
    else {
        // A character number; a key that is no number reads as character 0.
        errno = 0;
        const long c = strtol(key, nullptr, 10);
        // strtol stops at the first non-digit, so a key such as 65x reads as 65; keys outside 0 to
        // 255, or too large for long, are fatal.
        if (c < 0 || c > 255 || errno == ERANGE) {
            ERROR_FatalError("%s: \"%s\" is not a valid character number or property in file \"%s\"!", font_FUNCTION,
                             key, fileName);
            return false;
        }
        return font_ReadGlyph(font, int32_t(c), key, value);
    }
    return true;
}

static void font_ResetRecord(Font& font)
{
    memset(&font, 0, sizeof(font));
    font.scale = 1.0f;
}

// Tokens before an opening brace are skipped, except that "clearfonts" empties the font list; then
// key = value properties run until the closing brace, and the record is appended. One heap record
// is reset and reused for each font, and push_back copies it. A fatal error returns without
// appending the record in progress.
void font_ParseFont(const char* fileName)
{
    if (!PARSER_NextToken())
        return;
    // A font record is a quarter of a megabyte: it lives on the heap.
    std::unique_ptr<Font> font(new Font);
    for (;;) {
        font_ResetRecord(*font);
        while (PARSER_GetToken()[0] != '{') {
            if (TEXT_EqualNoCase(PARSER_GetToken(), "clearfonts"))
                font_fonts.clear();
            char last[32];
            TEXT_Copy(last, PARSER_GetToken());
            if (!PARSER_NextToken()) {
                // The last token of the file stands as a key without "=".
                ERROR_FatalError("%s: Missing \"=\" in font definition for property \"%s\" in file \"%s\"!\n",
                                 font_FUNCTION, last, fileName);
                return;
            }
        }
        for (;;) {
            if (!PARSER_NextToken()) {
                // A file that ends inside a record still appends it, with whatever properties were
                // read.
                font_fonts.push_back(*font);
                return;
            }
            if (PARSER_GetToken()[0] == '}')
                break;
            if (!font_ReadProperty(*font, fileName))
                return;
        }
        font_fonts.push_back(*font);
        if (!PARSER_NextToken())
            return;
    }
}

// With height 24 and tallest glyph 32, scale is 0.75: a space width of 8 becomes 6 and every
// kerning amount from the renderer is multiplied by 0.75. It needs all glyphs read, and fills all
// 65536 pairs.
void font_FinishFont(Font& font)
{
    // A font without glyphs keeps scale 1.
    font.scale = font.lineHeight ? float(font.height) / float(font.lineHeight) : 1.0f;
    font.spaceWidth *= font.scale;
    for (int first = 0; first < 256; first++)
        for (int second = 0; second < 256; second++)
            font.kerning[first][second] =
                float(RENDERER_GetKerningAmount(&font, uint8_t(first), uint8_t(second))) * font.scale;
    // Only now: the kerning scan runs over the tallest glyph's rows.
    font.lineHeight = font.height;
}

void FONT_Construct()
{
    font_fonts.clear();
    DEFINITION_ReadFolder("fontdef", font_ParseFont);
    for (Font& font : font_fonts)
        font_FinishFont(font);
    // Slots are bound after every font is finished, so a clearfonts in a later file cannot leave a
    // slot on a dropped font.
    for (int slot = 0; slot < FONT_NUM_SLOTS; slot++)
        font_slots[slot] = FONT_FindFont(font_SLOT_NAMES[slot]);
}

void FONT_Destruct()
{
    // The slots are nulled before the vector is cleared, so none points at a freed record.
    for (Font*& slot : font_slots)
        slot = nullptr;
    font_fonts.clear();
}

Font* FONT_GetFont(int32_t slot)
{
    return slot >= 0 && slot < FONT_NUM_SLOTS ? font_slots[slot] : nullptr;
}

Font* FONT_GetDefaultFont()
{
    return font_slots[0];
}

Font* FONT_FindFont(const char* name)
{
    for (Font& font : font_fonts)
        if (TEXT_EqualNoCase(font.name, name))
            return &font;
    return nullptr;
}

int32_t FONT_GetNumFonts()
{
    return int32_t(font_fonts.size());
}

// Bytes of 128 and above never have a glyph.
static bool font_HasGlyph(const Font* font, uint8_t c)
{
    return c < 128 && font->defined[c];
}

float FONT_GetCharWidth(const Font* font, uint8_t c)
{
    return font_HasGlyph(font, c) ? float(font->glyphWidth[c]) * font->scale : 0.0f;
}

float FONT_GetCharHeight(const Font* font, uint8_t c)
{
    return font_HasGlyph(font, c) ? float(font->glyphHeight[c]) * font->scale : 0.0f;
}

float FONT_GetKerningAmount(const Font* font, uint8_t first, uint8_t second)
{
    return font->kerning[first][second];
}

static bool font_IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// The advance of a glyph followed by next, by the measuring mode.
static float font_Advance(const Font* font, uint8_t c, uint8_t next, int32_t mode)
{
    const float width = FONT_GetCharWidth(font, c);
    switch (mode) {
    case 0:
        return width - font->kerning[c][next];
    case 1:
        return width;
    case 2:
        return font_IsDigit(c) || font_IsDigit(next) ? width : width - font->kerning[c][next];
    default:
        return 0.0f;
    }
}

// Spaces add spaceWidth without a glyph lookup; a colour mark is skipped together with the
// following byte, or alone at the end; bytes without a glyph add nothing. The last glyph is kerned
// against the terminating NUL.
float FONT_GetScaledStringWidth(const Font* font, const char* text, float scale, int32_t mode)
{
    float width = 0.0f;
    if (!font || !text)
        return width; // no fonts are loaded without a renderer
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; p++) {
        if (*p == ' ')
            width += font->spaceWidth * scale;
        else if (*p == FONT_COLOR_MARK) {
            if (p[1])
                p++;
        } else if (font_HasGlyph(font, *p))
            width += font_Advance(font, p[0], p[1], mode) * scale;
    }
    return width;
}

float FONT_GetStringWidth(const Font* font, const char* text, int32_t mode)
{
    return FONT_GetScaledStringWidth(font, text, 1.0f, mode);
}

void FONT_GetAlignedTextPosition(const Font* font, const char* text, float x, float y, float* outX, float* outY,
                                 float scale, uint32_t alignment, int32_t mode)
{
    if (alignment > 8)
        return;
    // Alignment 5 gives horizontal 2 and vertical 1: x moves left by the full string width and y
    // up by half the line height, which after font_FinishFont equals the font's height.
    const uint32_t horizontal = alignment % 3, vertical = alignment / 3;
    *outX = horizontal == 0 ? x : x - FONT_GetScaledStringWidth(font, text, scale, mode) * (horizontal == 1 ? 0.5f : 1.0f);
    const float lineHeight = float(font->lineHeight) * scale;
    *outY = vertical == 0 ? y : y - lineHeight * (vertical == 1 ? 0.5f : 1.0f);
}

void FONT_ProcessColorCodes(char* text)
{
    for (char* p = text; *p; p++) {
        if (p[0] != '^' || (p[1] != 'c' && p[1] != 'C') || !p[2])
            continue;
        if (p[2] != '-' && COLORCODE_GetColor(p[2]) == 0)
            continue;
        p[0] = FONT_COLOR_MARK;
        // Shifting the tail, terminator included, one byte left drops the 'c': "^cX" becomes the
        // mark then X, and the string is one byte shorter.
        memmove(p + 1, p + 2, strlen(p + 2) + 1);
        p++; // the colour character
    }
}

// Appends [begin, end) to the line buffer, within its 127 bytes (whole
// characters).
static void font_AppendToLine(FontLine& line, const char* begin, const char* end)
{
    const size_t used = strlen(line.text);
    // room is what remains of the 127 usable bytes after the current content, which may already
    // hold a carried colour pair.
    const size_t room = size_t(FONT_LINE_SIZE - 1) - used;
    const size_t count = TEXT_WholeLength(begin, end > begin ? size_t(end - begin) : 0, room);
    memcpy(line.text + used, begin, count);
    line.text[used + count] = 0;
}

// Walks the text adding each advance to running; when running reaches maxWidth, the text from
// lineStart up to the last space is emitted, the new line starts there skipping any spaces, and
// running is recomputed over the carried bytes before the current byte is added. With no space
// since the last break, lastBreak still holds the line start or the byte that caused the previous
// break, and the cut falls there.
void FONT_WrapText(const Font* font, const char* text, float maxWidth, float scale, std::vector<FontLine>& lines,
                   int32_t mode)
{
    FontLine line{};
    float running = 0.0f;
    const char* lineStart = text;
    const char* lastBreak = text;
    char color = 0;
    for (const char* p = text; *p; p++) {
        const uint8_t c = uint8_t(*p);
        if (c == uint8_t(FONT_COLOR_MARK)) {
            if (p[1]) {
                color = p[1] == '-' ? 0 : p[1];
                p++;
            }
            continue;
        }
        if (c == ' ') {
            running += font->spaceWidth * scale;
            lastBreak = p;
        }
        if (!font_HasGlyph(font, c))
            continue;
        running += font_Advance(font, c, uint8_t(p[1]), mode) * scale;
        if (running < maxWidth)
            continue;
        font_AppendToLine(line, lineStart, lastBreak);
        lines.push_back(line);
        line = FontLine{};
        running = 0.0f;
        // The colour in force is written first, so the carried text lands after these two bytes.
        if (color) {
            line.text[0] = FONT_COLOR_MARK;
            line.text[1] = color;
        }
        lineStart = lastBreak;
        while (*lineStart == ' ')
            lineStart++;
        // Re-measures the carried span [lineStart, p) by the main walk's rules; a colour mark
        // skips its character only when that character is still inside the span.
        for (const char* q = lineStart; q < p; q++) {
            const uint8_t m = uint8_t(*q);
            if (m == ' ')
                running += font->spaceWidth * scale;
            else if (m == uint8_t(FONT_COLOR_MARK)) {
                if (q + 1 < p)
                    q++;
            } else if (font_HasGlyph(font, m))
                running += font_Advance(font, m, uint8_t(q[1]), mode) * scale;
        }
        lastBreak = p;
        running += (c == ' ' ? font->spaceWidth : font_Advance(font, c, uint8_t(p[1]), mode)) * scale;
    }
    // The rest of the text becomes the last line; an empty text still yields one empty line.
    font_AppendToLine(line, lineStart, lineStart + strlen(lineStart));
    lines.push_back(line);
}

// Words are runs of bytes other than space and newline; runs of spaces collapse to one and a
// newline ends the line. A word joins the line if the line, a single space and the word still fit;
// otherwise the line is finished. Empty lines, such as from two newlines in a row, are dropped.
std::vector<std::string> FONT_WrapWhole(const Font* font, const char* text, float room, float scale, int32_t mode)
{
    auto fits = [&](const std::string& line) {
        return FONT_GetScaledStringWidth(font, line.c_str(), scale, mode) <= room;
    };
    std::vector<std::string> lines;
    std::string line;
    auto finish = [&] {
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    };
    for (const char* p = text; *p;) {
        if (*p == '\n') {
            finish();
            ++p;
            continue;
        }
        if (*p == ' ') {
            ++p;
            continue;
        }
        const size_t length = strcspn(p, " \n");
        std::string word(p, length);
        p += length;
        if (fits(line.empty() ? word : line + " " + word)) {
            line = line.empty() ? word : line + " " + word;
            continue;
        }
        finish();
        // A word too wide is cut into the longest prefixes that fit: with room for four letters,
        // "abcdefghij" yields "abcd" and "efgh", and "ij" starts the next line.
        while (!fits(word)) {
            // cut starts at 1, so every pass removes at least one byte even when a single
            // character is wider than the room.
            size_t cut = 1;
            while (cut < word.size() && fits(word.substr(0, cut + 1)))
                ++cut;
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = word;
    }
    finish();
    return lines;
}
