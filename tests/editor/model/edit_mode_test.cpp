// The edit mode switch with its carry-over, the selection queries the views
// and menus use, hiding, free tags, and the end of a drag.
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "tests/editor/model/model_fixture.h"

namespace {

struct Message {
    int message;
    void* window;
    int mask;
};
std::vector<Message> g_messages;
std::vector<int> g_pressed;

class EditModes : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        g_messages.clear();
        g_pressed.clear();
        // The hook lambdas capture nothing, so what they record goes into the namespace-scope
        // vectors, which are cleared just above so each test starts with empty recordings.
        EditorHooks hooks{};
        hooks.mainWindowMessage = [](int message, void* window, int mask) { g_messages.push_back({message, window, mask}); };
        hooks.editModeChanged = [](int mode) { g_pressed.push_back(mode); };
        EDITOR_SetHooks(hooks);
    }

    // Collects the indices of faces whose own selected flag is set, in ascending index order and
    // skipping any slot where MAP_GetFace gives null; tests compare the result with vectors such
    // as {a, b}, which relies on a having been added before b.
    static std::vector<size_t> SelectedFaces()
    {
        std::vector<size_t> faces;
        for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
            if (MAP_GetFace(i) && MAP_GetFace(i)->selected)
                faces.push_back(i);
        return faces;
    }
};

} // namespace

TEST_F(EditModes, SelectedFacesCarryIntoTheVertexModesWithTheirVertices)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(128, 0);
    MAP_GetFace(a)->selected = 1;
    int window;
    // Switching to Vertices with a window keeps face a selected, marks only a's vertices active,
    // posts exactly one status message to that window with mask 128, and reports the new mode once
    // through editModeChanged.
    WINGDI_SetEditMode(EDITMODE_VERTICES, &window, false);
    EXPECT_EQ(SelectedFaces(), std::vector<size_t>{a});
    for (uint32_t v : MAP_GetFace(a)->vertices)
        EXPECT_EQ(MAP_GetVertex(v)->active, 1);
    for (uint32_t v : MAP_GetFace(b)->vertices)
        EXPECT_EQ(MAP_GetVertex(v)->active, 0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].message, EDITOR_MESSAGE_STATUS);
    EXPECT_EQ(g_messages[0].window, &window);
    EXPECT_EQ(g_messages[0].mask, 128);
    EXPECT_EQ(g_pressed, std::vector<int>{EDITMODE_VERTICES});

    // Into Things nothing is carried.
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    EXPECT_TRUE(SelectedFaces().empty());
    for (uint32_t v : MAP_GetFace(a)->vertices)
        EXPECT_EQ(MAP_GetVertex(v)->active, 0);
}

TEST_F(EditModes, ZonesCarryIntoFacesButNotBack)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(128, 0);
    AddFloor(256, 0);
    const uint32_t zone = MAP_CreateZone();
    // Faces a and b are in the zone, and the third floor is left out so the carried selection can
    // be seen to stay within the zone.
    MAP_GetZone(zone)->faces = {a, b};
    MAP_GetZone(zone)->selected = 1;
    WINGDI_SetEditMode(EDITMODE_ZONES, nullptr, false); // switching drops the selection...
    // The zone is selected again because the switch into Zones just cleared it; only the flag
    // present at the next switch is carried into Faces.
    MAP_GetZone(zone)->selected = 1;
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false); // ...and carries the zone's faces over
    EXPECT_EQ(SelectedFaces(), (std::vector<size_t>{a, b}));
    EXPECT_EQ(MAP_GetZone(zone)->selected, 0);
    for (uint32_t v : MAP_GetFace(a)->vertices)
        EXPECT_EQ(MAP_GetVertex(v)->active, 0); // no vertex markers in Faces mode
    WINGDI_SetEditMode(EDITMODE_ZONES, nullptr, false);
    EXPECT_TRUE(SelectedFaces().empty());
    EXPECT_EQ(MAP_GetZone(zone)->selected, 0);
}

