// The editor's renderer: the 3D view's pictures (flat and lit faces, tints
// by mode, back faces, translucent faces, cube shadows), the face buffer and
// render lists, picking, the matrices, the windows and the reset, textures,
// meshes and the previews.
#include "core/angle.h"
#include "core/shader.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/renderer/editor_shaders.h"
#include "editor/renderer/gl_host.h"
#include "editor/app/texture_selection.h"
#include "editor/app/ui_seam.h"
#include "editor/model/light_object.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map_object.h"
#include "editor/model/mesh_list.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"
#include "editor/model/sheet_state.h"
#include "gfx/mesh.h"
#include "gfx/xfile.h"
#include "tests/editor/app/windows/renderer_support.h"
#include "tests/support/test_support.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QProcess>
#include <QLineEdit>
#include <QTreeWidget>

#include <cmath>

namespace {

// Opaque white in 0xAARRGGBB, the layout RENDERTEST_Png takes.
const uint32_t WHITE = 0xFFFFFFFF;
// The grey where nothing is drawn, read at pixel (2, 2) in the corner of the 3D view.
const Rgb BACKGROUND = {64, 64, 64};

// Half the tint over white: what passes 1 and 2 of the flat view make.
Rgb Tinted(const GfxVector4& color)
{
    // Texel and tint weigh half each, so white under the faces mode's orange (1, 0.5, 0) comes out
    // as (255, 191, 127).
    return {int(127.5f + color.x * 127.5f), int(127.5f + color.y * 127.5f), int(127.5f + color.z * 127.5f)};
}

CLightObject* AddLight(const char* type, float x, float y, float z, float radius)
{
    // Lights are created through their object type, as the editor makes things, and then given a
    // white, unfaded light of full intensity.
    auto* light = dynamic_cast<CLightObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
    light->SetPosition(x, y, z);
    light->lightRadius = radius;
    light->intensity = 1.0f;
    light->fadeType = 0;
    light->red = light->green = light->blue = 1.0f;
    light->CalcBoundingBox();
    return light;
}

// The thing preview as the thing sheet's Type page draws it: the type its
// tree holds and its "View back" box.
void RenderThingPreview(QWidget* preview)
{
    bool viewBack = false;
    // THINGEDIT_GetPreviewType fills viewBack from the page's box while finding the type the tree
    // has selected.
    const EditorObjectType* type = THINGEDIT_GetPreviewType(preview, viewBack);
    editor::RENDERER_RenderThingPreview(preview, type, viewBack);
}

} // namespace

using EditorRenderer = RendererTest;

// ---------------------------------------------------------------------------
// Pictures of the 3D view.

TEST_F(EditorRenderer, TheFlatViewDrawsTheTextureUnderTheFacesColour)
{
    // 0xFFC86432 is the colour (200, 100, 50).
    Texture("test_brown.png", 0xFFC86432);
    const uint32_t wall = Wall(0, 0, 100, 200, "test_brown.png");
    // Light 128 of 255 about halves the texture: (200, 100, 50) becomes (100, 50, 25).
    MAP_GetFace(wall)->props.light = 128;
    Refresh();
    Draw();
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(0, 0, 200), {100, 50, 25}));
    EXPECT_TRUE(RENDERTEST_Near(At(2, 2), BACKGROUND));
}

TEST_F(EditorRenderer, HighlightedFacesAreTintedByModeAndSelectedOnesRed)
{
    Texture("test_white.png", WHITE);
    const uint32_t slot = Wall(0, 0, 100, 200, "test_white.png");
    EditorFace* face = MAP_GetFace(slot);
    const uint32_t zone = MAP_CreateZone();
    // The face is also put in a zone and a group so that every mode, including zones and groups,
    // finds something of its own highlighted on it.
    MAP_GetZone(zone)->faces = {slot};
    const uint32_t group = MAP_CreateGroup();
    MAP_GetGroup(group)->faces = {slot};
    Refresh();
    struct Case {
        int mode;
        GfxVector4 color;
    };
    const Case cases[] = {{EDITMODE_VERTICES, {0.5f, 1.0f, 0.0f, 1.0f}}, {EDITMODE_LINES, {1.0f, 1.0f, 0.0f, 1.0f}},
                          {EDITMODE_FACES, {1.0f, 0.5f, 0.0f, 1.0f}},    {EDITMODE_ZONES, {0.0f, 1.0f, 1.0f, 1.0f}},
                          {EDITMODE_GROUPS, {1.0f, 0.0f, 1.0f, 1.0f}},   {EDITMODE_THINGS, {1.0f, 0.5f, 0.0f, 1.0f}}};
    for (const Case& c : cases) {
        WINGDI_SetEditMode(c.mode, nullptr, false);
        // Every kind of highlight is set in every mode; the mode alone decides which highlight
        // tints the face and with which colour.
        MAP_SetHighlightedFace(face);
        MAP_GetHighlightedLine()->face = int32_t(slot);
        MAP_GetHighlightedLine()->vertex = int32_t(face->vertices[0]);
        MAP_SetHighlightedZone(MAP_GetZone(zone));
        MAP_SetHighlightedGroup(MAP_GetGroup(group));
        ASSERT_TRUE(MAP_IsFaceHighlighted(slot)) << c.mode;
        Draw();
        EXPECT_TRUE(RENDERTEST_Near(AtPoint(0, 0, 200), Tinted(c.color))) << "mode " << c.mode;
        // RENDERER_HighlightColor must give the colour the picture shows; the green channel is the
        // one that tells the cases apart.
        EXPECT_EQ(editor::RENDERER_HighlightColor(c.mode).y, c.color.y);
        MAP_ClearHighlights();
    }
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    face->selected = 1;
    Draw();
    // A selected face in the flat view: half red over white, (255, 127, 127).
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(0, 0, 200), Tinted({1.0f, 0.0f, 0.0f, 1.0f})));
    // Highlighted and selected: the highlight's pass only.
    MAP_SetHighlightedFace(face);
    Draw();
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(0, 0, 200), Tinted({1.0f, 0.5f, 0.0f, 1.0f})));
    face->selected = 0;
}

TEST_F(EditorRenderer, TheLitViewColoursHighlightedAndSelectedFacesByTheirColourOnly)
{
    Texture("test_white.png", WHITE);
    const uint32_t slot = Wall(0, 0, 100, 200, "test_white.png");
    const uint32_t zone = MAP_CreateZone();
    MAP_GetZone(zone)->faces = {slot};
    Refresh();
    SETTINGS_SetEnableLighting(true);
    WINGDI_SetEditMode(EDITMODE_ZONES, nullptr, false);
    MAP_SetHighlightedZone(MAP_GetZone(zone));
    Draw();
    // With lighting on and no light in the map, the zone's highlight shows as its cyan with no
    // red, and no white from the texture is added.
    const Rgb zoned = AtPoint(0, 0, 200);
    EXPECT_LE(zoned.r, 1);
    EXPECT_GT(zoned.b, 10);
    MAP_ClearHighlights();
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetFace(slot)->selected = 1;
    Draw();
    const Rgb selected = AtPoint(0, 0, 200);
    // A selected face lit shows only red, with green and blue kept at most 1.
    EXPECT_GT(selected.r, 5);
    EXPECT_LE(selected.g, 1);
    EXPECT_LE(selected.b, 1);
}

TEST_F(EditorRenderer, AFaceSeenFromBehindShowsOnlyWithBackFacesDisplayed)
{
    Texture("test_white.png", WHITE);
    // Made facing away, so the camera sees its back.
    Wall(0, 0, 100, 200, "test_white.png", true);
    Refresh();
    Draw();
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(0, 0, 200), BACKGROUND));
    SETTINGS_SetDisplayBackFaces(true);
    // The buffer holds the reversed copies only when it is filled with back faces displayed, so it
    // is refilled after the setting changes.
    Refresh();
    Draw();
    EXPECT_FALSE(RENDERTEST_Near(AtPoint(0, 0, 200), BACKGROUND));
}

