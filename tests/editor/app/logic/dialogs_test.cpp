// The small dialogs: Map Properties, Tip of the Day, Errors, Find, the vertex
// and zone dialogs, the texture chooser and the settings sheet.
#include "core/config_file.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/texture_selection.h"
#include "tests/editor/app/app_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Fixture for the dialog tests: Run drives one modal dialog from opening to closing, and m_title
// keeps the last dialog's window title so a test can check it after the dialog is gone.
class QuarnEdDialogs : public EditorAppTest {
protected:
    // Opens a dialog with open(), acts on it and presses a button.
    void Run(const std::function<void()>& open, const std::function<void(QWidget*)>& act, int button = DLG_IDOK)
    {
        // The handler is registered before open() is called because the dialog runs modally, and
        // open() returns only once the handler's button press closes it; capturing by reference
        // works because the handler fires inside open() while Run's arguments are still alive.
        TEST_OnModal([&](QWidget* dialog) {
            // Saved before act runs so a test can compare the title after the dialog has closed,
            // as the vertex and zone tests do.
            m_title = dialog->windowTitle().toStdString();
            act(dialog);
            // The button decides whether the dialog applies its fields: DLG_IDOK by default,
            // DLG_IDCANCEL where a test checks that nothing is kept.
            Press(dialog, button);
        });
        open();
    }
    // Both helpers look up a QLineEdit by control id; setText puts the text in as if typed,
    // without key events.
    static void Type(QWidget* dialog, int id, const char* text) { Find<QLineEdit>(dialog, id)->setText(text); }
    static std::string Text(QWidget* dialog, int id) { return Find<QLineEdit>(dialog, id)->text().toStdString(); }

    std::string m_title;
};

} // namespace

// The fields show the map's values; what is typed at the edges of what each
// field takes is stored as typed (every number field's refusals are in
// dialog_refusals_test).
TEST_F(QuarnEdDialogs, MapPropertiesShowAndStoreWhatIsTyped)
{
    // The map's own info is edited in place, so the values set here are what the dialog shows when
    // it opens.
    MapInfo& info = *MAP_GetMapInfo();
    info.fogColor = 0xFF102030;
    info.ambientVolume = 50.0f;
    Run([] { DIALOG_MapProperties(nullptr); },
        [](QWidget* dialog) {
            EXPECT_EQ(Text(dialog, 1252), "50.00");
            // The second byte of fogColor 0xFF102030 is 0x20, shown as 32.
            EXPECT_EQ(Text(dialog, 1134), "32");
            // Five characters are allowed, just enough for the 65535 typed below.
            EXPECT_EQ(Find<QLineEdit>(dialog, 1262)->maxLength(), 5);
            Type(dialog, 1247, "Hall");
            Type(dialog, 1262, "65535");
            Type(dialog, 1273, "0");
            Type(dialog, 1271, "65535");
            Type(dialog, 1252, "100");
            // With 255, 0 and 128 typed into the three colour fields and the top byte 0xFF kept,
            // fogColor becomes 0xFFFF0080.
            Type(dialog, 1177, "255");
            Type(dialog, 1134, "0");
            Type(dialog, 1178, "128");
            Find<QCheckBox>(dialog, 1270)->setChecked(true);
        });
    EXPECT_STREQ(info.name, "Hall");
    EXPECT_EQ(info.parTime, 65535);
    EXPECT_EQ(info.parScore, 0u);
    EXPECT_EQ(info.quickPlayOrder, 65535);
    EXPECT_EQ(info.ambientVolume, 100.0f);
    EXPECT_EQ(info.fogColor, 0xFFFF0080u);
    EXPECT_EQ(info.flags, MAPINFO_NOT_IN_QUICK_PLAY);
    EXPECT_TRUE(WINMAIN_IsMapModified());
    // A second run checks that zero is stored as well, rather than refused or left at 100.
    Run([] { DIALOG_MapProperties(nullptr); }, [](QWidget* dialog) { Type(dialog, 1252, "0"); });
    EXPECT_EQ(info.ambientVolume, 0.0f);
}

