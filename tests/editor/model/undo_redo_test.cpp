// Undo and redo restore exactly what was there, one user action at a time.
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/map_checks.h"
#include "editor/model/light_object.h"
#include "editor/model/map_io.h"
#include "editor/model/object.h"
#include "editor/model/prefab.h"
#include "editor/model/undo_redo.h"
#include "mapfile/map_file.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/support/test_support.h"
#include "tools/mapbuild/map_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

namespace {

class UndoRedo : public ModelTest {
protected:
    // A flat polygon of n corners on the floor, as one face.
    static uint32_t AddPolygon(int n)
    {
        std::vector<uint32_t> vertices;
        for (int i = 0; i < n; ++i) {
            const double angle = -2.0 * 3.14159265358979 * i / n;
            vertices.push_back(AddVertex(int(1000 * cos(angle)), 0, int(1000 * sin(angle))));
        }
        const uint32_t slot = MAP_CreateFace();
        EditorFace* face = MAP_GetFace(slot);
        MAP_InitFace(face);
        face->vertices = vertices;
        MAP_RefreshFace(face, false);
        return slot;
    }
};

TEST_F(UndoRedo, AFaceEditIsUndoneWholeWithAllItsCornersAndFogRanges)
{
    const uint32_t slot = AddPolygon(200);
    EditorFace* face = MAP_GetFace(slot);
    face->props.fogStart = 10.0f;
    face->props.fogEnd = 20.0f;
    strcpy(face->props.args[3], "four");
    const std::vector<uint32_t> corners = face->vertices;
    const int16_t lastX = MAP_GetVertex(corners.back())->x;

    UNDOREDO_NextAction();
    UNDOREDO_PreEditFace(slot);
    face->vertices.resize(3);
    face->props.fogStart = 99.0f;
    face->props.fogEnd = 199.0f;
    face->props.args[3][0] = 0;
    MAP_GetVertex(corners.back())->x = 5;
    UNDOREDO_PostEditFace(slot);

    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(face->vertices, corners);
    EXPECT_EQ(MAP_GetVertex(corners.back())->x, lastX);
    EXPECT_EQ(face->props.fogStart, 10.0f);
    EXPECT_EQ(face->props.fogEnd, 20.0f);
    EXPECT_STREQ(face->props.args[3], "four");
    EXPECT_TRUE(face->selected);

    ASSERT_TRUE(UNDOREDO_Redo());
    EXPECT_EQ(face->vertices.size(), 3u);
    EXPECT_EQ(face->props.fogEnd, 199.0f);
}

TEST_F(UndoRedo, AZoneOfMoreThan128FacesComesBackWhole)
{
    std::vector<uint32_t> faces;
    for (int i = 0; i < 200; ++i)
        faces.push_back(AddFloor(i * 64, 0));
    EditorZone* zone = MAP_GetZone(MAP_CreateZone());
    zone->faces = faces;
    zone->type = ZONE_SECRET;
    zone->tag = 77;
    zone->selected = 1;
    UNDOREDO_NextAction();
    MAP_UnzoneFaces();
    ASSERT_EQ(MAP_GetNumZones(), 0u);
    ASSERT_TRUE(UNDOREDO_Undo());
    ASSERT_NE(MAP_GetZone(0), nullptr);
    EXPECT_EQ(MAP_GetZone(0)->faces, faces);
    EXPECT_EQ(MAP_GetZone(0)->type, ZONE_SECRET);
    EXPECT_EQ(MAP_GetZone(0)->tag, 77);
}

TEST_F(UndoRedo, MovesAreUndoneOneActionAtATime)
{
    const uint32_t face = AddFloor(0, 0);
    const std::vector<uint32_t> v = MAP_GetFace(face)->vertices;
    auto move = [](uint32_t vertex, int x) {
        UNDOREDO_PreMoveVertex(vertex);
        MAP_GetVertex(vertex)->x = int16_t(x);
        UNDOREDO_PostMoveVertex(vertex);
    };
    UNDOREDO_NextAction(); // one drag moves two vertices
    move(v[0], 100);
    move(v[1], 101);
    UNDOREDO_NextAction(); // a second drag
    move(v[0], 200);

    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_GetVertex(v[0])->x, 100);
    EXPECT_EQ(MAP_GetVertex(v[1])->x, 101);
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_GetVertex(v[0])->x, 0);
    EXPECT_EQ(MAP_GetVertex(v[1])->x, 0);
    EXPECT_TRUE(MAP_GetFace(face)->selected);
    EXPECT_FALSE(UNDOREDO_Undo());

    // Posting anything after an undo makes redo unavailable.
    EXPECT_EQ(UNDOREDO_GetRedoType(), uint32_t(UNDO_MOVE_VERTEX));
    UNDOREDO_NextAction();
    move(v[2], 7);
    EXPECT_EQ(UNDOREDO_GetRedoType(), uint32_t(UNDO_NONE));
    EXPECT_FALSE(UNDOREDO_Redo());
}

