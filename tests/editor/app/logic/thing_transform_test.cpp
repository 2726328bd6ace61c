// The thing sheet (type change, properties, extended pages) and the Scale,
// Rotate and Generate prism dialogs.
#include "core/angle.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/thing_pages.h"
#include "editor/model/light_object.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "tests/editor/app/app_fixture.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Fixture for the thing sheet. Thing makes a placed map object. Sheet opens the sheet modally and
// lets a handler act on it, then records the caption and any refusal text for the checks that run
// once the sheet has closed.
class QuarnEdThings : public EditorAppTest {
protected:
    // Callers pass only type names whose objects are CMapObjects, because the cast result is used
    // at once without a null check.
    CMapObject* Thing(const char* type, float x, float y, float z)
    {
        auto* thing = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
        thing->SetPosition(x, y, z);
        return thing;
    }
    // The sheet worked by act, then OK (or Cancel). A sheet that refuses
    // its OK stays up: what it said is kept and Cancel closes it.
    void Sheet(const std::function<void(CPropertySheet*)>& act, bool ok = true)
    {
        // Cleared first, so an accepted OK leaves it empty; the tests compare it with an empty
        // string for input the sheet accepts.
        m_refused.clear();
        // Registered before the dialog opens, because the modal call blocks and this handler is
        // what ends it by pressing OK or Cancel.
        TEST_OnModal([&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_NE(sheet, nullptr);
            m_caption = sheet->windowTitle().toStdString();
            act(sheet);
            // Drops earlier messages, so only what this OK press raised is gathered if the sheet
            // refuses it.
            UI_ClearAsked();
            Press(sheet, ok ? DLG_IDOK : DLG_IDCANCEL);
            // A refused OK leaves the sheet up. Its messages are joined into m_refused, and Cancel
            // closes the sheet so the modal call below returns either way.
            if (sheet->isVisible()) {
                for (const UiAsked& asked : UI_GetAsked())
                    m_refused += asked.text;
                Press(sheet, DLG_IDCANCEL);
            }
        });
        // Blocks until the handler has closed the sheet; m_caption and m_refused are set by the
        // time it returns.
        WINGDI_CreateThingEditDialog(nullptr);
    }
    // Shows the page before returning it, so the test reads its controls as they stand once that
    // page is current.
    static QWidget* Page(CPropertySheet* sheet, int index)
    {
        sheet->ShowPage(index);
        return sheet->Page(index);
    }
    std::string m_caption;
    std::string m_refused; // what a refused OK said
};

} // namespace

// The stored angles are unsigned units. A typed -90 is kept as the 32-bit wrap of -90 degrees, and
// dividing that by the units per degree reads back as 270.
TEST_F(QuarnEdThings, AnglesShowAsDegreesAndWrapWhenTyped)
{
    CMapObject* thing = Thing("PlayerStart", 1, 2, 3);
    thing->SetYaw(90 * ANGLE_UNITS_PER_DEGREE);
    // The signed product is cast to unsigned, so -45 degrees is stored wrapped; the sheet is
    // expected to show it signed as -45.
    thing->SetPitch(uint32_t(-45 * int32_t(ANGLE_UNITS_PER_DEGREE)));
    MAP_SetHighlightedThing(thing);
    Sheet([](CPropertySheet* sheet) {
        QWidget* page = Page(sheet, 1);
        EXPECT_EQ(Find<QLineEdit>(page, 1101)->text(), "90");
        EXPECT_EQ(Find<QLineEdit>(page, 1102)->text(), "-45");
        EXPECT_EQ(Find<QLineEdit>(page, 1030)->text(), "2.00");
        EXPECT_EQ(Find<QCheckBox>(page, 1103)->checkState(), Qt::Checked); // present on Easy
        Find<QLineEdit>(page, 1101)->setText("-90");
        Find<QCheckBox>(page, 1103)->setCheckState(Qt::Unchecked);
        Find<QLineEdit>(page, 1029)->setText("64");
    });
    EXPECT_EQ(m_caption, "Edit Thing 0");
    EXPECT_EQ(thing->yaw, uint32_t(-90 * int32_t(ANGLE_UNITS_PER_DEGREE)));
    EXPECT_EQ(thing->yaw / ANGLE_UNITS_PER_DEGREE, 270u);
    EXPECT_EQ(thing->placementFlags, THING_NOT_EASY);
    EXPECT_EQ(thing->position[0], 64.0f);
    EXPECT_EQ(thing->position[1], 2.0f);
    // box[0] is 16.16 fixed point, (x - radius) * 65536. Moving x to 64 must move the stored box
    // too, not only the position.
    EXPECT_EQ(thing->box[0], int32_t((64.0f - thing->radius) * 65536.0f));
}

