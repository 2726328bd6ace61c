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

namespace {

// A press and release of the left button in the Top view, as a hand does
// them: the pointer comes to the first point, the button goes down, the
// pointer moves to the second with the button held, the button comes up.
struct Gesture {
    enum Kind { Click, CtrlClick, Band, CtrlBand, Drag } kind;
    std::array<int, 2> from, to; // world x and z
};

// What the mapper does in a mode and what then shows selected or moved.
struct ToolRow {
    int mode;
    const char* tool;
    std::vector<Gesture> gestures;
    std::vector<std::string> selected;
    std::vector<std::string> moved; // by the last drag's distance
};

} // namespace

// Each selection and move tool of the 2D views in each mode where it acts,
// on two floors: A from (64, 64) to (128, 128) and B from (192, 192) to
// (256, 256), each a zone and a group of its own, and things T1 at (128, 64)
// and T2 at (256, 128); all on the grid of 64, so that a drag moves them
// by its own distance. The rubber band from (-40, -40) to (200, 200) holds
// A whole, B's corner (192, 192) alone and T1.
TEST_F(SelectionAndDrag, EachToolInEachModeSelectsAndMovesWhatTheHandShows)
{
    const Gesture band{Gesture::Band, {-40, -40}, {200, 200}};
    const auto click = [](int x, int z) { return Gesture{Gesture::Click, {x, z}, {x, z}}; };
    const auto ctrlClick = [](int x, int z) { return Gesture{Gesture::CtrlClick, {x, z}, {x, z}}; };
    const Gesture ctrlBand{Gesture::CtrlBand, band.from, band.to};
    // Two grid squares across and one along z, from a point of the element.
    const auto drag = [](int x, int z) { return Gesture{Gesture::Drag, {x, z}, {x + 128, z + 64}}; };
    const std::vector<std::string> cornersA = {"a0", "a1", "a2", "a3"};
    const ToolRow rows[] = {
        {EDITMODE_VERTICES, "click", {click(66, 62)}, {"a0"}, {}},
        {EDITMODE_VERTICES, "Ctrl+click adds", {click(66, 62), ctrlClick(194, 190)}, {"a0", "b0"}, {}},
        {EDITMODE_VERTICES, "band", {band}, {"a0", "a1", "a2", "a3", "b0"}, {}},
        {EDITMODE_VERTICES, "Ctrl+band adds", {click(258, 258), ctrlBand}, {"a0", "a1", "a2", "a3", "b0", "b2"}, {}},
        {EDITMODE_VERTICES, "drag", {drag(64, 64)}, {"a0"}, {"a0"}},
        {EDITMODE_LINES, "click", {click(62, 96)}, {"a0"}, {}},
        {EDITMODE_LINES, "Ctrl+click adds", {click(62, 96), ctrlClick(190, 224)}, {"a0", "b0"}, {}},
        {EDITMODE_LINES, "band", {band}, cornersA, {}},
        {EDITMODE_LINES, "drag", {drag(64, 96)}, {"a0"}, {"a0", "a1"}},
        {EDITMODE_FACES, "click", {click(96, 100)}, {"A"}, {}},
        {EDITMODE_FACES, "Ctrl+click adds", {click(96, 100), ctrlClick(224, 224)}, {"A", "B"}, {}},
        {EDITMODE_FACES, "band", {band}, {"A"}, {}},
        {EDITMODE_FACES, "Ctrl+band adds", {click(224, 224), ctrlBand}, {"A", "B"}, {}},
        {EDITMODE_FACES, "drag", {drag(96, 100)}, {"A"}, cornersA},
        {EDITMODE_ZONES, "click", {click(96, 100)}, {"ZA"}, {}},
        {EDITMODE_ZONES, "Ctrl+click adds", {click(96, 100), ctrlClick(224, 224)}, {"ZA", "ZB"}, {}},
        {EDITMODE_ZONES, "band", {band}, {"ZA"}, {}},
        {EDITMODE_ZONES, "Ctrl+band adds", {click(224, 224), ctrlBand}, {"ZA", "ZB"}, {}},
        {EDITMODE_ZONES, "a drag only stretches the band", {drag(96, 100)}, {"ZA"}, {}},
        {EDITMODE_GROUPS, "click", {click(96, 100)}, {"GA"}, {}},
        {EDITMODE_GROUPS, "Ctrl+click adds", {click(96, 100), ctrlClick(224, 224)}, {"GA", "GB"}, {}},
        {EDITMODE_GROUPS, "band", {band}, {"GA"}, {}},
        {EDITMODE_GROUPS, "Ctrl+band adds", {click(224, 224), ctrlBand}, {"GA", "GB"}, {}},
        {EDITMODE_GROUPS, "drag", {drag(96, 100)}, {"GA"}, cornersA},
        {EDITMODE_THINGS, "click", {click(130, 62)}, {"T1"}, {}},
        {EDITMODE_THINGS, "Ctrl+click adds", {click(130, 62), ctrlClick(254, 130)}, {"T1", "T2"}, {}},
        {EDITMODE_THINGS, "band", {band}, {"T1"}, {}},
        {EDITMODE_THINGS, "Ctrl+band adds", {click(254, 130), ctrlBand}, {"T1", "T2"}, {}},
        {EDITMODE_THINGS, "drag", {drag(128, 64)}, {"T1"}, {"T1"}},
    };
    for (const ToolRow& row : rows) {
        const std::string what = std::string("mode ") + std::to_string(row.mode) + ", " + row.tool;
        MAP_ClearMap();
        MAP_ClearHighlights();
        WINGDI_SetEditMode(row.mode, nullptr, false);
        const uint32_t a = AddFloor(64, 64), b = AddFloor(192, 192);
        std::vector<std::pair<std::string, EditorVertex*>> vertices;
        for (int k = 0; k < 4; ++k) {
            vertices.push_back({"a" + std::to_string(k), MAP_GetVertex(MAP_GetFace(a)->vertices[k])});
            vertices.push_back({"b" + std::to_string(k), MAP_GetVertex(MAP_GetFace(b)->vertices[k])});
        }
        // Vertices mode shows the corners of the faces picked in the 3D view;
        // Lines mode the edges of the selected faces.
        for (auto& [name, vertex] : vertices)
            vertex->active = row.mode == EDITMODE_VERTICES;
        MAP_GetFace(a)->selected = MAP_GetFace(b)->selected = row.mode == EDITMODE_LINES;
        const uint32_t za = MAP_CreateZone(), zb = MAP_CreateZone(), ga = MAP_CreateGroup(), gb = MAP_CreateGroup();
        MAP_GetZone(za)->faces = {a};
        MAP_GetZone(zb)->faces = {b};
        MAP_GetGroup(ga)->faces = {a};
        MAP_GetGroup(gb)->faces = {b};
        CMapObject* t1 = AddThing("PlayerStart", 128, 0, 64);
        CMapObject* t2 = AddThing("PlayerStart", 256, 0, 128);

        std::vector<std::array<float, 3>> before;
        for (auto& [name, vertex] : vertices)
            before.push_back({float(vertex->x), float(vertex->y), float(vertex->z)});
        before.push_back({t1->position[0], t1->position[1], t1->position[2]});
        before.push_back({t2->position[0], t2->position[1], t2->position[2]});

        std::array<int, 2> distance = {0, 0};
        for (const Gesture& g : row.gestures) {
            const bool ctrl = g.kind == Gesture::CtrlClick || g.kind == Gesture::CtrlBand;
            // The pointer comes from beside the point, so what lies there
            // lights up as the hand arrives.
            TopAt(VIEWEVENT_MOUSEMOVE, g.from[0] + 300, g.from[1] + 300);
            TopAt(VIEWEVENT_MOUSEMOVE, g.from[0], g.from[1]);
            HoldControl(ctrl);
            TopAt(VIEWEVENT_LBUTTONDOWN, g.from[0], g.from[1]);
            for (int step = 1; step <= 4 && g.to != g.from; ++step)
                TopAt(VIEWEVENT_MOUSEMOVE, g.from[0] + (g.to[0] - g.from[0]) * step / 4,
                      g.from[1] + (g.to[1] - g.from[1]) * step / 4, VIEWEVENT_LEFT_HELD);
            TopAt(VIEWEVENT_LBUTTONUP, g.to[0], g.to[1]);
            HoldControl(false);
            if (g.kind == Gesture::Drag)
                distance = {g.to[0] - g.from[0], g.to[1] - g.from[1]};
        }

        std::vector<std::string> selected, moved;
        const auto named = [&](bool on, const std::string& name) {
            if (on)
                selected.push_back(name);
        };
        switch (row.mode) {
        case EDITMODE_VERTICES:
        case EDITMODE_LINES:
            for (auto& [name, vertex] : vertices)
                named(vertex->selected, name);
            break;
        case EDITMODE_FACES:
            named(MAP_GetFace(a)->selected, "A");
            named(MAP_GetFace(b)->selected, "B");
            break;
        case EDITMODE_ZONES:
            named(MAP_GetZone(za)->selected, "ZA");
            named(MAP_GetZone(zb)->selected, "ZB");
            break;
        case EDITMODE_GROUPS:
            named(MAP_GetGroup(ga)->selected, "GA");
            named(MAP_GetGroup(gb)->selected, "GB");
            break;
        default:
            named(t1->selected, "T1");
            named(t2->selected, "T2");
            break;
        }
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, row.selected) << what;

        // Whatever moved went the drag's distance, and nothing else moved.
        std::vector<std::pair<std::string, std::array<float, 3>>> now;
        for (auto& [name, vertex] : vertices)
            now.push_back({name, {float(vertex->x), float(vertex->y), float(vertex->z)}});
        now.push_back({"T1", {t1->position[0], t1->position[1], t1->position[2]}});
        now.push_back({"T2", {t2->position[0], t2->position[1], t2->position[2]}});
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i].second == before[i])
                continue;
            moved.push_back(now[i].first);
            const std::array<float, 3> expected = {before[i][0] + float(distance[0]), before[i][1],
                                                   before[i][2] + float(distance[1])};
            EXPECT_EQ(now[i].second, expected) << what << ": " << now[i].first << " is not where the hand put it";
        }
        std::sort(moved.begin(), moved.end());
        EXPECT_EQ(moved, row.moved) << what;
    }
}
