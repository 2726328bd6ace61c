// The editing tools as the application drives them: Qt events of a real 2D
// view through the editing hooks, the clipboard under the editor's private
// type, the light pages in the thing sheet, and Run map stopping at the
// problem check. Events are delivered directly (no window manager, no
// timing), so the outcome never depends on focus or load.
#include "editor/app/editing_seam.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/run_map.h"
#include "editor/app/thing_pages.h"
#include "editor/app/view_windows.h"
#include "editor/model/editing/edit_commands.h"
#include "editor/model/light_object.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "tests/editor/app/app_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// Fixture for the editing tests; its helpers build mouse events and send them straight to a
// widget, so results do not depend on the window system.
class QuarnEdEditing : public EditorAppTest {
protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        // The editing hooks are switched on so the view's events reach the editing code, and a
        // default face texture is set for the faces the tests create.
        UseEditingHooks();
        SETTINGS_SetDefaultFaceTexture("-notexture-.png");
    }

    // A mouse event of the widget, delivered at once.
    static void Send(QWidget* view, QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        // A release reports no buttons held, while a press reports its button; a move passes
        // NoButton, so nothing is held.
        Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // The global position is mapped from the widget so both positions agree.
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    static void Move(QWidget* view, QPoint at) { Send(view, QEvent::MouseMove, Qt::NoButton, at); }
    static void Click(QWidget* view, Qt::MouseButton button, QPoint at)
    {
        // The move comes first so the view has the cursor at the click point before the press.
        Move(view, at);
        Send(view, QEvent::MouseButtonPress, button, at);
        Send(view, QEvent::MouseButtonRelease, button, at);
    }
};

TEST_F(QuarnEdEditing, EventsOfTheTopViewDrawATriangleOnTheThirdLeftClick)
{
    // A real 2D view window in place of the plain Top pane.
    WINGDI_ClearViews();
    // A real 400 by 300 2D view replaces the Top pane; the views are cleared again at the end so
    // this local window is not left registered.
    CGdiWindow top(nullptr);
    top.resize(400, 300);
    WINGDI_AddView(&top, VIEW_TOP);
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    // Zoom 1, no scroll: pixel (x, y) is world (x, z = 300 - y).
    Click(&top, Qt::RightButton, {10, 290});
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_CREATE_FACES);
    // The three left clicks fall at world (130, 8), (130, 130) and (2, -2), yet the corners end at
    // 128 and 0, so each point is rounded off; only the third click makes the face.
    Click(&top, Qt::LeftButton, {130, 292});
    Click(&top, Qt::LeftButton, {130, 170});
    EXPECT_EQ(MAP_CountFaces(), 0u);
    Click(&top, Qt::LeftButton, {2, 302});
    ASSERT_EQ(MAP_CountFaces(), 1u);
    const EditorFace* face = nullptr;
    // Face slots can be empty, so the first slot holding a face is taken; with one face counted it
    // is the new one.
    for (size_t f = 0; f < MAP_GetNumFaces() && !face; ++f)
        face = MAP_GetFace(f);
    ASSERT_NE(face, nullptr);
    std::vector<std::array<int, 3>> corners;
    for (uint32_t slot : face->vertices)
        corners.push_back({MAP_GetVertex(slot)->x, MAP_GetVertex(slot)->y, MAP_GetVertex(slot)->z});
    EXPECT_EQ(corners, (std::vector<std::array<int, 3>>{{0, 0, 0}, {128, 0, 0}, {128, 0, 128}}));
    // Once the face is made the mode returns to faces with the new face selected.
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
    EXPECT_TRUE(face->selected);
    WINGDI_ClearViews();
}