TEST_F(UndoRedo, UndoingAFaceDeletionPutsItBackIntoItsGroup)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(64, 0), c = AddFloor(128, 0);
    const uint32_t group = MAP_CreateGroup();
    MAP_GetGroup(group)->faces = {a, b, c};
    const std::vector<uint32_t> corners = MAP_GetFace(b)->vertices;
    UNDOREDO_NextAction();
    UNDOREDO_AddDeleteFace(b, false);
    MAP_DeleteFace(b, true, true);
    ASSERT_EQ(MAP_GetFace(b), nullptr);
    EXPECT_EQ(MAP_GetGroup(group)->faces, (std::vector<uint32_t>{a, c}));

    ASSERT_TRUE(UNDOREDO_Undo());
    ASSERT_NE(MAP_GetFace(b), nullptr);
    EXPECT_EQ(MAP_GetFace(b)->vertices, corners);
    for (uint32_t vertex : corners)
        EXPECT_NE(MAP_GetVertex(vertex), nullptr);
    EXPECT_EQ(MAP_GetGroup(group)->faces, (std::vector<uint32_t>{a, b, c}));

    ASSERT_TRUE(UNDOREDO_Redo());
    EXPECT_EQ(MAP_GetFace(b), nullptr);
}

TEST_F(UndoRedo, UndoWhilePastedCopiesFollowThePointerTakesThemAway)
{
    static std::vector<uint8_t> clipboard;
    EditorHooks hooks{};
    hooks.setClipboard = [](const uint8_t* bytes, size_t size) {
        clipboard.assign(bytes, bytes + size);
        return true;
    };
    hooks.getClipboard = [](std::vector<uint8_t>& bytes) {
        bytes = clipboard;
        return !bytes.empty();
    };
    EDITOR_SetHooks(hooks);
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t face = AddFloor(0, 0);
    UNDOREDO_NextAction();
    UNDOREDO_AddCreateFace(face);
    MAP_GetFace(face)->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    MAP_PasteSelection(nullptr);
    ASSERT_EQ(MAP_CountFaces(), 2u);
    ASSERT_TRUE(MAP_GetDragCopies());
    // The copies have no records yet: Undo takes them and leaves the stack.
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_CountFaces(), 1u);
    EXPECT_NE(MAP_GetFace(face), nullptr);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE));
    EXPECT_FALSE(MAP_GetDragCopies());
    // The next Undo is an ordinary one.
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_CountFaces(), 0u);
}

// What of a map file a mapper reads in the editor's lists: how many vertices
// and faces it holds, the corner lists of its faces, and the face lists of
// its zones and groups.
std::string ListsOf(const std::string& bytes)
{
    MapFileData data;
    char message[MAPFILE_MESSAGE_SIZE];
    if (MAPFILE_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), data, "test", "saved", message) !=
        MapFileResult::Ok)
        return message;
    std::ostringstream text;
    text << data.vertices.size() << " vertices, " << data.faces.size() << " faces";
    const auto list = [&](const char* what, size_t i, const std::vector<uint32_t>& elements) {
        text << "; " << what << " " << i << ":";
        for (uint32_t element : elements)
            text << " " << element;
    };
    for (size_t i = 0; i < data.faces.size(); ++i)
        list("face", i, data.faces[i].vertices);
    for (size_t i = 0; i < data.zones.size(); ++i)
        list("zone", i, data.zones[i].faces);
    for (size_t i = 0; i < data.groups.size(); ++i)
        list("group", i, data.groups[i].faces);
    return text.str();
}

// A small map whose elements all sit in lists: the squares A, B and C in a
// secret zone (tag 5) and in a group, B also in a second zone; the triangle
// D alone in a zone and a group of its own; the square E, one of whose
// corners the square F lists as its own; the square H, one of whose corners
// the triangle G (in E's zone) lists as its own.
// Then faces that list corners of their neighbours, each pair of shared
// corners (an edge) listed the other way round or the same way round as the
// neighbour lists it: a pentagon (a house's floor) with a porch on one edge
// the other way round and a wall on another the same way round; a hexagon
// with a quad on one edge the other way round, a wall on another the same
// way round, and a quad that touches it at one corner; two pentagons and a
// hexagon, each with quads that list three of its corners (two edges), the
// other way round and the same way round. Last, between two floors in a
// zone and a group, a square and, right after it, a triangle that lists
// one of its corners.
struct Rooms {
    uint32_t a, b, c, d, e, f, g, h;
    uint32_t secret, group;
    uint32_t porch, roofWall;
    uint32_t hexQuad, hexWall, hexTouch;
    uint32_t pentagonQuadOther, pentagonQuadSame, hexQuadOther, hexQuadSame;
    uint32_t zonedSquare;
};

