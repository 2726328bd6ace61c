// The face edit sheet over one face or several: shown values, mixed fields,
// the lightmap rule of the flags, the captions of the action's arguments,
// undo records, and Cancel.
#include "editor/app/editor_dialogs.h"
#include "editor/app/face_edit.h"
#include "editor/model/map_io.h"
#include "mapfile/map_file.h"
#include "tests/editor/app/app_fixture.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

namespace {

class QuarnEdFaceSheet : public EditorAppTest {
protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        m_a = AddFloor(0, 0);
        m_b = AddFloor(128, 0);
        WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    }

    // Opens the sheet, lets act fill it, and presses OK (or Cancel).
    void Sheet(const std::function<void(CPropertySheet*)>& act, bool ok = true)
    {
        TEST_OnModal([&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_NE(sheet, nullptr);
            m_caption = sheet->windowTitle().toStdString();
            act(sheet);
            if (ok)
                Press(sheet, DLG_IDOK);
            else
                Press(sheet, DLG_IDCANCEL);
        });
        WINGDI_CreateFaceEditDialog(View(VIEW_TOP));
    }

    static QWidget* Page(CPropertySheet* sheet, int index)
    {
        sheet->ShowPage(index);
        return sheet->Page(index);
    }

    uint32_t m_a = 0, m_b = 0;
    std::string m_caption;
    TempFolder m_folder;
};

} // namespace

TEST_F(QuarnEdFaceSheet, OneFaceShowsItsValuesAndOkKeepsThem)
{
    MAP_GetFace(m_b)->props.rotation = 45.0f;
    MAP_SetHighlightedFace(MAP_GetFace(m_b));
    FaceProperties before = MAP_GetFace(m_b)->props;
    Sheet([](CPropertySheet* sheet) {
        QWidget* page = sheet->Page(0);
        EXPECT_EQ(Find<QLineEdit>(page, 1016)->text(), "45.0000");
        EXPECT_EQ(Find<QLineEdit>(page, 1017)->text(), "0.2500");
        EXPECT_EQ(Find<QLineEdit>(page, 1062)->text(), "255");
        EXPECT_EQ(Find<QCheckBox>(page, 1070)->checkState(), Qt::Unchecked);
        EXPECT_EQ(Find<QComboBox>(page, 1125)->currentIndex(), 0);
        AppearanceValues values;
        ASSERT_TRUE(FACEEDIT_GetAppearance(values));
        EXPECT_TRUE(values.rotation.set);
        EXPECT_EQ(values.rotation.value, 45.0f);
        EXPECT_EQ(FACEEDIT_GetEditList(), std::vector<uint32_t>{1});
    });
    EXPECT_EQ(m_caption, "Edit Face 1");
    EXPECT_EQ(MAP_GetFace(m_b)->props.rotation, 45.0f);
    EXPECT_EQ(MAP_GetFace(m_b)->props.scaleX, before.scaleX);
    EXPECT_TRUE(WINMAIN_IsMapModified());
    EXPECT_TRUE(FACEEDIT_GetEditList().empty());
    AppearanceValues values;
    EXPECT_FALSE(FACEEDIT_GetAppearance(values));
}

TEST_F(QuarnEdFaceSheet, MixedFieldsStayAsEachFaceHasThem)
{
    MAP_GetFace(m_a)->selected = MAP_GetFace(m_b)->selected = 1;
    MAP_GetFace(m_a)->props.offsetY = 3.0f;
    MAP_GetFace(m_b)->props.offsetY = 7.0f;
    strcpy(MAP_GetFace(m_a)->props.action, "Door");
    strcpy(MAP_GetFace(m_b)->props.action, "Lift");
    MAP_GetFace(m_a)->props.ambientColor = 0xFF102030;
    MAP_GetFace(m_b)->props.ambientColor = 0xFF402030;
    Sheet([](CPropertySheet* sheet) {
        QWidget* appearance = sheet->Page(0);
        EXPECT_EQ(Find<QLineEdit>(appearance, 1018)->text(), ""); // Y offset differs
        EXPECT_EQ(Find<QLineEdit>(appearance, 1001)->text(), "");  // red differs
        EXPECT_EQ(Find<QLineEdit>(appearance, 1002)->text(), "32");
        Find<QLineEdit>(appearance, 1017)->setText("0.5");
        Find<QLineEdit>(appearance, 1004)->setText("44"); // blue, the one channel typed
        QWidget* properties = Page(sheet, 1);
        EXPECT_EQ(Find<QLineEdit>(properties, 1129)->text(), "<various>");
        EXPECT_EQ(Find<QLabel>(properties, 1135)->text(), "Argument 0:");
        Find<QLineEdit>(properties, 1129)->setText("<VARIOUS>");
    });
    EXPECT_EQ(m_caption, "Edit Multiple Faces");
    EXPECT_EQ(MAP_GetFace(m_a)->props.offsetY, 3.0f);
    EXPECT_EQ(MAP_GetFace(m_b)->props.offsetY, 7.0f);
    EXPECT_EQ(MAP_GetFace(m_a)->props.scaleX, 0.5f);
    EXPECT_STREQ(MAP_GetFace(m_a)->props.action, "Door");
    EXPECT_STREQ(MAP_GetFace(m_b)->props.action, "Lift");
    EXPECT_EQ(MAP_GetFace(m_a)->props.ambientColor, 0xFF10202Cu); // each face keeps its own red
    EXPECT_EQ(MAP_GetFace(m_b)->props.ambientColor, 0xFF40202Cu);
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
}

