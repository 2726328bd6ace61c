// The Edit and Advanced menus' commands on the model: delete, mirror and
// flip, split lines and face planes, carve, the winding of pieces, fix seams
// and the prism builder.
#include "editor/model/light_object.h"
#include "tests/editor/model/editing/editing_fixture.h"
#include "tests/editor/model/fields/record_fields.h"

#include <algorithm>

namespace {

class Commands : public EditingTest {
protected:
    // The area of a face's outline on the floor.
    static double FloorArea(uint32_t face)
    {
        // Shoelace formula over x and z only, so y is ignored and a face is measured as its shadow
        // on the floor; a 64 × 64 square gives 4096 whichever way it is wound.
        const auto corners = Corners(face);
        double area = 0;
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto& p = corners[i];
            const auto& q = corners[(i + 1) % corners.size()];
            // Each coordinate is widened to double before multiplying, so products of coordinates
            // near ±32768 cannot overflow int.
            area += double(p[0]) * q[2] - double(q[0]) * p[2];
        }
        // The sum is negative for one winding and positive for the other, hence the absolute
        // value.
        return std::fabs(area) / 2;
    }
};

TEST_F(Commands, DeleteInVerticesModeIsOneActionOfRecords)
{
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    // Five corners with corners 1 and 4 selected, so deleting them leaves a triangle.
    const uint32_t face = AddFace({{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}, {32, 0, -32}});
    const std::vector<uint32_t> corners = MAP_GetFace(face)->vertices;
    MAP_GetVertex(corners[1])->selected = MAP_GetVertex(corners[4])->selected = 1;
    // Starting a fresh action makes the Undo below cover just this delete; the second Undo failing
    // shows that both vertex removals went into that one action.
    UNDOREDO_NextAction();
    MAP_DeleteSelection(View(TOP));
    EXPECT_EQ(MAP_GetFace(face)->vertices.size(), 3u);
    EXPECT_EQ(MAP_GetHighlightedVertex(), -1);
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_GetFace(face)->vertices, corners);
    EXPECT_FALSE(UNDOREDO_Undo());
    // The main window refreshes the vertex count and redraws.
    EXPECT_NE(std::find(App().messages.begin(), App().messages.end(), std::pair{EDITOR_MESSAGE_STATUS, 1}),
              App().messages.end());
}

TEST_F(Commands, DeleteByModeAndTheLightmapMarkOfLights)
{
    const uint32_t face = AddFloor(0, 0);
    MAP_GetFace(face)->selected = 1;
    // In none of these modes does Delete remove a selected face.
    for (int mode : {EDITMODE_LINES, EDITMODE_ZONES, EDITMODE_GROUPS, EDITMODE_CREATE_FACES}) {
        WINGDI_SetEditMode(mode, nullptr, false);
        // Reselected on each pass so that every mode is tried with the face selected.
        MAP_GetFace(face)->selected = 1;
        MAP_DeleteSelection(View(TOP));
        EXPECT_NE(MAP_GetFace(face), nullptr) << mode;
    }
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    CMapObject* start = AddThing("PlayerStart", 0, 0, 0);
    start->selected = 1;
    // A player start is not a light, so the map is marked changed while the lightmap stays
    // current.
    MAP_DeleteSelection(View(TOP));
    EXPECT_EQ(CountThings(), 0u);
    EXPECT_TRUE(WINMAIN_IsMapModified());
    EXPECT_FALSE(WINMAIN_IsLightMapOutOfDate());
    CMapObject* light = AddThing("LightObject", 0, 0, 0);
    light->selected = 1;
    // Deleting the highlighted light clears the highlight and marks the lightmap out of date.
    MAP_SetHighlightedThing(light);
    MAP_DeleteSelection(View(TOP));
    EXPECT_EQ(MAP_GetHighlightedThing(), nullptr);
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
    // Faces mode: a record per face, and a face's group is given back.
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t group = MAP_CreateGroup();
    // The group holds just this face, so deleting the face deletes the group too.
    MAP_GetGroup(group)->faces = {face};
    MAP_GetFace(face)->selected = 1;
    UNDOREDO_NextAction();
    MAP_DeleteSelection(View(TOP));
    EXPECT_EQ(MAP_GetFace(face), nullptr);
    EXPECT_EQ(MAP_GetGroup(group), nullptr);
    ASSERT_TRUE(UNDOREDO_Undo());
    ASSERT_NE(MAP_GetGroup(group), nullptr);
    EXPECT_EQ(MAP_GetGroup(group)->faces, std::vector<uint32_t>{face});
}

