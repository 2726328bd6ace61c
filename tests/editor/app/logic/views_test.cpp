// The 2D views' conversions, snapping, centring, zoom all and view keys.
#include "editor/model/editor_services.h"
#include "tests/editor/app/app_fixture.h"

namespace {

// Each test starts from EditorAppTest's state; the centring checks below put a 2D view's middle
// pixel at (200, 150), and the Top view's client is 300 high.
class QuarnEdViews : public EditorAppTest {};

// Collects each (window, mask) pair the main-window hook receives in the wheel test. It outlives
// every test, so that test clears it first.
std::vector<std::pair<void*, int>> g_status;

} // namespace

TEST_F(QuarnEdViews, ConversionsTruncateTowardZeroWithSingleFloatZooms)
{
    // Each row sets a view kind, a zoom index and scrolls, then gives a world coordinate on the
    // view's horizontal axis and the pixel it must land on.
    struct Case {
        int kind, zoom, hscroll, vscroll;
        int world, screen; // on the horizontal axis
    };
    // Worked rows: index 5 maps 10 to 10. Index 4 maps -10 to -7.5, which truncates to -7, not -8.
    // Index 13 maps 3 to 24. The Side view with scroll 100 maps Z 130 to (130 - 100) x 1 = 30.
    const Case horizontal[] = {
        {VIEW_TOP, 5, 0, 0, 10, 10},    // zoom 1.0
        {VIEW_TOP, 4, 0, 0, -10, -7},   // -7.5 truncates toward zero
        {VIEW_FRONT, 13, 0, 0, 3, 24},  // zoom 8.0
        {VIEW_SIDE, 5, 100, 0, 130, 30}, // Side: Z across
    };
    for (const Case& c : horizontal) {
        ViewRecord& view = Record(c.kind);
        view.zoomIndex = c.zoom;
        view.horizontalScroll = c.hscroll;
        view.verticalScroll = c.vscroll;
        EXPECT_EQ(WINGDI_WorldToScreenH(view, c.world), c.screen) << c.kind << " " << c.world;
    }
    // Zoom index 0 (0.05 stored a little above): 7 pixels is world 139, 100 is 1999.
    ViewRecord& top = Record(VIEW_TOP);
    top.zoomIndex = 0;
    top.horizontalScroll = 0;
    // Dividing 7 by exactly 0.05 would give 140, but the stored factor is a little larger, so the
    // quotient falls just under 140 and truncates to 139. In the same way, 100 gives 1999 and not
    // 2000.
    EXPECT_EQ(WINGDI_ScreenToWorldX(View(VIEW_TOP), 7), 139);
    EXPECT_EQ(WINGDI_ScreenToWorldX(View(VIEW_TOP), 100), 1999);
    // Top view at zoom 1, client height 300: world (10, z 10) is pixel (10, 290) and back.
    top.zoomIndex = 5;
    // Pixels grow downward while world Z grows upward, so the pixel is the client height minus the
    // scaled Z: 300 - 10 = 290. The reverse call returns 10.
    EXPECT_EQ(WINGDI_WorldToScreenZ(View(VIEW_TOP), 10), 290);
    EXPECT_EQ(WINGDI_ScreenToWorldZ(View(VIEW_TOP), 290), 10);
    // The 3D view converts nothing.
    EXPECT_EQ(WINGDI_ScreenToWorldY(View(VIEW_3D), 42), 42);
    // X is not an axis of the Side view, whose across axis is Z, so the call returns 42 unchanged,
    // as the 3D view's calls do.
    EXPECT_EQ(WINGDI_WorldToScreenX(View(VIEW_SIDE), 42), 42);
}

TEST_F(QuarnEdViews, SnappingGoesToTheNearestLineAndHalfwayDown)
{
    struct Case {
        int level, value, snapped;
    };
    // At level 4 the spacing is 64. Both 32 and -32 are exactly halfway and both go down, to 0 and
    // -64, while 33 goes up to 64 and -31 up to 0. Level 10 returns 17 and -3 as they are, and
    // level 0 takes 600, which is past the halfway point, to 1024.
    for (const Case& c : {Case{4, 32, 0}, Case{4, 33, 64}, Case{4, -32, -64}, Case{4, -31, 0}, Case{4, -40, -64},
                          Case{4, 0, 0}, Case{10, 17, 17}, Case{10, -3, -3}, Case{0, 600, 1024}}) {
        // The grid level is global state, set through the setter before each snap rather than on
        // the view.
        WINGDI_SetGridLevel(c.level);
        EXPECT_EQ(WINGDI_SnapToGrid(View(VIEW_TOP), c.value), c.snapped) << c.level << " " << c.value;
    }
}

