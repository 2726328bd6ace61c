// Chain finishers: read from the folder "chainfinisherdef".
#include "game/play/content_table.h"
#include "game/play/content_tables.h"

#include "core/text.h"

#include <cstdlib>
#include <vector>

// Holds every finisher read from the folder, in load order; CHAINFINISHER_Destruct and the kind's
// clear step empty it.
static std::vector<ChainFinisher> chainfinisher_table;
// A scratch record filled key by key, then copied into the table by the kind's store step.
static ChainFinisher chainfinisher_record;

static const ChainFinisher chainfinisher_DEFAULTS = {0, 0.0f, nullptr, nullptr, 0, 0.0f, 1.0f};

// Keys match without regard to case, and each one reads the next value. Numbers go through atoi or
// atof, so text that is not a number gives 0. A false result means the key was not recognized.
static bool chainfinisher_Apply(const char* key)
{
    ChainFinisher& r = chainfinisher_record;
    if (TEXT_EqualNoCase(key, "level"))
        r.level = atoi(CONTENTTABLE_NextValue());
    else if (TEXT_EqualNoCase(key, "damagemultiplier"))
        r.damageMultiplier = float(atof(CONTENTTABLE_NextValue()));
    else if (TEXT_EqualNoCase(key, "graphic"))
        r.graphic = CONTENTTABLE_Texture(CONTENTTABLE_NextValue());
    else if (TEXT_EqualNoCase(key, "combobonusgraphic"))
        r.comboBonusGraphic = CONTENTTABLE_Texture(CONTENTTABLE_NextValue());
    else if (TEXT_EqualNoCase(key, "bonus"))
        r.bonus = atoi(CONTENTTABLE_NextValue());
    else if (TEXT_EqualNoCase(key, "combobonusmultiplier"))
        r.comboBonusMultiplier = float(atof(CONTENTTABLE_NextValue()));
    else if (TEXT_EqualNoCase(key, "weaponbonerotationmultiplier"))
        r.weaponBoneRotationMultiplier = float(atof(CONTENTTABLE_NextValue()));
    else
        return false;
    return true;
}

// Gives the folder, the names and messages the reader uses, and the steps: clear the table, reset
// the scratch record to the defaults, apply a key, and store the record.
static const ContentTableKind chainfinisher_KIND = {
    "chainfinisherdef",
    "chainfinisher_ParseChainFinisher",
    "clearchainfinishers",
    "%s: Missing \"=\" in chain finisher definition for property \"%s\" in file \"%s\"!\n",
    "%s: Unknown property \"%s\" in chain finisher definition in file \"%s\"!\n",
    [] { chainfinisher_table.clear(); },
    [] { chainfinisher_record = chainfinisher_DEFAULTS; },
    chainfinisher_Apply,
    [] { chainfinisher_table.push_back(chainfinisher_record); },
};

void CHAINFINISHER_Construct()
{
    CONTENTTABLE_ReadFolder(chainfinisher_KIND);
}

void CHAINFINISHER_Destruct()
{
    chainfinisher_table.clear();
}

// Returns the first record with the level. The pointer points into the vector, so it becomes
// invalid once the table is cleared or grows.
const ChainFinisher* CHAINFINISHER_FindChainFinisher(int32_t level)
{
    for (const ChainFinisher& finisher : chainfinisher_table)
        if (finisher.level == level)
            return &finisher;
    return nullptr;
}

float CHAINFINISHER_GetDamageMultiplier(int32_t level)
{
    const ChainFinisher* finisher = CHAINFINISHER_FindChainFinisher(level);
    // A level with no finisher gives 1.0, which leaves damage unchanged.
    return finisher ? finisher->damageMultiplier : 1.0f;
}