TEST_F(Commands, MirrorAboutTheSelectionsIntegerCentre)
{
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    const uint32_t a = AddVertex(-3, 7, 1), b = AddVertex(4, 9, 2);
    MAP_GetVertex(a)->selected = MAP_GetVertex(b)->selected = 1;
    UNDOREDO_NextAction();
    // The centre of x −3 and 4 is (−3 + 4) / 2 = 0 in integer division, so each x maps to 2·0 − x:
    // −3 to 3 and 4 to −4.
    MAP_FlipHorizontally(View(TOP)); // Top: x
    EXPECT_EQ(MAP_GetVertex(a)->x, 3);
    EXPECT_EQ(MAP_GetVertex(b)->x, -4);
    MAP_FlipVertically(View(TOP)); // Top: z, never y; centre (1 + 2) / 2 = 1
    EXPECT_EQ(MAP_GetVertex(a)->z, 1);
    EXPECT_EQ(MAP_GetVertex(b)->z, 0);
    EXPECT_EQ(MAP_GetVertex(a)->y, 7);
    // The centre of y 7 and 9 is 8, so a goes to 16 − 7 = 9.
    MAP_FlipVertically(View(FRONT)); // Front: y
    EXPECT_EQ(MAP_GetVertex(a)->y, 9);
    // The action begun before the first flip holds all three flips, so one Undo puts back both x
    // and y.
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_GetVertex(a)->x, -3);
    EXPECT_EQ(MAP_GetVertex(a)->y, 7);
    // A single vertex stays where it is.
    MAP_GetVertex(b)->selected = 0;
    // With one vertex the centre is that vertex, so the Side view's mirror moves nothing.
    MAP_FlipHorizontally(View(SIDE));
    EXPECT_EQ(MAP_GetVertex(a)->z, 1);
    // Mirroring at the ends of the range holds the coordinate there: the
    // centre of -32768 and 32767 is 0.
    MAP_GetVertex(b)->selected = 1;
    MAP_GetVertex(a)->x = -32768;
    MAP_GetVertex(b)->x = 32767;
    // 2·0 − (−32768) = 32768 lies past the int16 range and ends at 32767, while 32767 goes to
    // −32767.
    MAP_FlipHorizontally(View(TOP));
    EXPECT_EQ(MAP_GetVertex(a)->x, 32767);
    EXPECT_EQ(MAP_GetVertex(b)->x, -32767);
}

TEST_F(Commands, MirroringFacesRecordsEachFaceAndFlippingTwiceRestoresTheWinding)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t face = AddFloor(0, 0);
    MAP_GetFace(face)->selected = 1;
    const std::vector<uint32_t> order = MAP_GetFace(face)->vertices;
    UNDOREDO_NextAction();
    // In faces mode the corners of each selected face are mirrored and recorded as a face edit;
    // Front's horizontal axis is x, so the first corner's x ends at 64.
    MAP_FlipHorizontally(View(FRONT));
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_EDIT_FACE));
    EXPECT_EQ(Corners(face)[0][0], 64);
    const float mirrored = MAP_GetFace(face)->normal[1];
    // Reversing the corner list turns the face over, so the y of its normal changes sign; a second
    // flip restores both.
    MAP_FlipFaces();
    EXPECT_EQ(MAP_GetFace(face)->vertices, std::vector<uint32_t>(order.rbegin(), order.rend()));
    EXPECT_EQ(MAP_GetFace(face)->normal[1], -mirrored);
    MAP_FlipFaces();
    EXPECT_EQ(MAP_GetFace(face)->vertices, order);
    EXPECT_EQ(MAP_GetFace(face)->normal[1], mirrored);
}