// The two things' flags differ, so the shared box shows partially checked and OK leaves each
// thing's own bit. The box set to unchecked adds the not-score-attack flag to both: a keeps
// DORMANT and gains it, b gains only it.
TEST_F(QuarnEdThings, IndeterminateBoxesLeaveEachThingsBit)
{
    CMapObject* a = Thing("PlayerStart", 0, 0, 0);
    CMapObject* b = Thing("PlayerStart", 0, 0, 0);
    a->placementFlags = THING_DORMANT;
    a->selected = b->selected = 1;
    Sheet([](CPropertySheet* sheet) {
        QWidget* page = Page(sheet, 1);
        EXPECT_EQ(Find<QCheckBox>(page, 1263)->checkState(), Qt::PartiallyChecked);
        Find<QCheckBox>(page, 1246)->setCheckState(Qt::Unchecked); // absent in Score attack
    });
    EXPECT_EQ(m_caption, "Edit Multiple Things");
    EXPECT_EQ(a->placementFlags, THING_DORMANT | THING_NOT_SCORE_ATTACK);
    EXPECT_EQ(b->placementFlags, THING_NOT_SCORE_ATTACK);
}

// Types are rebuilt from a temporary file that adds Lamp, derived from SpotLight, and Crate, each
// with a display name and category. Choosing "Desk lamp" and pressing OK turns the thing into a
// Lamp. Its tag, selection and position carry over, and both the light map and the map are marked
// stale.
TEST_F(QuarnEdThings, TheTypePageReplacesTheThings)
{
    TempFolder folder;
    const std::vector<std::string> files = {
        folder.Write("lights.txt", "Lamp : SpotLight { displayname = \"Desk lamp\" editorcategory = \"Lights\" }\n"
                                   "Crate : MapObject { displayname = \"Crate\" editorcategory = \"Props\" }")
            .string()};
    // After the rebuild, LightObject is still found, alongside the file's two types.
    OBJECTTYPE_FreeTypes();
    OBJECTTYPE_Construct(&files);
    CMapObject* thing = Thing("LightObject", 8, 16, 24);
    thing->tag = 7;
    thing->selected = 1;
    Sheet([](CPropertySheet* sheet) {
        auto* tree = Find<QTreeWidget>(Page(sheet, 0), 1097);
        EXPECT_EQ(tree->findItems("Props", Qt::MatchExactly).size(), 1);
        const QList<QTreeWidgetItem*> items = tree->findItems("Desk lamp", Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        tree->setCurrentItem(items[0]);
    });
    // Object 0 is read afresh rather than through the earlier pointer, and its type name is
    // checked to be Lamp.
    auto* changed = dynamic_cast<CMapObject*>(OBJECT_GetObject(0));
    ASSERT_NE(changed, nullptr);
    EXPECT_STREQ(changed->typeName, "Lamp");
    EXPECT_EQ(changed->tag, 7);
    EXPECT_EQ(changed->selected, 1);
    EXPECT_EQ(changed->position[2], 24.0f);
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
    EXPECT_TRUE(WINMAIN_IsMapModified());
    // Opened again, the tree shows the things' type selected.
    Sheet([](CPropertySheet* sheet) {
        auto* tree = Find<QTreeWidget>(Page(sheet, 0), 1097);
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_EQ(tree->currentItem()->text(0), "Desk lamp");
    }, false);
}

// The spawn tag accepts whole numbers from 0 to 65535. 70000, -5 and 1.5 are each refused with
// their own reason and leave 9 stored. 12 is stored. An empty field is accepted and leaves 12.
TEST_F(QuarnEdThings, ExtendedPagesByType)
{
    CMapObject* spawner = Thing("SpawnerObject", 0, 0, 0);
    MAP_SetHighlightedThing(spawner);
    struct Case {
        const char* typed;
        const char* refused; // what OK says, or nothing: it closes the sheet
        uint16_t stored;
    };
    dynamic_cast<CSpawnerObject*>(spawner)->spawnTag = 9;
    // Every refusal is its specific reason followed by a space and this sentence, which is how the
    // expected text is built below.
    const char* const takes = "Spawn tag takes a whole number from 0 to 65535.";
    for (const Case& c : {Case{"70000", "Spawn tag: 70000 is out of range.", 9},
                          Case{"-5", "Spawn tag: -5 is out of range.", 9},
                          Case{"1.5", "Spawn tag: \"1.5\" is not a whole number.", 9}, Case{"12", "", 12},
                          Case{"", "", 12}}) {
        // Copied to a local so the lambda captures the pointer by value.
        const char* typed = c.typed;
        Sheet([typed](CPropertySheet* sheet) {
            QWidget* page = Page(sheet, 2);
            EXPECT_EQ(Find<QGroupBox>(page, 1202)->title(), "SpawnerObject");
            EXPECT_EQ(Find<QLabel>(page, 1203)->text(), "Spawn tag:");
            EXPECT_FALSE(Find<QCheckBox>(page, 1022)->isEnabled());
            Find<QLineEdit>(page, 1189)->setText(typed);
        });
        EXPECT_EQ(dynamic_cast<CSpawnerObject*>(spawner)->spawnTag, c.stored) << c.typed;
        // An empty refusal in a case means OK closed the sheet and nothing was said.
        EXPECT_EQ(m_refused, c.refused[0] ? std::string(c.refused) + " " + takes : "") << c.typed;
    }

    // A new sentry has cosine z on; the page shows and edits its fields.
    MAP_SetHighlightedThing(nullptr);
    // The highlight was cleared just above, so this sheet works on the selected sentry. Combo
    // index 2 is expected to become angleAdjustment 2, and the typed 12 becomes amplitude[1].
    auto* sentry = dynamic_cast<CSentryObject*>(Thing("SentryObject", 0, 0, 0));
    sentry->selected = 1;
    Sheet([](CPropertySheet* sheet) {
        QWidget* page = Page(sheet, 2);
        EXPECT_EQ(Find<QCheckBox>(page, 1024)->checkState(), Qt::Checked);
        EXPECT_EQ(Find<QCheckBox>(page, 1022)->checkState(), Qt::Unchecked);
        EXPECT_EQ(Find<QLabel>(page, 1208)->text(), "X Frequency:");
        EXPECT_EQ(Find<QLineEdit>(page, 1197)->text(), "0.00");
        Find<QLineEdit>(page, 1190)->setText("12");
        Find<QComboBox>(page, 1125)->setCurrentIndex(2);
    });
    EXPECT_EQ(sentry->amplitude[1], 12);
    EXPECT_EQ(sentry->angleAdjustment, 2u);

    // Things of two types: the common page runs, under its own caption.
    sentry->selected = 0;
    // The sentry is deselected, leaving a PlayerStart and a spawner selected. With mixed types the
    // page shows the common caption, and its field is read-only.
    Thing("PlayerStart", 0, 0, 0)->selected = 1;
    Thing("SpawnerObject", 0, 0, 0)->selected = 1;
    Sheet([](CPropertySheet* sheet) {
        QWidget* page = Page(sheet, 2);
        EXPECT_EQ(Find<QGroupBox>(page, 1202)->title(), "Multiple types selected");
        EXPECT_TRUE(Find<QLineEdit>(page, 1189)->isReadOnly());
    });
}

// A type chosen on the Type page shows its own fields on the Extended
// Properties page at once, whether that page was looked at before or not;
// OK changes the type and sets what was typed there, Cancel neither.
TEST_F(QuarnEdThings, TheExtendedPageFollowsTheTypeChosen)
{
    // Runs before any sheet opens, so the light types have their property pages registered when a
    // light type is chosen.
    LIGHT_RegisterPropertyPages(); // as the editor does at start
    // The sheet's pages as a person reaches them: a tab clicked, a type
    // clicked in the tree (its category opened first).
    auto showTab = [](CPropertySheet* sheet, int index) {
        QTabBar* tabs = sheet->Tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
        EXPECT_EQ(sheet->Tabs()->currentIndex(), index);
        return sheet->Page(index);
    };
    // The category is expanded and the item scrolled into view first; otherwise visualItemRect
    // would not give a visible spot to click.
    auto chooseType = [](CPropertySheet* sheet, const char* name) {
        auto* tree = Find<QTreeWidget>(sheet->Page(0), 1097);
        const QList<QTreeWidgetItem*> items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << name;
        tree->expandItem(items[0]->parent());
        tree->scrollToItem(items[0]);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(items[0]).center());
        ASSERT_EQ(tree->currentItem(), items[0]) << name;
    };
    // Each case gives a type, whether the Extended page was shown before the choice, OK or Cancel,
    // and label captions keyed by control id.
    const struct {
        const char* type;
        bool extendedSeenFirst; // the page was shown before the choice
        bool ok;
        std::vector<std::pair<int, const char*>> captions;
    } cases[] = {
        {"LightObject", false, true, {{1203, "Red:"}, {1206, "Intensity:"}, {1207, "Radius:"}, {1213, "Fade type:"}}},
        {"SpotLight", true, true, {{1203, "Red:"}, {1208, "Inner:"}, {1209, "Outer:"}}},
        {"DynamicLight", true, false, {{1203, "Red:"}, {1210, "Script:"}}},
    };
    for (const auto& c : cases) {
        // Each case starts from a single PlayerStart, so object 0 afterwards is that thing or the
        // thing that replaced it.
        OBJECT_DeleteAllObjects();
        CMapObject* start = Thing("PlayerStart", 8, 0, 8);
        MAP_SetHighlightedThing(start);
        Sheet(
            [&](CPropertySheet* sheet) {
                // Showing the Extended page first makes it show PlayerStart. The later checks then
                // prove the page switched to the chosen type instead of keeping the old one.
                if (c.extendedSeenFirst) {
                    QWidget* page = showTab(sheet, 2);
                    EXPECT_EQ(Find<QGroupBox>(page, 1202)->title(), "PlayerStart") << c.type;
                    showTab(sheet, 0);
                }
                chooseType(sheet, c.type);
                QWidget* page = showTab(sheet, 2);
                // A short wait lets the layout settle before the page is grabbed and saved as a
                // picture, one per type, under the build folder.
                QTest::qWait(20); // the page's layout, before its picture
                page->grab().save(QString(QUARN_BUILD_DIR "/tests/quarned-thing-extended-") + c.type + ".png");
                EXPECT_EQ(Find<QGroupBox>(page, 1202)->title().toStdString(), c.type)
                    << "the Extended Properties page still shows the thing's old type";
                for (const auto& [id, caption] : c.captions)
                    EXPECT_EQ(Find<QLabel>(page, id)->text().toStdString(), caption) << c.type << " caption " << id;
                // The first field must be editable for each light type. 0.5 typed there is
                // expected as the light's red after OK.
                QLineEdit* first = Find<QLineEdit>(page, 1189);
                EXPECT_FALSE(first->isReadOnly()) << c.type;
                first->setText("0.5");
            },
            c.ok);
        auto* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(0));
        ASSERT_NE(thing, nullptr) << c.type;
        // With Cancel the type stays PlayerStart. The red check below is then skipped, because
        // that thing is not a CLightObject.
        EXPECT_STREQ(thing->typeName, c.ok ? c.type : "PlayerStart");
        if (auto* light = dynamic_cast<CLightObject*>(thing)) {
            EXPECT_FLOAT_EQ(light->red, 0.5f) << c.type << ": the red typed on the page";
        }
    }
}

