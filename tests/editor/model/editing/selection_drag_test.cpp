// Hover, selection and drags in the views: the 16-pixel reach, Ctrl, box
// selection, drags in whole grid steps from the press point with their undo
// posts, and the 3D view's picks.
#include "tests/editor/model/editing/editing_fixture.h"

namespace {

using SelectionAndDrag = EditingTest;

TEST_F(SelectionAndDrag, AVertexHighlightsWithin16PixelsAndNotAt17)
{
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    const uint32_t vertex = AddVertex(100, 0, 100);
    MAP_GetVertex(vertex)->active = 1;
    const struct {
        int dx, dy;
        bool highlighted;
    } cases[] = {{16, 0, true}, {0, -16, true}, {17, 0, false}, {12, 12, false}, {11, 11, true}, {0, 0, true}};
    for (const auto& c : cases) {
        MAP_ClearHighlightedVertex();
        TopAt(VIEWEVENT_MOUSEMOVE, 100 + c.dx, 100 + c.dy);
        EXPECT_EQ(MAP_GetHighlightedVertex() == int32_t(vertex), c.highlighted) << c.dx << "," << c.dy;
    }
    // A vertex that is neither selected nor shown is never picked.
    MAP_GetVertex(vertex)->active = 0;
    TopAt(VIEWEVENT_MOUSEMOVE, 100, 100);
    EXPECT_EQ(MAP_GetHighlightedVertex(), -1);
    // The selected one wins over a nearer shown one.
    const uint32_t near = AddVertex(104, 0, 100);
    MAP_GetVertex(near)->active = 1;
    MAP_GetVertex(vertex)->selected = 1;
    TopAt(VIEWEVENT_MOUSEMOVE, 106, 100);
    EXPECT_EQ(MAP_GetHighlightedVertex(), int32_t(vertex));
}

TEST_F(SelectionAndDrag, ABoxSelectsShownVerticesStrictlyInsideAndOnlyAdds)
{
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    const uint32_t inside = AddVertex(50, 0, 50), edge = AddVertex(100, 0, 50), outside = AddVertex(300, 0, 50);
    const uint32_t kept = AddVertex(400, 0, 400);
    for (uint32_t v : {inside, edge, outside, kept})
        MAP_GetVertex(v)->active = 1;
    MAP_GetVertex(kept)->selected = 1;
    // Without Ctrl the selection starts afresh, then the box adds.
    TopAt(VIEWEVENT_MOUSEMOVE, 600, 600); // nothing under the pointer
    TopAt(VIEWEVENT_LBUTTONDOWN, 0, 0);
    TopAt(VIEWEVENT_MOUSEMOVE, 100, 100, VIEWEVENT_LEFT_HELD);
    EXPECT_EQ(MAP_GetSelectionBox()->window, View(TOP));
    TopAt(VIEWEVENT_LBUTTONUP, 100, 100);
    EXPECT_TRUE(MAP_GetVertex(inside)->selected);
    EXPECT_FALSE(MAP_GetVertex(edge)->selected);
    EXPECT_FALSE(MAP_GetVertex(outside)->selected);
    EXPECT_FALSE(MAP_GetVertex(kept)->selected);
    EXPECT_EQ(MAP_GetSelectionBox()->window, nullptr);
    // With Ctrl the box adds to what is selected.
    HoldControl(true);
    TopAt(VIEWEVENT_LBUTTONDOWN, 250, 0);
    TopAt(VIEWEVENT_MOUSEMOVE, 350, 100, VIEWEVENT_LEFT_HELD);
    TopAt(VIEWEVENT_LBUTTONUP, 350, 100);
    EXPECT_TRUE(MAP_GetVertex(inside)->selected);
    EXPECT_TRUE(MAP_GetVertex(outside)->selected);
}

TEST_F(SelectionAndDrag, AFaceDragMovesInWholeStepsFromThePressPointAndUndoesAsOne)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t face = AddFloor(0, 0);
    TopAt(VIEWEVENT_MOUSEMOVE, 20, 30); // hover: the face, its nearest vertex (0, 64)
    ASSERT_EQ(MAP_GetHighlightedFace(), MAP_GetFace(face));
    UNDOREDO_NextAction();
    EXPECT_EQ(TopAt(VIEWEVENT_LBUTTONDOWN, 20, 30), MAP_REDRAW);
    EXPECT_TRUE(MAP_GetFace(face)->selected);
    // Less than half a step: the anchor is on the grid already, nothing moves.
    EXPECT_EQ(TopAt(VIEWEVENT_MOUSEMOVE, 50, 30, VIEWEVENT_LEFT_HELD), 0);
    EXPECT_EQ(Corners(face)[0][0], 0);
    // Past half a step: one step of 64.
    EXPECT_EQ(TopAt(VIEWEVENT_MOUSEMOVE, 53, 30, VIEWEVENT_LEFT_HELD), MAP_REDRAW);
    EXPECT_EQ(Corners(face)[0][0], 64);
    // Steps are counted from the press point: far out and back again.
    TopAt(VIEWEVENT_MOUSEMOVE, 20 + 64 * 5, 30 - 64, VIEWEVENT_LEFT_HELD);
    EXPECT_EQ(Corners(face)[0], (std::array<int, 3>{320, 0, -64}));
    TopAt(VIEWEVENT_MOUSEMOVE, 20 + 64, 30, VIEWEVENT_LEFT_HELD);
    EXPECT_EQ(Corners(face)[0], (std::array<int, 3>{64, 0, 0}));
    EXPECT_TRUE(MAP_GetFace(face)->dragCreated);
    EXPECT_EQ(MAP_GetFace(face)->box[0], 64); // geometry follows every step
    EXPECT_TRUE(WINMAIN_IsMapModified());
    TopAt(VIEWEVENT_LBUTTONUP, 20 + 64, 30);
    EXPECT_FALSE(MAP_GetFace(face)->dragCreated);
    EXPECT_TRUE(MAP_GetFace(face)->selected);
    // One Undo puts all four corners back.
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(Corners(face), (std::vector<std::array<int, 3>>{{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}}));
    EXPECT_FALSE(UNDOREDO_Undo());
}