TEST_F(Commands, SplitLinesOfATriangleGivesAHexagonAtIntegerMidpoints)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t face = AddFace({{0, 0, 0}, {0, 0, 5}, {-7, 0, 0}});
    MAP_GetFace(face)->selected = 1;
    // Each edge gets a corner at its midpoint, truncated toward zero: the edge (0,0,5) to (−7,0,0)
    // gives (−7/2, 0, 5/2) = (−3, 0, 2).
    MAP_SplitLines();
    EXPECT_EQ(Corners(face), (std::vector<std::array<int, 3>>{
                                 {0, 0, 0}, {0, 0, 2}, {0, 0, 5}, {-3, 0, 2}, {-7, 0, 0}, {-3, 0, 0}}));
    // A face whose halved edges would pass 128 corners is left alone.
    const uint32_t big = AddFace({{0, 10, 0}, {0, 10, 64}, {64, 10, 64}});
    std::vector<uint32_t>& list = MAP_GetFace(big)->vertices;
    // 65 corners would become 130 once every edge is halved, above the limit of 128.
    while (list.size() < 65)
        list.push_back(AddVertex(64, 10, int(list.size())));
    MAP_GetFace(face)->selected = 0;
    MAP_GetFace(big)->selected = 1;
    MAP_SplitLines();
    // The refused face keeps its corners and one error is logged.
    EXPECT_EQ(MAP_GetFace(big)->vertices.size(), 65u);
    EXPECT_EQ(Errors(), std::vector<std::string>{"MAP_SplitLines: Faces must contain 128 vertices or less."});
}

TEST_F(Commands, SplitFacePlanesMakesTrianglesAndEmptiesTheUndoStacks)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t planar = AddFloor(0, 0);
    MAP_GetFace(planar)->selected = 1;
    UNDOREDO_NextAction();
    // A recorded face creation marks the undo stack, so the planar case below can show it is left
    // as it was.
    UNDOREDO_AddCreateFace(planar);
    // A face whose corners lie in one plane is not split, and false comes back.
    EXPECT_FALSE(MAP_SplitFacePlanes());
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE));
    // Raising the third corner to y 16 takes it out of the plane of the other three.
    const uint32_t bent = AddFace({{0, 0, 200}, {0, 0, 264}, {64, 16, 264}, {64, 0, 200}});
    FIELDS_Fill(FIELDS_Places(MAP_GetFace(bent)->props, FIELDS_Face()));
    // The filled props are kept so that each triangle's fields can be compared against them.
    FaceProperties made = MAP_GetFace(bent)->props;
    MAP_GetFace(bent)->selected = 1;
    // The bent face is replaced by two triangles sharing the diagonal from its first corner to its
    // third.
    EXPECT_TRUE(MAP_SplitFacePlanes());
    EXPECT_EQ(MAP_GetFace(bent), nullptr);
    EXPECT_EQ(MAP_CountFaces(), 3u);
    std::vector<std::vector<std::array<int, 3>>> triangles;
    for (uint32_t slot : UsedFaces())
        if (slot != planar) {
            triangles.push_back(Corners(slot));
            // Every field of the face it was split from.
            EXPECT_EQ(FIELDS_Differences(FIELDS_Places(made, FIELDS_Face()),
                                         FIELDS_Places(MAP_GetFace(slot)->props, FIELDS_Face())),
                      std::vector<std::string>{});
        }
    // Sorted because the slots the triangles land in are not fixed by this test.
    std::sort(triangles.begin(), triangles.end());
    EXPECT_EQ(triangles, (std::vector<std::vector<std::array<int, 3>>>{
                             {{0, 0, 200}, {0, 0, 264}, {64, 16, 264}}, {{0, 0, 200}, {64, 16, 264}, {64, 0, 200}}}));
    // Splitting empties the undo stacks, so the creation recorded earlier is gone.
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_NONE));
}