// The sample episode's pillar hall built from its source: its hall's six
// faces make its one zone.
void BuildPillarHall()
{
    const std::filesystem::path data = TEST_SourceFolder() / "data";
    MapBuildOptions options;
    options.definitionFiles = TEST_SampleObjectDefinitions();
    options.textureFolders = {(data / "maptextures").string()};
    testing::internal::CaptureStdout();
    MAPBUILD_Construct(options);
    std::string error;
    const bool built = MAPBUILD_BuildMap((data / "maps-src" / "E1L2.txt").c_str(), error);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(built) << error;
}

// The hall's floor, as the Top view shows it: the face at height 0 that
// reaches from wall to wall.
uint32_t PillarHallFloor()
{
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        if (face && face->box[1] == 0 && face->box[4] == 0 && face->box[0] == -2048 && face->box[5] == 2048)
            return uint32_t(slot);
    }
    ADD_FAILURE() << "the pillar hall has no floor";
    return 0;
}

void Select(std::initializer_list<uint32_t> slots, int mode)
{
    for (uint32_t slot : slots) {
        if (mode == EDITMODE_VERTICES)
            MAP_GetVertex(slot)->selected = 1;
        else if (mode == EDITMODE_ZONES)
            MAP_GetZone(slot)->selected = 1;
        else if (mode == EDITMODE_GROUPS)
            MAP_GetGroup(slot)->selected = 1;
        else
            MAP_GetFace(slot)->selected = 1;
    }
}

uint32_t Corner(uint32_t face, size_t i)
{
    return MAP_GetFace(face)->vertices[i];
}

void Delete()
{
    MAP_DeleteSelection(nullptr);
}

// A deletion as the mapper makes it: the edit mode, what is selected in it
// and the command.
struct Deletion {
    const char* name;
    int mode;
    std::function<void(const Rooms&)> select; // null: the pillar hall's floor
    void (*command)();
};

void PrintTo(const Deletion& deletion, std::ostream* out)
{
    *out << deletion.name;
}

// A new zone of those faces, type and tag; a new group of those faces.
uint32_t Zone(std::vector<uint32_t> faces, uint32_t type, uint16_t tag)
{
    const uint32_t slot = MAP_CreateZone();
    MAP_GetZone(slot)->faces = std::move(faces);
    MAP_GetZone(slot)->type = type;
    MAP_GetZone(slot)->tag = tag;
    return slot;
}

uint32_t Group(std::vector<uint32_t> faces)
{
    const uint32_t slot = MAP_CreateGroup();
    MAP_GetGroup(slot)->faces = std::move(faces);
    return slot;
}

