// Skill settings ("skilldef" files): name, description, difficulty, the
// highest medal a run at this skill can earn, and flags.
#pragma once

#include <cstdint>

enum SkillFlags : uint32_t {
    SKILL_FASTSPEED = 0x1,
    SKILL_VERYFASTSPEED = 0x2,
    SKILL_AGGRESSIVE = 0x4,
    SKILL_VERYAGGRESSIVE = 0x8,
    SKILL_HIGHDAMAGE = 0x10,
    SKILL_VERYHIGHDAMAGE = 0x20,
    SKILL_CHEATSENABLED = 0x40,
    SKILL_CHEATSMENU = 0x80,
    SKILL_NOHELPMESSAGES = 0x100,
    SKILL_NOCHECKPOINTS = 0x200,
    SKILL_HARDKILLCHAINDELAY = 0x400,
    SKILL_VERYHARDKILLCHAINDELAY = 0x800,
    SKILL_HARDFINISHERLEVEL = 0x1000,
    SKILL_VERYHARDFINISHERLEVEL = 0x2000,
    SKILL_ERASEQUICKSAVES = 0x4000,
};

struct SkillSetting {
    char name[32];
    char description[64];
    uint32_t difficulty;   // 0 easy, 1 medium, 2 hard
    uint32_t highestMedal; // 0 bronze, 1 silver, 2 gold, 3 platinum, 4 tyderium
    uint32_t flags;        // SkillFlags
};

// Reads every file under "skilldef".
void SKILL_Construct();
void SKILL_Destruct();
int32_t SKILL_GetNumSkills();
// Out of range: null (the readers answer zero or the empty string).
SkillSetting* SKILL_GetSkillSetting(int32_t index);
const char* SKILL_GetDescription(int32_t index);
uint32_t SKILL_GetDifficulty(int32_t index);
uint32_t SKILL_GetHighestMedal(int32_t index);
uint32_t SKILL_GetFlags(int32_t index);
// Reads the skill records of the open tokenizer file (skilldef).
void skill_ParseSkillSetting(const char* fileName);
