// Map loading on its thread, map changes and their refusals, the error
// hand-over, quicksave restores, and the sample maps.
#include "core/command.h"
#include "core/console.h"
#include "core/error.h"
#include "core/file.h"
#include "core/memory_file.h"
#include "core/renderer.h"
#include "core/skybox.h"
#include "core/sound.h"
#include "core/texture.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/loading.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/light_object.h"
#include "services/remote_storage.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "tests/support/test_support.h"
#include "game/world/object_type.h"
#include "tests/game/play/game_world.h"
#include "tests/game/play/map_fixture.h"
#include "tests/support/script_runtimes.h"
#include "game/world/lightmap.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"
#include "game/world/switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// A room with a player start, the four kinds of light, a corona (a class
// whose tail the reader skips), an editor camera and a script.
FixtureMap RoomMap()
{
    FixtureMap map = FIXTURE_Room(256, 128);
    map.zones.push_back({1, {0}});
    map.nextMap = "second.map";
    map.music = "Hall";
    const std::vector<uint8_t> lightTail = FIXTURE_Words({1, 0.5f, 0.25f, 1, 300}, {1});
    std::vector<uint8_t> spotTail = FIXTURE_Words({1, 1, 1, 2, 200}, {2});
    const std::vector<uint8_t> cones = FIXTURE_Words({20, 35});
    spotTail.insert(spotTail.end(), cones.begin(), cones.end());
    map.things = {
        {"EditorCamera", FIXTURE_ThingRecord(0, 64, -200)},
        {"PlayerStart", FIXTURE_ThingRecord(10, 0, -100, 0x40000000)},
        {"LightObject", FIXTURE_ThingRecord(0, 100, 0, 0, 0, 0, 0, lightTail)},
        {"SpotLight", FIXTURE_ThingRecord(100, 100, 0, 0, 0xC0000000, 0, 0, spotTail)},
        {"CoronaObject", FIXTURE_ThingRecord(0, 120, 0, 0, 0, 0, 0, FIXTURE_Words({}, {0xC0FFE0A0}))},
        {"MapObject", FIXTURE_ThingRecord(-50, 0, 50, 0, 0, 0, 3)},
    };
    map.script = "void open(void)\n{\n}\n";
    return map;
}

std::string Bytes(const FixtureMap& map)
{
    return FIXTURE_Encode(map);
}

// Every line of the console log, oldest first.
std::string ConsoleLog()
{
    std::string log;
    char line[CONSOLE_LINE_SIZE];
    for (int age = 400; age >= 0; --age)
        if (CONSOLE_GetLogLine(age, line))
            log += std::string(line) + "\n";
    return log;
}

// Runs the queued console commands (the map commands among them).
void RunCommands(const char* line)
{
    COMMAND_QueueCommands(line);
    COMMAND_Tick();
}

std::string RecoverableErrorOfTheLoad()
{
    try {
        GameWorld::TickUntil(MAPSTATE_RUNNING);
    } catch (const CRecoverableError& error) {
        return error.Text();
    }
    return "";
}

} // namespace