TEST_F(EditorRenderer, TranslucentFacesAreDrawnBackToFrontAndAdditiveOnesAdd)
{
    Texture("test_white.png", WHITE);
    const uint32_t back = Wall(0, 0, 100, 200, "test_white.png");
    const uint32_t front = Wall(0, 0, 60, 150, "test_white.png");
    // Half-alpha red on the far wall and half-alpha blue on the near one; each alpha below 0xFF
    // puts the face in the alpha list.
    MAP_GetFace(back)->props.ambientColor = 0x80FF0000;
    MAP_GetFace(front)->props.ambientColor = 0x800000FF;
    Refresh();
    ASSERT_EQ(m_renderer->GetAlphaFaceList().size(), 2u);
    Draw();
    // Red over the grey, then blue over both.
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(0, 0, 150), {80, 16, 143}));
    // At x 90 the near wall, 60 half wide at depth 150, covers only x -80 to 80 at depth 200 as
    // seen from the origin, so only red over grey is left.
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(90, 0, 200), {159, 32, 32}));
    MAP_GetFace(front)->props.flags |= FACE_ADDITIVE;
    Draw();
    // Added instead of blended, blue leaves red and green as they were and raises blue from 32 to
    // about 159.
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(0, 0, 150), {159, 32, 159}));
}

TEST_F(EditorRenderer, LightsAddToTheAmbientLightAndFacesCastCubeShadows)
{
    Texture("test_white.png", WHITE);
    // A wall lit from a light in front of it; a small face between them
    // throws a shadow twice its size onto the wall, right of and above the
    // middle.
    const uint32_t wall = Wall(0, 0, 200, 200, "test_white.png");
    // The light at z 100 is 50 units from the blocker and 100 from the wall, so the blocker's
    // corners (20, 0) to (40, 40) cast onto (40, 0) to (80, 80) on the wall, around the point (60,
    // 40) tested below.
    const uint32_t blocker = Face({{20, 40, 150}, {40, 40, 150}, {40, 0, 150}, {20, 0, 150}}, "test_white.png");
    for (uint32_t slot : {wall, blocker})
        MAP_GetFace(slot)->props.light = 64;
    AddLight("LightObject", 0, 0, 100, 600);
    // Relighting works out the faces' light from the new light before the buffer is refilled.
    MAP_RelightFaces(false);
    Refresh();
    SETTINGS_SetEnableLighting(true);
    Draw();
    // Light 64 with no dynamic light reaching the point: the ambient light alone.
    const Rgb ambient = {64, 64, 64};
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(60, 40, 200), ambient)) << "in the shadow";
    EXPECT_GT(AtPoint(60, -40, 200).r, 200) << "below the shadow";
    EXPECT_GT(AtPoint(-60, 40, 200).r, 200) << "left of it";
    // Light passes the face that lets it cross; a face that takes no dynamic
    // light keeps its ambient light but still casts its shadow.
    MAP_GetFace(blocker)->props.flags |= FACE_LIGHT_CROSS;
    Draw();
    EXPECT_GT(AtPoint(60, 40, 200).r, 200);
    MAP_GetFace(blocker)->props.flags &= ~FACE_LIGHT_CROSS;
    // The blocker still stands in the light's way, so only what the wall's flag does is tested
    // here.
    MAP_GetFace(wall)->props.flags |= FACE_NO_DYNAMIC_LIGHTING;
    Draw();
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(-60, 40, 200), ambient));
    EXPECT_GT(AtPoint(30, 20, 150).r, 200) << "the blocker itself is lit";
}

TEST_F(EditorRenderer, ShadowsFallBelowALightOnTheFloor)
{
    Texture("test_white.png", WHITE);
    // The camera looks down on a floor; a light above it and a small
    // horizontal face between them.
    CEditorCamera* camera = PLAYER_GetEditorCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(0, 300, 0);
    // Forty degrees down, in the angle units the camera takes; the negative value is carried
    // through int32_t to the unsigned pitch.
    camera->SetPitch(uint32_t(int32_t(-40 * int64_t(ANGLE_UNITS_PER_DEGREE))));
    const uint32_t floor = Face({{-200, 0, 500}, {200, 0, 500}, {200, 0, 100}, {-200, 0, 100}}, "test_white.png");
    // The light at height 100 is 50 above the blocker and 100 above the floor, so the blocker's x
    // 20 to 60, z 280 to 320 shades x 40 to 120, z 260 to 340 on the floor.
    const uint32_t blocker = Face({{20, 50, 320}, {60, 50, 320}, {60, 50, 280}, {20, 50, 280}}, "test_white.png");
    for (uint32_t slot : {floor, blocker})
        MAP_GetFace(slot)->props.light = 64;
    AddLight("LightObject", 0, 100, 300, 600);
    MAP_RelightFaces(false);
    Refresh();
    SETTINGS_SetEnableLighting(true);
    Draw();
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(90, 0, 300), {64, 64, 64})) << "under the blocker";
    EXPECT_GT(AtPoint(-90, 0, 300).r, 150) << "the other side";
    EXPECT_GT(AtPoint(90, 0, 200).r, 150) << "nearer the camera";
    // The editor camera is shared by all tests, so it is put back at the origin looking along +z.
    camera->SetPosition(0, 0, 0);
    camera->SetPitch(0);
}

// ---------------------------------------------------------------------------
// The face buffer and the render lists.

TEST_F(EditorRenderer, TheFaceBufferHoldsEachFacesFanAndItsReversedCopy)
{
    Texture("test_white.png", WHITE);
    const uint32_t quad = Wall(0, 0, 10, 200, "test_white.png");
    const uint32_t triangle = Face({{0, 0, 100}, {10, 0, 100}, {0, -10, 100}}, "test_white.png");
    // Half alpha, and light 128 halves the colour channels: 0x80FF8040 goes into the buffer as
    // 0x80804020, its alpha kept.
    MAP_GetFace(quad)->props.ambientColor = 0x80FF8040;
    MAP_GetFace(quad)->props.light = 128;
    Refresh();
    const editor::FaceDrawInfo* info = m_renderer->GetFaceInfo(quad);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->first, 0u);
    EXPECT_EQ(info->count, 4u);
    // Faces are laid end to end in slot order: the quad's 4 vertices, then the triangle's 3, seven
    // in all.
    EXPECT_EQ(m_renderer->GetFaceInfo(triangle)->first, 4u);
    const std::vector<editor::EditorRenderVertex>& vertices = m_renderer->GetFaceVertices();
    ASSERT_EQ(vertices.size(), 7u);
    EXPECT_EQ(vertices[0].diffuse, 0x80804020u);
    // The triangle has no ambient colour of its own and full light, so its vertices are opaque
    // white.
    EXPECT_EQ(vertices[4].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(vertices[1].x, float(MAP_GetVertex(MAP_GetFace(quad)->vertices[1])->x));
    EXPECT_EQ(vertices[0].nz, MAP_GetFace(quad)->normal[2]);
    EXPECT_EQ(vertices[2].u, MAP_GetVertex(MAP_GetFace(quad)->vertices[2])->values[0]);
    // The quad's alpha below 0xFF makes it translucent, so it goes to the alpha list and the
    // opaque list keeps only the triangle.
    EXPECT_TRUE(info->translucent);
    EXPECT_EQ(m_renderer->GetAlphaFaceList().size(), 1u);
    EXPECT_EQ(m_renderer->GetOpaqueFaceList(), std::vector<uint32_t>{triangle});

    // With back faces: 100 vertices over 25 faces fill 200 entries, the second
    // half each face's vertices backwards.
    SETTINGS_SetDisplayBackFaces(true);
    // 22 walls of 4 vertices and the pentagon below, with the quad and triangle, make 25 faces of
    // 4 + 3 + 88 + 5 = 100 vertices.
    for (int i = 0; i < 22; ++i)
        Wall(i * 20, 100, 5, 300, "test_white.png");
    Face({{0, 0, 90}, {10, 0, 90}, {10, -10, 90}, {0, -10, 90}, {-5, -5, 90}}, "test_white.png");
    Refresh();
    EXPECT_EQ(m_renderer->GetFaceVertices().size(), 200u);
    info = m_renderer->GetFaceInfo(quad);
    EXPECT_EQ(info->backFirst, 100u);
    // The back copy holds the front's vertices in reverse: entry i of the back copy is vertex 3 -
    // i of the quad.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_renderer->GetFaceVertices()[info->backFirst + i].x, m_renderer->GetFaceVertices()[3 - i].x) << i;
    EXPECT_EQ(m_renderer->GetFaceVertices()[info->backFirst].diffuse, 0x80804020u);
}