TEST_F(QuarnEdFaceSheet, OnlySomeFlagsPutTheLightmapOutOfDate)
{
    struct Case {
        int box;
        uint32_t bit;
        bool outOfDate;
    };
    for (const Case& c : {Case{1187, FACE_TEXTURE_LOCKED, false}, Case{1144, FACE_DONT_RENDER, true},
                          Case{1219, FACE_LIGHT_CROSS, true}, Case{1222, FACE_DONT_LIGHTMAP, true},
                          Case{1124, FACE_BOUNCE, false}}) {
        WINMAIN_SetLightMapOutOfDate(false);
        MAP_SetHighlightedFace(MAP_GetFace(m_a));
        const int box = c.box;
        Sheet([box](CPropertySheet* sheet) { Find<QCheckBox>(Page(sheet, 1), box)->setCheckState(Qt::Checked); });
        EXPECT_TRUE(MAP_GetFace(m_a)->props.flags & c.bit) << c.box;
        EXPECT_EQ(WINMAIN_IsLightMapOutOfDate(), c.outOfDate) << c.box;
    }
}

TEST_F(QuarnEdFaceSheet, AnActionOfAKnownTypeCaptionsItsArguments)
{
    const std::vector<std::string> files = {
        m_folder.Write("faceactions.txt", "Door : FaceActionObject { arg0label = \"Speed:\" arg1label = \"Wait:\" }").string()};
    OBJECTTYPE_FreeTypes();
    OBJECTTYPE_Construct(&files);
    strcpy(MAP_GetFace(m_a)->props.action, "door");
    MAP_SetHighlightedFace(MAP_GetFace(m_a));
    Sheet([](CPropertySheet* sheet) {
        QWidget* properties = Page(sheet, 1);
        EXPECT_EQ(Find<QLabel>(properties, 1135)->text(), "Speed:");
        EXPECT_EQ(Find<QLabel>(properties, 1136)->text(), "Wait:");
        Find<QLineEdit>(properties, 1129)->setText(""); // clearing the action stores it empty
        Find<QLineEdit>(properties, 1139)->setText("5");
        Find<QPushButton>(properties, 1274)->click(); // next free tag after 5
        EXPECT_EQ(Find<QLineEdit>(properties, 1139)->text(), "6");
        QWidget* shader = Page(sheet, 2);
        Find<QCheckBox>(shader, 1022)->setCheckState(Qt::Checked);
        Find<QLineEdit>(shader, 1177)->setText("255");
    });
    EXPECT_STREQ(MAP_GetFace(m_a)->props.action, "");
    EXPECT_EQ(MAP_GetFace(m_a)->props.tag, 6);
    EXPECT_EQ(MAP_GetFace(m_a)->props.shaderEffects, FACEEFFECT_FOG);
    EXPECT_EQ(MAP_GetFace(m_a)->props.fogColor >> 16, 0xFFFFu); // alpha always 255
}

TEST_F(QuarnEdFaceSheet, GroupsEditEveryFaceOfTheirGroupsWithOneUndo)
{
    const uint32_t g1 = MAP_CreateGroup(), g2 = MAP_CreateGroup();
    MAP_GetGroup(g1)->faces = {m_a, m_b};
    MAP_GetGroup(g2)->faces = {m_b};
    WINGDI_SetEditMode(EDITMODE_GROUPS, nullptr, false);
    MAP_GetGroup(g1)->selected = MAP_GetGroup(g2)->selected = 1;
    UNDOREDO_NextAction();
    Sheet([](CPropertySheet*) { EXPECT_EQ(FACEEDIT_GetEditList(), (std::vector<uint32_t>{0, 1, 1})); });
    // A face of two groups is written twice, each with its own record; one
    // Undo takes the whole edit back.
    Sheet([](CPropertySheet* sheet) { Find<QLineEdit>(sheet->Page(0), 1062)->setText("100"); });
    EXPECT_EQ(MAP_GetFace(m_b)->props.light, 100);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_EDIT_FACE));
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_GetFace(m_b)->props.light, 255);
}