TEST_F(EditModes, TheSwitchKeepsThingsAndOptionallyTheNewPoints)
{
    MAP_CreateEditorCamera();
    // MAP_CreateEditorCamera makes object 0, which is cast to a map object so that its selected
    // flag and the highlight can be set.
    auto* camera = dynamic_cast<CMapObject*>(OBJECT_GetObject(0));
    camera->selected = 1;
    MAP_SetHighlightedThing(camera);
    MAP_GetNewFacePoints().resize(2);
    // With true, the two pending new-face points survive the switch, and the selected, highlighted
    // camera is kept either way; the later switch with false empties the points.
    WINGDI_SetEditMode(EDITMODE_CREATE_FACES, nullptr, true);
    EXPECT_EQ(MAP_GetNewFacePoints().size(), 2u);
    EXPECT_EQ(camera->selected, 1);
    EXPECT_EQ(MAP_GetHighlightedThing(), camera);
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    EXPECT_TRUE(MAP_GetNewFacePoints().empty());
}

TEST_F(EditModes, LeavingAModePostsItsPendingVertexMoves)
{
    const uint32_t a = AddFloor(0, 0);
    const uint32_t v = MAP_GetFace(a)->vertices[0];
    // The vertex's position is recorded before x is changed, so the move posted on leaving the
    // mode can be undone back to x = 0.
    UNDOREDO_PreMoveVertex(v);
    MAP_GetVertex(v)->x = 32;
    MAP_GetVertex(v)->moved = 1;
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    EXPECT_EQ(MAP_GetVertex(v)->moved, 0);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_MOVE_VERTEX));
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_GetVertex(v)->x, 0);
}

TEST_F(EditModes, TheEndOfADragPostsMovesAndClearsTheDragState)
{
    const uint32_t a = AddFloor(0, 0);
    const uint32_t v = MAP_GetFace(a)->vertices[1];
    *MAP_GetSelectionBox() = {this, 1, 2, 3, 4};
    MAP_GetDragAnchor()[0] = 5;
    UNDOREDO_PreMoveVertex(v);
    MAP_GetVertex(v)->z = 96;
    MAP_GetVertex(v)->moved = MAP_GetVertex(v)->dragging = 1;
    // MAP_EndDrag asks for a redraw, resets the box and the anchor (anchor becomes -1), clears
    // both the moved and dragging flags, and posts the vertex move as an undo step.
    EXPECT_EQ(MAP_EndDrag(), MAP_REDRAW);
    EXPECT_EQ(MAP_GetSelectionBox()->window, nullptr);
    EXPECT_EQ(MAP_GetDragAnchor()[0], -1);
    EXPECT_EQ(MAP_GetVertex(v)->moved + MAP_GetVertex(v)->dragging, 0);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_MOVE_VERTEX));
}

TEST_F(EditModes, SingleSelectionCountsTheHighlightAsAsked)
{
    // On an empty map both queries give -1. With face a selected and face b highlighted, true
    // counts the highlight too, so there are two faces and the result is -2; false ignores it and
    // gives a.
    EXPECT_EQ(MAP_GetSelectedFace(true), -1);
    EXPECT_EQ(MAP_GetSelectedVertex(), -1);
    const uint32_t a = AddFloor(0, 0), b = AddFloor(128, 0);
    MAP_GetFace(a)->selected = 1;
    MAP_SetHighlightedFace(MAP_GetFace(b));
    EXPECT_EQ(MAP_GetSelectedFace(true), -2);
    EXPECT_EQ(MAP_GetSelectedFace(false), int32_t(a));
    MAP_SetHighlightedVertex(int32_t(MAP_GetFace(b)->vertices[2]));
    EXPECT_EQ(MAP_GetSelectedVertex(), int32_t(MAP_GetFace(b)->vertices[2]));
}

