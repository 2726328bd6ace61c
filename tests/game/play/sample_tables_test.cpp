// The sample data's content tables, decal types and particle types as the
// build made them: every table reads, and every picture, sound and map
// they name is there.
#include "core/file.h"
#include "core/skill.h"
#include "core/texture.h"
#include "game/play/content_tables.h"
#include "game/play/decal.h"
#include "game/play/particles.h"
#include "tests/game/play/game_world.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <memory>

TEST(SampleTables, EveryTableReadsAndWhatItNamesExists)
{
    if (!GameWorld::SampleDataBuilt())
        TEST_SKIP_WITHOUT("the sample data the build makes");
    GameWorld world{GameWorld::SampleData{}};
    // The tables are constructed before any lookup and destructed at the end in exactly the
    // reverse order, so each one is torn down before those built earlier.
    SKILL_Construct();
    COLORCODE_Construct();
    EPISODE_Construct();
    KILLCHAIN_Construct();
    KILLCOMBO_Construct();
    CHAINFINISHER_Construct();
    EXTRATEXTURE_Construct();
    CROSSHAIR_Construct();

    EXPECT_NE(COLORCODE_GetColor('r'), 0u);
    ASSERT_GE(EPISODE_GetNumEpisodes(), 1);
    // The start map is stored with its extension, and MAP_MapExists must accept that same string.
    EXPECT_STREQ(EPISODE_GetStartMap(0), "E1L1.map");
    EXPECT_TRUE(MAP_MapExists(EPISODE_GetStartMap(0)));
    ASSERT_NE(CROSSHAIR_GetCrosshair(), nullptr);
    EXPECT_STREQ(CROSSHAIR_GetCrosshair()->name, "Cross 1");
    for (int32_t i = 0; i < CROSSHAIR_GetNumCrosshairs(); ++i)
        EXPECT_NE(CROSSHAIR_GetCrosshairByIndex(i)->graphic, nullptr) << i;

    // Even an index of -1 must yield a graphic for both the chain and the combo.
    EXPECT_NE(KILLCHAIN_GetGraphic(-1), nullptr);
    EXPECT_NE(KILLCOMBO_GetGraphic(-1), nullptr);
    // Every kill count from 3 to 40 must fall in some chain rank, and each such rank needs a
    // graphic and a positive reward.
    for (uint32_t count = 3; count <= 40; ++count) {
        const KillChainRank* rank = KILLCHAIN_FindRank(count);
        ASSERT_NE(rank, nullptr) << count;
        EXPECT_NE(rank->graphic, nullptr) << count;
        EXPECT_GT(KILLCHAIN_GetReward(count), 0) << count;
        // The first finisher time is at least 60 ticks, so dividing by 60 in the loop below gives
        // a finisher level of at least 1; for example, 120 ticks looks up finisher 2.
        EXPECT_GE(rank->finisherTicks[0], 60u) << count;
        // An empty sound name means the rank plays none, so only a named sound has to exist as a
        // file.
        if (rank->sound[0]) {
            EXPECT_TRUE(FILE_FileExists(rank->sound, nullptr)) << rank->sound;
        }
        // Each finisher time names a chain finisher.
        for (uint32_t ticks : rank->finisherTicks)
            EXPECT_NE(CHAINFINISHER_FindChainFinisher(int32_t(ticks / 60)), nullptr) << count;
    }
    for (uint32_t count = 2; count <= 12; ++count) {
        ASSERT_NE(KILLCOMBO_FindRank(count), nullptr) << count;
        EXPECT_NE(KILLCOMBO_GetGraphic(int32_t(count)), nullptr) << count;
    }
    for (int32_t level = 1; level <= 4; ++level) {
        const ChainFinisher* finisher = CHAINFINISHER_FindChainFinisher(level);
        ASSERT_NE(finisher, nullptr) << level;
        EXPECT_NE(finisher->graphic, nullptr) << level;
        EXPECT_NE(finisher->comboBonusGraphic, nullptr) << level;
        // At every level from 1 to 4, a finisher must pay more for a combo of 2 than the plain
        // combo reward does.
        EXPECT_GT(KILLCOMBO_GetFinisherReward(2, level), KILLCOMBO_GetReward(2)) << level;
    }

    const ExtraTexture* wall = EXTRATEXTURE_FindExtraTexture("wall.png");
    ASSERT_NE(wall, nullptr);
    // Only the non-empty names of each record are checked for a file.
    for (const ExtraTexture* record : {wall, EXTRATEXTURE_FindExtraTexture("lamp.png")})
        for (const char* name : record->names)
            if (name[0]) {
                EXPECT_TRUE(FILE_FileExists(name, nullptr)) << name;
            }

    EXPECT_NE(TEXTURE_FindTexture("decals.png", TEXTURE_GENERAL), nullptr);
    const ObjectType* decal = OBJECTTYPE_FindType("DecalObject");
    for (const char* name : {"BulletHole", "Scorch", "BloodSplat", "Crack"}) {
        const ObjectType* type = OBJECTTYPE_FindType(name);
        // Each type must derive from DecalObject before DECAL_GetDefaults is read for it, and its
        // default radius must be positive.
        ASSERT_TRUE(OBJECTTYPE_IsKindOf(type, decal)) << name;
        EXPECT_GT(DECAL_GetDefaults(type)->radius, 0) << name;
    }
    const ObjectType* particle = OBJECTTYPE_FindType("ParticleObject");
    for (const char* name : {"GibBonusParticle", "ShotgunSmoke", "Spark"}) {
        const ObjectType* type = OBJECTTYPE_FindType(name);
        ASSERT_TRUE(OBJECTTYPE_IsKindOf(type, particle)) << name;
        // Each particle type's default texture name must resolve to a general texture.
        EXPECT_NE(TEXTURE_FindTexture(PARTICLE_GetDefaults(type)->textureName, TEXTURE_GENERAL), nullptr) << name;
    }

    CROSSHAIR_Destruct();
    EXTRATEXTURE_Destruct();
    CHAINFINISHER_Destruct();
    KILLCOMBO_Destruct();
    KILLCHAIN_Destruct();
    EPISODE_Destruct();
    COLORCODE_Destruct();
    SKILL_Destruct();
}
