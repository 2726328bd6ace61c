// Kill chain and kill combo ranks: read from the folders "killchaindef" and
// "killcombodef". The two tables share their keys and rules; chain ranks
// add the finisher times per skill group.
#include "game/play/content_table.h"
#include "game/play/content_tables.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/game.h"
#include "core/skill.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// A table of ranks in file order and its default graphic. Combo ranks are
// kept as chain ranks without finisher times.
struct KillRankTable {
    // Kept in file order, because killrank_Find returns the first rank whose range matches.
    std::vector<KillChainRank> ranks;
    TextureRecord* defaultGraphic = nullptr;
};
static KillRankTable killchain_table, killcombo_table;
// The rank being read.
static KillChainRank killrank_record;

static bool killrank_ReadBool(const char* key, bool& out)
{
    const char* value = CONTENTTABLE_NextValue();
    // Accepts "true", "false", "1" or "0" in any case. Any other value is fatal and leaves out
    // unchanged.
    if (TEXT_EqualNoCase(value, "true") || TEXT_EqualNoCase(value, "1")) {
        out = true;
    } else if (TEXT_EqualNoCase(value, "false") || TEXT_EqualNoCase(value, "0")) {
        out = false;
    } else {
        ERROR_FatalError("%s: Expected 'true', 'false', '1', or '0' in \"%s\" definition.", CONTENTTABLE_Function(),
                         key);
        return false;
    }
    return true;
}

// The keys both kinds have.
static bool killrank_ApplyCommon(const char* key)
{
    // Both tables store KillChainRank, so the common keys go through the combo rank view of the
    // shared record.
    KillComboRank& r = killrank_record;
    if (TEXT_EqualNoCase(key, "rank"))
        TEXT_Copy(r.name, CONTENTTABLE_NextValue());
    else if (TEXT_EqualNoCase(key, "graphic"))
        r.graphic = CONTENTTABLE_Texture(CONTENTTABLE_NextValue());
    else if (TEXT_EqualNoCase(key, "sound"))
        TEXT_Copy(r.sound, CONTENTTABLE_NextValue());
    else if (TEXT_EqualNoCase(key, "startrange"))
        r.startRange = uint32_t(atoi(CONTENTTABLE_NextValue()));
    else if (TEXT_EqualNoCase(key, "endrange"))
        r.endRange = uint32_t(atoi(CONTENTTABLE_NextValue()));
    else if (TEXT_EqualNoCase(key, "reward"))
        r.reward = atoi(CONTENTTABLE_NextValue());
    else if (TEXT_EqualNoCase(key, "rewardmultiplier"))
        killrank_ReadBool(key, r.rewardMultiplier);
    else if (TEXT_EqualNoCase(key, "rewardoffset"))
        r.rewardOffset = atoi(CONTENTTABLE_NextValue());
    else
        return false;
    return true;
}

// "finisherlevel": "{" seconds "," seconds "," seconds "}", one per skill
// group.
static void killchain_ReadFinisherLevel(const char* key)
{
    static const DefinitionListMessages messages = {"%s: Expected '{' in \"%s\" definition.",
                                                    "%s: Expected ',' in \"%s\" definition.",
                                                    "%s: Expected '}' in \"%s\" definition."};
    char values[3][PARSER_TOKEN_SIZE];
    // If the list is malformed, the record keeps its earlier finisher values.
    if (!CONTENTTABLE_ReadList(values, 3, messages, key))
        return;
    for (int i = 0; i < 3; ++i) {
        // Seconds become ticks at 60 per second. For example, "2.5" gives 150 ticks and, by
        // integer division, 2 whole seconds.
        const double ticks = atof(values[i]) * 60.0;
        // Negative, NaN or huge times keep to the range of the field.
        const uint32_t whole = ticks >= 0.0 ? uint32_t(std::min(ticks, 4294967295.0)) : 0u;
        killrank_record.finisherTicks[i] = whole;
        killrank_record.finisherSeconds[i] = whole / 60;
    }
}

static bool killchain_Apply(const char* key)
{
    // "finisherlevel" is tested first and only for chains. Every other key falls through to the
    // keys shared with combos.
    if (TEXT_EqualNoCase(key, "finisherlevel")) {
        killchain_ReadFinisherLevel(key);
        return true;
    }
    return killrank_ApplyCommon(key);
}

static const ContentTableKind killchain_KIND = {
    "killchaindef",
    "killchain_ParseKillChainRank",
    "clearkillchains",
    "%s: Missing \"=\" in kill chain definition for property \"%s\" in file \"%s\"!\n",
    "%s: Unknown property \"%s\" in kill chain definition in file \"%s\"!\n",
    [] { killchain_table.ranks.clear(); },
    [] { killrank_record = KillChainRank{}; },
    killchain_Apply,
    [] { killchain_table.ranks.push_back(killrank_record); },
};

static const ContentTableKind killcombo_KIND = {
    "killcombodef",
    "killcombo_ParseKillComboRank",
    "clearkillcombos",
    "%s: Missing \"=\" in kill combo definition for property \"%s\" in file \"%s\"!\n",
    "%s: Unknown property \"%s\" in kill combo definition in file \"%s\"!\n",
    [] { killcombo_table.ranks.clear(); },
    [] { killrank_record = KillChainRank{}; },
    killrank_ApplyCommon,
    [] { killcombo_table.ranks.push_back(killrank_record); },
};