TEST_F(QuarnEdDialogs, TipsWrapAndCancelKeepsTheSetting)
{
    TempFolder folder;
    // Settings are loaded from a file in a temporary folder, so the Tip of the Day setting is
    // written there, and CONFIGFILE_Clear at the end drops it.
    CONFIGFILE_Load((folder.Path() / "QuarnEd-test.ini").c_str());
    Run([] { DIALOG_TipOfTheDay(nullptr); },
        [](QWidget* dialog) {
            EXPECT_TRUE(Find<QCheckBox>(dialog, 1232)->isChecked());
            // Clicking Next once per tip takes the dialog all the way round past the last tip.
            for (int i = 0; i < DIALOG_NUM_TIPS; ++i)
                Find<QPushButton>(dialog, 1233)->click();
            Find<QCheckBox>(dialog, 1232)->setChecked(false);
        },
        DLG_IDCANCEL);
    // Cancel discards the unchecked box, so the setting stays on.
    EXPECT_TRUE(SETTINGS_GetTipOfTheDay());
    int before = 0;
    Run([] { DIALOG_TipOfTheDay(nullptr); },
        [&before](QWidget* dialog) {
            // The starting tip is read from the dialog rather than assumed, and Next is clicked
            // until tip 20 is shown.
            before = DIALOG_GetTipIndex();
            if (before != 20)
                for (int i = before; i < 20; ++i)
                    Find<QPushButton>(dialog, 1233)->click();
            Find<QPushButton>(dialog, 1233)->click(); // after tip 20 comes tip 0
            EXPECT_EQ(DIALOG_GetTipIndex(), 0);
            Find<QCheckBox>(dialog, 1232)->setChecked(false);
        });
    // OK applies the unchecked box both to the live setting and to the Settings section of the
    // loaded file, stored as the text false.
    EXPECT_FALSE(SETTINGS_GetTipOfTheDay());
    EXPECT_STREQ(SETTINGS_FindValue("Settings", "TipOfTheDay"), "false");
    CONFIGFILE_Clear();
}

TEST_F(QuarnEdDialogs, ErrorsShowOneLineEach)
{
    // Each non-fatal error is formatted printf-style and kept; the dialog lists them in the order
    // raised, each ending in a newline.
    ERROR_NonFatalError("%s: first", "A");
    ERROR_NonFatalError("%s: second", "B");
    Run([] { DIALOG_Errors(nullptr); },
        [](QWidget* dialog) { EXPECT_EQ(Find<QPlainTextEdit>(dialog, 1123)->toPlainText(), "A: first\nB: second\n"); });
}

