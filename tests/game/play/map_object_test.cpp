// The map object classes as map loading uses them: the placed record, the
// spawn filter, the lights' reach, the player's spawn and what the renderer
// sees of the player.
#include "core/error.h"
#include "core/game.h"
#include "core/memory_file.h"
#include "core/renderer.h"
#include "game/play/camera.h"
#include "game/play/light_object.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "game/play/player_start.h"
#include "game/play/render_view.h"
#include "tests/game/play/game_world.h"
#include "tests/game/play/map_fixture.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class MapObjects : public testing::Test {
protected:
    void SetUp() override { m_world = std::make_unique<GameWorld>(std::vector<GameFile>{}); }
    void TearDown() override
    {
        GAME_SetGameMode(0);
        m_world.reset();
    }

    // Reads one thing record of the type, followed by a marker word, and
    // checks that the stream ends up at the marker.
    static CMapObject* Read(const char* type, const std::vector<uint8_t>& record)
    {
        std::string bytes(record.begin(), record.end());
        bytes += "MARK";
        CMemoryFile stream;
        stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        const int32_t before = OBJECT_GetNumObjects();
        ObjectType* objectType = OBJECTTYPE_FindType(type);
        objectType->ReadMapData(objectType, stream);
        EXPECT_EQ(stream.GetPosition(), int32_t(record.size())) << type;
        return OBJECT_GetNumObjects() > before ? MAPOBJECT_GetMapObject(OBJECT_GetObject(OBJECT_GetNumObjects() - 1))
                                               : nullptr;
    }

    std::unique_ptr<GameWorld> m_world;
};

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(MapObjects, APlacedRecordIsReadAndTheStreamEndsAfterItWhateverTheClassReads)
{
    // A corona (a map object class with a tail of its own) and a light.
    CMapObject* corona = Read("CoronaObject", FIXTURE_ThingRecord(1.5f, 2, -3, 7, 9, 0, 12, {1, 2, 3, 4, 5, 6, 7}));
    ASSERT_NE(corona, nullptr);
    EXPECT_EQ(corona->position.x, 98304);
    EXPECT_EQ(corona->position.z, -196608);
    EXPECT_EQ(corona->angles[0], 7u);
    EXPECT_EQ(corona->angles[1], 9u);
    EXPECT_EQ(corona->tag, 12);
    EXPECT_TRUE(corona->mapFlags & MAPOBJECT_PLACED);
    EXPECT_EQ(corona->box.maxY, corona->position.y + 0x100000); // the default height
    CLightObject* light = dynamic_cast<CLightObject*>(
        Read("LightObject", FIXTURE_ThingRecord(0, 8, 0, 0, 0, 0, 0, FIXTURE_Words({1, 0.5f, 0.25f, 2, 64}, {1}))));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->colour[1], 0.5f);
    EXPECT_EQ(light->lightRadius, 64.0f);
    EXPECT_EQ(light->fadeType, 1u);
    EXPECT_EQ(light->box.minY, 8 * 65536 - 64 * 65536);
    CSpotLight* spot = dynamic_cast<CSpotLight*>(
        Read("SpotLight", FIXTURE_ThingRecord(0, 0, 0, 0, 0, 0, 0,
                                              Concat(FIXTURE_Words({1, 1, 1, 1, 10}, {0}), FIXTURE_Words({20, 35})))));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->outer, 35.0f);
    // A script name of 16 bytes, and a byte more in the record.
    const std::string name = "dynamiclight.txt";
    std::vector<uint8_t> script(name.begin(), name.end());
    script.push_back('z');
    CDynamicLight* dynamic = dynamic_cast<CDynamicLight*>(Read(
        "DynamicLight",
        FIXTURE_ThingRecord(0, 0, 0, 0, 0, 0, 0, Concat(FIXTURE_Words({1, 1, 1, 3, 10}, {0, 16}), script))));
    ASSERT_NE(dynamic, nullptr);
    EXPECT_STREQ(dynamic->scriptName, "dynamiclight.txt");
    EXPECT_EQ(dynamic->GetIntensity(), 3.0f);
    dynamic->on = 0;
    EXPECT_EQ(dynamic->GetIntensity(), 0.0f);

    // A record shorter than the common part reads zeros, not the next one.
    std::vector<uint8_t> shortRecord = {8, 0, 0, 0};
    const std::vector<uint8_t> x = FIXTURE_Words({4, 5});
    shortRecord.insert(shortRecord.end(), x.begin(), x.end());
    CMapObject* cut = Read("MapObject", shortRecord);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->position.y, 5 * 65536);
    EXPECT_EQ(cut->position.z, 0);
    EXPECT_EQ(cut->tag, 0);

    // Texts of 31 characters fit; positions beyond 32 bits are held.
    CMapObject* texts =
        Read("MapObject", FIXTURE_ThingRecord(1e9f, NAN, -1e9f, 0, 0, 0, 0, {}, std::string(31, 'q')));
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(std::string(texts->thingProperties[0]), std::string(31, 'q'));
    EXPECT_EQ(texts->position.x, INT32_MAX);
    EXPECT_EQ(texts->position.y, 0);
    EXPECT_EQ(texts->position.z, INT32_MIN);
    // A longer one does not fit its field: the map is refused, naming the
    // type, and the stream is past the record all the same.
    const std::vector<uint8_t> longText = FIXTURE_ThingRecord(0, 0, 0, 0, 0, 0, 0, {}, std::string(32, 'q'));
    std::string bytes(longText.begin(), longText.end());
    CMemoryFile stream;
    stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    ObjectType* mapObject = OBJECTTYPE_FindType("MapObject");
    try {
        mapObject->ReadMapData(mapObject, stream);
        ADD_FAILURE() << "read";
    } catch (const CRecoverableError& error) {
        EXPECT_NE(std::string(error.Text()).find("CMapObject::ReadMapData: A text of 32 characters in a thing of "
                                                 "type \"MapObject\""),
                  std::string::npos)
            << error.Text();
    }
    EXPECT_EQ(stream.GetPosition(), int32_t(bytes.size()));

    // An editor camera makes no object and is passed over.
    EXPECT_EQ(Read("EditorCamera", FIXTURE_ThingRecord(0, 0, 0)), nullptr);
}