TEST_F(EditorRenderer, FacesOfTexturesWithAlphaAndHiddenFacesAndThingsGoToTheirLists)
{
    TextureEntry* glass = TEXTURE_AddTexture("test_glass.png", 8, 8, 8, 8);
    // One texel of the 8 by 8 picture has alpha 100, enough to mark the whole texture as having
    // alpha.
    const std::string png = RENDERTEST_Png(8, 8, 0xFFFFFFFF, 3, 3, 100);
    ASSERT_TRUE(editor::RENDERER_LoadTexture(glass, reinterpret_cast<const uint8_t*>(png.data()), uint32_t(png.size())));
    ASSERT_TRUE(glass->hasAlpha);
    Texture("test_white.png", WHITE);
    const uint32_t opaque = Wall(0, 0, 10, 200, "test_white.png");
    const uint32_t glassy = Wall(30, 0, 10, 200, "test_glass.png");
    const uint32_t hidden = Wall(60, 0, 10, 200, "test_white.png");
    // A hidden face is in neither list.
    MAP_GetFace(hidden)->hidden = 1;
    // Things go to their own list by their object index, apart from the faces.
    CObject* start = OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart"));
    Refresh();
    EXPECT_EQ(m_renderer->GetOpaqueFaceList(), std::vector<uint32_t>{opaque});
    ASSERT_EQ(m_renderer->GetAlphaFaceList().size(), 1u);
    EXPECT_EQ(m_renderer->GetAlphaFaceList()[0].first, glassy);
    const std::vector<uint32_t>& things = m_renderer->GetThingList();
    EXPECT_NE(std::find(things.begin(), things.end(), start->index), things.end());
}

TEST_F(EditorRenderer, TheFaceBufferGrowsWithTheMapAndNoFaceIsDrawnPastIt)
{
    Texture("test_white.png", WHITE);
    // 33000 quads: more vertices than the buffer's first size.
    for (int i = 0; i < 33000; ++i) {
        // 200 columns of 4 units from x -400 and 165 rows from y -330 make one white sheet at
        // depth 400, which covers the point (1, 1).
        const int x = i % 200 * 4 - 400, y = i / 200 * 4 - 330;
        Face({{x, y + 4, 400}, {x + 4, y + 4, 400}, {x + 4, y, 400}, {x, y, 400}}, "test_white.png");
    }
    Refresh();
    EXPECT_GE(m_renderer->GetMapBufferVertices(), 132000u);
    const editor::FaceDrawInfo* last = m_renderer->GetFaceInfo(uint32_t(MAP_GetNumFaces() - 1));
    EXPECT_EQ(last->first, 131996u);
    Draw();
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(1, 1, 400), {255, 255, 255}));
    // A face made after the last fill is listed but not drawn until the
    // buffer holds it.
    Texture("test_brown.png", 0xFFC86432);
    Wall(0, 0, 50, 300, "test_brown.png");
    // Rebuilding the lists alone lists the new wall while the buffer has no vertices for it, so
    // the white behind still shows at the same pixel.
    editor::RENDERER_RebuildRenderLists();
    Draw();
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(1, 1, 300), {255, 255, 255}));
    editor::RENDERER_ResetFaces();
    Draw();
    // Once ResetFaces refills the buffer, the brown wall at depth 300 covers the sheet at full
    // light.
    EXPECT_TRUE(RENDERTEST_Near(AtPoint(1, 1, 300), {200, 100, 50}));
}

TEST_F(EditorRenderer, TheOpenFaceSheetShowsItsUnappliedValuesOnTheFacesItEdits)
{
    Texture("test_white.png", WHITE);
    Texture("test_brown.png", 0xFFC86432);
    const uint32_t edited = Wall(0, 0, 50, 200, "test_white.png");
    const uint32_t other = Wall(150, 0, 50, 200, "test_white.png");
    const uint32_t locked = Wall(-150, 0, 50, 200, "test_white.png");
    MAP_GetFace(locked)->props.flags |= FACE_TEXTURE_LOCKED;
    MAP_GetFace(locked)->selected = 1;
    Refresh();
    // The sheet edits the highlighted face; the locked and selected face must be left as it was.
    MAP_SetHighlightedFace(MAP_GetFace(edited));
    const float committedU = MAP_GetVertex(MAP_GetFace(edited)->vertices[1])->values[0];
    bool checked = false;
    // Checks run inside the modal sheet, while its values are typed but not applied, and then
    // cancel.
    TEST_OnModal([&](QWidget* sheet) {
        QWidget* page = sheet->findChild<QWidget*>("105");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(editor::RENDERER_GetWindow(1), page);
        DLG_Find<QLineEdit>(page, 1062)->setText("100");
        DLG_Find<QLineEdit>(page, 1017)->setText("2");
        DLG_Find<QLineEdit>(page, 1028)->setText("test_brown.png");
        const std::vector<editor::EditorRenderVertex>& buffer = m_renderer->GetFaceVertices();
        const uint32_t first = m_renderer->GetFaceInfo(edited)->first;
        // Light 100 typed in the sheet shows in the buffer at once: 100 is 0x64 in each colour
        // channel.
        EXPECT_EQ(buffer[first].diffuse, 0xFF646464u);
        EXPECT_NE(buffer[first + 1].u, committedU);
        // The preview reaches only the buffer; the map's vertices keep their committed values
        // until OK.
        EXPECT_EQ(MAP_GetVertex(MAP_GetFace(edited)->vertices[1])->values[0], committedU);
        EXPECT_EQ(buffer[m_renderer->GetFaceInfo(other)->first].diffuse, 0xFFFFFFFFu);
        EXPECT_EQ(buffer[m_renderer->GetFaceInfo(locked)->first].diffuse, 0xFFFFFFFFu);
        // The 3D view draws the sheet's texture on the face (brown at 100 /
        // 255, under the highlight's tint).
        Draw();
        // Brown at light 100 gives about (78, 39, 20); half of that under half the faces mode's
        // orange (255, 127, 0) gives (167, 83, 10).
        EXPECT_TRUE(RENDERTEST_Near(AtPoint(0, 0, 200), {167, 83, 10}));
        EXPECT_TRUE(RENDERTEST_Near(AtPoint(150, 0, 200), {255, 255, 255}));
        // The face preview: the typed texture and colour.
        editor::RENDERER_RenderFacePreview(editor::RENDERER_GetWindow(1));
        std::vector<uint32_t> preview;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(m_renderer->ReadPicture(1, preview, width, height));
        // The centre of the face preview shows the typed texture, and its corner is black.
        EXPECT_EQ(preview[size_t(height / 2) * width + width / 2] & 0xFFFFFF, 0xC86432u);
        EXPECT_EQ(preview[2] & 0xFFFFFF, 0u);
        // With texture lock on, nothing is previewed.
        SETTINGS_SetTextureLock(true);
        editor::RENDERER_ResetFaces();
        // With texture lock on, a refill of the buffer drops the sheet's values, so the face is
        // back to white at full light.
        EXPECT_EQ(buffer[first].diffuse, 0xFFFFFFFFu);
        SETTINGS_SetTextureLock(false);
        // A name that is no texture: an untextured quad 64 units each way.
        DLG_Find<QLineEdit>(page, 1028)->setText("no such texture");
        editor::RENDERER_RenderFacePreview(editor::RENDERER_GetWindow(1));
        ASSERT_TRUE(m_renderer->ReadPicture(1, preview, width, height));
        const auto at = [&](float x, float y) {
            // Positions are fractions of the preview's width and height.
            return preview[size_t(y * float(height)) * width + size_t(x * float(width))] & 0xFFFFFF;
        };
        EXPECT_EQ(at(0.5f, 0.5f), 0xFFFFFFu);
        EXPECT_EQ(at(0.27f, 0.5f), 0xFFFFFFu);
        // The white quad ends between 0.23 and 0.27 of the width, so it spans about the middle
        // half of the preview.
        EXPECT_EQ(at(0.23f, 0.5f), 0u);
        EXPECT_EQ(at(0.5f, 0.77f), 0u);
        checked = true;
        DLG_Find<QAbstractButton>(sheet, DLG_IDCANCEL)->click();
    });
    WINGDI_CreateFaceEditDialog(WINMAIN_GetMainWindow());
    EXPECT_TRUE(checked);
    // Cancel closes the sheet and unregisters its preview window.
    EXPECT_EQ(editor::RENDERER_GetWindow(1), nullptr);
    editor::RENDERER_ResetFaces();
    // After cancel the refilled buffer shows the committed full white again.
    EXPECT_EQ(m_renderer->GetFaceVertices()[m_renderer->GetFaceInfo(edited)->first].diffuse, 0xFFFFFFFFu);
}