TEST_F(Commands, WindingToMatchSwapsATriangleTheOtherWayRound)
{
    const uint32_t reference = AddFace({{0, 0, 0}, {0, 0, 64}, {64, 0, 64}});
    const uint32_t same = AddFace({{0, 0, 100}, {0, 0, 164}, {64, 0, 164}});
    // Corners 1 and 2 are swapped relative to the reference, so this face is wound the other way.
    const uint32_t reversed = AddFace({{0, 0, 200}, {64, 0, 264}, {0, 0, 264}});
    const std::vector<uint32_t> sameOrder = MAP_GetFace(same)->vertices;
    std::vector<uint32_t> expected = MAP_GetFace(reversed)->vertices;
    std::swap(expected[1], expected[2]);
    // A target already wound like the reference keeps its order.
    map_WindToMatch(reference, same);
    EXPECT_EQ(MAP_GetFace(same)->vertices, sameOrder);
    map_WindToMatch(reference, reversed);
    EXPECT_EQ(MAP_GetFace(reversed)->vertices, expected);
    // A reference whose first corners lie on a line leaves the target be.
    const uint32_t line = AddFace({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    const std::vector<uint32_t> before = MAP_GetFace(reversed)->vertices;
    // The target is swapped out of step with the reference again; with a collinear reference the
    // swap stays in place and nothing is logged.
    std::swap(MAP_GetFace(reversed)->vertices[1], MAP_GetFace(reversed)->vertices[2]);
    map_WindToMatch(line, reversed);
    EXPECT_NE(MAP_GetFace(reversed)->vertices, before);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Commands, CarvingCutsTheSelectedOutlineOutOfTheFaceItOverlaps)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t floor = AddFace({{0, 0, 0}, {0, 0, 256}, {256, 0, 256}, {256, 0, 0}});
    EditorFace* target = MAP_GetFace(floor);
    FIELDS_Fill(FIELDS_Places(target->props, FIELDS_Face()));
    FaceProperties made = target->props;
    const float normalY = target->normal[1];
    // The hole lies wholly inside the floor and in its plane.
    const uint32_t hole = AddFace({{64, 0, 64}, {64, 0, 128}, {128, 0, 128}, {128, 0, 64}});
    MAP_GetFace(hole)->selected = 1;
    UNDOREDO_NextAction();
    // The floor is replaced by pieces around the hole, and the selected hole itself is kept.
    MAP_Carve();
    EXPECT_EQ(MAP_GetFace(floor), nullptr);
    ASSERT_NE(MAP_GetFace(hole), nullptr);
    double area = 0;
    size_t pieces = 0;
    for (uint32_t slot : UsedFaces()) {
        if (slot == hole)
            continue;
        const EditorFace* piece = MAP_GetFace(slot);
        ++pieces;
        // The pieces' areas must add up to 256 × 256 − 64 × 64 = 61440.
        area += FloorArea(slot);
        // Every field of the face it was cut from.
        FaceProperties shown = piece->props;
        EXPECT_EQ(FIELDS_Differences(FIELDS_Places(made, FIELDS_Face()), FIELDS_Places(shown, FIELDS_Face())),
                  std::vector<std::string>{});
        EXPECT_EQ(piece->normal[1], normalY) << "the target's winding";
        for (const auto& corner : Corners(slot))
            EXPECT_EQ(corner[1], 0);
    }
    EXPECT_EQ(pieces, 4u);
    EXPECT_EQ(area, 256.0 * 256 - 64 * 64);
    // Carving clears the highlighted face.
    EXPECT_EQ(MAP_GetHighlightedFace(), nullptr);
    // One Undo gives the floor back and takes the pieces.
    ASSERT_TRUE(UNDOREDO_Undo());
    // After Undo only the floor and the hole are in use, with the floor back in its own slot.
    EXPECT_EQ(UsedFaces(), (std::vector<uint32_t>{floor, hole}));
    EXPECT_EQ(FloorArea(floor), 256.0 * 256);
}

TEST_F(Commands, CarvingAFaceThatOverlapsNoCoplanarFaceChangesNothing)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    AddFloor(0, 0);
    // Standing upright at z 16, the wall crosses the floor but is not in its plane.
    const uint32_t wall = AddFace({{16, 0, 16}, {16, 64, 16}, {48, 64, 16}, {48, 0, 16}});
    MAP_GetFace(wall)->selected = 1;
    const int resets = App().resets;
    MAP_Carve();
    EXPECT_EQ(MAP_CountFaces(), 2u);
    EXPECT_EQ(App().resets, resets + 1); // still rebuilt
}

