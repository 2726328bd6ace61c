// The view input dispatcher and the creation tools, driven by events of the
// fake views as the application's windows send them.
#include "tests/editor/model/editing/editing_fixture.h"

namespace {

using ViewInput = EditingTest;

TEST_F(ViewInput, EventsDrawATriangleInTheTopViewOnTheThirdLeftClick)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    App().viewCenter[1] = 40; // the new face's height: snapped to 64
    // The right press starts a face: the point under the pointer twice.
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONDOWN, 10, 20), MAP_REDRAW);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_CREATE_FACES);
    ASSERT_EQ(MAP_GetNewFacePoints().size(), 2u);
    // Its release is swallowed: no property dialog.
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONUP, 10, 20), 0);
    EXPECT_TRUE(App().dialogs.empty());

    const int corners[3][2] = {{0, 0}, {256, 0}, {256, 128}};
    for (int i = 1; i < 3; ++i) {
        TopAt(VIEWEVENT_MOUSEMOVE, corners[i][0] + 5, corners[i][1] - 7);
        EXPECT_EQ(TopAt(VIEWEVENT_LBUTTONDOWN, corners[i][0] + 5, corners[i][1] - 7), MAP_REDRAW) << i;
        EXPECT_EQ(TopAt(VIEWEVENT_LBUTTONUP, corners[i][0] + 5, corners[i][1] - 7), MAP_REDRAW) << i;
        EXPECT_EQ(MAP_CountFaces(), 0u);
    }
    // The third left click, on the first corner, closes the triangle.
    TopAt(VIEWEVENT_MOUSEMOVE, 3, -2);
    EXPECT_EQ(TopAt(VIEWEVENT_LBUTTONDOWN, 3, -2), MAP_REDRAW);
    ASSERT_EQ(MAP_CountFaces(), 1u);
    const uint32_t face = UsedFaces()[0];
    EXPECT_EQ(Corners(face), (std::vector<std::array<int, 3>>{{0, 64, 0}, {256, 64, 0}, {256, 64, 128}}));
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
    EXPECT_TRUE(MAP_GetFace(face)->selected);
    EXPECT_STREQ(MAP_GetFace(face)->props.texture, "-notexture-.png");
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE));
    EXPECT_TRUE(MAP_GetNewFacePoints().empty());
    EXPECT_EQ(App().newFaceCentrings, 1);
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
    // The release of the closing click changes no selection.
    EXPECT_EQ(TopAt(VIEWEVENT_LBUTTONUP, 3, -2), 0);
    EXPECT_TRUE(MAP_GetFace(face)->selected);
}

