// Reading the "huddef" files: every definition of every file joins one list;
// the last one read lays out the main panel.
#include "core/definition_file.h"
#include "core/error.h"
#include "core/text.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud_internal.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Definitions in read order; the last one is the current layout, and a "clearhuds" token empties
// the list.
std::vector<HudDefinition> hud_definitions;
HudDefinition hud_record;

enum HudKeyKind { HUDKEY_GRAPHIC, HUDKEY_NUMBER, HUDKEY_TEXTX };

// One settable property: its key, the byte offset of its field in HudDefinition and how the value
// is stored, so hud_ReadProperty can write any field through one table.
struct HudKey {
    const char* name;
    size_t offset;
    HudKeyKind kind;
};

#define HUD_KEY(name, field, kind) {name, offsetof(HudDefinition, field), kind}
// Keys are matched ignoring case by a linear scan. Only the health and armour text x offsets are
// HUDKEY_TEXTX; the other text offsets are stored as read.
const HudKey hud_KEYS[] = {
    HUD_KEY("healthgraphic", healthGraphic, HUDKEY_GRAPHIC),
    HUD_KEY("healthwidth", healthWidth, HUDKEY_NUMBER),
    HUD_KEY("healthheight", healthHeight, HUDKEY_NUMBER),
    HUD_KEY("healthoffsetx", healthOffsetX, HUDKEY_NUMBER),
    HUD_KEY("healthoffsety", healthOffsetY, HUDKEY_NUMBER),
    HUD_KEY("healthtextoffsetx", healthTextOffsetX, HUDKEY_TEXTX),
    HUD_KEY("healthtextoffsety", healthTextOffsetY, HUDKEY_NUMBER),
    HUD_KEY("armorgraphic", armorGraphic, HUDKEY_GRAPHIC),
    HUD_KEY("armorwidth", armorWidth, HUDKEY_NUMBER),
    HUD_KEY("armorheight", armorHeight, HUDKEY_NUMBER),
    HUD_KEY("armoroffsetx", armorOffsetX, HUDKEY_NUMBER),
    HUD_KEY("armoroffsety", armorOffsetY, HUDKEY_NUMBER),
    HUD_KEY("armortextoffsetx", armorTextOffsetX, HUDKEY_TEXTX),
    HUD_KEY("armortextoffsety", armorTextOffsetY, HUDKEY_NUMBER),
    HUD_KEY("ammographic", ammoGraphic, HUDKEY_GRAPHIC),
    HUD_KEY("ammowidth", ammoWidth, HUDKEY_NUMBER),
    HUD_KEY("ammoheight", ammoHeight, HUDKEY_NUMBER),
    HUD_KEY("ammooffsetx", ammoOffsetX, HUDKEY_NUMBER),
    HUD_KEY("ammooffsety", ammoOffsetY, HUDKEY_NUMBER),
    HUD_KEY("ammotextoffsetx", ammoTextOffsetX, HUDKEY_NUMBER),
    HUD_KEY("ammotextoffsety", ammoTextOffsetY, HUDKEY_NUMBER),
    HUD_KEY("livesgraphic", livesGraphic, HUDKEY_GRAPHIC),
    HUD_KEY("liveswidth", livesWidth, HUDKEY_NUMBER),
    HUD_KEY("livesheight", livesHeight, HUDKEY_NUMBER),
    HUD_KEY("livesoffsetx", livesOffsetX, HUDKEY_NUMBER),
    HUD_KEY("livesoffsety", livesOffsetY, HUDKEY_NUMBER),
    HUD_KEY("livestextoffsetx", livesTextOffsetX, HUDKEY_NUMBER),
    HUD_KEY("livestextoffsety", livesTextOffsetY, HUDKEY_NUMBER),
    HUD_KEY("scoregraphic", scoreGraphic, HUDKEY_GRAPHIC),
    HUD_KEY("scorewidth", scoreWidth, HUDKEY_NUMBER),
    HUD_KEY("scoreheight", scoreHeight, HUDKEY_NUMBER),
    HUD_KEY("scoreoffsetx", scoreOffsetX, HUDKEY_NUMBER),
    HUD_KEY("scoreoffsety", scoreOffsetY, HUDKEY_NUMBER),
    HUD_KEY("scoretextoffsetx", scoreTextOffsetX, HUDKEY_NUMBER),
    HUD_KEY("scoretextoffsety", scoreTextOffsetY, HUDKEY_NUMBER),
    HUD_KEY("bosshealthgraphic", bossHealthGraphic, HUDKEY_GRAPHIC),
    HUD_KEY("bosshealthwidth", bossHealthWidth, HUDKEY_NUMBER),
    HUD_KEY("bosshealthheight", bossHealthHeight, HUDKEY_NUMBER),
    HUD_KEY("bosshealthoffsetx", bossHealthOffsetX, HUDKEY_NUMBER),
    HUD_KEY("bosshealthoffsety", bossHealthOffsetY, HUDKEY_NUMBER),
    HUD_KEY("bosshealthbargraphic", bossHealthBarGraphic, HUDKEY_GRAPHIC),
    HUD_KEY("bosshealthbarwidth", bossHealthBarWidth, HUDKEY_NUMBER),
    HUD_KEY("bosshealthbarheight", bossHealthBarHeight, HUDKEY_NUMBER),
    HUD_KEY("bosshealthbaroffsetx", bossHealthBarOffsetX, HUDKEY_NUMBER),
    HUD_KEY("bosshealthbaroffsety", bossHealthBarOffsetY, HUDKEY_NUMBER),
};
#undef HUD_KEY
// Compilation fails when the entry count moves from 45; a HudDefinition field with no entry here
// can never be set from a file.
static_assert(sizeof(hud_KEYS) / sizeof(hud_KEYS[0]) == 45);