TEST(MapLoading, ANewMapGoesThroughTheLoadStatesAndPlacesItsThings)
{
    GameWorld world({{"room.map", Bytes(RoomMap())}});
    ASSERT_TRUE(MAP_ChangeMap("room"));
    const uint32_t started = MAP_GetMapState();
    EXPECT_TRUE(started == MAPSTATE_THREAD_RUNNING || started == MAPSTATE_THREAD_DONE) << started;
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_LOADED));
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_LOADED);
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    EXPECT_STREQ(MAP_GetMapName(), "room.map");
    EXPECT_STREQ(MAP_GetMapInfo()->info.nextMap, "second.map");
    EXPECT_STREQ(MAP_GetMapMusic(), "Hall");
    EXPECT_EQ(MAP_GetNumFaces(), 6u);

    // The player stands where the start is; the editor camera made nothing.
    CObjectIterator players("Player");
    const CMapObject* player = MAPOBJECT_GetMapObject(players.Next());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->position.x, 10 * 65536);
    EXPECT_EQ(player->angles[0], 0x40000000u);
    EXPECT_EQ(player->standingFace, 0); // relinked onto the floor
    CObjectIterator cameras("EditorCamera");
    EXPECT_EQ(cameras.Next(), nullptr);
    // The things after the corona's tail were read from their own start.
    CObjectIterator tagged("MapObject", 3);
    const CMapObject* last = MAPOBJECT_GetMapObject(tagged.Next());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->position.z, 50 * 65536);
    EXPECT_EQ(GameWorld::MapScriptFunctions(), std::vector<std::string>{"open"});
    EXPECT_EQ(TEST_GameScriptCount("newLevels"), 1);
    EXPECT_EQ(TEST_GameScriptCount("restores"), 0);

    // Trees, lightmap and the timing lines.
    EXPECT_FALSE(OCTREE_GetOctree(OCTREE_COLLISION)->faces.empty());
    EXPECT_FALSE(player->quadtreeLeaves.empty());
    EXPECT_EQ(world.renderer->lightmap.substr(0, 2), "BM");
    const std::string log = ConsoleLog();
    for (const char* line : {"room.map", "================", "Map data loaded in", "Precached textures in",
                             "Octree nodes built in", "Quadtree nodes built in", "Lightmap built in",
                             "Precached meshes in", "Map loaded in"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // Play time counts while the map runs.
    MAP_Tick();
    MAP_Tick();
    EXPECT_EQ(MAP_GetMapTime(), 2u);
    MAP_UnloadMap();
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
    EXPECT_EQ(OBJECT_GetNumObjects(), 0);
    EXPECT_EQ(MAP_GetNumFaces(), 0u);
}

TEST(MapLoading, ChangesAreRefusedWhileTheThreadRuns)
{
    GameWorld world({{"room.map", Bytes(RoomMap())}});
    ASSERT_TRUE(MAP_ChangeMap("room"));
    EXPECT_FALSE(MAP_ChangeMap("room"));
    EXPECT_FALSE(MAP_ChangeMapOrCredits("room"));
    EXPECT_FALSE(MAP_StartWorkshopMap());
    const uint32_t entries = MAP_GetNumMapListEntries();
    RunCommands("map room; timeattack room; map_reload; map_next");
    EXPECT_EQ(MAP_GetNumMapListEntries(), entries);
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    EXPECT_EQ(TEST_GameScriptCount("newLevels") + TEST_GameScriptCount("restores"), 1);
}

TEST(MapLoading, MissingMapsAndMapsOfAnotherFormatAreRefusedWithTheNameAsGiven)
{
    std::string old = Bytes(RoomMap());
    old[4] = 24;
    GameWorld world({{"room.map", Bytes(RoomMap())}},
                    {{{"maps/old.map", old}, {"elsewhere/lost.map", Bytes(RoomMap())}}});
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"map nosuch", "Couldn't find map: \"nosuch\"!\n"},
        {"timeattack nosuch.map", "Couldn't find map: \"nosuch.map\"!\n"},
        {"map old", "Map \"old\" is of a different format and cannot be loaded."},
        {"map lost", "Map \"lost\" is of a different format and cannot be loaded."},
    };
    for (const auto& c : cases) {
        TITLE_Stop();
        RunCommands(c.command);
        EXPECT_EQ(TEST_ConsoleLine(), c.message) << c.command;
        EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE) << c.command;
        // Nothing else was on screen: the reason goes to the error box over
        // the main menu at once (the map error journeys see it), not to a
        // title that waits for a key.
        EXPECT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_OFF)) << c.command;
    }
    const MapListEntry* entry = MAP_FindMapListEntry("old.map");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->formatIsCurrent, 0);
}