static void killrank_Construct(KillRankTable& table, const ContentTableKind& kind, const char* defaultGraphic)
{
    CONTENTTABLE_ReadFolder(kind);
    // The default graphic is looked up after the folder has been read, whatever the folder holds.
    table.defaultGraphic = TEXTURE_FindTexture(defaultGraphic, TEXTURE_GENERAL);
}

static void killrank_Destruct(KillRankTable& table)
{
    table.ranks.clear();
    table.defaultGraphic = nullptr;
}

static const KillChainRank* killrank_Find(const KillRankTable& table, uint32_t count)
{
    // Both ends of the range are inclusive. With overlapping ranges, the rank that comes first in
    // the file wins.
    for (const KillChainRank& rank : table.ranks)
        if (rank.startRange <= count && count <= rank.endRange)
            return &rank;
    return nullptr;
}

static int32_t killrank_Reward(const KillRankTable& table, uint32_t count)
{
    const KillComboRank* rank = killrank_Find(table, count);
    if (!rank)
        return 0;
    // Without the multiplier the flat reward is used. With it, the reward is scaled by (count -
    // offset); for example, count 7, offset 2 and reward 100 give 500, while count 1 gives -100.
    if (!rank->rewardMultiplier)
        return rank->reward;
    // Far-off counts and offsets keep to the range of the points.
    const double points = double(int64_t(count) - rank->rewardOffset) * double(rank->reward);
    // Computed in double and then clamped, so large products saturate at the int32_t limits
    // instead of wrapping.
    return int32_t(std::clamp(points, double(INT32_MIN), double(INT32_MAX)));
}

static TextureRecord* killrank_Graphic(const KillRankTable& table, int32_t count)
{
    // -1 asks for the table's default graphic. Any other negative count is cast to a large
    // unsigned count; for example, -2 becomes 4294967294 before the lookup.
    if (count == -1)
        return table.defaultGraphic;
    const KillComboRank* rank = killrank_Find(table, uint32_t(count));
    return rank ? rank->graphic : nullptr;
}

void KILLCHAIN_Construct()
{
    killrank_Construct(killchain_table, killchain_KIND, "killchain.png");
}

void KILLCHAIN_Destruct()
{
    killrank_Destruct(killchain_table);
}

const KillChainRank* KILLCHAIN_FindRank(uint32_t count)
{
    return killrank_Find(killchain_table, count);
}

void KILLCHAIN_FormatChain(uint32_t count, char* out, size_t size)
{
    const KillChainRank* rank = KILLCHAIN_FindRank(count);
    // The buffer is one byte larger than the rank's name and stays empty when no rank matches.
    char name[sizeof(rank->name) + 1] = "";
    if (rank)
        TEXT_Copy(name, rank->name);
    // An unnamed or missing rank prints the count alone. For example, count 12 gives "12", or "12
    // - Rampage" when that rank is named "Rampage".
    if (name[0])
        TEXT_Format(out, size, "%d - %s", int(count), name);
    else
        TEXT_Format(out, size, "%d", int(count));
}

int32_t KILLCHAIN_GetReward(uint32_t count)
{
    return killrank_Reward(killchain_table, count);
}

TextureRecord* KILLCHAIN_GetGraphic(int32_t count)
{
    return killrank_Graphic(killchain_table, count);
}

uint32_t KILLCHAIN_GetFinisherTicks(uint32_t count)
{
    const KillChainRank* rank = KILLCHAIN_FindRank(count);
    if (!rank)
        return 0;
    const uint32_t flags = SKILL_GetFlags(GAME_GetSkill());
    // The very-hard flag is checked first, so it wins when both flags are set. The normal skill
    // group reads finisherTicks[0].
    if (flags & SKILL_VERYHARDFINISHERLEVEL)
        return rank->finisherTicks[2];
    if (flags & SKILL_HARDFINISHERLEVEL)
        return rank->finisherTicks[1];
    return rank->finisherTicks[0];
}

void KILLCOMBO_Construct()
{
    killrank_Construct(killcombo_table, killcombo_KIND, "killcombo.png");
}

void KILLCOMBO_Destruct()
{
    killrank_Destruct(killcombo_table);
}

const KillComboRank* KILLCOMBO_FindRank(uint32_t count)
{
    return killrank_Find(killcombo_table, count);
}

int32_t KILLCOMBO_GetReward(uint32_t count)
{
    return killrank_Reward(killcombo_table, count);
}

TextureRecord* KILLCOMBO_GetGraphic(int32_t count)
{
    return killrank_Graphic(killcombo_table, count);
}

int32_t KILLCOMBO_GetFinisherReward(uint32_t count, int32_t level)
{
    const ChainFinisher* finisher = CHAINFINISHER_FindChainFinisher(level);
    if (!finisher)
        return 0;
    // Scales the combo reward by the finisher's multiplier; for example, a reward of 200 with a
    // multiplier of 1.5 gives 300.
    const double points = double(KILLCOMBO_GetReward(count)) * double(finisher->comboBonusMultiplier);
    // A NaN product gives 0 before clamping, since clamping cannot bound NaN.
    if (std::isnan(points))
        return 0;
    return int32_t(std::clamp(points, double(INT32_MIN), double(INT32_MAX)));
}