class UndoRedoOfADeletion : public UndoRedo, public testing::WithParamInterface<Deletion> {
protected:
    static Rooms BuildRooms()
    {
        const auto square = [](int x, int z) {
            return AddFace({{x, 0, z}, {x, 0, z + 64}, {x + 64, 0, z + 64}, {x + 64, 0, z}});
        };
        Rooms rooms{};
        rooms.a = square(0, 0);
        rooms.b = square(64, 0);
        rooms.c = square(128, 0);
        rooms.d = AddFace({{0, 0, 128}, {0, 0, 192}, {64, 0, 128}});
        rooms.e = square(0, 256);
        const uint32_t shared = MAP_GetFace(rooms.e)->vertices[3]; // (64, 0, 256)
        rooms.f = AddFace({{64, 0, 192}, {128, 0, 192}, {128, 0, 256}});
        EditorFace* f = MAP_GetFace(rooms.f);
        f->vertices.insert(f->vertices.begin(), shared);
        MAP_UpdateFaceGeometry(f);
        rooms.h = square(256, 256);
        rooms.g = AddFace({{256, 0, 192}, {192, 0, 256}});
        EditorFace* g = MAP_GetFace(rooms.g);
        g->vertices.insert(g->vertices.begin(), MAP_GetFace(rooms.h)->vertices[0]); // (256, 0, 256)
        MAP_UpdateFaceGeometry(g);

        rooms.secret = Zone({rooms.a, rooms.b, rooms.c}, ZONE_SECRET, 5);
        Zone({rooms.d}, ZONE_NORMAL, 0);
        Zone({rooms.e, rooms.b, rooms.g}, ZONE_BIG_SECRET, 9);
        rooms.group = Group({rooms.c, rooms.a, rooms.b});
        Group({rooms.d});

        // The pentagon, corners 0 to 4; the porch under its edge 1-2, which
        // it lists 2, 1; a wall standing on its edge 3-4, listed 3, 4.
        const auto pentagon = [](int x, int z) {
            return Corners({{-64, 0, 64}, {-64, 0, -64}, {64, 0, -64}, {64, 0, 64}, {0, 0, 128}}, x, z);
        };
        const std::vector<uint32_t> p = pentagon(1024, 0);
        FaceOf(p);
        const std::vector<uint32_t> porch = Corners({{-64, 0, -128}, {64, 0, -128}}, 1024, 0);
        rooms.porch = FaceOf({porch[0], porch[1], p[2], p[1]});
        const std::vector<uint32_t> roof = Corners({{0, 64, 128}, {64, 64, 64}}, 1024, 0);
        rooms.roofWall = FaceOf({p[3], p[4], roof[0], roof[1]});

        // The hexagon, corners 0 to 5: a quad on its edge 1-2 listing it 2,
        // 1; a wall on its edge 3-4 listing it 3, 4; a quad touching its
        // corner 5.
        const auto hexagon = [](int x, int z) {
            return Corners({{-64, 0, 32}, {-64, 0, -32}, {0, 0, -64}, {64, 0, -32}, {64, 0, 32}, {0, 0, 64}}, x, z);
        };
        const std::vector<uint32_t> h = hexagon(1536, 0);
        FaceOf(h);
        const std::vector<uint32_t> quad = Corners({{-64, 0, -96}, {0, 0, -128}}, 1536, 0);
        rooms.hexQuad = FaceOf({quad[0], quad[1], h[2], h[1]});
        const std::vector<uint32_t> wall = Corners({{64, 64, 32}, {64, 64, -32}}, 1536, 0);
        rooms.hexWall = FaceOf({h[3], h[4], wall[0], wall[1]});
        const std::vector<uint32_t> touch = Corners({{-32, 0, 96}, {0, 0, 128}, {32, 0, 96}}, 1536, 0);
        rooms.hexTouch = FaceOf({h[5], touch[0], touch[1], touch[2]});

        // Quads over three corners of a pentagon or a hexagon, to their
        // middle: listed the other way round (facing down), or the same way.
        const auto middle = [](int x, int z) { return Corners({{0, 0, 0}}, x, z)[0]; };
        const std::vector<uint32_t> m = pentagon(1024, 512);
        FaceOf(m);
        rooms.pentagonQuadOther = FaceOf({m[3], m[2], m[1], middle(1024, 512)});
        const std::vector<uint32_t> n = pentagon(1024, 1024);
        FaceOf(n);
        rooms.pentagonQuadSame = FaceOf({n[1], n[2], n[3], middle(1024, 1024)});
        const std::vector<uint32_t> k = hexagon(1536, 512);
        FaceOf(k);
        rooms.hexQuadOther = FaceOf({k[3], k[2], k[1], middle(1536, 512)});
        rooms.hexQuadSame = FaceOf({k[4], k[5], k[0], middle(1536, 512)});

        // Floor, square, triangle, floor in a zone; in a group the floors
        // the other way round.
        const uint32_t west = AddFloor(2048, 0);
        rooms.zonedSquare = AddFloor(2112, 0);
        const std::vector<uint32_t> point = Corners({{2240, 0, 0}, {2208, 0, -64}}, 0, 0);
        const uint32_t triangle = FaceOf({MAP_GetFace(rooms.zonedSquare)->vertices[3], point[0], point[1]});
        const uint32_t east = AddFloor(2304, 0);
        Zone({west, rooms.zonedSquare, triangle, east}, ZONE_NORMAL, 3);
        Group({east, rooms.zonedSquare, triangle, west});

        // Texture coordinates on every corner, as the editor keeps them: a
        // shared corner has those of the face that took its shape last.
        for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
            MAP_RefreshFace(MAP_GetFace(slot), false);
        return rooms;
    }

    // New vertices at the points, moved by x across and z.
    static std::vector<uint32_t> Corners(std::initializer_list<std::array<int, 3>> points, int x, int z)
    {
        std::vector<uint32_t> slots;
        for (const auto& point : points)
            slots.push_back(AddVertex(point[0] + x, point[1], point[2] + z));
        return slots;
    }

    // A face of those vertices in that order.
    static uint32_t FaceOf(std::vector<uint32_t> corners)
    {
        const uint32_t slot = MAP_CreateFace();
        EditorFace* face = MAP_GetFace(slot);
        MAP_InitFace(face);
        face->vertices = std::move(corners);
        MAP_UpdateFaceGeometry(face);
        return slot;
    }
};

