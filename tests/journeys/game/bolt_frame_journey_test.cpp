// A grunt's bolt striking the player who stands at E1L1's start: on a
// software rasteriser (the tests' own) the frames that draw it draw every
// mesh (the bolt, the monsters, the crate, the pick-ups, the weapon in
// hand) with trilinear texture filtering, and the map's faces still
// anisotropically. Drawn anisotropically, the bolt's
// fins seen nearly edge-on as it reached the player held the screen still
// for 8 to 10 seconds on Mesa's software OpenGL. The player is invulnerable
// and hits the nearest grunt every ten seconds, which turns and throws its
// bolt back (the game's random generators start from 1: the third bolt
// reaches the player); the frames from just before that third shot on are
// drawn with the profile's sections, and the picture with the bolt nearest
// is kept as bolt-nearest.png.
#include "tests/journeys/harness/game_steps.h"

#include "game/play/map_object.h"
#include "gfx/profile.h"
#include "tests/support/draw_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The bolts of the grunts, and how near the nearest is to the player
// (units; a large number without one).
std::vector<CObject*> Bolts()
{
    return ObjectsOfType("GruntBolt");
}

double NearestBolt()
{
    const CMapObject* player = PLAYER_GetPlayer();
    double nearest = 1e9;
    for (CObject* bolt : Bolts())
        if (const CMapObject* object = MAPOBJECT_GetMapObject(bolt); object && player) {
            const double dx = double(object->position.x - player->position.x) / 65536.0;
            const double dz = double(object->position.z - player->position.z) / 65536.0;
            nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
        }
    return nearest;
}

// The frame's section of that name (all zeros where it did not run).
GfxProfileSection Section(const std::vector<GfxProfileSection>& sections, const char* name)
{
    for (const GfxProfileSection& section : sections)
        if (strcmp(section.name, name) == 0)
            return section;
    return GfxProfileSection{};
}

} // namespace

TEST(GameJourney, AGruntsBoltStrikingThePlayerIsDrawnWithoutAnisotropicFiltering)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path(), {"+cht_invulnerable", "1", "+map", "E1L1"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("bolt", game);
    WaitForPlay(journey, "E1L1");
    GAMEJOURNEY_SetTicksPerPass(10);

    // A shot at the nearest grunt every ten seconds; the third grunt's bolt
    // reaches the player. The frames are drawn with the scene from just
    // before that shot until its bolt is gone, each with the profile's
    // sections.
    int frames = 0, meshDraws = 0, faceAnisotropic = 0;
    double nearest = 1e9;
    // What each draw of the meshes section samples with.
    std::vector<GfxDrawFilter> meshFilters;
    journey.Step("stand at the start, shooting the nearest grunt every ten seconds", [&] {
        for (int pass = 0; pass < 140; ++pass) {
            if (pass % 60 == 5)
                if (CMapObject* grunt = NearestMonster("Grunt"))
                    MAPOBJECT_Damage(grunt, PLAYER_GetPlayer(), 1, 0);
            if (pass < 120) {
                journey.Pump(1);
                continue;
            }
            GAMEJOURNEY_DrawScene(true);
            const double distance = NearestBolt();
            GFX_ProfileEnable(true);
            GFX_RecordDrawFilters(&meshFilters, "meshes");
            journey.Pump(1);
            GFX_RecordDrawFilters(nullptr);
            const std::vector<GfxProfileSection> sections = GFX_ProfileCollect();
            GFX_ProfileEnable(false);
            ++frames;
            meshDraws += int(Section(sections, "meshes").drawCalls);
            faceAnisotropic += int(Section(sections, "faces: light map pass").anisotropicDraws);
            // The sections that draw meshes alone.
            for (const char* meshes : {"meshes", "weapon"})
                EXPECT_EQ(Section(sections, meshes).anisotropicDraws, 0u)
                    << meshes << " drew meshes with anisotropic filtering, "
                    << (Bolts().empty() ? std::string("no bolt in flight")
                                        : "the bolt " + std::to_string(int(distance)) + " units from the player");
            if (distance < nearest) {
                nearest = distance;
                journey.SaveScreen("nearest");
            }
        }
    });
    journey.Step("the bolt was drawn up to the player, the map's faces still filtered anisotropically", [&] {
        EXPECT_GT(frames, 3);
        EXPECT_LT(nearest, 32.0) << "the bolt never came near the player";
        EXPECT_GT(meshDraws, 0);
        // The game's settings (16-fold anisotropic filtering, mipmapping)
        // on the software rasteriser: trilinear.
        EXPECT_EQ(meshFilters.size(), size_t(meshDraws));
        const GfxDrawFilter trilinear{GFX_FILTER_LINEAR, GFX_FILTER_LINEAR, GFX_FILTER_LINEAR, 1};
        for (size_t i = 0; i < meshFilters.size(); ++i)
            EXPECT_EQ(meshFilters[i], trilinear) << "mesh draw " << i;
        EXPECT_GT(faceAnisotropic, 0) << "the map's faces lost their anisotropic filtering";
    });
    GAMEJOURNEY_Stop();
}
