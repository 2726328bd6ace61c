// Colour codes: read from the folder "colorcodedef".
#include "game/play/content_table.h"
#include "game/play/content_tables.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/text.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// The colour codes in file order; COLORCODE_GetColor scans it from the front, so when two records
// share a letter only the first is ever returned.
static std::vector<ColorCode> colorcode_table;
// The record being read: the kind's begin step resets it to code 0 and opaque white, the
// properties fill it, and its closing brace appends a copy to the table.
static ColorCode colorcode_record;

static const char* const colorcode_FUNCTION = "colorcode_ParseColorCode";

// "char": one letter, stored lower-case.
static void colorcode_ReadChar(const char* value)
{
    // The value must be exactly one character; anything else is fatal and leaves the record's code
    // as it was.
    if (strlen(value) != 1) {
        ERROR_FatalError("%s: \"char\" value \"%s\" is not a character!", colorcode_FUNCTION, value);
        return;
    }
    // Lower-cased before the range check, so "Q" is stored as 'q', while a digit or punctuation is
    // refused.
    const char code = TEXT_ToLower(value[0]);
    if (code < 'a' || code > 'z') {
        ERROR_FatalError("%s: Invalid \"char\" value \"%s\"!", colorcode_FUNCTION, value);
        return;
    }
    colorcode_record.code = code;
}

// "blendcolor": "{" red "," green "," blue "}".
static void colorcode_ReadBlendColor(const char* key)
{
    static const DefinitionListMessages messages = {"%s: Expected '{' in \"blendcolor\" definition.",
                                                    "%s: Expected ',' in \"blendcolor\" definition.",
                                                    "%s: Expected '}' in \"blendcolor\" definition."};
    char values[3][PARSER_TOKEN_SIZE];
    if (!CONTENTTABLE_ReadList(values, 3, messages, key))
        return;
    // Each channel keeps only its low 8 bits and alpha is forced to 0xFF: {255, 128, 0} gives
    // 0xFFFF8000, and a channel of 300 becomes 44.
    colorcode_record.blendColor = 0xFF000000u | uint32_t(atoi(values[0]) & 0xFF) << 16 |
                                  uint32_t(atoi(values[1]) & 0xFF) << 8 | uint32_t(atoi(values[2]) & 0xFF);
}

// Returns false for a key the colour codes do not have, which the content-table reader turns into
// the fatal unknown-property error.
static bool colorcode_Apply(const char* key)
{
    if (TEXT_EqualNoCase(key, "char"))
        colorcode_ReadChar(CONTENTTABLE_NextValue());
    else if (TEXT_EqualNoCase(key, "blendcolor"))
        colorcode_ReadBlendColor(key);
    else
        return false;
    return true;
}

// The colour-code kind: the "clearcolorcodes" word before a record empties the table read so far,
// so a later source can replace earlier codes instead of adding to them.
static const ContentTableKind colorcode_KIND = {
    "colorcodedef",
    colorcode_FUNCTION,
    "clearcolorcodes",
    "%s: Missing \"=\" in color code definition for property \"%s\" in file \"%s\"!\n",
    "%s: Unknown property \"%s\" in color code definition in file \"%s\"!\n",
    [] { colorcode_table.clear(); },
    [] { colorcode_record = ColorCode{0, 0xFFFFFFFFu}; },
    colorcode_Apply,
    [] { colorcode_table.push_back(colorcode_record); },
};

void COLORCODE_Construct()
{
    CONTENTTABLE_ReadFolder(colorcode_KIND);
}

void COLORCODE_Destruct()
{
    colorcode_table.clear();
}

uint32_t COLORCODE_GetColor(char c)
{
    // Lower-cased so that 'R' and 'r' find the same record; a character with no record gives 0, a
    // colour with zero alpha.
    const char code = TEXT_ToLower(c);
    for (const ColorCode& record : colorcode_table)
        if (record.code == code)
            return record.blendColor;
    return 0;
}