TEST_F(SelectionAndDrag, TheFirstStepPutsAnOffGridAnchorOnTheGrid)
{
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    const uint32_t vertex = AddVertex(70, 0, 10);
    MAP_GetVertex(vertex)->active = 1;
    TopAt(VIEWEVENT_MOUSEMOVE, 70, 10);
    TopAt(VIEWEVENT_LBUTTONDOWN, 70, 10);
    EXPECT_EQ(TopAt(VIEWEVENT_MOUSEMOVE, 72, 10, VIEWEVENT_LEFT_HELD), MAP_REDRAW);
    EXPECT_EQ(MAP_GetVertex(vertex)->x, 64);
    EXPECT_EQ(MAP_GetVertex(vertex)->z, 0);
    // At grid level 10 the steps are single units.
    App().gridLevel = 10;
    TopAt(VIEWEVENT_LBUTTONUP, 72, 10);
    TopAt(VIEWEVENT_MOUSEMOVE, 64, 0);
    TopAt(VIEWEVENT_LBUTTONDOWN, 64, 0);
    TopAt(VIEWEVENT_MOUSEMOVE, 67, -2, VIEWEVENT_LEFT_HELD);
    EXPECT_EQ(MAP_GetVertex(vertex)->x, 67);
    EXPECT_EQ(MAP_GetVertex(vertex)->z, -2);
}

TEST_F(SelectionAndDrag, ADragStopsAtTheEdgeOfTheMapsRange)
{
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    const uint32_t vertex = AddVertex(32704, 0, 0);
    MAP_GetVertex(vertex)->active = 1;
    App().views[TOP].scrollH = 32704; // pixel 0 is x 32704
    Event(TOP, VIEWEVENT_MOUSEMOVE, 0, 0, PixelZ(0));
    Event(TOP, VIEWEVENT_LBUTTONDOWN, 0, 0, PixelZ(0));
    Event(TOP, VIEWEVENT_MOUSEMOVE, VIEWEVENT_LEFT_HELD, 128, PixelZ(0));
    EXPECT_EQ(MAP_GetVertex(vertex)->x, 32767);
}