TEST_F(QuarnEdDialogs, FindSelectsByTheModesEntries)
{
    // Three floors side by side; a and c get the same texture name in different letter case, and b
    // and c share tag 5.
    const uint32_t a = AddFloor(0, 0), b = AddFloor(64, 0), c = AddFloor(128, 0);
    strcpy(MAP_GetFace(a)->props.texture, "flr_bioblock1.png");
    strcpy(MAP_GetFace(c)->props.texture, "FLR_BIOBLOCK1.PNG");
    MAP_GetFace(b)->props.tag = MAP_GetFace(c)->props.tag = 5;
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    auto selected = [] {
        std::vector<size_t> faces;
        for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
            if (MAP_GetFace(i)->selected)
                faces.push_back(i);
        return faces;
    };
    Run([] { DIALOG_Find(nullptr); },
        [](QWidget* dialog) {
            QComboBox* by = Find<QComboBox>(dialog, 1223);
            ASSERT_EQ(by->count(), 5);
            EXPECT_EQ(by->itemText(3), "Light value");
            by->setCurrentIndex(2);
            Type(dialog, 1224, "Flr_BioBlock1.png");
        });
    EXPECT_EQ(selected(), (std::vector<size_t>{a, c}));
    // Within the selection, by tag 5: only c stays; b, unselected, stays so.
    Run([] { DIALOG_Find(nullptr); },
        [](QWidget* dialog) {
            // Entry 1 with 5 matches by tag, and box 1275 limits the search to the faces already
            // selected, a and c, so b stays unselected.
            Find<QComboBox>(dialog, 1223)->setCurrentIndex(1);
            Type(dialog, 1224, "5");
            Find<QCheckBox>(dialog, 1275)->setChecked(true);
        });
    EXPECT_EQ(selected(), std::vector<size_t>{c});

    // In zones mode entry 2 matches zones by a face they list: zone lists 12 and other lists only
    // b, and only zone is expected to be picked.
    const uint32_t zone = MAP_CreateZone();
    MAP_GetZone(zone)->faces = {a, 12};
    const uint32_t other = MAP_CreateZone();
    MAP_GetZone(other)->faces = {b};
    WINGDI_SetEditMode(EDITMODE_ZONES, nullptr, false);
    Run([] { DIALOG_Find(nullptr); },
        [](QWidget* dialog) {
            Find<QComboBox>(dialog, 1223)->setCurrentIndex(2);
            Type(dialog, 1224, "12");
        });
    EXPECT_EQ(MAP_GetZone(zone)->selected, 1);
    EXPECT_EQ(MAP_GetZone(other)->selected, 0);

    WINGDI_SetEditMode(EDITMODE_LINES, nullptr, false);
    // Lines mode offers no search entries at all.
    Run([] { DIALOG_Find(nullptr); }, [](QWidget* dialog) { EXPECT_EQ(Find<QComboBox>(dialog, 1223)->count(), 0); });
}

// An older map's texture and action names, one byte a letter, are found by
// the letters the mapper sees and types.
TEST_F(QuarnEdDialogs, FindFindsAnOlderMapsNamesByTheirLetters)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(64, 0);
    // The stored names hold each accented letter as a single byte, while the typed text carries
    // each such letter as a two-byte sequence; Find must treat both as the same letters.
    strcpy(MAP_GetFace(a)->props.texture, "caf\xE9.png");
    strcpy(MAP_GetFace(b)->props.action, "Porte_\xE9t\xE9");
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const struct {
        int entry;
        const char* typed;
        uint32_t face;
    } finds[] = {{2, "caf\xC3\xA9.png", a}, {4, "Porte_\xC3\xA9t\xC3\xA9", b}};
    // Each row runs a fresh Find; entry 2 searches textures and entry 4 actions, and the face that
    // doesn't match must stay unselected.
    for (const auto& find : finds) {
        Run([] { DIALOG_Find(nullptr); },
            [&](QWidget* dialog) {
                Find<QComboBox>(dialog, 1223)->setCurrentIndex(find.entry);
                Type(dialog, 1224, find.typed);
            });
        EXPECT_EQ(MAP_GetFace(find.face)->selected, 1) << find.typed;
        EXPECT_EQ(MAP_GetFace(find.face == a ? b : a)->selected, 0) << find.typed;
    }
}