TEST_F(QuarnEdViews, AWindowThatIsNoViewIsFatal)
{
    // No view record holds this widget, so both calls fail when they look the window up.
    QWidget stranger;
    // While the catcher lives, a fatal error surfaces as a FatalErrorThrown exception, which is
    // what EXPECT_THROW relies on.
    FatalErrorCatcher catcher;
    EXPECT_THROW(WINGDI_ScreenToWorldX(&stranger, 0), FatalErrorThrown);
    try {
        WINGDI_SnapToGrid(&stranger, 0);
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "WINGDI_FindWindow: Couldn't find window that matches handle!");
    }
}

TEST_F(QuarnEdViews, ZoomAllFitsTheFacesAndNeverZoomsIn)
{
    // With no faces, each 2D view keeps index 5 and is centred on the origin.
    WINGDI_ZoomAll();
    for (int kind : {VIEW_TOP, VIEW_FRONT, VIEW_SIDE}) {
        EXPECT_EQ(Record(kind).zoomIndex, 5);
        // Centred on the origin: the middle pixel is world 0 on both axes.
        EXPECT_EQ(WINGDI_ScreenToWorldH(Record(kind), 200), 0);
        EXPECT_EQ(WINGDI_ScreenToWorldV(Record(kind), 150), 0);
    }
    AddFace({{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}});
    WINGDI_ZoomAll();
    // The 20-unit square needs no zoom-out, and zoom all keeps index 5 instead of zooming in past
    // 1.0.
    EXPECT_EQ(Record(VIEW_TOP).zoomIndex, 5); // tiny: stays at 1.0
    AddFace({{-1000, -500, 0}, {1000, -500, 0}, {1000, 500, 0}});
    WINGDI_ZoomAll();
    // 2000 units across 400 pixels need a factor below 0.2: 0.1.
    EXPECT_EQ(Record(VIEW_FRONT).zoomIndex, 1);
    // The Top view also spans 2000 units of X across its 400 pixels, so it takes index 1 as the
    // Front view does.
    EXPECT_EQ(Record(VIEW_TOP).zoomIndex, 1);
    EXPECT_EQ(Record(VIEW_SIDE).zoomIndex, 2); // 1000 high in 300 pixels: 0.25
}

TEST_F(QuarnEdViews, CentresAndCentringAgree)
{
    // Centring on a point makes each view-centre getter return that point's coordinate.
    WINGDI_CenterViews(100, -50, 30);
    EXPECT_EQ(WINGDI_GetViewCenterX(), 100);
    EXPECT_EQ(WINGDI_GetViewCenterY(), -50);
    EXPECT_EQ(WINGDI_GetViewCenterZ(), 30);
    EditorVertex point;
    MAP_InitVertex(&point);
    point.x = 10;
    MAP_GetNewFacePoints().push_back(point);
    point.x = 21;
    MAP_GetNewFacePoints().push_back(point);
    // The new face's points lie at x 10 and 21, so the centroid is 15.5. The scroll is then 15.5 -
    // 200 = -184.5, truncated to -184, where 200 is half the view's width at zoom 1. Truncating
    // the centroid first would give 15 - 200 = -185.
    WINGDI_CenterViewsOnNewFace();
    EXPECT_EQ(Record(VIEW_TOP).horizontalScroll, int(15.5f - 200.0f)); // the centroid is not rounded first
}

TEST_F(QuarnEdViews, KeysScrollBy64PixelsAndTabChangesTheMode)
{
    ViewRecord& top = Record(VIEW_TOP);
    // At zoom 8.0 a 64-pixel step is 64 / 8 = 8 world units. Key 37 therefore takes the horizontal
    // scroll to -8, and key 38 takes the vertical scroll to +8.
    top.zoomIndex = 13; // 8.0
    EXPECT_EQ(WINGDI_HandleViewInput(View(VIEW_TOP), VIEWEVENT_KEYDOWN, 37, 0, 0), WINGDI_HANDLED);
    EXPECT_EQ(top.horizontalScroll, -8);
    WINGDI_HandleViewInput(View(VIEW_TOP), VIEWEVENT_KEYDOWN, 38, 0, 0);
    EXPECT_EQ(top.verticalScroll, 8);
    WINGDI_HandleViewInput(View(VIEW_TOP), VIEWEVENT_KEYDOWN, 36, 0, 0);
    EXPECT_EQ(top.horizontalScroll + top.verticalScroll, 0);
    // Keys 20 and 41 are not view keys, and the handler returns 0 for them, not WINGDI_HANDLED.
    EXPECT_EQ(WINGDI_HandleViewInput(View(VIEW_TOP), VIEWEVENT_KEYDOWN, 20, 0, 0), 0);
    EXPECT_EQ(WINGDI_HandleViewInput(View(VIEW_TOP), VIEWEVENT_KEYDOWN, 41, 0, 0), 0);
    // Tab from the Things mode wraps round to the Vertices mode, as CMD_NEXT_MODE does in the
    // window tests.
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    WINGDI_HandleViewInput(View(VIEW_TOP), VIEWEVENT_KEYDOWN, 9, 0, 0);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_VERTICES);
}