TEST_F(QuarnEdEditing, TheSelectionTravelsOnTheClipboardUnderThePrivateType)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetFace(AddFloor(0, 0))->selected = 1;
    MAP_GetFace(AddFloor(64, 0))->selected = 1;
    // Copying two selected floors puts them on the clipboard under the editor's own format only,
    // with no text form.
    ASSERT_TRUE(MAP_CopySelection(View(VIEW_TOP)));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(EDITOR_CLIPBOARD_TYPE));
    // The byte count is pinned so any change to what is written shows up here.
    EXPECT_EQ(data->data(EDITOR_CLIPBOARD_TYPE).size(), 847);
    EXPECT_FALSE(data->hasText());
    // Pasting adds two more faces and starts them being dragged as copies; ending the drag returns
    // 0 and leaves one create-face undo record.
    MAP_PasteSelection(View(VIEW_TOP));
    EXPECT_EQ(MAP_CountFaces(), 4u);
    EXPECT_TRUE(MAP_GetDragCopies());
    EXPECT_EQ(MAP_EndDrag(), 0);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE));
    // Another program's text on the clipboard pastes nothing.
    QGuiApplication::clipboard()->setText("not a selection");
    MAP_PasteSelection(View(VIEW_TOP));
    EXPECT_EQ(MAP_CountFaces(), 4u);
    // Plain text is ignored quietly: no face is added and no error is reported.
    EXPECT_EQ(ERROR_GetNumErrors(), 0u);
    // Copying nothing empties it.
    MAP_DeselectAllFaces();
    // With nothing selected copying returns false, and the clipboard afterwards holds no text.
    EXPECT_FALSE(MAP_CopySelection(View(VIEW_TOP)));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
}

TEST_F(QuarnEdEditing, TheLightPagesEditEverySelectedLightOfTheFamily)
{
    // The light property pages must be registered before the thing sheet can show them.
    LIGHT_RegisterPropertyPages();
    CLightObject* lights[2];
    for (CLightObject*& light : lights) {
        // Both lights are selected, so the sheet edits them together.
        light = dynamic_cast<CLightObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("LightObject")));
        light->selected = 1;
    }
    lights[0]->intensity = 1.0f;
    lights[1]->intensity = 2.0f;
    lights[1]->lightRadius = 50.0f;
    TEST_OnModal([](QWidget* modal) {
        auto* sheet = dynamic_cast<CPropertySheet*>(modal);
        ASSERT_NE(sheet, nullptr);
        sheet->ShowPage(2);
        QWidget* page = sheet->Page(2);
        EXPECT_EQ(Find<QLabel>(page, 1206)->text(), "Intensity:");
        EXPECT_EQ(Find<QLineEdit>(page, 1189)->text(), "1.0000");
        EXPECT_EQ(Find<QLineEdit>(page, 1192)->text(), ""); // the lights differ
        EXPECT_EQ(Find<QLineEdit>(page, 1193)->text(), "");
        EXPECT_TRUE(Find<QLineEdit>(page, 1197)->isReadOnly()); // no cone here
        // ++0.5 adds 0.5 to each light's own value instead of setting one: 1 becomes 1.5 and 2
        // becomes 2.5, while the untouched radius stays 50 on lights[1].
        Find<QLineEdit>(page, 1192)->setText("++0.5");
        Press(sheet, DLG_IDOK);
    });
    WINGDI_CreateThingEditDialog(nullptr);
    EXPECT_EQ(lights[0]->intensity, 1.5f);
    EXPECT_EQ(lights[1]->intensity, 2.5f);
    EXPECT_EQ(lights[1]->lightRadius, 50.0f);
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
}