// The map saved to the file, as its bytes.
std::string SavedBytes(const std::filesystem::path& file)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(MAP_SaveMap(file.c_str(), false));
    testing::internal::GetCapturedStdout();
    return TEST_ReadFile(file);
}

// Each deletion, undone, gives back the map the file held before it, byte
// for byte: every element comes back into every list that named it (a face
// into its zones and groups, a vertex into its faces, a shared corner into
// the faces that share it), a triangle that went with a shared corner comes
// back, and the zones and groups the deletion emptied come back to take
// what they listed. Redone, it gives the map it made; undone again, the one
// before once more.
TEST_P(UndoRedoOfADeletion, GivesBackTheSavedFileByteForByte)
{
    const Deletion& deletion = GetParam();
    Rooms rooms{};
    if (deletion.select)
        rooms = BuildRooms();
    else
        ASSERT_NO_FATAL_FAILURE(BuildPillarHall());
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "map.map";
    const auto saved = [&] { return SavedBytes(file); };
    const std::string before = saved();

    UNDOREDO_NextAction();
    WINGDI_SetEditMode(deletion.mode, nullptr, false);
    if (deletion.select)
        deletion.select(rooms);
    else
        Select({PillarHallFloor()}, EDITMODE_FACES);
    deletion.command();
    UNDOREDO_NextAction();
    const std::string after = saved();
    ASSERT_NE(ListsOf(after), ListsOf(before)) << "the deletion took nothing away";

    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(UNDOREDO_Undo());
        std::string now = saved();
        EXPECT_EQ(ListsOf(now), ListsOf(before)) << "undo number " << round;
        EXPECT_TRUE(now == before) << "undo number " << round << " saves another file than the one before";
        ASSERT_TRUE(UNDOREDO_Redo());
        now = saved();
        EXPECT_EQ(ListsOf(now), ListsOf(after)) << "redo number " << round;
        EXPECT_TRUE(now == after) << "redo number " << round << " saves another file than the deletion did";
    }
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_TRUE(saved() == before) << "the last undo saves another file than the one before";
    EXPECT_EQ(ERROR_GetNumErrors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Deletions, UndoRedoOfADeletion,
    testing::Values(
        Deletion{"ASquareInTwoZonesAndAGroup", EDITMODE_FACES, [](const Rooms& r) { Select({r.b}, EDITMODE_FACES); },
                 Delete},
        Deletion{"TwoSquaresOfOneZoneAndGroup", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.a, r.c}, EDITMODE_FACES); }, Delete},
        Deletion{"TheTriangleAloneInItsZoneAndGroup", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.d}, EDITMODE_FACES); }, Delete},
        Deletion{"ASquareWhoseCornerAnotherSquareShares", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.e}, EDITMODE_FACES); }, Delete},
        Deletion{"ASquareWhoseCornerATriangleSharesTakingTheTriangle", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.h}, EDITMODE_FACES); }, Delete},
        Deletion{"ACornerOfASquare", EDITMODE_VERTICES,
                 [](const Rooms& r) { Select({Corner(r.a, 1)}, EDITMODE_VERTICES); }, Delete},
        Deletion{"ACornerThatTwoFacesShare", EDITMODE_VERTICES,
                 [](const Rooms& r) { Select({Corner(r.e, 3)}, EDITMODE_VERTICES); }, Delete},
        Deletion{"TwoCornersOfASquareTheSecondTakingTheSquare", EDITMODE_VERTICES,
                 [](const Rooms& r) { Select({Corner(r.c, 0), Corner(r.c, 2)}, EDITMODE_VERTICES); }, Delete},
        Deletion{"ACornerOfTheTriangleTakingItsZoneAndGroup", EDITMODE_VERTICES,
                 [](const Rooms& r) { Select({Corner(r.d, 0)}, EDITMODE_VERTICES); }, Delete},
        Deletion{"AZoneUnzoned", EDITMODE_ZONES, [](const Rooms& r) { Select({r.secret}, EDITMODE_ZONES); },
                 MAP_UnzoneFaces},
        Deletion{"AGroupUngrouped", EDITMODE_GROUPS, [](const Rooms& r) { Select({r.group}, EDITMODE_GROUPS); },
                 MAP_UngroupFaces},
        Deletion{"ThePillarHallsFloor", EDITMODE_FACES, nullptr, Delete},
        Deletion{"APorchListingAPentagonsEdgeTheOtherWayRound", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.porch}, EDITMODE_FACES); }, Delete},
        Deletion{"AWallListingAPentagonsEdgeTheSameWayRound", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.roofWall}, EDITMODE_FACES); }, Delete},
        Deletion{"AQuadListingAHexagonsEdgeTheOtherWayRound", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.hexQuad}, EDITMODE_FACES); }, Delete},
        Deletion{"AWallListingAHexagonsEdgeTheSameWayRound", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.hexWall}, EDITMODE_FACES); }, Delete},
        Deletion{"AQuadListingTwoEdgesOfAPentagonTheOtherWayRoundTakingIt", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.pentagonQuadOther}, EDITMODE_FACES); }, Delete},
        Deletion{"AQuadListingTwoEdgesOfAPentagonTheSameWayRoundTakingIt", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.pentagonQuadSame}, EDITMODE_FACES); }, Delete},
        Deletion{"AQuadListingTwoEdgesOfAHexagonTheOtherWayRound", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.hexQuadOther}, EDITMODE_FACES); }, Delete},
        Deletion{"AQuadListingTwoEdgesOfAHexagonTheSameWayRound", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.hexQuadSame}, EDITMODE_FACES); }, Delete},
        Deletion{"TwoQuadsSharingAHexagonsCornersAtOnce", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.hexQuad, r.hexTouch}, EDITMODE_FACES); }, Delete},
        Deletion{"ASquareTakingTheTriangleAfterItInItsZoneAndGroup", EDITMODE_FACES,
                 [](const Rooms& r) { Select({r.zonedSquare}, EDITMODE_FACES); }, Delete},
        Deletion{"TheTwoCornersThatAPentagonAndItsPorchShare", EDITMODE_VERTICES,
                 [](const Rooms& r) { Select({Corner(r.porch, 2), Corner(r.porch, 3)}, EDITMODE_VERTICES); },
                 Delete}),
    [](const testing::TestParamInfo<Deletion>& info) { return std::string(info.param.name); });

