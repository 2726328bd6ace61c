// Crosshairs: read from the folder "crosshairdef"; hud_crosshair names the
// current one.
#include "game/play/content_table.h"
#include "game/play/content_tables.h"

#include "core/cvar.h"
#include "core/cvars.h"
#include "core/text.h"

#include <vector>

// The crosshairs in file order; the current crosshair is an index into this table.
static std::vector<Crosshair> crosshair_table;
// The record being read: reset to an empty name and no graphic at each "{", appended whole at its
// "}".
static Crosshair crosshair_record;
// The current crosshair's place in the table; -1 for none.
static int32_t crosshair_current = -1;

// "name" is copied as it stands; "graphic" is looked up at once, so a name no texture has leaves
// the graphic null.
static bool crosshair_Apply(const char* key)
{
    if (TEXT_EqualNoCase(key, "name"))
        TEXT_Copy(crosshair_record.name, CONTENTTABLE_NextValue());
    else if (TEXT_EqualNoCase(key, "graphic"))
        crosshair_record.graphic = CONTENTTABLE_Texture(CONTENTTABLE_NextValue());
    else
        return false;
    return true;
}

static const ContentTableKind crosshair_KIND = {
    "crosshairdef",
    "crosshair_ParseCrosshair",
    "clearcrosshairs",
    "%s: Missing \"=\" in crosshair definition for property \"%s\" in file \"%s\"!\n",
    "%s: Unknown property \"%s\" in crosshair definition in file \"%s\"!\n",
    [] {
        // The index is reset with the table, so it can never point past the emptied table.
        crosshair_table.clear();
        crosshair_current = -1;
    },
    [] { crosshair_record = Crosshair{}; },
    crosshair_Apply,
    [] { crosshair_table.push_back(crosshair_record); },
};

void CROSSHAIR_Construct()
{
    CONTENTTABLE_ReadFolder(crosshair_KIND);
    // hud_crosshair is applied only after the whole folder is read, so its name is looked up in
    // the complete table; a name no crosshair has leaves none current.
    char name[CVAR_VALUE_SIZE];
    hud_crosshair.GetValueString(name);
    CROSSHAIR_SetCrosshair(name);
}

void CROSSHAIR_Destruct()
{
    crosshair_table.clear();
    crosshair_current = -1;
}

Crosshair* CROSSHAIR_GetCrosshair()
{
    return CROSSHAIR_GetCrosshairByIndex(crosshair_current);
}

void CROSSHAIR_SetCrosshair(const char* name)
{
    // Null clears the choice, and a name not in the table gives -1 as well.
    crosshair_current = name ? CROSSHAIR_FindCrosshairIndex(name) : -1;
}

int32_t CROSSHAIR_FindCrosshairIndex(const char* name)
{
    // The first match, ignoring case, wins, so a later crosshair of the same name is never made
    // current by name.
    for (size_t i = 0; i < crosshair_table.size(); ++i)
        if (TEXT_EqualNoCase(crosshair_table[i].name, name))
            return int32_t(i);
    return -1;
}

Crosshair* CROSSHAIR_GetCrosshairByIndex(int32_t index)
{
    // Both -1 and any index past the end give null, which is how CROSSHAIR_GetCrosshair reports
    // that none is current.
    if (index < 0 || size_t(index) >= crosshair_table.size())
        return nullptr;
    return &crosshair_table[size_t(index)];
}

int32_t CROSSHAIR_GetNumCrosshairs()
{
    return int32_t(crosshair_table.size());
}