namespace {

// Fixture whose Amount helper types a value into a one-field transform dialog, presses OK, and
// returns the text of any message that appeared.
class QuarnEdTransforms : public EditorAppTest {
protected:
    // The amount typed and OK pressed; what the message over the dialog
    // said, if one came (the dialog is then cancelled).
    std::string Amount(const std::function<void(QWidget*)>& open, const char* amount, QWidget* parent = nullptr)
    {
        const std::string text = amount;
        UI_ClearAsked();
        // Message boxes are answered OK by script, so a refusal does not block; each message is
        // still recorded and read after the dialog closes.
        UI_ScriptAnswers({{UiQuestion::MessageBox, IDOK, {}}});
        TEST_OnModal([&text](QWidget* dialog) {
            QLineEdit* edit = dialog->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(text));
            Press(dialog, DLG_IDOK);
            // A refused amount leaves the dialog as the active modal widget; Cancel then closes it
            // so the opening call returns.
            if (QApplication::activeModalWidget() == dialog) // refused: still open
                Press(dialog, DLG_IDCANCEL);
        });
        open(parent);
        std::string said;
        for (const UiAsked& asked : UI_GetAsked())
            said += asked.text;
        // Scripted answers end here, so later dialogs in the test are not answered by them.
        UI_StopScripting();
        return said;
    }
};

} // namespace