TEST_F(SelectionAndDrag, DraggingInZonesModeOnlyStretchesTheBand)
{
    WINGDI_SetEditMode(EDITMODE_ZONES, nullptr, false);
    const uint32_t face = AddFloor(0, 0);
    const uint32_t zone = MAP_CreateZone();
    MAP_GetZone(zone)->faces = {face};
    TopAt(VIEWEVENT_MOUSEMOVE, 10, 10);
    ASSERT_EQ(MAP_GetHighlightedZone(), MAP_GetZone(zone));
    TopAt(VIEWEVENT_LBUTTONDOWN, 10, 10);
    EXPECT_TRUE(MAP_GetZone(zone)->selected);
    EXPECT_EQ(TopAt(VIEWEVENT_MOUSEMOVE, 200, 10, VIEWEVENT_LEFT_HELD), 1);
    EXPECT_EQ(Corners(face)[0][0], 0);
}

TEST_F(SelectionAndDrag, CtrlTogglesAtTheReleaseAndNotAtThePress)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t a = AddFloor(0, 0), b = AddFloor(128, 0);
    MAP_GetFace(a)->selected = 1;
    HoldControl(true);
    TopAt(VIEWEVENT_MOUSEMOVE, 150, 20);
    ASSERT_EQ(MAP_GetHighlightedFace(), MAP_GetFace(b));
    TopAt(VIEWEVENT_LBUTTONDOWN, 150, 20);
    EXPECT_FALSE(MAP_GetFace(b)->selected);
    TopAt(VIEWEVENT_LBUTTONUP, 150, 20);
    EXPECT_TRUE(MAP_GetFace(a)->selected);
    EXPECT_TRUE(MAP_GetFace(b)->selected);
    // In the 3D view as well: the press changes nothing, the release toggles.
    App().pickedFace = int32_t(b);
    Event(VIEW3D, VIEWEVENT_MOUSEMOVE);
    EXPECT_EQ(Event(VIEW3D, VIEWEVENT_LBUTTONDOWN), MAP_REDRAW);
    EXPECT_TRUE(MAP_GetFace(b)->selected);
    EXPECT_EQ(Event(VIEW3D, VIEWEVENT_LBUTTONUP), MAP_REDRAW);
    EXPECT_FALSE(MAP_GetFace(b)->selected);
    EXPECT_TRUE(MAP_GetFace(a)->selected);
    // The right Control key counts too.
    App().held = {157};
    Event(VIEW3D, VIEWEVENT_LBUTTONUP);
    EXPECT_TRUE(MAP_GetFace(b)->selected);
    // Without Ctrl the press selects the face alone.
    HoldControl(false);
    Event(VIEW3D, VIEWEVENT_LBUTTONDOWN);
    EXPECT_FALSE(MAP_GetFace(a)->selected);
    EXPECT_TRUE(MAP_GetFace(b)->selected);
}

TEST_F(SelectionAndDrag, The3DPickInVerticesModeShowsThePickedFacesVertices)
{
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    const uint32_t a = AddFloor(0, 0), b = AddFloor(128, 0);
    App().pickedFace = int32_t(a);
    EXPECT_EQ(Event(VIEW3D, VIEWEVENT_MOUSEMOVE), MAP_REDRAW);
    EXPECT_EQ(Event(VIEW3D, VIEWEVENT_MOUSEMOVE), 1); // no change, no redraw
    Event(VIEW3D, VIEWEVENT_LBUTTONDOWN);
    for (uint32_t v : MAP_GetFace(a)->vertices)
        EXPECT_TRUE(MAP_GetVertex(v)->active);
    for (uint32_t v : MAP_GetFace(b)->vertices)
        EXPECT_FALSE(MAP_GetVertex(v)->active);
    // The 2D views may now pick those vertices.
    TopAt(VIEWEVENT_MOUSEMOVE, 64, 64);
    EXPECT_EQ(MAP_GetHighlightedVertex(), int32_t(MAP_GetFace(a)->vertices[2]));
    // Nothing under the pointer and no Ctrl: the release clears it all.
    App().pickedFace = -1;
    Event(VIEW3D, VIEWEVENT_MOUSEMOVE);
    Event(VIEW3D, VIEWEVENT_LBUTTONUP);
    for (uint32_t v : MAP_GetFace(a)->vertices)
        EXPECT_FALSE(MAP_GetVertex(v)->active);
}