// A command that replaces a face with new ones, as the mapper gives it: the
// edit mode, the map around the face it replaces (the face answered, with
// what the command needs selected; in Groups mode the test selects a group
// that holds the face), whether it posts undo records, and the command.
struct Replacement {
    const char* name;
    int mode;
    bool undoable;
    uint32_t (*build)();
    void (*command)();
};

void PrintTo(const Replacement& replacement, std::ostream* out)
{
    *out << replacement.name;
}

// The fixture's builders, for the table's functions.
struct Build : UndoRedo {
    using UndoRedo::AddFace;
};

// A floor of 256 x 256 with a square of 64 inside it, selected to carve.
uint32_t FloorUnderASelectedSquare()
{
    const uint32_t floor = Build::AddFace({{0, 0, 0}, {0, 0, 256}, {256, 0, 256}, {256, 0, 0}});
    const uint32_t hole = Build::AddFace({{64, 0, 64}, {64, 0, 128}, {128, 0, 128}, {128, 0, 64}});
    MAP_GetFace(hole)->selected = 1;
    return floor;
}

// The same floor with a pentagon east of it that lists the floor's east
// edge as its own, the other way round: the carved floor's corners go, the
// pentagon keeps three.
uint32_t FloorSharingAnEdgeWithAPentagonUnderASelectedSquare()
{
    const uint32_t floor = FloorUnderASelectedSquare();
    const uint32_t pentagon = Build::AddFace({{384, 0, 0}, {256, 0, 0}, {256, 0, 256}, {384, 0, 256}, {448, 0, 128}});
    std::vector<uint32_t>& corners = MAP_GetFace(pentagon)->vertices;
    corners[1] = MAP_GetFace(floor)->vertices[3]; // (256, 0, 0)
    corners[2] = MAP_GetFace(floor)->vertices[2]; // (256, 0, 256)
    return floor;
}

// A quadrilateral with one corner lifted off the plane of the others.
uint32_t BentFace()
{
    return Build::AddFace({{0, 0, 200}, {0, 0, 264}, {64, 16, 264}, {64, 0, 200}});
}

uint32_t SelectedBentFace()
{
    const uint32_t face = BentFace();
    MAP_GetFace(face)->selected = 1;
    return face;
}

void CarveWithTheSelectedFace(bool prismForm)
{
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (const EditorFace* face = MAP_GetFace(slot); face && face->selected) {
            MAP_CarveWithFace(uint32_t(slot), prismForm);
            return;
        }
}

void SplitFacePlanes()
{
    MAP_SplitFacePlanes();
}

class UndoRedoOfAReplacement : public UndoRedo, public testing::WithParamInterface<Replacement> {};

