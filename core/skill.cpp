/*
 * Loads difficulty presets from every "skilldef" file into a list indexed by read order. Each
 * definition sets a name, a description, a difficulty, a highest medal, and any number of "+"
 * flags. Difficulty and medal words and flag names are looked up, ignoring case, in fixed tables,
 * and an unknown word is a fatal error. The getters return zero or an empty string for an index
 * outside the list.
 */
#include "core/skill.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/text.h"

#include <vector>

static std::vector<SkillSetting> skill_skills;
// The working record, value-initialised to zero before each definition and copied into the list
// when it ends.
static SkillSetting skill_record;

static const char* const skill_FUNCTION = "skill_ParseSkillSetting";

// Pairs a definition word with the number stored for it.
struct SkillWord {
    const char* word;
    uint32_t value;
};

// Each word ORs one SKILL_ constant into the record's flags.
static const SkillWord skill_FLAGS[] = {
    {"fastspeed", SKILL_FASTSPEED},
    {"veryfastspeed", SKILL_VERYFASTSPEED},
    {"aggressive", SKILL_AGGRESSIVE},
    {"veryaggressive", SKILL_VERYAGGRESSIVE},
    {"highdamage", SKILL_HIGHDAMAGE},
    {"veryhighdamage", SKILL_VERYHIGHDAMAGE},
    {"cheatsenabled", SKILL_CHEATSENABLED},
    {"cheatsmenu", SKILL_CHEATSMENU},
    {"nohelpmessages", SKILL_NOHELPMESSAGES},
    {"nocheckpoints", SKILL_NOCHECKPOINTS},
    {"hardkillchaindelay", SKILL_HARDKILLCHAINDELAY},
    {"veryhardkillchaindelay", SKILL_VERYHARDKILLCHAINDELAY},
    {"hardfinisherlevel", SKILL_HARDFINISHERLEVEL},
    {"veryhardfinisherlevel", SKILL_VERYHARDFINISHERLEVEL},
    {"erasequicksaves", SKILL_ERASEQUICKSAVES},
};

// A word and its digit give the same value, so "medium" and "1" both store 1.
static const SkillWord skill_DIFFICULTIES[] = {
    {"easy", 0}, {"0", 0}, {"medium", 1}, {"1", 1}, {"hard", 2}, {"2", 2},
};

// The medals map to 0 through 4 in the order listed.
static const SkillWord skill_MEDALS[] = {
    {"bronze", 0}, {"silver", 1}, {"gold", 2}, {"platinum", 3}, {"ruvovazi", 4},
};

// Scans the table in order and the first case-insensitive match sets value. On a miss, value is
// left untouched and the function returns false.
template <size_t N> static bool skill_FindWord(const SkillWord (&words)[N], const char* text, uint32_t& value)
{
    for (const SkillWord& word : words)
        if (TEXT_EqualNoCase(word.word, text)) {
            value = word.value;
            return true;
        }
    return false;
}

static void skill_Property(const char* key, const char* fileName)
{
    // A flag takes its name from the next token and uses no "="; for example, "+ cheatsenabled"
    // sets SKILL_CHEATSENABLED.
    if (TEXT_EqualNoCase(key, "+")) {
        const char* word = DEFINITION_NextToken();
        uint32_t flag;
        if (!skill_FindWord(skill_FLAGS, word, flag)) {
            ERROR_FatalError("%s: Unknown flag \"%s\" in skill definition in file \"%s\"!\n", skill_FUNCTION, word,
                             fileName);
            return;
        }
        // Flags accumulate by OR, so naming the same flag twice changes nothing.
        skill_record.flags |= flag;
        return;
    }
    char value[PARSER_TOKEN_SIZE];
    if (!DEFINITION_ReadValue(value, "%s: Missing \"=\" in skill definition for property \"%s\" in file \"%s\"!\n",
                              skill_FUNCTION, key, fileName))
        return;
    if (TEXT_EqualNoCase(key, "name"))
        TEXT_Copy(skill_record.name, value);
    else if (TEXT_EqualNoCase(key, "description"))
        TEXT_Copy(skill_record.description, value);
    else if (TEXT_EqualNoCase(key, "difficulty")) {
        // On a lookup failure the difficulty keeps its earlier value, which is 0 from the reset
        // unless set before in the same definition.
        if (!skill_FindWord(skill_DIFFICULTIES, value, skill_record.difficulty))
            ERROR_FatalError("%s: Unknown difficulty \"%s\" in skill definition in file \"%s\"!\n", skill_FUNCTION,
                             value, fileName);
    } else if (TEXT_EqualNoCase(key, "highestmedal")) {
        if (!skill_FindWord(skill_MEDALS, value, skill_record.highestMedal))
            ERROR_FatalError("%s: Unknown medal \"%s\" in skill definition in file \"%s\"!\n", skill_FUNCTION, value,
                             fileName);
    } else
        ERROR_FatalError("%s: Unknown property \"%s\" in skill definition in file \"%s\"!\n", skill_FUNCTION, key,
                         fileName);
}

void skill_ParseSkillSetting(const char* fileName)
{
    // "clearskills" empties the list; the records hold no resources that need freeing.
    static const DefinitionRecordReader reader = {
        "clearskills",
        [] { skill_skills.clear(); },
        [] { skill_record = SkillSetting{}; },
        skill_Property,
        [] { skill_skills.push_back(skill_record); },
    };
    DEFINITION_ParseRecords(reader, fileName);
}

void SKILL_Construct()
{
    // Unlike the shader list, an empty skill list is not fatal, and the getters then give only
    // null or zero.
    DEFINITION_ReadFolder("skilldef", skill_ParseSkillSetting);
}

void SKILL_Destruct()
{
    skill_skills.clear();
}

int32_t SKILL_GetNumSkills()
{
    return int32_t(skill_skills.size());
}

// Out of range: null, and zero or empty for the fields.
SkillSetting* SKILL_GetSkillSetting(int32_t index)
{
    return index >= 0 && size_t(index) < skill_skills.size() ? &skill_skills[size_t(index)] : nullptr;
}

const char* SKILL_GetDescription(int32_t index)
{
    const SkillSetting* skill = SKILL_GetSkillSetting(index);
    // The returned text lives in the list entry, so clearing the list or appending to it can leave
    // the pointer dangling.
    return skill ? skill->description : "";
}

uint32_t SKILL_GetDifficulty(int32_t index)
{
    const SkillSetting* skill = SKILL_GetSkillSetting(index);
    // An invalid index gives 0, the same value as "easy".
    return skill ? skill->difficulty : 0;
}

uint32_t SKILL_GetHighestMedal(int32_t index)
{
    const SkillSetting* skill = SKILL_GetSkillSetting(index);
    return skill ? skill->highestMedal : 0;
}

uint32_t SKILL_GetFlags(int32_t index)
{
    const SkillSetting* skill = SKILL_GetSkillSetting(index);
    // An invalid index gives no flags at all.
    return skill ? skill->flags : 0;
}