// What the mapper types into the face sheet's Appearance page and OK shows on
// the face in the 3D view: a wall 64 units square facing the camera under a
// texture of four by four coloured cells, one repeat of it, looked at in the
// middle of each of the wall's sixteen cells. Each change is judged by
// where each cell's colour went: the way a turn goes, which way a slide
// goes, a mirror told from a slide by half.
TEST_F(EditorRenderer, EachAppearanceFieldShowsOnTheFaceInThe3DView)
{
    const char* name = "test_grid4.png";
    // Red across, green down, each in four steps.
    const int levels[4] = {0, 80, 170, 255};
    // The grid texture is made once per session and reused while its renderer texture lives.
    if (!TEXTURE_FindTexture(name) || !TEXTURE_FindTexture(name)->rendererTexture) {
        QImage picture(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, qRgb(levels[x / 16], levels[y / 16], 128));
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&out, "PNG"));
        TextureEntry* entry = TEXTURE_AddTexture(name, 64, 64, 64, 64);
        ASSERT_TRUE(editor::RENDERER_LoadTexture(entry, reinterpret_cast<const uint8_t*>(png.data()),
                                                 uint32_t(png.size())));
    }
    const uint32_t wall = Wall(0, 0, 32, 200, name);
    // Scale 1 gives one repeat of the 64-texel texture across the 64-unit wall.
    MAP_GetFace(wall)->props.scaleX = MAP_GetFace(wall)->props.scaleY = 1.0f;
    MAP_RefreshFace(MAP_GetFace(wall), false);
    Refresh();
    // The cells in reading order, four to a row, as the camera sees them.
    const auto cells = [this] {
        Draw();
        std::vector<Rgb> seen;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                seen.push_back(AtPoint(float(-24 + 16 * column), float(24 - 16 * row), 200));
        return seen;
    };
    const auto picture = [this](const char* moment) {
        QImage image(int(m_width), int(m_height), QImage::Format_RGB32);
        for (uint32_t y = 0; y < m_height; ++y)
            for (uint32_t x = 0; x < m_width; ++x)
                image.setPixel(int(x), int(y), m_pixels[size_t(y) * m_width + x]);
        // Pictures are written for a person to look at, one per step, named by the moment.
        const QString path = QString(QUARN_BUILD_DIR "/tests/quarned-face-sheet-%1.png").arg(moment);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    };
    const std::vector<Rgb> before = cells();
    picture("before");
    // All 16 cells must differ, or a check of where a cell's colour went could pass by chance.
    for (size_t i = 0; i < before.size(); ++i)
        for (size_t k = i + 1; k < before.size(); ++k)
            ASSERT_FALSE(RENDERTEST_Near(before[i], before[k])) << "cells " << i << " and " << k << " look alike";
    // The texture upright, red growing to the right and green downwards: a
    // wall from x -32 to 32 begins half a texture in (one repeat every 64
    // units from x 0), so its cells show the texture's columns 2, 3, 0, 1
    // across and its rows 2, 3, 0, 1 down.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_TRUE(RENDERTEST_Near(before[size_t(row * 4 + column)],
                                        {levels[(column + 2) % 4], levels[(row + 2) % 4], 128}))
                << "row " << row << ", column " << column;

    // Each cell shows what the cell at (column, row) = from(column, row)
    // showed before.
    using Shown = std::function<bool(const std::vector<Rgb>& before, const std::vector<Rgb>& after)>;
    using From = std::pair<int, int> (*)(int column, int row);
    const auto moved = [](From from) -> Shown {
        return [from](const std::vector<Rgb>& b, const std::vector<Rgb>& a) {
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column) {
                    // Cell (column, row) after must match cell from(column, row) before, within
                    // the default tolerance.
                    const auto [c, r] = from(column, row);
                    if (!RENDERTEST_Near(a[size_t(row * 4 + column)], b[size_t(r * 4 + c)]))
                        return false;
                }
            return true;
        };
    };
    // A quarter turn anticlockwise about the wall's middle: the cell at the
    // top left shows what the top right one showed, and so round.
    const Shown anticlockwise = moved([](int column, int row) { return std::pair(3 - row, column); });
    const auto dimmed = [](double red, double other) -> Shown {
        return [red, other](const std::vector<Rgb>& b, const std::vector<Rgb>& a) {
            // Red and the other channels scale separately, tolerance 4: red-0 gives (0, g, b) and
            // light-128 halves each channel.
            for (size_t q = 0; q < b.size(); ++q)
                if (!RENDERTEST_Near(a[q], {int(b[q].r * red), int(b[q].g * other), int(b[q].b * other)}, 4))
                    return false;
            return true;
        };
    };
    struct Row {
        const char* what;
        int field;
        const char* typed; // null: a box ticked
        Shown shown;
    };
    const Row rows[] = {
        {"rotation-90", 1016, "90", anticlockwise},
        {"flip-x", 1070, nullptr, moved([](int column, int row) { return std::pair(3 - column, row); })},
        {"flip-y", 1071, nullptr, moved([](int column, int row) { return std::pair(column, 3 - row); })},
        // A quarter of the texture: each cell shows the one right of it (the
        // texture slides left), or the one below it (it slides up).
        {"x-offset-16", 1066, "16", moved([](int column, int row) { return std::pair((column + 1) % 4, row); })},
        {"x-offset-32", 1066, "32", moved([](int column, int row) { return std::pair((column + 2) % 4, row); })},
        {"y-offset-16", 1018, "16", moved([](int column, int row) { return std::pair(column, (row + 1) % 4); })},
        {"y-offset-32", 1018, "32", moved([](int column, int row) { return std::pair(column, (row + 2) % 4); })},
        {"light-128", 1062, "128", dimmed(128.0 / 255.0, 128.0 / 255.0)},
        {"red-0", 1001, "0", dimmed(0.0, 1.0)},
    };
    for (const Row& row : rows) {
        // The sheet edits the highlighted face, so the wall is highlighted again before each row.
        MAP_SetHighlightedFace(MAP_GetFace(wall));
        TEST_OnModal([&row](QWidget* sheet) {
            QWidget* page = sheet->findChild<QWidget*>("105");
            ASSERT_NE(page, nullptr);
            if (row.typed)
                DLG_Find<QLineEdit>(page, row.field)->setText(row.typed);
            else
                DLG_Find<QCheckBox>(page, row.field)->setCheckState(Qt::Checked);
            // OK applies what was typed, as one undoable action.
            DLG_Find<QAbstractButton>(sheet, DLG_IDOK)->click();
        });
        WINGDI_CreateFaceEditDialog(WINMAIN_GetMainWindow());
        // Seen without the highlight's tint.
        MAP_ClearHighlights();
        MAP_GetFace(wall)->selected = 0;
        const std::vector<Rgb> after = cells();
        picture(row.what);
        EXPECT_TRUE(row.shown(before, after)) << row.what;
        // Undo must put back the wall as it was, checked cell by cell after the buffer is
        // refilled.
        ASSERT_TRUE(UNDOREDO_Undo()) << row.what;
        MAP_GetFace(wall)->selected = 0;
        editor::RENDERER_ResetFaces();
        const std::vector<Rgb> undone = cells();
        for (size_t q = 0; q < before.size(); ++q)
            EXPECT_TRUE(RENDERTEST_Near(undone[q], before[q])) << row.what << ": Undo, cell " << q;
    }
}

// ---------------------------------------------------------------------------
// Picking.