TEST_F(QuarnEdDialogs, VerticesEditTheCoordinatesTheyShare)
{
    // The three vertices share y = 8 but differ in x and z, so only the shared coordinate is
    // filled in and x shows empty.
    const uint32_t v[3] = {AddVertex(1, 8, 3), AddVertex(4, 8, 6), AddVertex(7, 8, 9)};
    for (uint32_t slot : v)
        MAP_GetVertex(slot)->selected = 1;
    // Starts a new undo action so the per-vertex records written by OK form one step that a single
    // Undo reverts.
    UNDOREDO_NextAction();
    Run([] { WINGDI_CreateVertexEditDialog(nullptr); },
        [](QWidget* dialog) {
            EXPECT_EQ(Text(dialog, 1029), "");
            EXPECT_EQ(Text(dialog, 1030), "8");
            Type(dialog, 1030, "-20");
        });
    EXPECT_EQ(m_title, "Edit Multiple Vertices");
    for (uint32_t slot : v)
        EXPECT_EQ(MAP_GetVertex(slot)->y, -20);
    // A field left empty is not applied: each vertex keeps its own x.
    EXPECT_EQ(MAP_GetVertex(v[1])->x, 4);
    // Moving vertices marks the light map out of date, unlike the zone edit below.
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
    ASSERT_TRUE(UNDOREDO_Undo()); // every vertex has its own record, one action
    for (uint32_t slot : v)
        EXPECT_EQ(MAP_GetVertex(slot)->y, 8);
    for (uint32_t slot : v)
        MAP_GetVertex(slot)->selected = 0;
    // With nothing selected the dialog takes the highlighted vertex, and its title names that
    // single vertex; Cancel leaves it untouched.
    MAP_SetHighlightedVertex(int32_t(v[2]));
    Run([] { WINGDI_CreateVertexEditDialog(nullptr); }, [](QWidget*) {}, DLG_IDCANCEL);
    EXPECT_EQ(m_title, "Edit Vertex 2");
}

TEST_F(QuarnEdDialogs, ZonesTakeTypeAndTagWithoutUndo)
{
    // a is selected and b only highlighted, yet the title and the tags show the dialog edits both.
    const uint32_t a = MAP_CreateZone(), b = MAP_CreateZone();
    MAP_GetZone(a)->type = ZONE_SECRET;
    MAP_GetZone(b)->type = ZONE_NORMAL;
    MAP_GetZone(a)->tag = MAP_GetZone(b)->tag = 3;
    MAP_GetZone(a)->selected = 1;
    MAP_SetHighlightedZone(MAP_GetZone(b));
    Run([] { WINGDI_CreateZoneEditDialog(nullptr); },
        [](QWidget* dialog) {
            // The zones' types differ, so the type list has no current entry (-1); both tags are
            // 3, so the tag field shows it.
            EXPECT_EQ(Find<QComboBox>(dialog, 1269)->currentIndex(), -1);
            EXPECT_EQ(Text(dialog, 1267), "3");
            // Button 1274 moves the tag field from 3 to 4 before anything is applied.
            Find<QPushButton>(dialog, 1274)->click();
            EXPECT_EQ(Text(dialog, 1267), "4");
            Type(dialog, 1267, "65535");
        });
    EXPECT_EQ(m_title, "Edit Multiple Zones");
    // The untouched type list leaves each zone its own type, so a stays secret.
    EXPECT_EQ(MAP_GetZone(a)->type, ZONE_SECRET);
    EXPECT_EQ(MAP_GetZone(a)->tag, 65535);
    EXPECT_EQ(MAP_GetZone(b)->tag, 65535);
    // Zone edits write no undo record and leave the light map as it was.
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_NONE));
    EXPECT_FALSE(WINMAIN_IsLightMapOutOfDate());
}

