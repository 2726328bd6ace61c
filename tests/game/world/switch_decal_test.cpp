// Switches (their definitions, textures, switched faces and saved list) and
// face decals.
#include "core/cvars.h"
#include "core/memory_file.h"
#include "core/renderer.h"
#include "core/surface.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/play/decal.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/test_game.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/map.h"
#include "game/world/octree.h"
#include "game/world/stream.h"
#include "game/world/switch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kSwitches = "clearswitches\n"
                              "{ on = \"lever_on.png\" off = \"lever_off.png\" }\n"
                              "{ on = \"missing_on.png\" off = \"button.png\" }\n";

// A game folder with switch, surface and object definitions (the decal type
// of the game's decal class), and the switch pictures; a fake renderer loads
// the textures.
class SwitchesAndDecals : public WorldTest {
protected:
    void SetUp() override
    {
        DECAL_LendClass();
        m_renderer = TEST_InstallFakeRenderer();
        m_game = std::make_unique<MountedGame>(
            std::vector<ZipMember>{{"switchdef/switches.txt", kSwitches},
                                   {"surfacedef/surfaces.txt", "{ texture = \"lava.png\" + nodecals }\n"},
                                   {"objectdef/decals.txt", "Scorch : DecalObject { radius = 64 }\n"}},
            std::vector<ZipMember>{{"lever_on.png", "x"}, {"lever_off.png", "x"}, {"button.png", "x"},
                                   {"-notexture-.png", "x"}, {"wall.png", "x"}});
        OBJECTTYPE_Construct();
        SURFACE_Construct();
        SWITCH_Construct();
        TEXTURE_LoadTexture("-notexture-.png", TEXTURE_GENERAL, false);
        TEXTURE_SortTextures(TEXTURE_GENERAL);
    }
    void TearDown() override
    {
        SWITCH_Destruct();
        SURFACE_Destruct();
        TEXTURE_FreeAllTextures();
        gm_developer.SetValue(false);
        WorldTest::TearDown();
        OBJECTTYPE_SetBuiltinClass("DecalObject", nullptr);
        m_game.reset();
        RENDERER_Destruct();
    }