TEST(MapLoading, ADamagedMapIsUnloadedAndItsErrorRaisedOnTheMainThread)
{
    const std::string room = Bytes(RoomMap());
    // The header and the map information are whole: the map list takes it.
    GameWorld world({{"damaged.map", room.substr(0, room.size() - 200)}});
    ASSERT_TRUE(MAP_ChangeMap("damaged"));
    const std::string error = RecoverableErrorOfTheLoad();
    EXPECT_EQ(error.rfind("map_DoMapLoad: Map damaged.map is damaged (", 0), 0u) << error;
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
    EXPECT_EQ(MAP_GetNumFaces(), 0u);
    EXPECT_EQ(OBJECT_GetNumObjects(), 0);
    EXPECT_EQ(TEST_GameScriptCount("newLevels"), 0);
    EXPECT_EQ(TEST_GameScriptCount("restores"), 0);
}

// Counts, as a load hands its map to the renderer, the faces that the render
// octree's leaves list.
class OctreeCountingRenderer : public CLightmapRenderer {
public:
    void LoadMapData() override
    {
        faces = MAP_GetNumFaces();
        std::vector<const OctreeNode*> nodes{OCTREE_GetOctree(OCTREE_RENDER)};
        while (!nodes.empty()) {
            const OctreeNode* node = nodes.back();
            nodes.pop_back();
            listed += node->faces.size();
            for (const OctreeNode& child : node->children)
                nodes.push_back(&child);
        }
    }
    uint32_t faces = 0;
    size_t listed = 0;
};

TEST(MapLoading, AMapOfFacesFlungAcrossTheRangeBuildsABoundedOctreeAndIsRefused)
{
    // A damaged copy of the sample E1L2 that fuzzing found: its vertices lie
    // all over the 16-bit range, so most faces span most of the map and
    // each would be listed in thousands of render octree leaves.
    const fs::path file = TEST_SharedDataFolder() / "maps/slow-octree.map";
    if (TEST_SharedDataFolder().empty() || !fs::exists(file))
        TEST_SKIP_WITHOUT("the shared test data's maps/slow-octree.map");
    // The sample data's sky boxes hold the map's own.
    const fs::path skyboxes = TEST_SourceFolder() / "data/scriptdefs/skyboxdef/skyboxes.txt";
    GameWorld world({{"slow-octree.map", TEST_ReadFile(file)}}, {},
                    {{"skyboxdef/skyboxes.txt", TEST_ReadFile(skyboxes)}});
    OctreeCountingRenderer* counting = new OctreeCountingRenderer;
    RENDERER_Install(counting);
    ASSERT_TRUE(MAP_ChangeMap("slow-octree"));
    EXPECT_EQ(RecoverableErrorOfTheLoad(),
              "LIGHTMAP_BuildLightMap: The lightmap of map slow-octree.map would be larger than 8192 x 8192 texels!");
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
    EXPECT_EQ(MAP_GetNumFaces(), 0u);
    // The octrees were built before the lightmap refused the map.
    ASSERT_EQ(counting->faces, 2886u);
    EXPECT_LE(counting->listed, OCTREE_BASE_LISTINGS + counting->faces * OCTREE_LISTINGS_PER_FACE);
}

TEST(MapLoading, AMapWithoutPlayerStartEndsInTheErrorAndAnUnknownThingTypeIsFatal)
{
    FixtureMap empty = RoomMap();
    empty.things.erase(empty.things.begin() + 1);
    FixtureMap unknown = RoomMap();
    unknown.things.push_back({"NoSuchThing", FIXTURE_ThingRecord(0, 0, 0)});
    GameWorld world({{"empty.map", Bytes(empty)}, {"unknown.map", Bytes(unknown)}});
    ASSERT_TRUE(MAP_ChangeMap("empty"));
    EXPECT_EQ(RecoverableErrorOfTheLoad(), "PLAYER_SpawnPlayer: No player starts found!");
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);

    ASSERT_TRUE(MAP_ChangeMap("unknown"));
    try {
        GameWorld::TickUntil(MAPSTATE_RUNNING);
        ADD_FAILURE() << "loaded";
    } catch (const FatalErrorThrown& fatal) {
        EXPECT_STREQ(fatal.what(), "map_DoMapLoad: Unknown object type, \"NoSuchThing\"!");
    }
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
}

