// The map model's slot arrays, its group and zone commands and deletions, and
// a whole model written and read back.
#include "editor/model/light_object.h"
#include "editor/model/map_io.h"
#include "mapfile/map_stream.h"
#include "editor/model/object.h"
#include "tests/editor/model/fields/record_fields.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/support/test_support.h"

#include <cstring>

namespace {

class MapModel : public ModelTest {};

// Slots 0 to 9 are filled, then 3 and 7 are freed. Creation gives 7 first, then 3, and only then a
// new slot at the end, 10.
TEST_F(MapModel, FreeSlotsAreReusedHighestFirst)
{
    for (int i = 0; i < 10; ++i)
        AddVertex(i, 0, 0);
    MAP_DeleteVertex(3, false);
    MAP_DeleteVertex(7, false);
    EXPECT_EQ(MAP_CreateVertex(), 7u);
    EXPECT_EQ(MAP_CreateVertex(), 3u);
    EXPECT_EQ(MAP_CreateVertex(), 10u);

    // Deleting the last slot shortens the array; creating again gives it back.
    MAP_DeleteVertex(10, false);
    // The count falls back to 10, which shows the array itself was shortened rather than slot 10
    // freed.
    EXPECT_EQ(MAP_GetNumVertices(), 10u);
    EXPECT_EQ(MAP_CreateVertex(), 10u);
}

// Zones 0 to 3 exist, and 1 and 2 are freed. Taking slot 2 directly leaves 1 as the only free
// slot, so the next creations give 1 and then 4.
TEST_F(MapModel, CreatingAtASlotTakesItOutOfTheFreeList)
{
    for (int i = 0; i < 4; ++i)
        MAP_CreateZone();
    MAP_DeleteZone(1);
    MAP_DeleteZone(2);
    MAP_CreateZoneAtSlot(2);
    EXPECT_NE(MAP_GetZone(2), nullptr);
    EXPECT_EQ(MAP_CreateZone(), 1u); // 2 is no longer free
    EXPECT_EQ(MAP_CreateZone(), 4u);
}

TEST_F(MapModel, GroupsHoldAtMost128Faces)
{
    // Selects 129 floors, one more than a group may hold.
    for (int i = 0; i < 129; ++i)
        MAP_GetFace(AddFloor(i * 64, 0))->selected = 1;
    MAP_GroupFaces();
    ASSERT_EQ(ERROR_GetNumErrors(), 1u);
    EXPECT_STREQ(ERROR_GetError(0), "MAP_GroupFaces: Groups must contain 128 faces or less.");
    // The refused grouping lists its message and creates no group.
    EXPECT_EQ(MAP_GetNumGroups(), 0u);

    // Deselecting one face leaves exactly 128, and grouping succeeds.
    MAP_GetFace(128)->selected = 0;
    MAP_GroupFaces();
    ASSERT_EQ(MAP_GetNumGroups(), 1u);
    EXPECT_EQ(MAP_GetGroup(0)->faces.size(), 128u);
    // A successful grouping selects the new group, switches to group editing and records a
    // create-group undo.
    EXPECT_TRUE(MAP_GetGroup(0)->selected);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_GROUPS);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_GROUP));
}

TEST_F(MapModel, DeletingAVertexOfATriangleDeletesTheTriangle)
{
    const uint32_t triangle = AddFace({{0, 0, 0}, {0, 0, 64}, {64, 0, 0}});
    const uint32_t square = AddFloor(128, 0);
    // Taking one corner from a triangle leaves two, so the face goes. All three vertex slots end
    // up empty, the two unused corners included.
    MAP_DeleteVertex(MAP_GetFace(triangle)->vertices[1], false);
    EXPECT_EQ(MAP_GetFace(triangle), nullptr);
    for (uint32_t v = 0; v < 3; ++v)
        EXPECT_EQ(MAP_GetVertex(v), nullptr);
    // A square loses only the corner.
    MAP_DeleteVertex(MAP_GetFace(square)->vertices[0], false);
    // The square's four corners become three, and the face stays.
    EXPECT_EQ(MAP_GetFace(square)->vertices.size(), 3u);
}

