// Extra textures: read from the folder "extratexturedef"; texture loading
// asks for the extra maps of an image by its name.
#include "game/play/content_table.h"
#include "game/play/content_tables.h"

#include "core/text.h"

#include <vector>

static std::vector<ExtraTexture> extratexture_table;
// The definition being read, reset, filled and appended by the kind's steps in the same way as the
// other tables.
static ExtraTexture extratexture_record;

// The keys in the order of the record's names.
static const char* const extratexture_KEYS[EXTRATEXTURE_NUM_NAMES] = {
    "basetexture",   "bloommaptexture", "normalmaptexture", "bumpmaptexture",
    "extratexture5", "extratexture6",   "extratexture7"};

// The key's index in the list above, matched in any case, picks the names slot that takes the next
// value; an unknown key gives false and changes nothing.
static bool extratexture_Apply(const char* key)
{
    for (int i = 0; i < EXTRATEXTURE_NUM_NAMES; ++i) {
        if (TEXT_EqualNoCase(key, extratexture_KEYS[i])) {
            TEXT_Copy(extratexture_record.names[i], CONTENTTABLE_NextValue());
            return true;
        }
    }
    return false;
}

static const ContentTableKind extratexture_KIND = {
    "extratexturedef",
    "extratexture_ParseExtraTextures",
    "clearextratextures",
    "%s: Missing \"=\" in extra texture definition for property \"%s\" in file \"%s\"!\n",
    "%s: Unknown property \"%s\" in extra texture definition in file \"%s\"!\n",
    [] { extratexture_table.clear(); },
    [] { extratexture_record = ExtraTexture{}; },
    extratexture_Apply,
    [] { extratexture_table.push_back(extratexture_record); },
};

void EXTRATEXTURE_Construct()
{
    CONTENTTABLE_ReadFolder(extratexture_KIND);
}

void EXTRATEXTURE_Destruct()
{
    extratexture_table.clear();
}

// Linear search on the base name, slot 0, in any case; the first definition read wins, so a later
// one with the same base name is never returned.
const ExtraTexture* EXTRATEXTURE_FindExtraTexture(const char* name)
{
    for (const ExtraTexture& record : extratexture_table)
        if (TEXT_EqualNoCase(record.names[0], name))
            return &record;
    return nullptr;
}

bool EXTRATEXTURE_GetExtras(const char* name, const char* (&extras)[TEXTURE_NUM_EXTRAS])
{
    const ExtraTexture* record = EXTRATEXTURE_FindExtraTexture(name);
    if (!record)
        return false;
    // Slot i + 1 goes to extra i, so names[1] through names[TEXTURE_NUM_EXTRAS] are lent as
    // pointers into the table; with no match, extras is left as it was.
    for (int i = 0; i < TEXTURE_NUM_EXTRAS; ++i)
        extras[i] = record->names[i + 1];
    return true;
}