TEST_F(EditorRenderer, PickingFindsTheNearestFaceAndKeepsTheLowerSlotOnTies)
{
    Texture("test_white.png", WHITE);
    const uint32_t far = Wall(0, 0, 100, 300, "test_white.png");
    const uint32_t near = Wall(60, 0, 40, 200, "test_white.png");
    // The twin shares the near wall's place exactly, so picking has to break a tie between them.
    const uint32_t twin = Wall(60, 0, 40, 200, "test_white.png");
    const uint32_t away = Wall(-60, 0, 40, 200, "test_white.png", true);
    Refresh();
    Draw();
    const QPoint onNear = Project(60, 0, 200), onFar = Project(0, 60, 300), onAway = Project(-60, 0, 200);
    // Both lie at the same depth, and the lower slot, made first, wins the tie.
    EXPECT_EQ(editor::RENDERER_PickFace(onNear.x(), onNear.y()), int32_t(near)); // not its twin, not the far one
    EXPECT_EQ(editor::RENDERER_PickFace(onFar.x(), onFar.y()), int32_t(far));
    // The away wall faces from the camera and is skipped, so the far wall behind it is picked.
    EXPECT_EQ(editor::RENDERER_PickFace(onAway.x(), onAway.y()), int32_t(far)); // seen from behind
    EXPECT_EQ(editor::RENDERER_PickFace(2, 2), -1);
    SETTINGS_SetDisplayBackFaces(true);
    // With back faces displayed the reversed wall is in front and is picked.
    EXPECT_EQ(editor::RENDERER_PickFace(onAway.x(), onAway.y()), int32_t(away));
    SETTINGS_SetDisplayBackFaces(false);
    (void)twin;
    // The limit: none at -1; a hit at or beyond it is none.
    const QPoint centre = Project(0, 0, 300);
    EXPECT_EQ(m_renderer->PickFace(centre.x(), centre.y(), -1.0f), int32_t(far));
    // A limit of 0 behaves like -1: the far wall at 300 is still found.
    EXPECT_EQ(m_renderer->PickFace(centre.x(), centre.y(), 0.0f), int32_t(far));
    // The far wall lies 300 units off, beyond a limit of 100, so nothing is picked.
    EXPECT_EQ(m_renderer->PickFace(centre.x(), centre.y(), 100.0f), -1);
    EXPECT_EQ(m_renderer->PickFace(centre.x(), centre.y(), 1000.0f), int32_t(far));
}

TEST_F(EditorRenderer, PickingThingsFindsTheNearestUnlessAFaceIsInFront)
{
    Refresh();
    Draw();
    const QPoint centre = Project(0, 16, 200);
    EXPECT_EQ(editor::RENDERER_PickThing(centre.x(), centre.y()), nullptr);
    auto* first = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
    auto* second = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
    auto* nearer = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
    first->SetPosition(0, 0, 200);
    // Two things in the same place: the one made first is picked.
    second->SetPosition(0, 0, 200);
    nearer->SetPosition(100, 0, 150);
    Refresh();
    EXPECT_EQ(editor::RENDERER_PickThing(centre.x(), centre.y()), first);
    const QPoint side = Project(100, 16, 150);
    // A thing off to the side is found under its own pixel at its own depth.
    EXPECT_EQ(editor::RENDERER_PickThing(side.x(), side.y()), nearer);
    EXPECT_EQ(editor::RENDERER_PickThing(2, 2), nullptr);
    Texture("test_white.png", WHITE);
    Wall(0, 0, 60, 100, "test_white.png");
    Refresh();
    // A wall at depth 100 stands in front of the things at 150 and 200, so no thing is picked.
    EXPECT_EQ(editor::RENDERER_PickThing(centre.x(), centre.y()), nullptr);
}

// ---------------------------------------------------------------------------
// Matrices.