TEST_F(MapModel, DeletingTheOnlyFaceOfAZoneDeletesTheZone)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(64, 0);
    MAP_GetFace(a)->selected = 1;
    MAP_ZoneFaces();
    ASSERT_EQ(MAP_GetNumZones(), 1u);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_ZONES);
    // Deleting a face outside the zone leaves the zone alone.
    MAP_DeleteFace(b, true, false); // another face: the zone stays
    EXPECT_NE(MAP_GetZone(0), nullptr);
    // Deleting the zone's only face deletes the zone too.
    MAP_DeleteFace(a, true, false);
    EXPECT_EQ(MAP_GetNumZones(), 0u);
}

TEST_F(MapModel, UnzoningSelectsTheFormerFaces)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(64, 0);
    MAP_GetFace(a)->selected = MAP_GetFace(b)->selected = 1;
    MAP_ZoneFaces();
    // Unzoning removes the zone, returns to face editing and selects the faces that were in it.
    MAP_UnzoneFaces();
    EXPECT_EQ(MAP_GetNumZones(), 0u);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
    EXPECT_TRUE(MAP_GetFace(a)->selected);
    EXPECT_TRUE(MAP_GetFace(b)->selected);
}

// ---------------------------------------------------------------------------
// Write, then read.

class MapRoundTrip : public ModelTest {
protected:
    // Exports the current model and encodes it, giving bytes that can be compared from one model
    // state to another.
    static std::vector<uint8_t> Encode()
    {
        MapFileData data;
        char message[MAPFILE_MESSAGE_SIZE];
        testing::internal::CaptureStdout();
        EXPECT_TRUE(MAP_ExportMapFile(data, false, message)) << message;
        testing::internal::GetCapturedStdout();
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(MAPFILE_Encode(data, bytes, "test", message)) << message;
        return bytes;
    }