TEST_F(QuarnEdFaceSheet, CancelChangesNothing)
{
    MAP_SetHighlightedFace(MAP_GetFace(m_a));
    Sheet([](CPropertySheet* sheet) { Find<QLineEdit>(sheet->Page(0), 1016)->setText("90"); }, false);
    EXPECT_EQ(MAP_GetFace(m_a)->props.rotation, 0.0f);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_NONE));
    EXPECT_FALSE(WINMAIN_IsMapModified());
}

TEST_F(QuarnEdFaceSheet, WithoutAFaceTheSheetIsFatal)
{
    FatalErrorCatcher catcher;
    try {
        WINGDI_CreateFaceEditDialog(View(VIEW_TOP));
        FAIL();
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "WINGDI_CreateFaceEditDialog: Tried to create face edit dialog without a highlighted face!");
    }
}

namespace {

// A corner's texture coordinates on its face.
struct Uv {
    double u, v;
};

// Whether two coordinates show the same texel: equal up to whole repeats.
bool SameTexel(double a, double b)
{
    const double d = a - b;
    return std::fabs(d - std::round(d)) < 1e-4;
}

} // namespace

// What a mapper types into the Appearance page turns the texture on the face
// itself: judged by the corners' texture coordinates in the saved map, the
// ones the game draws the face with, against the same corners before.
TEST_F(QuarnEdFaceSheet, EachAppearanceFieldChangesTheSavedFacesTextureCoordinates)
{
    TEXTURE_AddTexture("wide.png", 128, 64, 128, 64);
    // The floor's corners (0, 0), (0, 64), (64, 64), (64, 0) on x and z, in
    // winding order: each corner's neighbours are the next and the one before.
    const auto saved = [this](const char* name) {
        const std::string path = (m_folder.Path() / name).string();
        testing::internal::CaptureStdout();
        EXPECT_TRUE(MAP_SaveMap(path.c_str(), false));
        testing::internal::GetCapturedStdout();
        std::vector<uint8_t> bytes;
        char message[MAPFILE_MESSAGE_SIZE];
        MapFileData data;
        EXPECT_TRUE(MAPFILE_ReadFile(path.c_str(), bytes, "test", message)) << message;
        EXPECT_EQ(MAPFILE_Parse(bytes.data(), bytes.size(), data, "test", name, message), MapFileResult::Ok) << message;
        std::vector<Uv> corners;
        for (uint32_t index : data.faces.at(0).vertices)
            corners.push_back({data.vertices.at(index).values[0], data.vertices.at(index).values[1]});
        return corners;
    };
    // How the corners' coordinates after the edit follow from those before.
    using Rule = std::function<std::string(const std::vector<Uv>& before, const std::vector<Uv>& after)>;
    const auto across = [](const std::vector<Uv>& c, size_t i) { return Uv{c[i].u - c[0].u, c[i].v - c[0].v}; };
    const auto stretched = [across](double su, double sv) -> Rule {
        return [=](const std::vector<Uv>& before, const std::vector<Uv>& after) -> std::string {
            for (size_t i = 1; i < before.size(); ++i) {
                const Uv b = across(before, i), a = across(after, i);
                if (std::fabs(a.u - b.u * su) > 1e-4 || std::fabs(a.v - b.v * sv) > 1e-4)
                    return "corner " + std::to_string(i) + " lies (" + std::to_string(a.u) + ", " +
                           std::to_string(a.v) + ") from the first on the texture";
            }
            return "";
        };
    };
    // Every corner shows the texel that lay (du, dv) from it before, up to
    // whole repeats: the texture slides the other way, left for a positive
    // du and up for a positive dv as the face is seen.
    const auto slid = [](double du, double dv) -> Rule {
        return [=](const std::vector<Uv>& before, const std::vector<Uv>& after) -> std::string {
            for (size_t i = 0; i < before.size(); ++i) {
                const double u = after[i].u - before[i].u, v = after[i].v - before[i].v;
                if (!SameTexel(u, du) || !SameTexel(v, dv) || std::fabs(u - (after[0].u - before[0].u)) > 1e-4 ||
                    std::fabs(v - (after[0].v - before[0].v)) > 1e-4)
                    return "corner " + std::to_string(i) + " slid by (" + std::to_string(u) + ", " + std::to_string(v) + ")";
            }
            return "";
        };
    };
    // A quarter turn as the Top view shows the floor: its corners run
    // clockwise there (bottom left, top left, top right, bottom right), so
    // turned anticlockwise every corner shows what the next corner of the
    // winding showed, turned clockwise what the one before it showed, all up
    // to the same whole repeats.
    const auto turned = [](bool anticlockwise) -> Rule {
        return [=](const std::vector<Uv>& before, const std::vector<Uv>& after) -> std::string {
            const size_t n = before.size(), step = anticlockwise ? 1 : n - 1;
            const double du = after[0].u - before[step].u, dv = after[0].v - before[step].v;
            bool all = SameTexel(du, 0.0) && SameTexel(dv, 0.0);
            for (size_t i = 0; i < n; ++i)
                all = all && std::fabs(after[i].u - before[(i + step) % n].u - du) < 1e-4 &&
                      std::fabs(after[i].v - before[(i + step) % n].v - dv) < 1e-4;
            return all ? "" : std::string("the corners do not show what the ") + (anticlockwise ? "next" : "previous") +
                                  " corner showed: not turned " + (anticlockwise ? "anticlockwise" : "clockwise");
        };
    };
    // Seen along x: the corners at the same z show the same texel, and one
    // repeat of the texture spans the 64 units of z.
    const Rule alongX = [across](const std::vector<Uv>&, const std::vector<Uv>& after) -> std::string {
        const Uv sameZ = across(after, 3), otherZ = across(after, 1);
        const Uv far = {after[2].u - after[1].u, after[2].v - after[1].v};
        const bool ok = std::fabs(sameZ.u) + std::fabs(sameZ.v) + std::fabs(far.u) + std::fabs(far.v) < 1e-4 &&
                        std::fabs(std::fabs(otherZ.u) - 1.0) < 1e-4 && std::fabs(otherZ.v) < 1e-4;
        return ok ? "" : "not projected along x";
    };
    struct Row {
        const char* what;
        int field;              // the edit typed into, or the box or list clicked
        const char* typed;      // null for a box, or the list's entry
        Rule rule;
    };
    const Row rows[] = {
        {"Rotation 90: a quarter turn anticlockwise, seen from above", 1016, "90", turned(true)},
        {"Rotation -90: a quarter turn clockwise", 1016, "-90", turned(false)},
        {"Scale X 2: the texture twice as wide", 1017, "2", stretched(0.5, 1.0)},
        {"Scale Y 0.5: the texture half as high", 1068, "0.5", stretched(1.0, 2.0)},
        {"X offset 16: the texture a quarter to the left", 1066, "16", slid(0.25, 0.0)},
        {"Y offset 16: the texture a quarter up the Top view", 1018, "16", slid(0.0, 0.25)},
        {"Y offset 32: half the texture up", 1018, "32", slid(0.0, 0.5)},
        {"Flip X", 1070, nullptr, stretched(-1.0, 1.0)},
        {"Flip Y", 1071, nullptr, stretched(1.0, -1.0)},
        {"Texture plane ZY axis", 1125, "ZY axis", alongX},
        {"Texture wide.png, twice as wide as high", 1028, "wide.png", stretched(0.5, 1.0)},
    };
    for (const Row& row : rows) {
        EditorFace* face = MAP_GetFace(m_a);
        face->props.scaleX = face->props.scaleY = 1.0f;
        MAP_RefreshFace(face, false);
        const std::vector<Uv> before = saved("before.map");
        MAP_SetHighlightedFace(face);
        Sheet([&row](CPropertySheet* sheet) {
            QWidget* page = sheet->Page(0);
            if (row.field == 1125)
                Find<QComboBox>(page, 1125)->setCurrentText(row.typed);
            else if (!row.typed)
                Find<QCheckBox>(page, row.field)->setCheckState(Qt::Checked);
            else
                Find<QLineEdit>(page, row.field)->setText(row.typed);
        });
        const std::vector<Uv> after = saved("after.map");
        ASSERT_EQ(after.size(), 4u) << row.what;
        EXPECT_EQ(row.rule(before, after), "") << row.what;
        // The next row starts from the face as it was.
        ASSERT_TRUE(UNDOREDO_Undo()) << row.what;
    }
}