// The centre of x = 0 and x = 10 is 5. Scaling by 2 gives (0 - 5) * 2 + 5 = -5 and (10 - 5) * 2 +
// 5 = 15.
TEST_F(QuarnEdTransforms, ScaleAboutTheCentreAndSharedVerticesOnce)
{
    const uint32_t a = AddVertex(0, 0, 0), b = AddVertex(10, 0, 0);
    MAP_GetVertex(a)->selected = MAP_GetVertex(b)->selected = 1;
    Amount(DIALOG_Scale, "2");
    EXPECT_EQ(MAP_GetVertex(a)->x, -5);
    EXPECT_EQ(MAP_GetVertex(b)->x, 15);
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());

    // Two selected faces sharing an edge: the centre counts the shared
    // vertices twice, and each vertex moves once.
    const uint32_t f1 = AddFace({{0, 0, 0}, {0, 0, 64}, {64, 0, 64}});
    EditorFace* face1 = MAP_GetFace(f1);
    // Face 1's corners (0,0,64) and (64,0,64) are reused by face 2, together with a new vertex at
    // z = 128.
    const uint32_t shared[2] = {face1->vertices[1], face1->vertices[2]};
    const uint32_t extra = AddVertex(0, 0, 128);
    const uint32_t f2 = MAP_CreateFace();
    MAP_InitFace(MAP_GetFace(f2));
    MAP_GetFace(f2)->vertices = {shared[0], extra, shared[1]};
    MAP_UpdateFaceGeometry(MAP_GetFace(f2));
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetFace(f1)->selected = MAP_GetFace(f2)->selected = 1;
    // Centre x: (0 + 0 + 64 + 0 + 0 + 64) / 6 = 21.33; z: (0 + 64 + 64 + 64 + 128 + 64) / 6 = 64.
    Amount(DIALOG_Scale, "2");
    // (64 - 21.33) * 2 + 21.33 = 106.67, truncated to 106 by the int16_t cast. In z, 64 stays at
    // 64 and 128 becomes (128 - 64) * 2 + 64 = 192, so each shared vertex moved exactly once.
    EXPECT_EQ(MAP_GetVertex(shared[1])->x, int16_t((64.0f - 128.0f / 6.0f) * 2.0f + 128.0f / 6.0f));
    EXPECT_EQ(MAP_GetVertex(shared[1])->z, 64);
    EXPECT_EQ(MAP_GetVertex(extra)->z, 192);
}