TEST_F(MapObjects, TheSpawnFilterLeavesOutObjectsBySkillAndGameMode)
{
    // Without a skill table the difficulty is the easiest.
    const struct {
        uint32_t spawnFlags;
        uint32_t mode;
        bool placed;
    } cases[] = {{0, 0, true},    {0x1, 0, false}, {0x2, 0, true},  {0x10, 0, false}, {0x10, 1, true},
                 {0x20, 1, false}, {0x20, 3, false}, {0x40, 2, false}, {0x40, 4, false}, {0x40, 3, true}};
    for (const auto& c : cases) {
        GAME_SetGameMode(c.mode);
        CMapObject* object = Read("MapObject", FIXTURE_ThingRecord(0, 0, 0, 0, 0, c.spawnFlags));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ((object->flags & OBJECT_FLAG_REMOVED) == 0, c.placed) << c.spawnFlags << " mode " << c.mode;
        // A player start is never filtered.
        CMapObject* start = Read("PlayerStart", FIXTURE_ThingRecord(0, 0, 0, 0, 0, c.spawnFlags));
        EXPECT_EQ(start->flags & OBJECT_FLAG_REMOVED, 0u);
    }
    GAME_SetGameMode(0);
    CMapObject* shadowless = Read("MapObject", FIXTURE_ThingRecord(0, 0, 0, 0, 0, 0x8));
    EXPECT_EQ(shadowless->flags2 & MAPOBJECT2_NODYNAMICSHADOW, MAPOBJECT2_NODYNAMICSHADOW);
}

TEST_F(MapObjects, StaticLightsReachTheFacesWithinTheirRadiusForTheLightmap)
{
    // Floors at y = 0, 50 (tagged: a group) and 70, all 0..40 on x and z.
    FixtureMap fixture;
    FIXTURE_AddRectangle(fixture, {0, 0, 0}, {40, 0, 40}, {0, 1, 0});
    FIXTURE_AddRectangle(fixture, {0, 50, 0}, {40, 50, 40}, {0, 1, 0});
    FIXTURE_AddRectangle(fixture, {0, 70, 0}, {40, 70, 40}, {0, 1, 0});
    fixture.faces[1].tag = 6;
    fixture.things.push_back(
        {"LightObject", FIXTURE_ThingRecord(20, 10, 20, 0, 0, 0, 6, FIXTURE_Words({1, 1, 1, 1, 50}, {0}))});
    fixture.things.push_back(
        {"DynamicLight", FIXTURE_ThingRecord(20, 10, 20, 0, 0, 0, 0, FIXTURE_Words({1, 1, 1, 1, 500}, {0, 0}))});
    fixture.things.push_back({"PlayerStart", FIXTURE_ThingRecord(0, 0, 0)});
    m_world.reset();
    m_world = std::make_unique<GameWorld>(std::vector<GameFile>{{"lights.map", FIXTURE_Encode(fixture)}});
    ASSERT_TRUE(MAP_ChangeMap("lights"));
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    CObjectIterator lights("LightObject");
    CLightObject* light = dynamic_cast<CLightObject*>(lights.Next());
    CLightObject* dynamic = dynamic_cast<CLightObject*>(lights.Next());
    ASSERT_NE(light, nullptr);
    ASSERT_NE(dynamic, nullptr);
    LIGHT_AssignLights(true);
    // The static light (radius 50, at y = 10) reaches the floors 10 below
    // and 40 above it, not the one 60 above; the dynamic light takes no
    // part.
    EXPECT_EQ(light->faces, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(MAP_GetFace(0)->lights, (std::vector<CObject*>{light}));
    EXPECT_TRUE(MAP_GetFace(2)->lights.empty());
    // For play: the light does not light a group whose ignore list holds its tag.
    MAP_GetFaceTagGroup(0)->values = {6};
    LIGHT_AssignLights(false);
    EXPECT_TRUE(light->faceTagGroups.empty());
    EXPECT_EQ(dynamic->faceTagGroups, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(light->faces.empty());
}

TEST_F(MapObjects, ThePlayerSpawnsAtTheLastPlayerStart)
{
    try {
        PLAYER_SpawnPlayer();
        ADD_FAILURE() << "spawned";
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "PLAYER_SpawnPlayer: No player starts found!");
    }
    Read("PlayerStart", FIXTURE_ThingRecord(1, 2, 3, 100, 200));
    Read("PlayerStart", FIXTURE_ThingRecord(4, 5, 6, 300, 400));
    PLAYER_SpawnPlayer();
    CObjectIterator players("Player");
    CMapObject* player = MAPOBJECT_GetMapObject(players.Next());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->position.x, 4 * 65536);
    EXPECT_EQ(player->angles[0], 300u);
    EXPECT_EQ(player->angles[1], 400u);
    EXPECT_EQ(player->box.minY, 5 * 65536);
}