    // Creates a thing by type name, casts it to T and sets its position.
    template <class T> static T* Place(const char* type, float x, float y, float z)
    {
        T* thing = dynamic_cast<T*>(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
        EXPECT_NE(thing, nullptr) << type;
        thing->SetPosition(x, y, z);
        return thing;
    }

    TempFolder m_folder;
};

TEST_F(MapRoundTrip, WriteThenReadGivesTheSameModel)
{
    MapInfo& info = *MAP_GetMapInfo();
    strcpy(info.name, "Round trip");
    strcpy(info.description, "every kind of element");
    info.fogEnabled = 1;
    info.fogColor = 0xFF204060;

    // Faces with free vertex and face slots between them.
    const uint32_t first = AddFloor(0, 0);
    const uint32_t gone = AddFloor(64, 0);
    const uint32_t wall = AddFace({{0, 0, 0}, {0, 64, 0}, {64, 64, 0}, {64, 0, 0}});
    const uint32_t triangle = AddFace({{0, 128, 0}, {0, 128, 64}, {64, 128, 0}});
    // Deleting the second floor leaves face slot 1 and its vertex slots free.
    MAP_DeleteFace(gone, true, false);
    FaceProperties& props = MAP_GetFace(wall)->props;
    strcpy(props.texture, "wall.png");
    strcpy(props.action, "door");
    strcpy(props.args[4], "fifth");
    props.flags = FACE_SOUND_CROSS | FACE_ADDITIVE;
    props.tag = 12;
    props.rotation = 45.0f;
    props.fogStart = 16.0f;
    props.fogEnd = 512.0f;
    MAP_GetVertex(MAP_GetFace(first)->vertices[2])->values[3] = 0.5f;
    EditorZone* zone = MAP_GetZone(MAP_CreateZone());
    // After loading, the slots close up: first stays 0, wall 3… rather, wall goes from 2 to 1 and
    // triangle from 3 to 2. That is why the zone reads back as {0, 2} and the group as {1}.
    zone->faces = {first, triangle};
    zone->type = ZONE_BIG_SECRET;
    zone->tag = 3;
    MAP_GetGroup(MAP_CreateGroup())->faces = {wall};

    MAP_CreateEditorCamera();
    auto* start = Place<CMapObject>("PlayerStart", 1.5f, 0.0f, -8.0f);
    start->SetYaw(0x40000000);
    strcpy(start->properties[2], "third");
    start->placementFlags = THING_NOT_EASY | THING_DORMANT;
    auto* light = Place<CLightObject>("LightObject", 0, 100, 0);
    light->lightRadius = 256.0f;
    light->fadeType = 2;
    Place<CSpotLight>("SpotLight", 10, 90, 0)->outer = 40.0f;
    strcpy(Place<CDynamicLight>("DynamicLight", 0, 50, 0)->script.text, "flicker");
    strcpy(Place<CDynamicSpotLight>("DynamicSpotLight", 0, 60, 0)->script.text, "sweep");
    Place<CCoronaObject>("CoronaObject", 0, 70, 0)->color = 0x80FF0000;
    Place<CSpawnerObject>("SpawnerObject", 5, 0, 5)->spawnTag = 44;
    auto* sentry = Place<CSentryObject>("SentryObject", 6, 0, 6);
    sentry->amplitude[1] = 12;
    sentry->angleAdjustment = 2;
    Place<CMeshMapObject>("MeshMapObject", 7, 0, 7)->tag = 9;
    Place<CMapObject>("SoundObject", 8, 0, 8);
    Place<CMapObject>("CameraTextureObject", 9, 0, 9);
    MAP_GetScript() = {'v', 'o', 'i', 'd'};
    const uint8_t png[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    editor::LIGHTMAP_SetLightMap(png, sizeof(png));
    WINMAIN_SetLightMapOutOfDate(false); // the editing above marked it out of date

    // The encoding of the model with free slots, taken before the save.
    const std::vector<uint8_t> before = Encode();
    const std::string path = (m_folder.Path() / "round.map").string();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(MAP_SaveMap(path.c_str(), false));
    ASSERT_TRUE(MAP_LoadMap(path.c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ERROR_GetNumErrors(), 0u);

    // The loaded model holds the same elements, now without free slots, and
    // writes the same bytes again.
    EXPECT_EQ(Encode(), before);
    EXPECT_EQ(MAP_GetNumFaces(), 3u);
    // 4 corners for the first floor, 4 for the wall and 3 for the triangle give 11. The deleted
    // floor's four corners are gone.
    EXPECT_EQ(MAP_GetNumVertices(), 11u);
    EXPECT_EQ(MAP_GetZone(0)->faces, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(MAP_GetGroup(0)->faces, (std::vector<uint32_t>{1}));
    EXPECT_STREQ(MAP_GetFace(1)->props.args[4], "fifth");
    EXPECT_EQ(MAP_GetFace(1)->props.fogEnd, 512.0f);
    // The editor camera plus the eleven things placed above make 12. The sentry is the eighth
    // placed, so it sits in slot 8 after the camera.
    EXPECT_EQ(OBJECT_GetNumObjects(), 12u);
    const auto* loadedSentry = dynamic_cast<CSentryObject*>(OBJECT_GetObject(8));
    ASSERT_NE(loadedSentry, nullptr);
    EXPECT_EQ(loadedSentry->amplitude[1], 12);
    EXPECT_EQ(loadedSentry->cosine[2], 1);
    EXPECT_STREQ(dynamic_cast<CDynamicSpotLight*>(OBJECT_GetObject(5))->script.text, "sweep");
    EXPECT_EQ(editor::LIGHTMAP_GetSize(), sizeof(png));
    EXPECT_FALSE(WINMAIN_IsLightMapOutOfDate());
    // Relighting after the load listed the light on the faces it reaches.
    EXPECT_FALSE(MAP_GetFace(2)->lights.empty());
}

// Every field the map file stores comes back as the mapper made it: the
// map's properties, each field of each face, each corner's place and
// values, each zone's type, tag and faces, each group's faces and each
// field of each kind of thing's record, compared whole (free slots between
// them: the file stores the elements closed up).
TEST_F(MapRoundTrip, EveryFieldTheFileStoresComesBackWhole)
{
    SETTINGS_SetTextureLock(true); // the corners' texture coordinates as stored
    // Every map information field gets its own value before it is copied as the expected state.
    FIELDS_Fill(FIELDS_Places(*MAP_GetMapInfo(), FIELDS_MapInfo()));
    const MapInfo info = *MAP_GetMapInfo();
    const uint32_t floor = AddFloor(0, 0);
    const uint32_t gone = AddFloor(64, 0);
    const uint32_t wall = AddFace({{0, 0, 0}, {0, 64, 0}, {64, 64, 0}, {64, 0, 0}});
    const uint32_t triangle = AddFace({{0, 128, 0}, {0, 128, 64}, {64, 128, 0}});
    MAP_DeleteFace(gone, true, false);
    const uint32_t faces[3] = {floor, wall, triangle};
    std::vector<FaceProperties> props;
    std::vector<EditorVertex> corners;
    float value = 0.125f;
    for (uint32_t face : faces) {
        // The face index is the seed, so no two faces share field values.
        FIELDS_Fill(FIELDS_Places(MAP_GetFace(face)->props, FIELDS_Face()), int(face));
        props.push_back(MAP_GetFace(face)->props);
        for (uint32_t vertex : MAP_GetFace(face)->vertices) {
            for (float& v : MAP_GetVertex(vertex)->values)
                v = value += 0.25f;
            corners.push_back(*MAP_GetVertex(vertex));
        }
    }
    MAP_GetFace(wall)->props.offsetX = props[1].offsetX = 32.0f;
    // The file's indices close up round the free slot: the triangle is face 2.
    EditorZone* zone = MAP_GetZone(MAP_CreateZone());
    // The triangle is listed before the floor, and the read-back of {2, 0} shows the order is
    // kept, not sorted.
    zone->faces = {triangle, floor};
    zone->type = ZONE_BIG_SECRET;
    zone->tag = 3;
    MAP_GetGroup(MAP_CreateGroup())->faces = {wall, triangle};

    // A thing of every kind the file keeps, every field of its record its own.
    MAP_CreateEditorCamera();
    // Takes every type that can be created, writes map data, belongs in maps and is a map object,
    // leaving out the editor camera, which already exists.
    for (size_t t = 0; t < OBJECTTYPE_GetNumTypes(); ++t) {
        EditorObjectType* type = OBJECTTYPE_GetType(t);
        if (type && type->Create && type->WriteMapData && !(type->defaults.typeFlags & MAPOBJECT_TYPE_NOT_IN_MAP) &&
            OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)) &&
            !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_EDITORCAMERA)))
            OBJECT_CreateObject(type);
    }
    std::vector<std::string> types;
    std::vector<KeptFields> things;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        auto* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i));
        if (!thing)
            continue;
        // The slot number is the seed, so each thing's fields differ from every other thing's.
        FIELDS_Fill(FIELDS_Thing(*thing), int(i));
        thing->AfterRead();
        thing->CalcBoundingBox();
        types.push_back(thing->typeName);
        things.push_back(FIELDS_Keep(FIELDS_Thing(*thing)));
    }
    // The loop has to have found at least ten kinds of thing for the comparison to mean much.
    ASSERT_GE(things.size(), 10u);

    const std::string path = (m_folder.Path() / "every.map").string();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(MAP_SaveMap(path.c_str(), false));
    // Clearing before the load ensures everything compared came from the file.
    MAP_ClearMap();
    ASSERT_TRUE(MAP_LoadMap(path.c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ERROR_GetNumErrors(), 0u);

    MapInfo expected = info;
    EXPECT_EQ(FIELDS_Differences(FIELDS_Places(expected, FIELDS_MapInfo()),
                                 FIELDS_Places(*MAP_GetMapInfo(), FIELDS_MapInfo())),
              std::vector<std::string>{});
    ASSERT_EQ(MAP_GetNumFaces(), 3u);
    size_t corner = 0;
    // Corners are compared in the order they were collected, face by face and corner by corner, so
    // the load has to keep each face's corner order.
    for (size_t f = 0; f < 3; ++f) {
        EditorFace* face = MAP_GetFace(f);
        EXPECT_EQ(FIELDS_Differences(FIELDS_Places(props[f], FIELDS_Face()), FIELDS_Places(face->props, FIELDS_Face())),
                  std::vector<std::string>{})
            << "face " << f;
        for (uint32_t vertex : face->vertices) {
            ASSERT_LT(corner, corners.size());
            EXPECT_EQ(FIELDS_Differences(FIELDS_Places(corners[corner], FIELDS_VertexData()),
                                         FIELDS_Places(*MAP_GetVertex(vertex), FIELDS_VertexData())),
                      std::vector<std::string>{})
                << "face " << f << "'s corner " << corner;
            ++corner;
        }
    }
    EXPECT_EQ(corner, corners.size());
    ASSERT_NE(MAP_GetZone(0), nullptr);
    EXPECT_EQ(MAP_GetZone(0)->faces, (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(MAP_GetZone(0)->type, uint32_t(ZONE_BIG_SECRET));
    EXPECT_EQ(MAP_GetZone(0)->tag, 3);
    ASSERT_NE(MAP_GetGroup(0), nullptr);
    EXPECT_EQ(MAP_GetGroup(0)->faces, (std::vector<uint32_t>{1, 2}));
    // Counts the things compared, stepping over slots that hold no CMapObject, and must end equal
    // to the number kept.
    size_t read = 0;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        auto* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i));
        if (!thing)
            continue;
        ASSERT_LT(read, things.size());
        EXPECT_EQ(thing->typeName, types[read]);
        EXPECT_EQ(FIELDS_Differences(things[read].places, FIELDS_Thing(*thing)), std::vector<std::string>{})
            << types[read];
        ++read;
    }
    EXPECT_EQ(read, things.size());
}