// The new faces take the replaced face's place in every zone and group that
// listed it (one zone and one group list it with another face, a second zone
// and group list it alone); the replaced face is in none of them any more.
// Undone, the map saves as it did before the command, byte for byte.
TEST_P(UndoRedoOfAReplacement, PutsTheNewFacesInTheZonesAndGroupsOfTheFaceTheyReplace)
{
    const Replacement& replacement = GetParam();
    const uint32_t replaced = replacement.build();
    const uint32_t other = AddFloor(1000, 1000);
    const uint32_t sharedZone = Zone({other, replaced}, ZONE_SECRET, 5);
    const uint32_t ownZone = Zone({replaced}, ZONE_NORMAL, 0);
    const uint32_t sharedGroup = Group({replaced, other});
    const uint32_t ownGroup = Group({replaced});
    // Texture coordinates on every corner, as the editor keeps them.
    std::vector<uint32_t> facesBefore;
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (EditorFace* face = MAP_GetFace(slot)) {
            MAP_RefreshFace(face, false);
            facesBefore.push_back(uint32_t(slot));
        }

    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "map.map";
    const auto saved = [&] { return SavedBytes(file); };
    const std::string before = saved();

    UNDOREDO_NextAction();
    WINGDI_SetEditMode(replacement.mode, nullptr, false);
    if (replacement.mode == EDITMODE_GROUPS)
        MAP_GetGroup(ownGroup)->selected = 1;
    replacement.command();
    UNDOREDO_NextAction();

    ASSERT_EQ(MAP_GetFace(replaced), nullptr) << "the command replaced nothing";
    std::vector<uint32_t> newFaces;
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (MAP_GetFace(slot) && std::find(facesBefore.begin(), facesBefore.end(), slot) == facesBefore.end())
            newFaces.push_back(uint32_t(slot));
    ASSERT_GE(newFaces.size(), 2u);
    ASSERT_NE(MAP_GetZone(ownZone), nullptr) << "the zone that held only the replaced face is gone";
    ASSERT_NE(MAP_GetGroup(ownGroup), nullptr) << "the group that held only the replaced face is gone";
    const std::vector<std::vector<uint32_t>*> lists = {&MAP_GetZone(sharedZone)->faces, &MAP_GetZone(ownZone)->faces,
                                                       &MAP_GetGroup(sharedGroup)->faces,
                                                       &MAP_GetGroup(ownGroup)->faces};
    for (const std::vector<uint32_t>* list : lists) {
        EXPECT_EQ(std::count(list->begin(), list->end(), replaced), 0);
        for (uint32_t face : newFaces)
            EXPECT_EQ(std::count(list->begin(), list->end(), face), 1) << "new face " << face;
    }
    EXPECT_EQ(MAP_GetZone(sharedZone)->faces.size(), newFaces.size() + 1);
    EXPECT_EQ(MAP_GetGroup(sharedGroup)->faces.size(), newFaces.size() + 1);
    EXPECT_EQ(MAP_GetZone(sharedZone)->faces.front(), other);
    EXPECT_EQ(MAP_GetZone(sharedZone)->tag, 5);

    if (replacement.undoable) {
        const std::string after = saved();
        ASSERT_TRUE(UNDOREDO_Undo());
        EXPECT_EQ(ListsOf(saved()), ListsOf(before));
        EXPECT_TRUE(saved() == before) << "the undo saves another file than the one before";
        ASSERT_TRUE(UNDOREDO_Redo());
        EXPECT_EQ(ListsOf(saved()), ListsOf(after));
        EXPECT_TRUE(saved() == after) << "the redo saves another file than the command did";
        ASSERT_TRUE(UNDOREDO_Undo());
        EXPECT_TRUE(saved() == before) << "the second undo saves another file than the one before";
    }
    EXPECT_EQ(ERROR_GetNumErrors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, UndoRedoOfAReplacement,
    testing::Values(
        Replacement{"CarveAFloor", EDITMODE_FACES, true, FloorUnderASelectedSquare, MAP_Carve},
        Replacement{"CarveAFloorWhoseEdgeAPentagonListsTheOtherWayRound", EDITMODE_FACES, true,
                    FloorSharingAnEdgeWithAPentagonUnderASelectedSquare, MAP_Carve},
        Replacement{"CarveWithAFace", EDITMODE_FACES, true, FloorUnderASelectedSquare,
                    [] { CarveWithTheSelectedFace(false); }},
        Replacement{"CarveWithAFaceInPrismForm", EDITMODE_FACES, true, FloorUnderASelectedSquare,
                    [] { CarveWithTheSelectedFace(true); }},
        Replacement{"SplitTheFacePlanesOfASelectedFace", EDITMODE_FACES, false, SelectedBentFace, SplitFacePlanes},
        Replacement{"SplitTheFacePlanesOfASelectedGroup", EDITMODE_GROUPS, false, BentFace, SplitFacePlanes}),
    [](const testing::TestParamInfo<Replacement>& info) { return std::string(info.param.name); });

// What the problem check (F4) puts to the mapper, box by box, each skipped.
std::vector<std::string> ProblemsFound()
{
    static std::vector<std::string> said;
    said.clear();
    EditorHooks hooks = EDITOR_GetHooks();
    hooks.messageBox = [](const char* text, const char*, unsigned flags) -> int {
        said.emplace_back(text);
        return (flags & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
    };
    EDITOR_SetHooks(hooks);
    MAP_CheckForProblems(false);
    hooks.messageBox = nullptr;
    EDITOR_SetHooks(hooks);
    return said;
}

// A mapper's own prefab of a house: a pentagon's floor and a porch whose
// face lists two of the floor's corners as its own, the other way round.
// Loaded, the porch alone selected in Faces mode and deleted (the floor
// keeps three corners), then undone: the map saves as it did before the
// deletion, and the problem check finds what it found then, no face
// illegally shaped.
TEST_F(UndoRedo, APorchDeletedFromAHousesPrefabAndUndoneLeavesTheHouseAsItWas)
{
    TempFolder folder;
    const std::filesystem::path prefab = folder.Write(
        "house.pfb",
        TEST_MakePrefab(
            {{-64, 0, 64}, {-64, 0, -64}, {64, 0, -64}, {64, 0, 64}, {0, 0, 128}, {-64, 0, -128}, {64, 0, -128}},
            {{0, 1, 2, 3, 4}, {5, 6, 2, 1}}, "-notexture-.png"));
    const std::filesystem::path file = folder.Path() / "house.map";
    UNDOREDO_NextAction();
    ASSERT_TRUE(PREFAB_LoadPrefab(prefab.c_str()));
    UNDOREDO_NextAction();
    const std::vector<std::string> found = ProblemsFound();
    EXPECT_EQ(found, std::vector<std::string>{"No player start found!"});
    const std::string before = SavedBytes(file);

    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_DeselectAllFaces();
    MAP_GetFace(1)->selected = 1;
    Delete();
    UNDOREDO_NextAction();
    ASSERT_EQ(MAP_CountFaces(), 1u);
    ASSERT_EQ(MAP_GetFace(0)->vertices.size(), 3u) << "the floor lost other corners than the two it shares";

    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(UNDOREDO_Undo());
        EXPECT_EQ(ProblemsFound(), found) << "undo number " << round;
        EXPECT_EQ(ListsOf(SavedBytes(file)), ListsOf(before));
        EXPECT_TRUE(SavedBytes(file) == before) << "undo number " << round << " saves another file than the one before";
        ASSERT_TRUE(UNDOREDO_Redo());
    }
    EXPECT_EQ(ERROR_GetNumErrors(), 0u);
}

// A face that Undo brings back is lit again by the lights that lit it, as
// the 3D view draws it, and each of them lists it again.
TEST_F(UndoRedo, AFaceBroughtBackIsLitAgainByTheLightsThatLitIt)
{
    const uint32_t floor = AddFloor(0, 0);
    auto* light = dynamic_cast<CLightObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("LightObject")));
    ASSERT_NE(light, nullptr);
    light->position[0] = light->position[2] = 32.0f;
    light->position[1] = 64.0f;
    light->lightRadius = 500.0f;
    light->intensity = 1.0f;
    light->CalcBoundingBox();
    MAP_RelightFaces(false);
    ASSERT_EQ(MAP_GetFace(floor)->lights.size(), 1u) << "the light does not reach the floor";
    ASSERT_EQ(light->faces, std::vector<uint32_t>{floor});

    UNDOREDO_NextAction();
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetFace(floor)->selected = 1;
    MAP_DeleteSelection(nullptr);
    ASSERT_EQ(MAP_GetFace(floor), nullptr);
    EXPECT_TRUE(light->faces.empty());

    ASSERT_TRUE(UNDOREDO_Undo());
    ASSERT_NE(MAP_GetFace(floor), nullptr);
    ASSERT_EQ(MAP_GetFace(floor)->lights.size(), 1u);
    EXPECT_EQ(MAP_GetFace(floor)->lights[0].light, light);
    EXPECT_EQ(light->faces, std::vector<uint32_t>{floor});
}

TEST_F(UndoRedo, AMoveWithoutItsPreRecordIsReported)
{
    AddVertex(0, 0, 0);
    UNDOREDO_PostMoveVertex(0);
    ASSERT_EQ(ERROR_GetNumErrors(), 1u);
    EXPECT_STREQ(ERROR_GetError(0), "UNDOREDO_PostMoveVertex: Didn't find vertex 0!");
}

} // namespace