    // Faces: 0 shows the lever's off texture, 1 a plain wall, 2 the button.
    static void MakeSwitchFaces()
    {
        TEST_MakeMap({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
        TEXT_Copy(MAP_GetFace(0)->textureName, "lever_off.png");
        TEXT_Copy(MAP_GetFace(1)->textureName, "wall.png");
        TEXT_Copy(MAP_GetFace(2)->textureName, "button.png");
        for (uint32_t i = 0; i < 3; ++i)
            TEXTURE_LoadTexture(MAP_GetFace(i)->textureName, TEXTURE_MAP, false);
        SWITCH_PrecacheSwitchTextures();
        TEXTURE_SortTextures(TEXTURE_MAP);
        SWITCH_CacheSwitchTextures();
        for (uint32_t i = 0; i < 3; ++i)
            MAP_GetFace(i)->texture = TEXTURE_FindTexture(MAP_GetFace(i)->textureName, TEXTURE_MAP);
    }

    static const char* TextureOf(uint32_t face)
    {
        const TextureRecord* texture = MAP_GetFace(face)->texture;
        return texture ? texture->name : "";
    }

    CFakeRenderer* m_renderer = nullptr;
    std::unique_ptr<MountedGame> m_game;
};

// Decals of the game's decal class; the scorch's quad (64 units from its
// centre) covers a whole 8-unit face.
class Decals : public SwitchesAndDecals {
protected:
    void SetUp() override
    {
        SwitchesAndDecals::SetUp();
        // A wall at z = 0 of four coplanar faces (0-3), a floor at its foot
        // (4), a water face (5), a face that refuses (6) and lava (7).
        std::vector<TestVertex> vertices;
        std::vector<std::vector<uint32_t>> faces;
        for (int32_t i = 0; i < 4; ++i) {
            const uint32_t base = uint32_t(vertices.size());
            vertices.insert(vertices.end(), {{i * 8, 0, 0}, {i * 8, 8, 0}, {i * 8 + 8, 8, 0}, {i * 8 + 8, 0, 0}});
            faces.push_back({base, base + 1, base + 2, base + 3});
        }
        vertices.insert(vertices.end(), {{0, 0, 0}, {0, 0, 8}, {32, 0, 8}, {32, 0, 0}});
        faces.push_back({16, 17, 18, 19});
        for (int k = 0; k < 3; ++k)
            faces.push_back({16, 17, 18, 19});
        TEST_MakeMap(vertices, faces);
        MAP_GetFace(5)->shaderEffects = 1;
        TEXT_Copy(MAP_GetFace(7)->textureName, "lava.png");
        MAP_GetFace(7)->surface = SURFACE_FindSurface("lava.png");
        TEST_BuildTrees();
        m_scorch = OBJECTTYPE_FindType("Scorch");
    }
    // How far the decal's vertices lie from those of a decal built on the
    // face as it is now, at the point with the random value (map units).
    std::vector<float> ShiftFromFace(const CObject* decal, uint32_t face, const FixedVector& point, int32_t random)
    {
        CObject* built = OBJECT_CreateObject(m_scorch);
        EXPECT_TRUE(DECAL_BuildDecalGeometry(built, face, point, random));
        const MapRenderVertex& there = DECAL_GetPiece(built)->vertices.at(0);
        const MapRenderVertex& here = DECAL_GetPiece(decal)->vertices.at(0);
        std::vector<float> shift{here.x - there.x, here.y - there.y, here.z - there.z};
        OBJECT_RemoveObject(built);
        return shift;
    }

    static size_t LiveDecals()
    {
        size_t count = 0;
        CObjectIterator it("DecalObject");
        while (it.Next())
            ++count;
        return count;
    }

    ObjectType* m_scorch = nullptr;
};

} // namespace

TEST_F(SwitchesAndDecals, SwitchDefinitionsAreReadAndTheirErrorsNameTheFile)
{
    EXPECT_EQ(SWITCH_GetNumSwitches(), 2u);
    const SwitchDefinition* lever = SWITCH_FindSwitch("LEVER_OFF.PNG");
    ASSERT_NE(lever, nullptr);
    EXPECT_STREQ(lever->onTexture, "lever_on.png");
    EXPECT_EQ(SWITCH_FindSwitch("lever_on.png"), nullptr);

    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{ on \"a.png\" }", "switch_ParseSwitch: Missing \"=\" in switch definition for property \"on\" in file "
                             "\"bad.txt\"!\n"},
        {"{ colour = \"red\" }", "switch_ParseSwitch: Unknown property \"colour\" in switch definition in file "
                                 "\"bad.txt\"!\n"},
    };
    m_game.reset();
    for (const auto& c : cases) {
        MountedGame bad(std::vector<ZipMember>{{"switchdef/bad.txt", c.text}});
        try {
            SWITCH_Construct();
            ADD_FAILURE() << c.text;
        } catch (const FatalErrorThrown& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(SwitchesAndDecals, AMissingSwitchTextureFallsBackAndIsReportedToDevelopers)
{
    for (bool developer : {false, true}) {
        gm_developer.SetValue(developer);
        const std::string before = TEST_ConsoleLine();
        MakeSwitchFaces();
        const SwitchDefinition* button = SWITCH_FindSwitch("button.png");
        ASSERT_NE(button->on, nullptr);
        EXPECT_STREQ(button->on->name, "-notexture-.png");
        EXPECT_STREQ(SWITCH_FindSwitch("lever_off.png")->on->name, "lever_on.png");
        EXPECT_EQ(TEST_ConsoleLine() != before, developer);
        if (developer) {
            EXPECT_EQ(TEST_ConsoleLine(),
                      "SWITCH_CacheSwitchTextures: Unknown switch texture, \"missing_on.png\"!");
        }
        TEXTURE_FreeTextures(TEXTURE_MAP);
    }
}

TEST_F(SwitchesAndDecals, SwitchedFacesAreSavedAndShownOnAgainWhenLoaded)
{
    MakeSwitchFaces();
    SWITCH_AddSwitchedFace(0);
    SWITCH_AddSwitchedFace(1);
    CMemoryFile saved;
    SWITCH_SaveSwitches(saved);
    EXPECT_EQ(saved.GetSize(), 12);
    SWITCH_ClearSwitchedFaces();
    // A bad face index among them is skipped.
    STREAM_WriteU32(saved, 0);
    saved.Seek(0, 0);
    STREAM_WriteU32(saved, 3);
    saved.Seek(12, 0);
    STREAM_WriteU32(saved, 77);
    saved.Seek(0, 0);
    SWITCH_LoadSwitches(saved);
    saved.Close();
    EXPECT_EQ(SWITCH_GetNumSwitchedFaces(), 2u);
    EXPECT_STREQ(TextureOf(0), "lever_on.png");
    EXPECT_STREQ(TextureOf(1), "wall.png");

    // Their actions have ended (they have none): both go off in one step.
    SWITCH_Tick();
    EXPECT_EQ(SWITCH_GetNumSwitchedFaces(), 0u);
    EXPECT_STREQ(TextureOf(0), "lever_off.png");

    // A count larger than the bytes that follow reads only those.
    CMemoryFile lying;
    STREAM_WriteU32(lying, 1000000);
    STREAM_WriteU32(lying, 2);
    lying.Seek(0, 0);
    SWITCH_LoadSwitches(lying);
    lying.Close();
    EXPECT_EQ(SWITCH_GetNumSwitchedFaces(), 1u);
    EXPECT_EQ(SWITCH_GetSwitchedFace(0), 2u);
}

TEST_F(Decals, ADecalSpreadsOverCoplanarFacesWithOneRandomValue)
{
    MAP_SpawnDecal(1, m_scorch, {U(12), U(4), 0});
    std::vector<uint32_t> withDecals;
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (!MAP_GetFace(i)->decals.empty())
            withDecals.push_back(i);
    EXPECT_EQ(withDecals, (std::vector<uint32_t>{0, 1, 2, 3}));
    // One random value turns every piece alike: a corner that two faces
    // share has the same place on the decal sheet in both pieces.
    size_t shared = 0;
    for (uint32_t a = 0; a < 4; ++a)
        for (uint32_t b = a + 1; b < 4; ++b)
            for (const MapRenderVertex& p : DECAL_GetPiece(MAP_GetFace(a)->decals[0])->vertices)
                for (const MapRenderVertex& q : DECAL_GetPiece(MAP_GetFace(b)->decals[0])->vertices)
                    if (p.x == q.x && p.y == q.y && p.z == q.z) {
                        ++shared;
                        EXPECT_NEAR(p.u, q.u, 1e-5) << a << " " << b;
                        EXPECT_NEAR(p.v, q.v, 1e-5) << a << " " << b;
                    }
    EXPECT_GE(shared, 6u);
    EXPECT_EQ(LiveDecals(), 4u);
}

TEST_F(Decals, WaterNoDecalSurfacesAndRefusingFacesTakeNoDecal)
{
    for (uint32_t face : {5u, 7u}) {
        EXPECT_FALSE(MAP_AddFaceDecal(face, m_scorch, {0, 0, 0}, 1)) << face;
        EXPECT_EQ(LiveDecals(), 0u) << "no decal made for " << face;
    }
    MAP_GetFace(4)->shaderEffects = 16;
    EXPECT_FALSE(MAP_AddFaceDecal(4, m_scorch, {0, 0, 0}, 1));
    // Face 6 refuses a decal whose quad lies nowhere on it.
    EXPECT_FALSE(MAP_AddFaceDecal(6, m_scorch, {U(1000), 0, U(1000)}, 1));
    EXPECT_TRUE(MAP_GetFace(6)->decals.empty());
    EXPECT_EQ(LiveDecals(), 0u); // the refused decal was removed
}

TEST_F(Decals, AFaceKeepsItsNewest256DecalsAndATaggedFaceShiftsThem)
{
    std::vector<CObject*> first;
    for (int i = 0; i < 257; ++i) {
        ASSERT_TRUE(MAP_AddFaceDecal(4, m_scorch, {U(1), 0, U(1)}, i));
        if (i == 0)
            first = MAP_GetFace(4)->decals;
    }
    const std::vector<CObject*>& decals = MAP_GetFace(4)->decals;
    EXPECT_EQ(decals.size(), 256u);
    EXPECT_NE(decals.front(), first.front());
    EXPECT_EQ(LiveDecals(), 257u); // the dropped decal itself stays
    EXPECT_EQ(ShiftFromFace(decals.back(), 4, {U(1), 0, U(1)}, 256), (std::vector<float>{0, 0, 0}));

    // A tagged face that moved 2 units up since load: the decal lies where
    // the face was loaded.
    MapFace& wall = *MAP_GetFace(0);
    wall.tag = 9;
    MAP_GetVertex(wall.vertexIndices[0])->y += U(2);
    ASSERT_TRUE(MAP_AddFaceDecal(0, m_scorch, {U(1), U(1), 0}, 0));
    EXPECT_EQ(ShiftFromFace(MAP_GetFace(0)->decals.back(), 0, {U(1), U(1), 0}, 0), (std::vector<float>{0, -2, 0}));
}