TEST_F(QuarnEdTransforms, NothingSelectedIsReportedAndWhatTheMapCannotHoldIsRefused)
{
    // With nothing selected, scaling logs exactly this one error.
    Amount(DIALOG_Scale, "2");
    ASSERT_EQ(ERROR_GetNumErrors(), 1u);
    EXPECT_STREQ(ERROR_GetError(0), "wingdi_ScaleProc: Tried to scale without an object being selected!");
    // Scaled by 10 two vertices near the map's edges would stand beyond
    // them: the dialog says so, and neither moves.
    const uint32_t a = AddVertex(-30000, 0, 0), b = AddVertex(30000, 0, 5);
    MAP_GetVertex(a)->selected = MAP_GetVertex(b)->selected = 1;
    const char* const takes = " Amount takes a number from 0.01 to 100.";
    const std::string beyond = " would take the selection beyond the edge of the map.";
    EXPECT_EQ(Amount(DIALOG_Scale, "10"), "Amount: 10" + beyond + takes);
    EXPECT_EQ(Amount(DIALOG_Scale, "nan"), std::string("Amount: \"nan\" is not a number.") + takes);
    EXPECT_EQ(MAP_GetVertex(a)->x, -30000);
    EXPECT_EQ(MAP_GetVertex(b)->x, 30000);
    // No undo step is recorded for the refused scales.
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_NONE));

    // A face of 17 units scaled by 0.01 would have its corners at one
    // place; by 0.2 (three units a side) it keeps its shape.
    MAP_GetVertex(a)->selected = MAP_GetVertex(b)->selected = 0;
    // The centre is 8.5. Scaling by 0.01 gives corners at 8.415 and 8.585, both of which land on
    // 8, so the corners would meet. Scaling by 0.2 keeps about three units between them.
    const uint32_t floor = AddFace({{0, 0, 0}, {0, 0, 17}, {17, 0, 17}, {17, 0, 0}});
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetFace(floor)->selected = 1;
    // A copy is taken before scaling, so its position can be compared afterwards.
    const EditorVertex corner = *MAP_GetVertex(MAP_GetFace(floor)->vertices[2]);
    EXPECT_EQ(Amount(DIALOG_Scale, "0.01"), "Amount: 0.01 would bring two corners of face " + std::to_string(floor) +
                                                " together." + takes);
    EXPECT_EQ(MAP_GetVertex(MAP_GetFace(floor)->vertices[2])->x, corner.x);
    EXPECT_EQ(Amount(DIALOG_Scale, "0.2"), "");
    EXPECT_NE(MAP_GetVertex(MAP_GetFace(floor)->vertices[2])->x, corner.x);

    // A thing scaled beyond the map's edge is refused as well.
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    // The centre is x = 10000. Scaling by 4 would put far at (20000 - 10000) * 4 + 10000 = 50000,
    // past the edge the message names.
    auto* far = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
    auto* near = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
    ASSERT_TRUE(far && near);
    far->SetPosition(20000, 0, 0);
    near->SetPosition(0, 0, 0);
    far->selected = near->selected = 1;
    EXPECT_EQ(Amount(DIALOG_Scale, "4"), "Amount: 4" + beyond + takes);
    EXPECT_EQ(far->position[0], 20000.0f);
}