TEST_F(EditorRenderer, ThePerspectiveIgnoresTheWindowAndLooksNinetyOrOneHundredAndEightDegreesWide)
{
    GfxMatrix m;
    const bool was = SETTINGS_GetWidescreenRendering();
    for (bool widescreen : {false, true}) {
        SETTINGS_SetWidescreenRendering(widescreen);
        // The window size 123 by 45 is deliberately unlike the fixed aspect, to show it has no
        // effect.
        m_renderer->SetProjectionMatrix(&m, 0, 123.0f, 45.0f);
        // The horizontal half angle's tangent is 1 / m11.
        EXPECT_NEAR(1.0f / m.m[0][0], widescreen ? 1.2f : 1.0f, 1e-5f);
        EXPECT_NEAR(1.0f / m.m[1][1], 0.625f, 1e-5f);
    }
    SETTINGS_SetWidescreenRendering(was);
    m_renderer->SetProjectionMatrix(&m, 1, 640.0f, 480.0f);
    // The orthogonal matrix maps the window's width and height across the range -1 to 1.
    EXPECT_FLOAT_EQ(m.m[0][0], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(m.m[1][1], 2.0f / 480.0f);
}

TEST(EditorRendererMatrices, LookingStraightUpOrDownKeepsTheYawForUp)
{
    const float eye[3] = {10.0f, 20.0f, 30.0f};
    for (float pitch : {90.0f, -90.0f}) {
        for (float yaw : {0.0f, 90.0f, 210.0f}) {
            const float angles[2] = {yaw, pitch};
            GfxMatrix view;
            editor::CD3DRenderer::BuildViewMatrix(&view, eye, angles);
            // Turned and moved, never mirrored: the picture keeps its left
            // and right.
            EXPECT_NEAR(GFX_MatrixDeterminant(&view), 1.0f, 1e-3f) << yaw << " " << pitch;
            // Straight ahead lies along view z; the yaw's direction is up
            // looking down and down looking up.
            const GfxVector3 ahead{eye[0], eye[1] + (pitch > 0 ? 10.0f : -10.0f), eye[2]};
            const float r = yaw * 3.14159265f / 180.0f;
            const GfxVector3 forward{eye[0] + std::sin(r), eye[1], eye[2] + std::cos(r)};
            GfxVector3 a, f;
            GFX_Vec3TransformCoord(&a, &ahead, &view);
            GFX_Vec3TransformCoord(&f, &forward, &view);
            EXPECT_NEAR(a.z, 10.0f, 1e-3f);
            EXPECT_NEAR(a.x, 0.0f, 1e-3f);
            // The yaw's direction on the ground lands on view -y looking up... inverted: looking
            // up it is down on screen, looking down it is up.
            EXPECT_NEAR(f.y, pitch > 0 ? -1.0f : 1.0f, 1e-3f) << yaw << " " << pitch;
        }
    }
}

TEST(EditorRendererMatrices, TheWorldScalesThenTurnsThenMoves)
{
    const float angles[3] = {90.0f, 0.0f, 0.0f}, scale[3] = {2.0f, 3.0f, 4.0f}, move[3] = {100.0f, 0.0f, 0.0f};
    GfxMatrix world;
    editor::CD3DRenderer::BuildWorldMatrix(&world, angles, scale, move);
    const GfxVector3 point{1.0f, 1.0f, 0.0f};
    GfxVector3 out;
    // (1, 1, 0) scaled by (2, 3, 4) gives (2, 3, 0); the turn sends x to -z, giving (0, 3, -2),
    // and the move adds 100 to x.
    GFX_Vec3TransformCoord(&out, &point, &world);
    // (2, 3, 0) turned a quarter about y (left-handed: x to -z), then moved.
    EXPECT_NEAR(out.x, 100.0f, 1e-4f);
    EXPECT_NEAR(out.y, 3.0f, 1e-4f);
    EXPECT_NEAR(out.z, -2.0f, 1e-4f);
}

TEST_F(EditorRenderer, TheFrustumKeepsBoxesBeforeTheCamera)
{
    // Drawing first sets the camera the frustum is tested against.
    Draw();
    struct Case {
        int32_t box[6];
        bool inside;
    };
    // Boxes are in 16.16 fixed point, min x, y, z then max x, y, z; 65536 is one unit.
    const int32_t unit = 65536;
    const Case cases[] = {
        {{-10 * unit, -10 * unit, 100 * unit, 10 * unit, 10 * unit, 120 * unit}, true},
        {{-10 * unit, -10 * unit, -120 * unit, 10 * unit, 10 * unit, -100 * unit}, false}, // behind
        {{5000 * unit, 0, 100 * unit, 5010 * unit, 10 * unit, 110 * unit}, false},         // far right
        {{-10 * unit, 5000 * unit, 100 * unit, 10 * unit, 5010 * unit, 110 * unit}, false}, // far above
        {{-10 * unit, -10 * unit, -10 * unit, 10 * unit, 10 * unit, 10 * unit}, true},      // around the eye
        {{-10 * unit, -10 * unit, 30000 * unit, 10 * unit, 10 * unit, 30010 * unit}, true}, // no far plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::CD3DRenderer::IsBoxInFrustum(c.box), c.inside) << c.box[0] << " " << c.box[2];
}

// ---------------------------------------------------------------------------
// The front end, the windows and the reset.

TEST_F(EditorRenderer, WithoutARendererEveryCallIsNeutral)
{
    // Closing the map takes the renderer away, after which every front-end call must do nothing
    // and return its empty result.
    WINMAIN_Command(CMD_CLOSE_MAP);
    ASSERT_FALSE(editor::RENDERER_Exists());
    TextureEntry entry{};
    EditorMesh mesh{};
    const uint8_t bytes[4] = {};
    EXPECT_FALSE(editor::RENDERER_LoadTexture(&entry, bytes, 4));
    EXPECT_FALSE(editor::RENDERER_LoadMesh(&mesh, bytes, 4));
    EXPECT_EQ(editor::RENDERER_PickFace(10, 10), -1);
    EXPECT_EQ(editor::RENDERER_PickThing(10, 10), nullptr);
    EXPECT_EQ(editor::RENDERER_GetWindow(1), nullptr);
    QWidget window;
    editor::RENDERER_AddNewWindow(1, &window);
    EXPECT_EQ(editor::RENDERER_GetWindow(1), nullptr);
    float scale[3] = {7.0f, 7.0f, 7.0f};
    editor::RENDERER_SetupMeshScale(&mesh, 1, 1, 1, scale);
    // The scale array is left as it came in.
    EXPECT_EQ(scale[0], 7.0f);
    editor::RENDERER_RenderScene();
    editor::RENDERER_ResetFaces();
    editor::RENDERER_RebuildRenderLists();
    editor::RENDERER_SetProjection(true);
    editor::RENDERER_SaveLightMap("nothing.png");
    editor::RENDERER_RemoveWindow(1);
    editor::RENDERER_Shutdown();
    // Shutting down twice is allowed and has no further effect.
    editor::RENDERER_Shutdown();
    EXPECT_FALSE(editor::RENDERER_Exists());
    // The next map makes it again, with the textures and meshes it had.
    WINMAIN_Command(CMD_NEW_MAP);
    ASSERT_TRUE(editor::RENDERER_Exists());
    // The new renderer rebuilds the renderer data of textures, meshes and the current shader the
    // catalogue already holds.
    EXPECT_NE(TEXTURE_FindTexture("-notexture-.png")->rendererTexture, nullptr);
    ASSERT_NE(MESH_FindMesh("cube.x"), nullptr);
    EXPECT_NE(MESH_FindMesh("cube.x")->rendererMesh, nullptr);
    EXPECT_NE(editor::SHADER_GetCurrentShader()->effect, nullptr);
}

TEST_F(EditorRenderer, WindowsGetASwapChainOfTheirSizeAndTheResetRemakesOnlyThoseRegistered)
{
    QWidget grid, thing;
    grid.resize(100, 80);
    thing.resize(50, 40);
    editor::RENDERER_AddNewWindow(2, &grid);
    editor::RENDERER_AddNewWindow(3, &thing);
    // The same widget under two kinds, 3 and 4, each with its own chain.
    editor::RENDERER_AddNewWindow(4, &thing);
    EXPECT_EQ(editor::RENDERER_GetWindow(2), &grid);
    const editor::SwapChain* chain = m_renderer->GetSwapChain(2);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->width, 100u);
    EXPECT_EQ(chain->height, 80u);
    // A second registration of a kind replaces the first.
    QWidget other;
    other.resize(20, 20);
    editor::RENDERER_AddNewWindow(3, &other);
    EXPECT_EQ(editor::RENDERER_GetWindow(3), &other);
    // The new chain takes the new window's size.
    EXPECT_EQ(m_renderer->GetSwapChain(3)->width, 20u);

    m_renderer->Reset();
    // Kind 1 was never registered, so the reset makes no chain for it; kind 0, the 3D view, always
    // has one.
    EXPECT_EQ(m_renderer->GetSwapChain(1), nullptr);
    ASSERT_NE(m_renderer->GetSwapChain(2), nullptr);
    EXPECT_EQ(m_renderer->GetSwapChain(2)->display, &grid);
    EXPECT_NE(m_renderer->GetSwapChain(3), nullptr);
    EXPECT_EQ(editor::RENDERER_GetWindow(2), &grid);
    EXPECT_NE(m_renderer->GetSwapChain(0), nullptr);

    // Removing a kind with no window does nothing.
    editor::RENDERER_RemoveWindow(1); // not registered: nothing
    editor::RENDERER_RemoveWindow(2);
    EXPECT_EQ(editor::RENDERER_GetWindow(2), nullptr);
    EXPECT_EQ(m_renderer->GetSwapChain(2), nullptr);
    editor::RENDERER_RemoveWindow(3);
}

// ---------------------------------------------------------------------------
// Textures, meshes and the thing preview.

TEST_F(EditorRenderer, ATexturesAlphaFlagCountsThePictureNotItsPadding)
{
    struct Case {
        const char* what;
        uint32_t width, height;
        int x, y;
        uint8_t alpha;
        bool hasAlpha;
    };
    const Case cases[] = {
        {"every texel at 255", 8, 8, -1, -1, 255, false},
        {"one texel at 254", 8, 8, 5, 7, 254, true},
        {"3 x 3 opaque in a 4 x 4 texture", 3, 3, -1, -1, 255, false},
        {"the last texel of a 3 x 3 picture", 3, 3, 2, 2, 0, true},
    };
    for (const Case& c : cases) {
        TextureEntry entry{};
        strcpy(entry.name, "case.png");
        const std::string png = RENDERTEST_Png(c.width, c.height, 0xFF102030, c.x, c.y, c.alpha);
        ASSERT_TRUE(editor::RENDERER_LoadTexture(&entry, reinterpret_cast<const uint8_t*>(png.data()),
                                                 uint32_t(png.size())));
        EXPECT_EQ(entry.hasAlpha != 0, c.hasAlpha) << c.what;
        EXPECT_EQ(entry.imageWidth, c.width);
        EXPECT_EQ(entry.textureWidth, c.width == 3 ? 4u : 8u);
        // Releasing clears the renderer texture from the entry.
        editor::RENDERER_ReleaseTexture(&entry);
        EXPECT_EQ(entry.rendererTexture, nullptr);
    }
}

// A text .x file of frames, each a translation ("x,y,z") and a mesh.
static std::string MeshFile(const std::vector<std::pair<std::string, std::string>>& frames)
{
    std::string x = "xof 0303txt 0032\n";
    for (const auto& frame : frames)
        x += "Frame F { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, " + frame.first + ",1;; } " + frame.second +
             " }\n";
    return x;
}

// A triangle facing -z, its height along y, with a material for each
// texture name ("" for none), the first one used.
static std::string Triangle(int height, const std::vector<std::string>& textures)
{
    // Three corners (0, 0, 0), (10, height, 0) and (10, 0, 0) and one face through them; the
    // material list gives its count, one face and material 0 for it.
    std::string mesh = "Mesh { 3; 0;0;0;, 10;" + std::to_string(height) + ";0;, 10;0;0;; 1; 3;0,1,2;;";
    mesh += " MeshMaterialList { " + std::to_string(textures.size()) + "; 1; 0;";
    for (const std::string& texture : textures) {
        mesh += " Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;;";
        if (!texture.empty())
            mesh += " TextureFilename { \"" + texture + "\"; }";
        mesh += " }";
    }
    return mesh + " } }";
}

TEST_F(EditorRenderer, MeshesJoinTheirFramesAndKeepAMaterialEach)
{
    // The first frame's triangle moves to x 100 to 110, the second to z 50 with height 20.
    const std::string file = MeshFile({{"100,0,0", Triangle(10, {"", "absent.png"})}, {"0,0,50", Triangle(20, {"crate.png"})}});
    EditorMesh mesh{};
    strcpy(mesh.name, "joined.x");
    ASSERT_TRUE(editor::RENDERER_LoadMesh(&mesh, reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size())));
    ASSERT_NE(mesh.rendererMesh, nullptr);
    EXPECT_EQ(mesh.rendererMesh->GetNumBytesPerVertex(), 44u);
    EXPECT_TRUE(mesh.rendererMesh->GetOptions() & GFX_MESH_32BIT);
    // Materials are joined across frames: two from the first, one from the second.
    ASSERT_EQ(mesh.materials.size(), 3u);
    ASSERT_EQ(mesh.materialTextures.size(), 3u);
    EXPECT_EQ(mesh.materialTextures[0], nullptr);
    // An empty name and a texture the catalogue lacks both leave the material without a texture.
    EXPECT_EQ(mesh.materialTextures[1], nullptr);
    EXPECT_EQ(mesh.materialTextures[2], TEXTURE_FindTexture("crate.png"));
    EXPECT_NE(mesh.materialTextures[2], nullptr);
    GfxVector3 low, high;
    ASSERT_TRUE(editor::RENDERER_MeshBounds(mesh.rendererMesh, low, high));
    EXPECT_FLOAT_EQ(low.x, 0.0f);
    // Bounds cover both frames after their moves: x 0 to 110, up to 20 in y and 50 in z.
    EXPECT_FLOAT_EQ(high.x, 110.0f);
    EXPECT_FLOAT_EQ(high.y, 20.0f);
    EXPECT_FLOAT_EQ(high.z, 50.0f);
    // Normals are the faces' own: clockwise seen from -z.
    const auto* vertices = reinterpret_cast<const editor::MeshRenderVertex*>(mesh.rendererMesh->GetVertexData());
    EXPECT_FLOAT_EQ(vertices[0].nz, -1.0f);
    // The fit: the smallest of the three axes' ratios.
    float scale[3];
    editor::RENDERER_SetupMeshScale(&mesh, 55.0f, 100.0f, 10.0f, scale);
    EXPECT_FLOAT_EQ(scale[0], 0.5f);
    // One factor is used on every axis.
    EXPECT_FLOAT_EQ(scale[2], 0.5f);
    editor::RENDERER_ReleaseMesh(&mesh);
    EXPECT_EQ(mesh.rendererMesh, nullptr);
}