TEST_F(QuarnEdEditing, TheCoronaPageSetsColourAndAlphaOnlyWhenAllFourAreTyped)
{
    LIGHT_RegisterPropertyPages();
    CCoronaObject* coronas[2];
    for (CCoronaObject*& corona : coronas) {
        corona = dynamic_cast<CCoronaObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("CoronaObject")));
        ASSERT_NE(corona, nullptr);
        corona->selected = 1;
    }
    // coronas[0] keeps the colour it was created with, 0xFFFFFFFF as the first rows expect, and
    // coronas[1] gets a different one, so the fields start empty.
    coronas[1]->color = 0x80102030;
    // Shown fields (red, green, blue, alpha), then what is typed into them.
    // A channel outside a byte is refused: the sheet stays up, says so, and
    // Cancel then closes it with nothing changed.
    const struct {
        const char* shown[4];
        const char* typed[4];
        uint32_t expected[2];
        const char* refused;
    } steps[] = {
        {{"", "", "", ""}, {"1", "2", "3", ""}, {0xFFFFFFFF, 0x80102030}, ""}, // they differ; one left empty
        {{"", "", "", ""},
         {"300", "2", "3", "64"},
         {0xFFFFFFFF, 0x80102030},
         "Red: 300 is out of range. Red takes a whole number from 0 to 255."},
        {{"", "", "", ""},
         {"1", "2", "3", "x"},
         {0xFFFFFFFF, 0x80102030},
         "Alpha: \"x\" is not a whole number. Alpha takes a whole number from 0 to 255."},
        {{"", "", "", ""}, {"44", "2", "3", "64"}, {0x402C0203, 0x402C0203}, ""},
        {{"44", "2", "3", "64"}, {"0", "255", "16", "255"}, {0xFF00FF10, 0xFF00FF10}, ""},
    };
    // The steps run in order on the same two coronas, so each starts from the colours the step
    // before left.
    for (const auto& step : steps) {
        std::string refused;
        TEST_OnModal([&step, &refused](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_NE(sheet, nullptr);
            sheet->ShowPage(2);
            QWidget* page = sheet->Page(2);
            const char* const labels[4] = {"Red:", "Green:", "Blue:", "Alpha:"};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(Find<QLabel>(page, 1203 + i)->text(), labels[i]);
                EXPECT_EQ(Find<QLineEdit>(page, 1189 + i)->text(), step.shown[i]);
                EXPECT_FALSE(Find<QLineEdit>(page, 1189 + i)->isReadOnly());
                Find<QLineEdit>(page, 1189 + i)->setText(step.typed[i]);
            }
            EXPECT_TRUE(Find<QLineEdit>(page, 1193)->isReadOnly());
            // Earlier messages are cleared so refused holds only what this OK asked.
            UI_ClearAsked();
            Press(sheet, DLG_IDOK);
            // A refused value keeps the sheet open; its messages are collected and Cancel closes
            // it without changes.
            if (sheet->isVisible()) {
                for (const UiAsked& asked : UI_GetAsked())
                    refused += asked.text;
                Press(sheet, DLG_IDCANCEL);
            }
        });
        WINGDI_CreateThingEditDialog(nullptr);
        EXPECT_EQ(refused, step.refused);
        // Typed 44, 2, 3 and 64 give 0x402C0203: alpha 64 (0x40) in the top byte, then red 44
        // (0x2C), green 2 and blue 3; with the alpha field empty, as in the first step, nothing is
        // written.
        EXPECT_EQ(coronas[0]->color, step.expected[0]);
        EXPECT_EQ(coronas[1]->color, step.expected[1]);
    }
}

TEST_F(QuarnEdEditing, RunMapStopsAtTheProblemCheckWhenAskedTo)
{
    // A camera and a floor with no player start; the scripted answers give Yes to looking at the
    // problems and OK to the message that follows.
    MAP_CreateEditorCamera();
    AddFloor(0, 0); // no player start
    UI_ScriptAnswers({{UiQuestion::MessageBox, IDYES, {}}, {UiQuestion::MessageBox, IDOK, {}}});
    // The run's console output is captured and dropped to keep it out of the test log.
    testing::internal::CaptureStdout();
    RUNMAP_RunMap();
    testing::internal::GetCapturedStdout();
    // Exactly two questions are asked, and answering Yes leaves the editor in things mode.
    ASSERT_EQ(UI_GetAsked().size(), 2u);
    EXPECT_EQ(UI_GetAsked()[0].text, "Some problems were found with the map. Do you want to look at them now?");
    EXPECT_EQ(UI_GetAsked()[0].flags, unsigned(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_EQ(UI_GetAsked()[1].text, "No player start found!");
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_THINGS);
}

} // namespace