// A decimal number with leading blanks and a sign; 0 when the text does not
// begin with one. Values beyond 32 bits saturate rather than wrap.
int32_t hud_ParseNumber(const char* text)
{
    // strtoll in base 10 reads "12px" as 12 and "abc" as 0; "5000000000" becomes INT32_MAX.
    const long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

void hud_ClearDefinitions()
{
    hud_definitions.clear();
}

void hud_BeginDefinition()
{
    hud_record = HudDefinition{};
}

void hud_EndDefinition()
{
    hud_definitions.push_back(hud_record);
}

// Reads "= value" after the key, leaving the record unchanged when that fails. A graphic is copied
// into its 128-byte field, a number is parsed, and an unknown key is fatal.
void hud_ReadProperty(const char* token, const char* fileName)
{
    char key[32];
    TEXT_Copy(key, token);
    char value[PARSER_TOKEN_SIZE];
    if (!DEFINITION_ReadValue(value, "%s: Missing \"=\" in HUD definition for property \"%s\" in file \"%s\"!\n",
                              "hud_ParseHUD", key, fileName))
        return;
    for (const HudKey& entry : hud_KEYS) {
        if (!TEXT_EqualNoCase(key, entry.name))
            continue;
        char* field = reinterpret_cast<char*>(&hud_record) + entry.offset;
        if (entry.kind == HUDKEY_GRAPHIC) {
            TEXT_Copy(field, HUD_GRAPHIC_SIZE, value);
            return;
        }
        int32_t number = hud_ParseNumber(value);
        if (entry.kind == HUDKEY_TEXTX) {
            // The numbers are drawn right-aligned against the end of a
            // "000 / 000" field that starts at the given x.
            number += int32_t(FONT_GetStringWidth(FONT_GetDefaultFont(), "000 / 000", 0));
        }
        // memcpy stores the int through the byte pointer without casting it to int32_t*.
        memcpy(field, &number, sizeof(number));
        return;
    }
    ERROR_FatalError("%s: Unknown property \"%s\" in HUD definition in file \"%s\"!\n", "hud_ParseHUD", key, fileName);
}

// Adapter handed to DEFINITION_ReadFolder, called once per file.
void hud_ParseFile(const char* fileName)
{
    hud_ParseHUD(fileName);
}

} // namespace

void hud_ParseHUD(const char* fileName)
{
    // Built once: the callbacks DEFINITION_ParseRecords uses for the clear token and for each
    // record's start, properties and end.
    static const DefinitionRecordReader reader = {"clearhuds", hud_ClearDefinitions, hud_BeginDefinition,
                                                  hud_ReadProperty, hud_EndDefinition};
    DEFINITION_ParseRecords(reader, fileName);
}

void hud_ReadDefinitions()
{
    // Clearing first keeps a second reading from appending the same definitions twice.
    hud_definitions.clear();
    DEFINITION_ReadFolder("huddef", hud_ParseFile);
}

void hud_FreeDefinitions()
{
    hud_definitions.clear();
    // shrink_to_fit also asks for the vector's storage to be released.
    hud_definitions.shrink_to_fit();
}

const std::vector<HudDefinition>& HUD_GetDefinitions()
{
    return hud_definitions;
}

// The pointer is into the list, so it is invalid once the list is cleared or grows.
const HudDefinition* HUD_GetCurrentDefinition()
{
    // The list is filled once at start-up; the last definition read is the
    // one drawn.
    return hud_definitions.empty() ? nullptr : &hud_definitions.back();
}