TEST_F(Commands, FixSeamsPutsTJunctionCornersIntoTheEdges)
{
    // A long floor with two short ones along its upper edge.
    const uint32_t longFace = AddFace({{0, 0, 0}, {0, 0, 64}, {192, 0, 64}, {192, 0, 0}});
    // a and b share the long face's upper edge at z 64; their corners at x 64 and 128 lie inside
    // that edge's span from 0 to 192.
    const uint32_t a = AddFace({{0, 0, 64}, {0, 0, 128}, {64, 0, 128}, {64, 0, 64}});
    const uint32_t b = AddFace({{64, 0, 64}, {64, 0, 128}, {128, 0, 128}, {128, 0, 64}});
    const uint32_t hidden = AddFace({{128, 0, 64}, {128, 0, 128}, {160, 0, 128}, {160, 0, 64}});
    // Flagged not to be drawn, so its corner at x 160 is not added; x 128 still comes from b.
    MAP_GetFace(hidden)->props.flags = FACE_DONT_RENDER;
    UNDOREDO_NextAction();
    // Recorded so that the emptied undo stack after the pass can be seen.
    UNDOREDO_AddCreateFace(a);
    MAP_FixSeams();
    EXPECT_EQ(Corners(longFace),
              (std::vector<std::array<int, 3>>{{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {128, 0, 64}, {192, 0, 64}, {192, 0, 0}}));
    // Whole shared edges and faces that are not drawn take no corners.
    EXPECT_EQ(MAP_GetFace(a)->vertices.size(), 4u);
    EXPECT_EQ(MAP_GetFace(b)->vertices.size(), 4u);
    EXPECT_EQ(MAP_GetFace(hidden)->vertices.size(), 4u);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_NONE));
    EXPECT_TRUE(WINMAIN_IsMapModified());
    // A second pass finds nothing more.
    MAP_FixSeams();
    // The six-corner edge now passes through every neighbouring corner, so nothing more is added.
    EXPECT_EQ(MAP_GetFace(longFace)->vertices.size(), 6u);
}

TEST_F(Commands, FixSeamsLeavesACornerSlightlyOffTheEdge)
{
    // The upper edge runs from z 64 at x 0 to z 63 at x 1000, so at x 500 it is at 63.5 and the
    // other face's corner (500,0,64) is 0.5 off it; at x 600 it is 0.6 off.
    const uint32_t longFace = AddFace({{0, 0, 0}, {0, 0, 64}, {1000, 0, 63}, {1000, 0, 0}});
    AddFace({{500, 0, 64}, {500, 0, 128}, {600, 0, 128}, {600, 0, 64}});
    MAP_FixSeams();
    EXPECT_EQ(MAP_GetFace(longFace)->vertices.size(), 4u);
}