TEST_F(QuarnEdTransforms, RotateTurnsInTheViewsPlane)
{
    const uint32_t a = AddVertex(10, 5, 0), b = AddVertex(-10, 5, 0);
    MAP_GetVertex(a)->selected = MAP_GetVertex(b)->selected = 1;
    // In the Top view, turning 90 degrees about the centre (0, 0) takes (10, z 0) to (0, z 10) and
    // (-10, z 0) to z -10. y is outside the view's plane and stays 5.
    Amount(DIALOG_Rotate, "90", View(VIEW_TOP)); // about (0, 0) in X and Z
    EXPECT_EQ(MAP_GetVertex(a)->x, 0);
    EXPECT_EQ(MAP_GetVertex(a)->z, 10);
    EXPECT_EQ(MAP_GetVertex(b)->z, -10);
    EXPECT_EQ(MAP_GetVertex(a)->y, 5);
}

TEST_F(QuarnEdTransforms, PrismRingsStepWholeDegrees)
{
    // Fills in sides, radius and height, clicks one button when inwards is false, then runs the
    // prism dialog over the Top view and returns every message shown.
    auto prism = [this](const char* sides, bool inwards, const char* radius = "100", const char* height = "32.6") {
        std::vector<std::string> messages;
        MAP_ClearAllCreationPoints();
        UI_ScriptAnswers({{UiQuestion::MessageBox, IDOK, {}}});
        TEST_OnModal([&](QWidget* dialog) {
            DLG_Find<QLineEdit>(dialog, 1225)->setText(sides);
            DLG_Find<QLineEdit>(dialog, 1228)->setText(radius);
            DLG_Find<QLineEdit>(dialog, 1229)->setText(height);
            if (!inwards)
                DLG_Find<QAbstractButton>(dialog, 1227)->click();
            Press(dialog, DLG_IDOK);
            if (QApplication::activeModalWidget() == dialog) // refused: still open
                Press(dialog, DLG_IDCANCEL);
        });
        UI_ClearAsked();
        DIALOG_GeneratePrism(View(VIEW_TOP));
        for (const UiAsked& asked : UI_GetAsked())
            messages.push_back(asked.text);
        UI_StopScripting();
        return messages;
    };
    const std::string sides = " Num. sides takes a whole number from 3 to 126.";
    EXPECT_EQ(prism("2", true), std::vector<std::string>{"Num. sides: 2 is out of range." + sides});
    EXPECT_TRUE(MAP_GetPrismPoints(0).empty());
    // 127 sides and their two caps would make a group of 129 faces.
    EXPECT_EQ(prism("127", true), std::vector<std::string>{"Num. sides: 127 is out of range." + sides});
    EXPECT_TRUE(prism("3", true).empty());
    const std::vector<EditorVertex>& base = MAP_GetPrismPoints(0);
    ASSERT_EQ(base.size(), 3u);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_CREATE_PRISMS);
    // The Top view's middle is the centre; the second point lies +120 degrees on.
    const int cx = (WINGDI_ScreenToWorldX(View(VIEW_TOP), 0) + WINGDI_ScreenToWorldX(View(VIEW_TOP), 400)) / 2;
    // Point i lies at i times the whole-degree step. With 3 sides the step is 120, so point 0 is
    // at cos 0, i.e. cx + 100.
    EXPECT_EQ(base[0].x, int16_t(float(cx) + 100.0f * ANGLE_Cos(0)));
    EXPECT_EQ(base[1].x, int16_t(float(cx) + 100.0f * ANGLE_Cos(120 * ANGLE_UNITS_PER_DEGREE)));
    const std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
    ASSERT_EQ(top.size(), 3u);
    // The top ring sits the height above the base, with 32.6 rounded to 33.
    EXPECT_EQ(top[0].y - base[0].y, 33); // 32.6 rounded, on the Top view's depth axis
    prism("3", false);
    // Outwards reverses the step, so the second point is at -120 degrees and its z falls below the
    // first point's.
    EXPECT_EQ(MAP_GetPrismPoints(0)[1].z - MAP_GetPrismPoints(0)[0].z < 0, true); // -120 degrees
    prism("7", true);
    // 360 / 7 = 51.4, taken as whole 51-degree steps.
    EXPECT_EQ(MAP_GetPrismPoints(0).size(), 7u); // 51-degree steps
    // What the map cannot hold is refused, and no ring is laid out.
    EXPECT_EQ(prism("5", true, "nan", "64"),
              std::vector<std::string>{"Radius: \"nan\" is not a number. Radius takes a number from 1 to 32767."});
    EXPECT_EQ(prism("5", true, "64", "1e9"),
              std::vector<std::string>{"Height: 1e9 is out of range. Height takes a number from 1 to 32767."});
    // The refused radius and height leave no ring laid out.
    EXPECT_TRUE(MAP_GetPrismPoints(0).empty());
}