TEST(MapLoading, AQuicksaveRestoresTheMapStateAndTheSwitchedFaces)
{
    GameWorld world({{"room.map", Bytes(RoomMap())}});
    ASSERT_TRUE(MAP_ChangeMap("room"));
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    MAP_GetZone(1)->found = 1;
    MAP_SetNumSections(2);
    MAP_CompleteSection();
    SWITCH_AddSwitchedFace(3);
    MAP_SetMapTime(500);
    const int32_t objects = OBJECT_GetNumObjects();
    // The sections of a quicksave after its header, in the order the load
    // reads them.
    CMemoryFile* saved = new CMemoryFile;
    OBJECT_SaveObjectList(*saved);
    INTERMISSION_SaveStats(*saved);
    MAP_SaveMapState(*saved);
    MAPSCRIPT_SaveState(*saved);
    SWITCH_SaveSwitches(*saved);
    GAMESCRIPT_SaveState(*saved);
    HUD_SaveToQuicksave(*saved);
    SOUND_SaveSounds(*saved);
    saved->Seek(0, 0);
    ASSERT_EQ(TEST_GameScriptCount("newLevels"), 1);
    ASSERT_EQ(TEST_GameScriptCount("restores"), 0);

    ASSERT_TRUE(MAP_ChangeMapFromSave("room", saved));
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    EXPECT_EQ(MAP_GetZone(1)->found, 1);
    EXPECT_TRUE(MAP_IsSectionComplete(0));
    EXPECT_FALSE(MAP_IsSectionComplete(1));
    EXPECT_EQ(SWITCH_GetNumSwitchedFaces(), 1u);
    EXPECT_EQ(SWITCH_GetSwitchedFace(0), 3u);
    EXPECT_EQ(MAP_GetMapTime(), 500u);
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);
    // The restored game script state was told the quicksave was restored,
    // and of no new level.
    EXPECT_EQ(TEST_GameScriptCount("newLevels"), 1);
    EXPECT_EQ(TEST_GameScriptCount("restores"), 1);
}

TEST(MapLoading, ConcurrentLoadWhileTheMainThreadTicksAndDraws)
{
    GameWorld world({{"room.map", Bytes(RoomMap())}});
    for (int load = 0; load < 3; ++load) {
        ASSERT_TRUE(MAP_ChangeMap("room"));
        for (int tick = 0; MAP_GetMapState() != MAPSTATE_RUNNING && tick < 20000; ++tick) {
            // What the main thread does meanwhile: the console, drawing the
            // loading screen's text and the screen's images, file lookups.
            CONSOLE_Printf(0, "tick %d", tick);
            RENDERER_DrawText("Loading", 10, 10, 0);
            RENDERER_DrawQuad(TEXTURE_FindTexture("-notexture-.png", TEXTURE_GENERAL), 0, 0, 0);
            FILE_FileExists("room.map", nullptr);
            if (MAP_GetMapState() == MAPSTATE_LOADED)
                MAP_SetFrameRendered();
            LOADING_Tick();
            MAP_Tick();
        }
        ASSERT_EQ(MAP_GetMapState(), MAPSTATE_RUNNING);
        world.renderer->draws.clear();
    }
}