TEST_F(QuarnEdDialogs, TheChooserSelectsTheFieldsTextureAndFiltersUnused)
{
    // The chooser keeps state between openings, so it is reset first; three of the five textures
    // are put on faces so the other two count as unused.
    TEXSEL_Reset();
    for (const char* name : {"a.png", "b.png", "c.png", "wall_biobig04.png", "z.png"})
        TEXTURE_AddTexture(name, 64, 64, 64, 64);
    for (const char* name : {"a.png", "c.png", "z.png"}) {
        const uint32_t face = AddFloor(0, 0);
        MAP_GetFace(face)->texture = TEXTURE_FindTexture(name);
    }
    QLineEdit field;
    // Upper-case text still finds wall_biobig04.png, labelled as the default, so the lookup
    // ignores case.
    field.setText("WALL_BIOBIG04.PNG");
    Run([&field] { DIALOG_ChooseTexture(nullptr, &field); },
        [](QWidget* dialog) {
            EXPECT_EQ(Find<QLabel>(dialog, 1057)->text(), "wall_biobig04.png (default)");
            EXPECT_EQ(Find<QLabel>(dialog, 1058)->text(), "64 x 64");
            QWidget* grid = dialog->findChild<QWidget*>("D3DTextureSelectionWindow");
            ASSERT_NE(grid, nullptr);
            // The texture grid is found by its object name and must have exactly this size.
            EXPECT_EQ(grid->size(), QSize(692, 487));
            // Ticking the box hides unused textures, leaving a, c and z.
            Find<QCheckBox>(dialog, 1022)->setChecked(true);
            EXPECT_EQ(TEXSEL_GetNumShown(), 3);
            // The letter search picks the first shown texture of a letter.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier);
            // Pressing Z selects z.png, and OK writes the chosen name back into the field.
            QApplication::sendEvent(grid, &key);
        });
    EXPECT_EQ(field.text(), "z.png");
    // Hide unused stays set after the dialog closes, so it is turned off here before the chooser
    // is opened again.
    TEXSEL_SetHideUnused(false);
    // An empty field selects nothing, and OK leaves it empty.
    field.clear();
    Run([&field] { DIALOG_ChooseTexture(nullptr, &field); },
        [](QWidget* dialog) { EXPECT_EQ(Find<QLabel>(dialog, 1057)->text(), ""); });
    EXPECT_EQ(field.text(), "");
}

TEST_F(QuarnEdDialogs, SettingsPagesWriteTheFileOncePerAppliedPage)
{
    TempFolder folder;
    // The settings file lives in a temporary folder; its path is kept so the written text can be
    // read back.
    const std::string path = (folder.Path() / "QuarnEd-test.ini").string();
    CONFIGFILE_Load(path.c_str());
    TEST_OnModal([&](QWidget* modal) {
        auto* sheet = dynamic_cast<CPropertySheet*>(modal);
        ASSERT_NE(sheet, nullptr);
        QWidget* defaults = sheet->Page(0);
        // This colour field shows 255 at first; typed 16, 32, 48 and 10 come back as 0x0A102030,
        // the 10 (0x0A) in the top byte.
        EXPECT_EQ(Text(defaults, 1005), "255");
        EXPECT_EQ(Text(defaults, 1092), "0.25");
        Type(defaults, 1001, "16");
        Type(defaults, 1002, "32");
        Type(defaults, 1004, "48");
        Type(defaults, 1005, "10");
        sheet->ShowPage(2);
        QWidget* controls = sheet->Page(2);
        EXPECT_EQ(Text(controls, 1116), "w");
        EXPECT_EQ(Find<QSlider>(controls, 1115)->value(), 8);
        // The slider moved from 8 to 6 comes back as a mouse sensitivity of 1.5.
        Find<QSlider>(controls, 1115)->setValue(6);
        // Key names are stored as key codes: LSHIFT becomes 42 and nokey becomes 0xFFFF.
        Type(controls, 1129, "LSHIFT");
        Type(controls, 1117, "nokey");
        sheet->ShowPage(4);
        EXPECT_EQ(Find<QComboBox>(sheet->Page(4), 1125)->currentText(), "1x");
        // OK is pressed inside the handler; DIALOG_GeneralSettings returns only after it.
        Press(sheet, DLG_IDOK);
    });
    DIALOG_GeneralSettings(nullptr);
    EXPECT_EQ(SETTINGS_GetDefaultVertexColor(), 0x0A102030u);
    EXPECT_FLOAT_EQ(SETTINGS_GetMouseSensitivity(), 1.5f);
    EXPECT_EQ(SETTINGS_GetQuickMoveKey(), 42);
    EXPECT_EQ(SETTINGS_GetBackwardKey(), 0xFFFF);
    const std::string file = TEST_ReadFile(path);
    // The colour is written as eight lower-case hex digits and the sensitivity with two decimals.
    EXPECT_NE(file.find("DefaultVertexColor=0a102030"), std::string::npos);
    EXPECT_NE(file.find("MouseSensitivity=1.50"), std::string::npos);
    CONFIGFILE_Clear();
}

