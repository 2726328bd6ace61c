// Undo and redo restore exactly what was there, one user action at a time.
#include "editor/model/editing/edit_commands.h"
#include "editor/model/undo_redo.h"
#include "tests/editor/model/model_fixture.h"

#include <cmath>
#include <cstring>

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

TEST_F(UndoRedo, AMoveWithoutItsPreRecordIsReported)
{
    AddVertex(0, 0, 0);
    UNDOREDO_PostMoveVertex(0);
    ASSERT_EQ(ERROR_GetNumErrors(), 1u);
    EXPECT_STREQ(ERROR_GetError(0), "UNDOREDO_PostMoveVertex: Didn't find vertex 0!");
}

} // namespace