TEST(SampleMaps, E1L1LoadsAndRunsAndMapNextReachesE1L2)
{
    if (!GameWorld::SampleDataBuilt())
        TEST_SKIP_WITHOUT("the sample data the build makes");
    GameWorld world{GameWorld::SampleData{}};
    RunCommands("map E1L1");
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    EXPECT_STREQ(MAP_GetMapName(), "E1L1.map");
    EXPECT_STREQ(MAP_GetMapMusic(), "Hall");
    EXPECT_EQ(SWITCH_GetNumSwitches(), 1u);
    EXPECT_STREQ(SWITCH_FindSwitch("switch_off.png")->on->name, "switch_on.png");
    CObjectIterator players("Player");
    EXPECT_NE(players.Next(), nullptr);

    // The lightmap the build made: lit floors and walls.
    const std::string& image = world.renderer->lightmap;
    ASSERT_GT(image.size(), 54u);
    const fs::path out = fs::path(QUARN_BUILD_DIR) / "tests/E1L1_lightmap.bmp";
    fs::create_directories(out.parent_path());
    std::ofstream(out, std::ios::binary).write(image.data(), std::streamsize(image.size()));
    // The faces' own light (40 of 255) is their darkest; the lights raise
    // a good part of them well above it.
    size_t lit = 0;
    uint8_t brightest = 0;
    for (size_t i = 54; i < image.size(); ++i) {
        lit += uint8_t(image[i]) > 80;
        brightest = std::max(brightest, uint8_t(image[i]));
    }
    EXPECT_GT(lit, (image.size() - 54) / 10);
    EXPECT_GT(brightest, 200);

    // E1L2 is shown after its storyboard, which the player skips here; its
    // next map is the credits.
    STORYBOARD_Construct();
    RunCommands("map_next");
    ASSERT_NE(STORYBOARD_GetCurrent(), nullptr);
    EXPECT_STREQ(STORYBOARD_GetCurrent()->name, "TowerIntro");
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
    for (int tick = 0; tick < 600 && MAP_GetMapState() == MAPSTATE_NONE; ++tick) {
        STORYBOARD_HandleInput(InputEvent{INPUTEVENT_PRESSED, 1, 0, 0});
        STORYBOARD_Tick();
    }
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    EXPECT_STREQ(MAP_GetMapName(), "E1L2.map");
    ASSERT_NE(SKYBOX_GetSkyBox(), nullptr);
    EXPECT_STREQ(SKYBOX_GetSkyBox()->name, "Dusk");
    EXPECT_NE(SKYBOX_GetSkyBox()->textures[0], nullptr);
    EXPECT_GT(MAP_GetNumFaces(), 2880u);
    RunCommands("map_next");
    EXPECT_TRUE(CREDITS_IsActive());
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
    CREDITS_Stop();
    STORYBOARD_Destruct();
}

TEST(MapLoading, AWorkshopMapIsReadFromRemoteStorageWhole)
{
    std::string old = Bytes(RoomMap());
    old[4] = 24;
    GameWorld world(std::vector<GameFile>{});
    TempFolder storage;
    ASSERT_TRUE(REMOTESTORAGE_SetFolder(storage.Path().c_str()));
    storage.Write("room.map", Bytes(RoomMap()));
    storage.Write("empty.map", "");
    storage.Write("old.map", old);
    EXPECT_FALSE(MAP_PlayWorkshopMap("missing.map"));
    EXPECT_FALSE(MAP_PlayWorkshopMap("empty.map"));
    EXPECT_EQ(TEST_ConsoleLine(), "MAP_PlayWorkshopMap: Couldn't read Workshop map \"empty.map\"!");
    EXPECT_EQ(MAP_GetNumMapListEntries(), 0u);

    // A map of another format keeps its entry, flagged.
    EXPECT_TRUE(MAP_PlayWorkshopMap("old.map"));
    EXPECT_EQ(TEST_ConsoleLine(), "The downloaded Workshop map is of a different format and cannot be loaded.");
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
    ASSERT_EQ(MAP_GetNumMapListEntries(), 1u);
    EXPECT_EQ(MAP_GetMapListEntry(0)->formatIsCurrent, 0);

    EXPECT_TRUE(MAP_PlayWorkshopMap("room.map"));
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    EXPECT_STREQ(MAP_GetMapName(), "");
    EXPECT_EQ(MAP_GetMapInfo(), MAP_GetMapListEntry(1));
    EXPECT_STREQ(MAP_GetMapInfo()->info.nextMap, "second.map");
    // The map keeps its bytes for a restart.
    EXPECT_TRUE(MAP_HasMapBuffer());
    REMOTESTORAGE_SetFolder("");
}