TEST_F(EditorRenderer, AMeshIsFittedByTheAxesItExtendsAlong)
{
    struct Case {
        const char* mesh;
        float expected;
    };
    const Case cases[] = {
        {"Mesh { 3; 0;0;0;, 0;0;10;, 10;0;0;; 1; 3;0,1,2;; }", 2.0f}, // flat: y is left out
        {"Mesh { 3; 0;0;0;, 0;0;0;, 0;0;0;; 1; 3;0,1,2;; }", 1.0f},   // no extent at all
    };
    for (const Case& c : cases) {
        const std::string file = MeshFile({{"0,0,0", c.mesh}});
        EditorMesh mesh{};
        ASSERT_TRUE(editor::RENDERER_LoadMesh(&mesh, reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size())));
        float scale[3];
        editor::RENDERER_SetupMeshScale(&mesh, 10.0f, 20.0f, 5.0f, scale);
        EXPECT_EQ(scale[0], c.expected) << c.mesh;
        EXPECT_EQ(scale[1], c.expected) << c.mesh;
        editor::RENDERER_ReleaseMesh(&mesh);
    }
}

TEST_F(EditorRenderer, MeshesOfOtherExportersLoad)
{
    const std::filesystem::path folder = TEST_SharedDataFolder() / "x";
    if (!std::filesystem::is_directory(folder))
        TEST_SKIP_WITHOUT("the shared test data's .x files");
    int loaded = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".x")
            continue;
        const std::string bytes = TEST_ReadFile(file.path());
        XFileDocument document;
        char error[256];
        if (!GFX_ReadXFile(bytes.data(), bytes.size(), &document, error, sizeof(error)))
            continue; // files the reader refuses are its own tests' business
        EditorMesh mesh{};
        strcpy(mesh.name, "shared.x");
        // The catcher turns the editor's fatal error into a FatalErrorThrown exception the test
        // can catch.
        FatalErrorCatcher catcher;
        try {
            EXPECT_TRUE(editor::RENDERER_LoadMesh(&mesh, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  uint32_t(bytes.size())))
                << file.path();
            ++loaded;
        } catch (const FatalErrorThrown&) {
            // A file without any triangle is no mesh for the editor.
        }
        // Released whether the load passed or threw.
        editor::RENDERER_ReleaseMesh(&mesh);
    }
    // At least one shared file has to load as a mesh.
    EXPECT_GT(loaded, 0);
}

TEST_F(EditorRenderer, TheThingPreviewShowsTheTypesMeshOrTheCubeAndMakesNoObject)
{
    // The Type page as the thing sheet holds it: its tree, and the preview
    // with the "View back" box in a group box.
    QWidget page;
    auto* tree = new QTreeWidget(&page);
    // The preview finds the tree and the "View back" box by these object names, as on the sheet's
    // Type page.
    tree->setObjectName("1097");
    auto* box = new QWidget(&page);
    auto* back = new QCheckBox(box);
    back->setObjectName("1022");
    auto* preview = new QWidget(box);
    preview->resize(200, 200);
    const EditorObjectType* type = OBJECTTYPE_FindType("PlayerStart");
    auto* item = new QTreeWidgetItem(tree, {QString::fromUtf8(type->displayName)});
    tree->setCurrentItem(item);
    editor::RENDERER_AddNewWindow(3, preview);
    const size_t objects = OBJECT_GetNumObjects();
    RenderThingPreview(preview);
    // Previewing a type draws it without creating any object in the map.
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(m_renderer->ReadPicture(3, pixels, width, height));
    EXPECT_NE(pixels[size_t(height / 2) * width + width / 2] & 0xFFFFFF, 0u);
    // The middle shows the thing, and the corner stays black.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u);
    // The editor camera's type previews without touching the map's camera.
    CEditorCamera* camera = PLAYER_GetEditorCamera();
    item->setText(0, QString::fromUtf8(OBJECTTYPE_FindType("EditorCamera")->displayName));
    back->setChecked(true);
    RenderThingPreview(preview);
    // The map's editor camera is the same object after previewing its type with the back view.
    EXPECT_EQ(PLAYER_GetEditorCamera(), camera);
    editor::RENDERER_RemoveWindow(3);
}

TEST_F(EditorRenderer, TheTextureGridBacksTheSelectedAndHoveredThumbnails)
{
    // The grid needs at least nine textures, more than one row of eight cells.
    ASSERT_GE(TEXTURE_GetNumTextures(), 9u);
    QWidget grid;
    grid.resize(692, 487);
    editor::RENDERER_AddNewWindow(2, &grid);
    TEXSEL_Reset();
    TEXSEL_SetSelected(0);
    TEXSEL_SetHovered(1);
    TextureGridState state;
    TEXSEL_GetGrid(state);
    editor::RENDERER_RenderTextureSelection(&grid, state);
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(m_renderer->ReadPicture(2, pixels, width, height));
    ASSERT_EQ(width, 692u);
    // Cells of 64 units, eight to a row, the grid's 512 x 384 units over its
    // pixels; a thumbnail 2 units in from its cell's corner.
    const auto at = [&](float ux, float uy) {
        // Grid units are turned into pixels of the 692 x 487 window, which shows 512 x 384 units.
        return pixels[size_t(uy * 487.0f / 384.0f) * width + size_t(ux * 692.0f / 512.0f)] & 0xFFFFFF;
    };
    // x 1 lies inside the cell but left of the thumbnail, 2 units in, so it shows the backing
    // colour.
    EXPECT_EQ(at(1.0f, 62.5f), 0x0000FFu);      // the selected one's backing
    EXPECT_EQ(at(64.0f + 1.0f, 62.5f), 0xA000A0u); // the hovered one's
    EXPECT_EQ(at(128.0f + 1.0f, 62.5f), 0u);       // neither
    TEXSEL_Reset();
    editor::RENDERER_RemoveWindow(2);
}

TEST_F(EditorRenderer, AShaderThatDoesNotCompileIsFatalWithTheCompilersText)
{
    ShaderRecord shader{};
    strcpy(shader.name, "Broken");
    // The file exists but is a shader definition file, so compiling it as an effect fails.
    strcpy(shader.effectFile, "shaders.txt"); // a shader definition file, no effect
    FatalErrorCatcher catcher;
    std::string message;
    try {
        editor::RENDERER_LoadShader(&shader);
    } catch (const FatalErrorThrown& error) {
        message = error.what();
    }
    const std::string start = "CD3DRenderer::LoadShader: Shader shaders.txt failed to compile with the following error(s): \n\n";
    // The message must begin with the fixed prefix and then carry more than five characters of the
    // compiler's own text.
    ASSERT_EQ(message.rfind(start, 0), 0u) << message;
    EXPECT_GT(message.size(), start.size() + 5);
    EXPECT_EQ(shader.effect, nullptr);
    // No file: no effect, and no error.
    shader.effectFile[0] = 0;
    editor::RENDERER_LoadShader(&shader);
    EXPECT_EQ(shader.effect, nullptr);
}