namespace {

// A weapon that counts its draws.
class CCountedWeapon : public CObject {
public:
    void Render() override { draws++; }
    int draws = 0;
};

TEST_F(MapObjects, TheRendererSeesThePlayerItsZoomAndTheWeaponInHand)
{
    RenderView view;
    view.hasPlayer = true;
    RENDERVIEW_Fill(view);
    EXPECT_FALSE(view.hasPlayer);
    EXPECT_FALSE(view.hasCamera);
    RENDERVIEW_ClearProjectionChanged(); // no player: nothing to clear
    RENDERVIEW_RenderPlayerWeapon();

    Read("PlayerStart", FIXTURE_ThingRecord(4, 5, 6, 300, 400));
    PLAYER_SpawnPlayer();
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    player->height = 64 * 65536;
    player->health = 20;
    struct Case {
        const char* what;
        int32_t viewHeight;
        int32_t gravity;
        uint32_t zoomState;
        uint32_t roll;
        int32_t eye;    // above the feet, in units
    } cases[] = {{"its own view height", 40 * 65536, GRAVITY_NORMAL, 0, 0, 40},
                 {"no view height: held just above the feet, zooming in", 0, GRAVITY_NORMAL, 1, 0, 2},
                 {"on the ceiling, rolled over", 40 * 65536, GRAVITY_INVERTED, 2, 0x80000000u, -40}};
    CCamera* camera = PLAYER_GetCamera();
    ASSERT_NE(camera, nullptr) << "spawned with the player";
    for (const Case& c : cases) {
        player->viewHeight = c.viewHeight;
        player->gravityMode = c.gravity;
        player->angles[2] = c.roll;
        player->zoomState = c.zoomState;
        player->zoomAngle = 30.0f;
        player->zoomElapsed = 3;
        player->zoomDuration = 6;
        // The view is the camera's, placed by the player's tick.
        camera->FollowTarget();
        RENDERVIEW_Fill(view);
        EXPECT_TRUE(view.hasPlayer) << c.what;
        EXPECT_TRUE(view.cameraOnPlayer) << c.what;
        EXPECT_EQ(view.playerPosition[1], 5 * 65536) << c.what;
        EXPECT_EQ(view.cameraPosition[0], 4 * 65536) << c.what;
        EXPECT_EQ(view.cameraPosition[1], (5 + c.eye) * 65536) << c.what;
        EXPECT_EQ(view.cameraAngles[0], 300u) << c.what;
        EXPECT_EQ(view.cameraAngles[1], 400u) << c.what;
        EXPECT_EQ(view.gravityState, c.gravity) << c.what;
        EXPECT_EQ(view.health, 20) << c.what;
        EXPECT_EQ(view.fovTransition, c.zoomState != 0) << c.what;
        EXPECT_EQ(view.fovTarget, 30.0f) << c.what;
        EXPECT_EQ(view.fovElapsed, 3u) << c.what;
        EXPECT_EQ(view.fovDuration, 6u) << c.what;
    }

    // The zoom's changed flag asks for a new projection until the renderer
    // clears it.
    EXPECT_TRUE(view.projectionChanged);
    RENDERVIEW_ClearProjectionChanged();
    RENDERVIEW_Fill(view);
    EXPECT_FALSE(view.projectionChanged);

    // The weapon in hand is drawn through its own Render.
    EXPECT_FALSE(view.hasWeapon);
    RENDERVIEW_RenderPlayerWeapon();
    CCountedWeapon weapon;
    player->currentWeapon = &weapon;
    RENDERVIEW_Fill(view);
    EXPECT_TRUE(view.hasWeapon);
    RENDERVIEW_RenderPlayerWeapon();
    EXPECT_EQ(weapon.draws, 1);
    player->currentWeapon = nullptr;
}

} // namespace