TEST(MapLoading, AWorkshopMapRestartsFromTheBytesItWasLoadedFrom)
{
    GameWorld world(std::vector<GameFile>{});
    TempFolder storage;
    ASSERT_TRUE(REMOTESTORAGE_SetFolder(storage.Path().c_str()));
    storage.Write("room.map", Bytes(RoomMap()));
    ASSERT_TRUE(MAP_PlayWorkshopMap("room.map"));
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    ASSERT_STREQ(MAP_GetMapName(), "");
    const int32_t placed = OBJECT_GetNumObjects();
    MAPOBJECT_GetMapObject(CObjectIterator("MapObject", 3).Next())->position.x = 0;
    OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject"));
    // Nothing in the user folder stands in for it, and the file it came
    // from may be gone by now.
    fs::remove(storage.Path() / "room.map");
    ASSERT_FALSE(fs::exists(fs::path(FILE_GetUserDirectory()) / "featured map.map"));
    for (int restart = 0; restart < 2; ++restart) {
        MAP_ReloadObjects();
        EXPECT_EQ(OBJECT_GetNumObjects(), placed) << restart;
        const CMapObject* back = MAPOBJECT_GetMapObject(CObjectIterator("MapObject", 3).Next());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->position.x, -50 * 65536) << restart;
    }
    REMOTESTORAGE_SetFolder("");
}

TEST(MapLoading, ReloadingObjectsPlacesTheThingsAgainAndRefusesAnotherMap)
{
    FixtureMap other = RoomMap();
    FIXTURE_AddRectangle(other, {0, 50, 0}, {10, 50, 10}, {0, 1, 0});
    GameWorld world({{"room.map", Bytes(RoomMap())}, {"other.map", Bytes(other)}});
    ASSERT_TRUE(MAP_ChangeMap("room"));
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    const int32_t placed = OBJECT_GetNumObjects();
    CMapObject* moved = MAPOBJECT_GetMapObject(CObjectIterator("MapObject", 3).Next());
    moved->position.x = 0;
    OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject")); // a projectile, say
    MAP_ReloadObjects();
    EXPECT_EQ(OBJECT_GetNumObjects(), placed);
    CObjectIterator tagged("MapObject", 3);
    const CMapObject* back = MAPOBJECT_GetMapObject(tagged.Next());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->position.x, -50 * 65536);
    EXPECT_FALSE(back->quadtreeLeaves.empty());

    MAP_SetMapName("other.map");
    try {
        MAP_ReloadObjects();
        ADD_FAILURE() << "reloaded";
    } catch (const FatalErrorThrown& fatal) {
        EXPECT_STREQ(fatal.what(), "MAP_ReloadObjects: Map \"other.map\" is not the map that is loaded!");
    }
}

TEST(MapLoading, FacesOfFewerThanThreeVerticesAndOverlongNamesAreRefused)
{
    // The first face carries a texture name found nowhere else in the file.
    const std::string mark(31, 'm');
    FixtureMap map = RoomMap();
    map.faces[0].texture = mark;
    const std::string bytes = Bytes(map);
    const size_t name = bytes.find(mark);
    ASSERT_NE(name, std::string::npos);
    // u32 count, four u32 indices, u32 flags, u16 length, the name.
    const size_t face = name - 2 - 4 - 16 - 4;
    std::string twoVertices = bytes;
    twoVertices[face] = 2;
    twoVertices.erase(face + 4 + 8, 8);
    std::string longName = bytes;
    longName[name - 2] = 40;
    longName.insert(name, 9, 'm');
    GameWorld world({{"two.map", twoVertices}, {"long.map", longName}});
    for (const char* name : {"two", "long"}) {
        ASSERT_TRUE(MAP_ChangeMap(name)) << name;
        const std::string error = RecoverableErrorOfTheLoad();
        EXPECT_EQ(error.rfind("map_DoMapLoad: Map " + std::string(name) + ".map is damaged (", 0), 0u) << error;
        EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
    }
}