// Run in a child program (below) on an X server whose OpenGL Qt may not use.
TEST(EditorRendererChild, WithoutOpenGLTheFirstMapIsFatalWithTheReason)
{
    // Outside the child program, where the environment variable is unset, this test only skips.
    if (!getenv("QUARN_RENDERER_CHILD"))
        GTEST_SKIP() << "runs as the child of NoOpenGLContextIsFatal";
    EditorSession::Get();
    UI_ScriptAnswers({});
    // Making the first map starts the renderer, which must fail fatally and end the child before
    // the next line runs.
    WINMAIN_Command(CMD_NEW_MAP);
    ADD_FAILURE() << "the renderer started without OpenGL";
}

TEST(EditorRendererProgram, NoOpenGLContextIsFatal)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUARN_RENDERER_CHILD", "1");
    // Stops Qt's X server backend from giving OpenGL to the child.
    environment.insert("QT_XCB_GL_INTEGRATION", "none");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=EditorRendererChild.WithoutOpenGLTheFirstMapIsFatalWithTheReason"});
    // The child has up to 60 seconds to finish.
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string errors = child.readAllStandardError().toStdString();
    // The fatal error ends the child with exit code 1 and writes its reason to standard error.
    EXPECT_EQ(child.exitCode(), 1) << errors;
    EXPECT_NE(errors.find("CD3DRenderer::Initialize: Failed to create Direct3D interface! "), std::string::npos)
        << errors;
}

TEST_F(EditorRenderer, WithoutTheCubeThingsAreNeitherDrawnNorPickedNorPreviewed)
{
    EditorMesh* cube = MESH_FindMesh("cube.x");
    ASSERT_NE(cube, nullptr);
    // The archive path is kept so the same archive can be loaded again at the end.
    const std::string archive = cube->source;
    auto* start = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
    start->SetPosition(0, 0, 200);
    Refresh();
    Draw();
    const QPoint at = Project(0, 16, 200);
    EXPECT_EQ(editor::RENDERER_PickThing(at.x(), at.y()), start);
    EXPECT_FALSE(RENDERTEST_Near(At(at.x(), at.y()), BACKGROUND));

    // Unloading the archive takes the cube out of the mesh list.
    MESH_UnloadMesh(archive.c_str());
    ASSERT_EQ(MESH_FindMesh("cube.x"), nullptr);
    Draw();
    // Without the cube the thing is neither drawn nor found under its pixel.
    EXPECT_TRUE(RENDERTEST_Near(At(at.x(), at.y()), BACKGROUND));
    EXPECT_EQ(editor::RENDERER_PickThing(at.x(), at.y()), nullptr);
    QWidget page;
    auto* tree = new QTreeWidget(&page);
    tree->setObjectName("1097");
    auto* box = new QWidget(&page);
    auto* preview = new QWidget(box);
    preview->resize(100, 100);
    tree->setCurrentItem(new QTreeWidgetItem(tree, {QString::fromUtf8(OBJECTTYPE_FindType("PlayerStart")->displayName)}));
    editor::RENDERER_AddNewWindow(3, preview);
    RenderThingPreview(preview);
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(m_renderer->ReadPicture(3, pixels, width, height));
    // The preview's middle stays black with no cube to draw.
    EXPECT_EQ(pixels[size_t(height / 2) * width + width / 2] & 0xFFFFFF, 0u);
    editor::RENDERER_RemoveWindow(3);

    // The archive's meshes back, built at once by the running renderer.
    MESH_LoadArchive(archive.c_str());
    ASSERT_NE(MESH_FindMesh("cube.x"), nullptr);
    // Meshes loaded while a renderer runs get their renderer mesh at once.
    EXPECT_NE(MESH_FindMesh("cube.x")->rendererMesh, nullptr);
}

TEST_F(EditorRenderer, TheLightmapIsSavedAsAPictureOrItsFailureReported)
{
    const TempFolder folder;
    editor::LIGHTMAP_FreeLightMap();
    editor::RENDERER_SaveLightMap((folder.Path() / "none.png").c_str());
    // With no lightmap loaded, saving reports one error and writes nothing.
    ASSERT_EQ(ERROR_GetNumErrors(), 1u);
    EXPECT_STREQ(ERROR_GetError(0), "CD3DRenderer::SaveLightMap: Failed to create the lightmap texture!");
    ERROR_ClearErrors();
    const std::string png = RENDERTEST_Png(16, 8, 0xFF336699);
    // A 16 x 8 picture of one colour as the lightmap.
    editor::LIGHTMAP_SetLightMap(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    const std::filesystem::path written = folder.Path() / "lightmap.png";
    editor::RENDERER_SaveLightMap(written.c_str());
    EXPECT_EQ(ERROR_GetNumErrors(), 0u);
    QImage image(QString::fromStdString(written.string()));
    EXPECT_EQ(image.width(), 16);
    // The saved picture keeps the width and the colour of the lightmap given.
    EXPECT_EQ(image.pixel(3, 3) & 0xFFFFFF, 0x336699u);
    const std::string missing = (folder.Path() / "no/folder/lightmap.png").string();
    editor::RENDERER_SaveLightMap(missing.c_str());
    ASSERT_EQ(ERROR_GetNumErrors(), 1u);
    // A folder that does not exist gives its own error, naming the path.
    EXPECT_EQ(std::string(ERROR_GetError(0)), "CD3DRenderer::SaveLightMap: Failed to save the lightmap to " + missing + "!");
    ERROR_ClearErrors();
    editor::LIGHTMAP_FreeLightMap();
}

TEST_F(EditorRenderer, LightmapCoordinatesFollowTheLightmapImage)
{
    Texture("test_white.png", WHITE);
    const uint32_t slot = Wall(0, 0, 32, 200, "test_white.png");
    EditorFace* face = MAP_GetFace(slot);
    const int32_t rect[4] = {0, 0, 16, 16};
    // The face's place in the lightmap image: the rectangle from (0, 0) to (16, 16).
    memcpy(face->lightmapRect, rect, sizeof(rect));
    const std::string png = RENDERTEST_Png(32, 32, WHITE);
    editor::LIGHTMAP_SetLightMap(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    editor::RENDERER_SetLightMapTextureCoordinates();
    // The wall faces z: x to u, y to v; its top-left corner (-32, 32).
    const EditorVertex* corner = MAP_GetVertex(face->vertices[0]);
    EXPECT_FLOAT_EQ(corner->values[2], 1.0f / 32);
    // The values are positions over the 32-pixel image: 1 / 32 and 33 / 32 are pixels 1 and 33.
    EXPECT_FLOAT_EQ(corner->values[3], 33.0f / 32);
    editor::LIGHTMAP_FreeLightMap();
}

TEST_F(EditorRenderer, ThePrefabCommandsSaveTheSelectionAndLoadItAroundTheOrigin)
{
    Texture("test_white.png", WHITE);
    const uint32_t slot = Wall(500, 100, 20, 300, "test_white.png");
    MAP_GetFace(slot)->selected = 1;
    const TempFolder folder;
    const std::string path = (folder.Path() / "wall.pfb").string();
    // Scripted answers stand in for the save and open file dialogs, in the order the two commands
    // ask.
    UI_ScriptAnswers({{UiQuestion::SaveFile, IDOK, {path}}, {UiQuestion::OpenFile, IDOK, {path}}});
    WINMAIN_Command(CMD_SAVE_PREFAB);
    ASSERT_TRUE(std::filesystem::exists(path));
    // Unselected, so only the loaded copy is selected afterwards.
    MAP_GetFace(slot)->selected = 0;
    WINMAIN_Command(CMD_LOAD_PREFAB);
    EXPECT_EQ(UI_AnswersLeft(), 0u);
    ASSERT_EQ(MAP_CountFaces(), 2u);
    const EditorFace* loaded = MAP_GetFace(1);
    EXPECT_TRUE(loaded->selected);
    // The saved wall spans x 480 to 520 at depth 300; loaded around the origin, its first corner
    // is at x -20, z 0.
    EXPECT_EQ(MAP_GetVertex(loaded->vertices[0])->x, -20);
    EXPECT_EQ(MAP_GetVertex(loaded->vertices[0])->z, 0);
    // The renderer's buffer and lists hold the new face.
    EXPECT_EQ(m_renderer->GetFaceInfo(1)->count, 4u);
    // Loading updates the renderer too: the buffer has the new face's 4 vertices and the opaque
    // list has both faces.
    EXPECT_EQ(m_renderer->GetOpaqueFaceList().size(), 2u);
    // Ends the scripted answers so later tests get the real dialogs.
    UI_StopScripting();
}