TEST_F(EditModes, DrawingTestsFollowTheMode)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(128, 0);
    const uint32_t group = MAP_CreateGroup();
    MAP_GetGroup(group)->faces = {b};
    MAP_GetGroup(group)->selected = 1;
    WINGDI_SetEditMode(EDITMODE_GROUPS, nullptr, false);
    // The group is selected again after the switch; b then counts as selected and highlighted
    // through the group even though b's own flag stays clear.
    MAP_GetGroup(group)->selected = 1;
    EXPECT_TRUE(MAP_IsFaceSelected(b)); // its own flag is clear
    EXPECT_FALSE(MAP_IsFaceSelected(a));
    MAP_SetHighlightedGroup(MAP_GetGroup(group));
    EXPECT_TRUE(MAP_IsFaceHighlighted(b));

    WINGDI_SetEditMode(EDITMODE_LINES, nullptr, false);
    *MAP_GetHighlightedLine() = {int32_t(a), int32_t(MAP_GetFace(a)->vertices[0])};
    EXPECT_TRUE(MAP_IsFaceHighlighted(a));
    EXPECT_FALSE(MAP_IsFaceHighlighted(b));

    // A floor is seen flat from the top and as a line from the front and side.
    EXPECT_FALSE(MAP_IsFaceEdgeOn(0, MAP_GetFace(a)));
    EXPECT_TRUE(MAP_IsFaceEdgeOn(1, MAP_GetFace(a)));
    EXPECT_TRUE(MAP_IsFaceEdgeOn(2, MAP_GetFace(a)));
}

TEST_F(EditModes, HidingDropsSelectionHighlightAndMarkers)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(128, 0);
    MAP_GetFace(a)->selected = 1;
    MAP_SetHighlightedFace(MAP_GetFace(a));
    MAP_GetVertex(MAP_GetFace(a)->vertices[0])->active = 1;
    MAP_HideSelectedFaces();
    EXPECT_EQ(MAP_GetFace(a)->hidden, 1);
    EXPECT_EQ(MAP_GetFace(a)->selected, 0);
    EXPECT_EQ(MAP_GetHighlightedFace(), nullptr);
    EXPECT_EQ(MAP_GetVertex(MAP_GetFace(a)->vertices[0])->active, 0);
    EXPECT_EQ(MAP_GetFace(b)->hidden, 0);
    // Face b is marked as not rendered and then hidden; unhiding clears the hidden flag on both
    // faces.
    MAP_GetFace(b)->props.flags = FACE_DONT_RENDER;
    MAP_HideNonRenderedFaces();
    EXPECT_EQ(MAP_GetFace(b)->hidden, 1);
    MAP_UnhideAllFaces();
    EXPECT_EQ(MAP_GetFace(a)->hidden + MAP_GetFace(b)->hidden, 0);
}

TEST_F(EditModes, NextFreeTags)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(128, 0);
    MAP_GetFace(a)->props.tag = 0;
    MAP_GetFace(b)->props.tag = 1;
    struct Case {
        int32_t after;
        uint16_t tag;
    };
    // Faces use tags 0 and 1. From -1 or 0 the next free tag is 2, from 5 it is 6, from 65534 it
    // is 65535, and from 65535 or -2 the result is 0.
    for (const Case& c : {Case{-1, 2}, Case{0, 2}, Case{5, 6}, Case{65534, 65535}, Case{65535, 0}, Case{-2, 0}})
        EXPECT_EQ(MAP_GetNextFreeFaceTag(c.after), c.tag) << c.after;
    MAP_GetFace(b)->props.tag = 65535;
    // Once b holds 65535, the search from 65534 finds nothing free above it and gives 0.
    EXPECT_EQ(MAP_GetNextFreeFaceTag(65534), 0);
    EXPECT_EQ(MAP_GetNextFreeZoneTag(-1), 0); // no zone uses 0
}