TEST_F(MapRoundTrip, PlayerAndCameraThingsAreLeftOutWhole)
{
    AddFloor(0, 0);
    MAP_CreateEditorCamera();
    Place<CMapObject>("Player", 0, 0, 0);
    Place<CMapObject>("Camera", 0, 0, 0);
    Place<CMapObject>("PlayerStart", 0, 0, 0);

    MapFileData data;
    char message[MAPFILE_MESSAGE_SIZE];
    testing::internal::CaptureStdout();
    ASSERT_TRUE(MAP_ExportMapFile(data, false, message));
    testing::internal::GetCapturedStdout();
    // Only the editor camera and the player start are exported. The Player and Camera things are
    // left out entirely.
    ASSERT_EQ(data.things.size(), 2u);
    EXPECT_STREQ(data.things[0].type, "EditorCamera");
    EXPECT_STREQ(data.things[1].type, "PlayerStart");

    // Every record begins with its length, and the common header of an
    // empty-texted thing is 39 bytes.
    MapReader record(data.things[1].record.data(), data.things[1].record.size());
    uint32_t length = 0;
    record.U32(length);
    EXPECT_EQ(length, 39u);
}

TEST_F(MapRoundTrip, TheLightmapIsDroppedWhenOutOfDateUnlessAskedFor)
{
    const uint8_t png[] = {1, 2, 3, 4};
    editor::LIGHTMAP_SetLightMap(png, sizeof(png));
    WINMAIN_SetLightMapOutOfDate(true);
    MapFileData data;
    char message[MAPFILE_MESSAGE_SIZE];
    testing::internal::CaptureStdout();
    ASSERT_TRUE(MAP_ExportMapFile(data, false, message));
    // Exporting with false drops the out-of-date lightmap, while exporting with true keeps all
    // four bytes.
    EXPECT_TRUE(data.lightmap.empty());
    ASSERT_TRUE(MAP_ExportMapFile(data, true, message));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(data.lightmap.size(), 4u);
}

} // namespace