TEST_F(SelectionAndDrag, ThingsHoverMoveAndTheirContextClickOpensTheSheet)
{
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    CMapObject* far = AddThing("PlayerStart", 100, 0, 100);
    CMapObject* light = AddThing("LightObject", 110, 0, 100);
    // The nearer one in world distance, within 16 pixels of both.
    EXPECT_EQ(TopAt(VIEWEVENT_MOUSEMOVE, 108, 100), MAP_REDRAW);
    EXPECT_EQ(MAP_GetHighlightedThing(), light);
    TopAt(VIEWEVENT_LBUTTONDOWN, 108, 100);
    TopAt(VIEWEVENT_MOUSEMOVE, 108 + 64, 100 + 64, VIEWEVENT_LEFT_HELD);
    EXPECT_EQ(light->position[0], 174.0f);
    EXPECT_EQ(light->position[2], 164.0f);
    EXPECT_EQ(far->position[0], 100.0f);
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
    // The release after the drag keeps the dragged thing selected alone.
    TopAt(VIEWEVENT_LBUTTONUP, 108 + 64, 100 + 64);
    EXPECT_TRUE(light->selected);
    EXPECT_FALSE(light->dragging);
    // The context click on an unselected thing selects nothing more and
    // opens the sheet; with nothing highlighted it does nothing.
    MAP_SetHighlightedThing(far);
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONUP, 100, 100), 1);
    EXPECT_FALSE(light->selected);
    EXPECT_EQ(App().dialogs, std::vector<int>{EDITDIALOG_THING});
    MAP_SetHighlightedThing(nullptr);
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONUP, 100, 100), 0);
}

TEST_F(SelectionAndDrag, LinesHoverSelectAndSplitTheirEdges)
{
    WINGDI_SetEditMode(EDITMODE_LINES, nullptr, false);
    const uint32_t face = AddFace({{0, 0, 0}, {0, 0, 100}, {100, 0, 0}});
    MAP_GetFace(face)->selected = 1;
    // Within 16 world units of the edge from (0,0,100) to (100,0,0).
    TopAt(VIEWEVENT_MOUSEMOVE, 60, 52);
    EXPECT_EQ(MAP_GetHighlightedLine()->face, int32_t(face));
    EXPECT_EQ(MAP_GetHighlightedLine()->vertex, int32_t(MAP_GetFace(face)->vertices[1]));
    TopAt(VIEWEVENT_LBUTTONDOWN, 60, 52);
    TopAt(VIEWEVENT_LBUTTONUP, 60, 52);
    EXPECT_TRUE(MAP_GetVertex(MAP_GetFace(face)->vertices[1])->selected);
    MAP_SplitLines();
    EXPECT_EQ(Corners(face), (std::vector<std::array<int, 3>>{{0, 0, 0}, {0, 0, 100}, {50, 0, 50}, {100, 0, 0}}));
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_VERTEX));
    // Far from every edge: nothing.
    TopAt(VIEWEVENT_MOUSEMOVE, 300, 300);
    EXPECT_EQ(MAP_GetHighlightedLine()->face, -1);
}

TEST_F(SelectionAndDrag, EndingADragPostsTheMovesAndTheNextReleaseSelectsAfresh)
{
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    const uint32_t vertex = AddVertex(0, 0, 0);
    MAP_GetVertex(vertex)->active = 1;
    TopAt(VIEWEVENT_MOUSEMOVE, 0, 0);
    UNDOREDO_NextAction();
    TopAt(VIEWEVENT_LBUTTONDOWN, 0, 0);
    TopAt(VIEWEVENT_MOUSEMOVE, 64, 0, VIEWEVENT_LEFT_HELD);
    EXPECT_TRUE(MAP_GetVertex(vertex)->moved);
    // The button goes up outside the view.
    EXPECT_EQ(MAP_EndDrag(), MAP_REDRAW);
    EXPECT_FALSE(MAP_GetVertex(vertex)->moved);
    EXPECT_EQ(MAP_GetDragAnchor()[0], -1);
    EXPECT_TRUE(Errors().empty());
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_GetVertex(vertex)->x, 0);
}

} // namespace