TEST_F(ViewInput, AClickOnTheFirstCornerNeedsTwoMoreCornersBeforeItCloses)
{
    WINGDI_SetEditMode(EDITMODE_CREATE_FACES, nullptr, false);
    TopAt(VIEWEVENT_RBUTTONDOWN, 0, 0);
    // Start point and follower only: a click on the start adds a point there.
    TopAt(VIEWEVENT_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(MAP_GetNewFacePoints().size(), 3u);
    MAP_RemoveLastCreationPoint();
    TopAt(VIEWEVENT_MOUSEMOVE, 128, 0);
    TopAt(VIEWEVENT_LBUTTONDOWN, 128, 0);
    // One more corner placed: a click on the first is ignored.
    TopAt(VIEWEVENT_MOUSEMOVE, 0, 0);
    EXPECT_EQ(TopAt(VIEWEVENT_LBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(MAP_GetNewFacePoints().size(), 3u);
    EXPECT_EQ(MAP_CountFaces(), 0u);
}

TEST_F(ViewInput, ACornerTurningTheOtherWayIsRefused)
{
    WINGDI_SetEditMode(EDITMODE_CREATE_FACES, nullptr, false);
    TopAt(VIEWEVENT_RBUTTONDOWN, 0, 0);
    for (auto [x, z] : {std::pair{256, 0}, std::pair{256, 256}}) {
        TopAt(VIEWEVENT_MOUSEMOVE, x, z);
        TopAt(VIEWEVENT_LBUTTONDOWN, x, z);
    }
    ASSERT_EQ(MAP_GetNewFacePoints().size(), 4u);
    // A corner that makes the outline bend back in: the click is refused
    // and the point goes on following the pointer.
    TopAt(VIEWEVENT_MOUSEMOVE, 320, 128);
    TopAt(VIEWEVENT_LBUTTONDOWN, 320, 128);
    EXPECT_EQ(MAP_GetNewFacePoints().size(), 4u);
    // A convex one is taken.
    TopAt(VIEWEVENT_MOUSEMOVE, 0, 256);
    TopAt(VIEWEVENT_LBUTTONDOWN, 0, 256);
    EXPECT_EQ(MAP_GetNewFacePoints().size(), 5u);
}

TEST_F(ViewInput, KeysRouteToTheirToolsAndOthersAreNotHandled)
{
    WINGDI_SetEditMode(EDITMODE_CREATE_FACES, nullptr, false);
    EXPECT_EQ(Key(TOP, 'A'), 0);
    EXPECT_EQ(Key(TOP, 8), 0);  // nothing to take back
    EXPECT_EQ(Key(TOP, 27), 0); // nothing to cancel
    EXPECT_EQ(Key(TOP, 13), 0); // no prism
    TopAt(VIEWEVENT_RBUTTONDOWN, 0, 0);
    TopAt(VIEWEVENT_MOUSEMOVE, 64, 0);
    TopAt(VIEWEVENT_LBUTTONDOWN, 64, 0);
    ASSERT_EQ(MAP_GetNewFacePoints().size(), 3u);
    // Only the low 16 bits of the key count.
    EXPECT_EQ(Key(TOP, 0x10000 | 8), MAP_REDRAW);
    EXPECT_EQ(MAP_GetNewFacePoints().size(), 2u);
    EXPECT_EQ(Key(TOP, 27), MAP_REDRAW);
    EXPECT_TRUE(MAP_GetNewFacePoints().empty());
    // The wheel and the unused type 2 are not the model's.
    EXPECT_EQ(Event(TOP, VIEWEVENT_MOUSEWHEEL, 120), 0);
    EXPECT_EQ(Event(TOP, 2), 0);
}

TEST_F(ViewInput, EveryEventOfThe3DViewGoesToItsOwnHandler)
{
    WINGDI_SetEditMode(EDITMODE_CREATE_FACES, nullptr, false);
    MAP_GetNewFacePoints().resize(3);
    // Backspace in the 3D view does not take a point back: keys answer 1.
    EXPECT_EQ(Key(VIEW3D, 8), 1);
    EXPECT_EQ(MAP_GetNewFacePoints().size(), 3u);
    EXPECT_EQ(Event(VIEW3D, VIEWEVENT_RBUTTONDOWN), 1);
    EXPECT_TRUE(App().asked.empty());
}

TEST_F(ViewInput, EnterInThe3DViewOffersACameraThenStartsTheFlyMode)
{
    const bool loaded = MAP_IsMapLoaded();
    App().answers = {IDNO};
    EXPECT_EQ(Key(VIEW3D, 13), 1);
    ASSERT_EQ(App().asked, std::vector<std::string>{"Could not find a camera. Do you want to create one now?"});
    EXPECT_FALSE(MAP_HasEditorCamera());
    EXPECT_EQ(App().keyboards, 0);
    App().answers = {IDYES};
    EXPECT_EQ(Key(VIEW3D, 13), 1);
    EXPECT_TRUE(MAP_HasEditorCamera());
    EXPECT_EQ(MAP_IsMapLoaded(), loaded);
    EXPECT_EQ(App().keyboards, 1);
    EXPECT_EQ(App().mice, 1);
    // With a camera there is nothing to ask.
    EXPECT_EQ(Key(VIEW3D, 13), 1);
    EXPECT_EQ(App().asked.size(), 2u);
    EXPECT_EQ(App().keyboards, 2);
}

TEST_F(ViewInput, ARightReleaseAfterAStartingPressOpensNoDialogButTheNextDoes)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t face = AddFloor(0, 0);
    MAP_SetHighlightedFace(MAP_GetFace(face));
    // With a face highlighted the press does nothing and its release opens
    // the face sheet for it alone.
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONDOWN, 32, 32), 0);
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONUP, 32, 32), 1);
    EXPECT_EQ(App().dialogs, std::vector<int>{EDITDIALOG_FACE});
    // Elsewhere the press starts a face; its release opens nothing.
    MAP_ClearHighlightedFace();
    TopAt(VIEWEVENT_RBUTTONDOWN, 512, 512);
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONUP, 512, 512), 0);
    EXPECT_EQ(App().dialogs.size(), 1u);
    // A second press cancels the face; after its release is swallowed too,
    // the next highlighted element gets its dialog again.
    TopAt(VIEWEVENT_RBUTTONDOWN, 512, 512);
    EXPECT_TRUE(MAP_GetNewFacePoints().empty());
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONUP, 512, 512), 0);
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_SetHighlightedFace(MAP_GetFace(face));
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONUP, 32, 32), 1);
    EXPECT_EQ(App().dialogs.size(), 2u);
}

TEST_F(ViewInput, TheThingToolPlacesTheDefaultTypeOnTheGrid)
{
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    SETTINGS_SetDefaultThingType("LightObject");
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONDOWN, 100, 30), MAP_REDRAW);
    CMapObject* thing = MAP_GetHighlightedThing();
    ASSERT_NE(thing, nullptr);
    EXPECT_STREQ(thing->type->name, "LightObject");
    EXPECT_EQ(thing->position[0], 128.0f);
    EXPECT_EQ(thing->position[1], 0.0f);
    EXPECT_EQ(thing->position[2], 0.0f); // 30 is nearer 0 than 64
    EXPECT_TRUE(WINMAIN_IsMapModified());
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONUP, 100, 30), 0);
    // A type nobody knows places nothing.
    SETTINGS_SetDefaultThingType("NoSuchThing");
    MAP_SetHighlightedThing(nullptr);
    EXPECT_EQ(TopAt(VIEWEVENT_RBUTTONDOWN, 300, 30), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Invalid default object type, \"NoSuchThing\"!"});
}

TEST_F(ViewInput, AFaceOfMoreThan128CornersCannotBeDrawn)
{
    WINGDI_SetEditMode(EDITMODE_CREATE_FACES, nullptr, false);
    EditorVertex point;
    MAP_InitVertex(&point);
    std::vector<EditorVertex>& points = MAP_GetNewFacePoints();
    // 128 corners on a circle and the follower.
    for (int i = 0; i < 129; ++i) {
        const double angle = 2 * M_PI * i / 128;
        point.x = int16_t(std::lround(8000 * std::cos(angle)));
        point.z = int16_t(std::lround(8000 * std::sin(angle)));
        points.push_back(point);
    }
    TopAt(VIEWEVENT_LBUTTONDOWN, 10, 10);
    EXPECT_EQ(points.size(), 129u);
    EXPECT_EQ(Errors(), std::vector<std::string>{"MAP_CreationLeftButtonDown: Faces must contain 128 vertices or less."});
}

} // namespace