// The Lightmap page's three "Enable" and two "Shadows" boxes each sit in a
// group titled with the kind of light they switch, beside that kind's other
// fields; each box still sets its own setting.
TEST_F(QuarnEdDialogs, TheLightmapPageTitlesItsGroups)
{
    TempFolder folder;
    CONFIGFILE_Load((folder.Path() / "QuarnEd-test.ini").c_str());
    // All five lighting settings start off so that after OK only the two boxes ticked below can be
    // on.
    SETTINGS_SetAmbientOcclusion(false);
    SETTINGS_SetDirectLighting(false);
    SETTINGS_SetDirectLightingShadows(false);
    SETTINGS_SetReflectedLighting(false);
    SETTINGS_SetReflectedLightingShadows(false);
    // Members with a null label are checked only for sitting inside their group, not for their
    // text.
    const struct {
        const char* title;
        std::vector<std::pair<int, const char*>> members; // the group's controls and their labels
    } groups[] = {
        {"Ambient occlusion", {{1238, "Enable"}, {1240, nullptr}, {1241, nullptr}}},
        {"Direct lighting", {{1302, "Enable"}, {1022, "Shadows"}}},
        {"Reflected lighting", {{1303, "Enable"}, {1305, "Shadows"}}},
    };
    TEST_OnModal([&](QWidget* modal) {
        auto* sheet = dynamic_cast<CPropertySheet*>(modal);
        ASSERT_NE(sheet, nullptr);
        QTabBar* tabs = sheet->Tabs()->tabBar();
        ASSERT_EQ(tabs->tabText(4), "Lightmap");
        // The Lightmap tab is opened by a mouse click on its tab rectangle rather than by
        // ShowPage.
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(4).center());
        QWidget* page = sheet->Page(4);
        ASSERT_NE(page, nullptr);
        QTest::qWait(20); // the page's layout, before its picture
        // The sheet's picture is saved under the build folder; the test fails if it can't be
        // written.
        EXPECT_TRUE(sheet->grab().save(QUARN_BUILD_DIR "/tests/quarned-settings-lightmap.png"));
        const QList<QGroupBox*> boxes = page->findChildren<QGroupBox*>();
        // Exactly three group boxes, one for each kind of light.
        ASSERT_EQ(boxes.size(), 3) << "the page's boxes are not grouped by the light they switch";
        for (const auto& group : groups) {
            QGroupBox* box = nullptr;
            // Of boxes sharing a title the last is kept; a title found on none fails that group.
            for (QGroupBox* candidate : boxes)
                if (candidate->title() == group.title)
                    box = candidate;
            ASSERT_NE(box, nullptr) << "no group titled " << group.title;
            for (const auto& [id, label] : group.members) {
                QWidget* member = Find<QWidget>(page, id);
                ASSERT_NE(member, nullptr);
                EXPECT_TRUE(box->isAncestorOf(member)) << id << " is not in the group " << group.title;
                if (label) {
                    EXPECT_EQ(dynamic_cast<QCheckBox*>(member)->text(), label) << id;
                }
            }
        }
        // Reflected shadows and ambient occlusion checked: those two only.
        Find<QCheckBox>(page, 1305)->setChecked(true);
        // Several boxes share the labels Enable and Shadows; ticking just 1305 and 1238 must turn
        // on just their own two settings, as the checks after the sheet closes confirm.
        Find<QCheckBox>(page, 1238)->setChecked(true);
        Press(sheet, DLG_IDOK);
    });
    DIALOG_GeneralSettings(nullptr);
    EXPECT_TRUE(SETTINGS_GetAmbientOcclusion());
    EXPECT_FALSE(SETTINGS_GetDirectLighting());
    EXPECT_FALSE(SETTINGS_GetDirectLightingShadows());
    EXPECT_FALSE(SETTINGS_GetReflectedLighting());
    EXPECT_TRUE(SETTINGS_GetReflectedLightingShadows());
    CONFIGFILE_Clear();
}