TEST_F(Commands, APrismIsAGroupOfFacesWithItsRecords)
{
    WINGDI_SetEditMode(EDITMODE_CREATE_PRISMS, nullptr, false);
    // The base: a right press, three corners, then the first again.
    TopAt(VIEWEVENT_RBUTTONDOWN, 0, 0);
    for (auto [x, z] : {std::pair{0, 128}, std::pair{128, 128}, std::pair{128, 0}, std::pair{0, 0}}) {
        TopAt(VIEWEVENT_MOUSEMOVE, x, z);
        TopAt(VIEWEVENT_LBUTTONDOWN, x, z);
    }
    // The closing click on the first corner leaves four base points and asks once for the views to
    // centre.
    ASSERT_EQ(MAP_GetPrismPoints(1).size(), 4u);
    EXPECT_EQ(App().newPrismCentrings, 1);
    EXPECT_EQ(MAP_GetPrismPoints(0)[0].values[0], 0.0f);
    EXPECT_EQ(MAP_GetPrismPoints(0)[1].values[0], 1.0f);
    // The top pulled up in the Front view: inside its outline, then a drag.
    for (EditorVertex& point : MAP_GetPrismPoints(1))
        point.y = 0;
    App().views[FRONT].scrollV = -100;
    // Front view pixel = 300 − (0 − (−100)) = 200.
    const int32_t y = 300 - 100; // pixel of height 0
    Event(FRONT, VIEWEVENT_MOUSEMOVE, 0, 64, y);
    EXPECT_TRUE(MAP_GetPrismHover()->inside || MAP_GetPrismHover()->onEdge);
    Event(FRONT, VIEWEVENT_LBUTTONDOWN, 0, 64, y);
    // Dragging up 128 pixels: screen y 72 maps to (300 − 72) + (−100) = 128, and every top point
    // follows.
    Event(FRONT, VIEWEVENT_MOUSEMOVE, VIEWEVENT_LEFT_HELD, 64, y - 128);
    for (const EditorVertex& point : MAP_GetPrismPoints(1))
        EXPECT_EQ(point.y, 128);
    UNDOREDO_NextAction();
    // Key 13 in the Top view builds the prism and switches to faces mode; the four-corner base
    // gives six faces and the points are emptied.
    EXPECT_EQ(Key(TOP, 13), MAP_REDRAW);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
    EXPECT_EQ(MAP_CountFaces(), 6u);
    EXPECT_TRUE(MAP_GetPrismPoints(0).empty());
    size_t groups = 0;
    // Group slots without a group give null, so the count checks that exactly one group exists and
    // that it holds all six faces.
    for (size_t g = 0; g < MAP_GetNumGroups(); ++g)
        if (const EditorGroup* group = MAP_GetGroup(g)) {
            ++groups;
            EXPECT_EQ(group->faces.size(), 6u);
        }
    EXPECT_EQ(groups, 1u);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_GROUP));
    // The build is recorded as one group creation, so a single Undo removes all six faces.
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_CountFaces(), 0u);
}

