// The damage a surface deals by the skill in effect.
#include "core/game.h"
#include "core/skill.h"
#include "core/surface.h"
#include "tests/support/test_game.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/surface_damage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The damage of a surface by the skill in effect, through the type's
// Damage callback with kind 8.
int32_t g_damage;
uint32_t g_kind;
// RecordDamage stands in for the type's Damage callback. It expects no source object and keeps the
// amount and kind so the test can compare them after the call.
bool RecordDamage(CObject*, CObject* source, int32_t amount, uint32_t kind)
{
    EXPECT_EQ(source, nullptr);
    g_damage = amount;
    g_kind = kind;
    return true;
}

TEST(DefinitionTables, SurfaceDamageFollowsTheSkillFlags)
{
    struct Case {
        const char* skillFlags;
        int32_t damage;
    };
    // Skill C (index 2, the skill the attack modes play at) carries the flags. They pick from
    // lava's damage list {5, 10, 20}: none gives 5, highdamage 10, veryhighdamage 20. With both
    // flags, veryhighdamage wins and the result is 20.
    const Case cases[] = {{"", 5}, {"+ highdamage", 10}, {"+ veryhighdamage", 20}, {"+ highdamage + veryhighdamage", 20}};
    for (const Case& c : cases) {
        const std::string skill = std::string("{ name = A } { name = B } { name = C ") + c.skillFlags + " }";
        MountedGame game({{"skilldef/s.txt", skill}, {"surfacedef/u.txt", "{ texture = lava.png damage = { 5, 10, 20 } }\n"
                                                                       "{ texture = cool.png damage = { 0, -1, 0 } }"}});
        // The tables are torn down first so that each case rebuilds them from its own mounted game
        // rather than keeping the previous case's skills and surfaces.
        SKILL_Destruct();
        SURFACE_Destruct();
        SKILL_Construct();
        SURFACE_Construct();
        GAME_Construct();
        // The attack modes play at skill 2.
        GAME_SetGameMode(GAMEMODE_TIMEATTACK);
        ObjectType type{};
        type.Damage = RecordDamage;
        CObject object;
        object.type = &type;
        g_damage = 0;
        SURFACE_ApplySurfaceDamage(&object, 0);
        EXPECT_EQ(g_damage, c.damage) << c.skillFlags;
        EXPECT_EQ(g_kind, 8u);
        g_damage = 0;
        // Surface 1's list {0, -1, 0} must leave g_damage at 0 for every flag set, including the
        // -1 picked under highdamage.
        SURFACE_ApplySurfaceDamage(&object, 1);
        EXPECT_EQ(g_damage, 0);
        object.type = nullptr;
        // The normal mode is restored so that the next case and later tests do not start in time
        // attack.
        GAME_SetGameMode(GAMEMODE_NORMAL);
    }
    SKILL_Destruct();
    SURFACE_Destruct();
}

} // namespace