TEST_F(QuarnEdViews, TheWheelZoomsAboutTheCursorWithinTheTable)
{
    g_status.clear();
    EditorHooks hooks{};
    // The hook records every status request. A turn at either end of the zoom table still sends
    // one, which is why three entries arrive.
    hooks.mainWindowMessage = [](int, void* window, int mask) { g_status.emplace_back(window, mask); };
    EDITOR_SetHooks(hooks);
    ViewRecord& front = Record(VIEW_FRONT);
    // The world point under (120, 80) is read before the wheel turns. Zooming one step in, from 5
    // to 6, must scroll the view so that the same point stays under the cursor.
    const int worldX = WINGDI_ScreenToWorldX(front, 120), worldY = WINGDI_ScreenToWorldY(front, 80);
    EXPECT_EQ(WINGDI_HandleViewInput(View(VIEW_FRONT), VIEWEVENT_MOUSEWHEEL, 120, 120, 80), WINGDI_HANDLED);
    EXPECT_EQ(front.zoomIndex, 6);
    EXPECT_EQ(WINGDI_ScreenToWorldX(front, 120), worldX);
    EXPECT_EQ(WINGDI_ScreenToWorldY(front, 80), worldY);
    // Index 13 is the top of the table and 0 its bottom, so a further turn past either end leaves
    // the index where it was.
    front.zoomIndex = 13;
    WINGDI_HandleViewInput(View(VIEW_FRONT), VIEWEVENT_MOUSEWHEEL, 120, 0, 0);
    EXPECT_EQ(front.zoomIndex, 13);
    front.zoomIndex = 0;
    WINGDI_HandleViewInput(View(VIEW_FRONT), VIEWEVENT_MOUSEWHEEL, -120, 0, 0);
    EXPECT_EQ(front.zoomIndex, 0);
    ASSERT_EQ(g_status.size(), 3u); // every turn asks for the zoom part
    EXPECT_EQ(g_status[2], std::make_pair(static_cast<void*>(View(VIEW_FRONT)), 64));
}

TEST_F(QuarnEdViews, TheQuickMoveKeyPansWithTheCursor)
{
    // The hook's lambda has no captures, and a static local can still be read from it.
    static bool held;
    held = false;
    EditorHooks hooks{};
    hooks.isKeyHeld = [](uint16_t code) { return held && code == 57; };
    EDITOR_SetHooks(hooks);
    ViewRecord& top = Record(VIEW_TOP);
    // Without key 57 held, a mouse move is not handled. With it held, the first move is handled
    // and anchors the pan at (100, 100).
    EXPECT_EQ(WINGDI_HandleViewInput(View(VIEW_TOP), VIEWEVENT_MOUSEMOVE, 0, 100, 100), 0);
    held = true;
    EXPECT_EQ(WINGDI_HandleViewInput(View(VIEW_TOP), VIEWEVENT_MOUSEMOVE, 0, 100, 100), WINGDI_HANDLED);
    const int worldX = WINGDI_ScreenToWorldX(top, 100), worldZ = WINGDI_ScreenToWorldZ(top, 100);
    // Moving 30 pixels right and 10 up scrolls the view so that the world point under the anchor
    // is now under (130, 90).
    WINGDI_HandleViewInput(View(VIEW_TOP), VIEWEVENT_MOUSEMOVE, 0, 130, 90);
    // The world point that was under the cursor follows it.
    EXPECT_EQ(WINGDI_ScreenToWorldX(top, 130), worldX);
    EXPECT_EQ(WINGDI_ScreenToWorldZ(top, 90), worldZ);
}