TEST_F(Commands, APrismDrawnInwardCarvesTheFaceItsBottomLiesOn)
{
    // The same square drawn both ways round over a floor: the inward one
    // cuts a hole where its bottom lies (the bottom goes with it), the
    // outward one leaves the floor whole under its bottom.
    std::vector<double> areas;
    for (bool reversed : {false, true}) {
        // Cleared on each run so that each winding is measured on its own.
        MAP_ClearMap();
        AddFace({{0, 0, 0}, {0, 0, 256}, {256, 0, 256}, {256, 0, 0}});
        WINGDI_SetEditMode(EDITMODE_CREATE_PRISMS, nullptr, false);
        std::vector<std::pair<int, int>> corners = {{64, 64}, {64, 128}, {128, 128}, {128, 64}};
        if (reversed)
            std::reverse(corners.begin(), corners.end());
        EditorVertex point;
        MAP_InitVertex(&point);
        for (auto [x, z] : corners) {
            point.x = int16_t(x);
            point.z = int16_t(z);
            point.y = 0;
            // The bottom ring goes in at height 0 and the top ring at 64.
            MAP_GetPrismPoints(0).push_back(point);
            point.y = 64;
            MAP_GetPrismPoints(1).push_back(point);
        }
        // Built straight from the points, without key or mouse events.
        EXPECT_EQ(MAP_BuildPrism(View(TOP)), MAP_REDRAW);
        double area = 0;
        for (uint32_t slot : UsedFaces()) {
            bool level = true;
            for (const auto& corner : Corners(slot))
                level = level && corner[1] == 0;
            // Only faces with every corner at y 0 count: the floor's pieces and any prism bottom.
            if (level)
                area += FloorArea(slot);
        }
        areas.push_back(area);
    }
    std::sort(areas.begin(), areas.end());
    // Inward gives 65536 − 4096 = 61440, with the bottom gone along with the hole; outward gives
    // 65536 + 4096 = 69632 for the floor and the bottom; sorting leaves unasserted which winding
    // gives which.
    EXPECT_EQ(areas, (std::vector<double>{256.0 * 256 - 64 * 64, 256.0 * 256 + 64 * 64}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Commands, APrismOfMoreThan126SidesIsRefused)
{
    WINGDI_SetEditMode(EDITMODE_CREATE_PRISMS, nullptr, false);
    EditorVertex point;
    MAP_InitVertex(&point);
    for (int i = 0; i < 127; ++i) {
        // 127 points evenly spaced on a circle of radius 4000, about 198 units apart, so rounding
        // keeps them distinct.
        const double angle = 2 * M_PI * i / 127;
        point.x = int16_t(std::lround(4000 * std::cos(angle)));
        point.z = int16_t(std::lround(4000 * std::sin(angle)));
        MAP_GetPrismPoints(0).push_back(point);
    }
    MAP_GetPrismPoints(1) = MAP_GetPrismPoints(0);
    // The build still asks for a redraw, but it makes no faces and logs one error.
    EXPECT_EQ(Key(TOP, 13), MAP_REDRAW);
    EXPECT_EQ(MAP_CountFaces(), 0u);
    EXPECT_EQ(Errors(), std::vector<std::string>{"MAP_BuildPrism: Prisms must have 126 sides or less."});
}

TEST_F(Commands, TheFirstFaceOfAMapPlacesTheCameraToLookAtIt)
{
    // Creates the editor camera that the first face then places.
    MAP_CreateEditorCamera();
    WINGDI_SetEditMode(EDITMODE_CREATE_FACES, nullptr, false);
    EditorVertex point;
    MAP_InitVertex(&point);
    for (auto [x, z] : {std::pair{0, 0}, std::pair{0, 128}, std::pair{256, 128}}) {
        point.x = int16_t(x);
        point.z = int16_t(z);
        MAP_GetNewFacePoints().push_back(point);
    }
    // The triangle spans x 0–256 and z 0–128, so its centre is (128, 64) and its largest extent,
    // 256, becomes the camera's height.
    MAP_CreateFaceFromPoints();
    const CEditorCamera* camera = PLAYER_GetEditorCamera();
    ASSERT_NE(camera, nullptr);
    // Above the floor's centre by its largest extent, looking down.
    EXPECT_EQ(camera->position[0], 128.0f);
    EXPECT_EQ(camera->position[1], 256.0f);
    EXPECT_EQ(camera->position[2], 64.0f);
    EXPECT_EQ(camera->pitch, ANGLE_ArcTan(-256.0f, 0.0f));
    // A second face leaves it where it is.
    for (auto [x, z] : {std::pair{0, 300}, std::pair{0, 400}, std::pair{100, 400}}) {
        point.x = int16_t(x);
        point.z = int16_t(z);
        MAP_GetNewFacePoints().push_back(point);
    }
    // The map already has a face, so the camera's x stays at 128.
    MAP_CreateFaceFromPoints();
    EXPECT_EQ(camera->position[0], 128.0f);
}

} // namespace
