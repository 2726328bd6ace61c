// Every number field of every dialog, typed wrong: a word, a value below
// what the field takes and one above. OK keeps the dialog up on that field
// (its page shown, the field focused, the typed text selected) with a
// message that names the field and says what it takes, and stores nothing:
// the map (or the settings) as before. A value at the edge of what the field
// takes is stored as typed. One table per dialog.
#include "core/config_file.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/thing_pages.h"
#include "editor/model/editor_settings.h"
#include "editor/model/light_object.h"
#include "editor/model/map_io.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"
#include "tests/editor/app/app_fixture.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A wrong value and what the message says of it, after the field's name.
struct Wrong {
    // typed is the text entered into the field. said is the middle of the expected message,
    // between "Name: " and ". Name takes …". For example, Out("-1") on Tag makes Check expect
    // "Tag: -1 is out of range. Tag takes a whole number from 0 to 65535."
    std::string typed, said;
};

// Builds the refusal for text that is not read as a number, with the typed text in quotes. whole
// switches the wording for integer fields. So Word("2.5", true) expects "\"2.5\" is not a whole
// number": a fraction typed into a whole-number field counts as a word, not as out of range.
Wrong Word(const char* typed, bool whole = false)
{
    return {typed, std::string("\"") + typed + "\" is not a " + (whole ? "whole number" : "number")};
}

// The typed text is repeated exactly as typed. "-360.5" must come back as "-360.5 is out of
// range", with no rewriting of the number.
Wrong Out(const char* typed)
{
    return {typed, std::string(typed) + " is out of range"};
}

// A number field: where it is (a sheet's page, or -1 in a plain dialog),
// its name as the dialog labels it and what it takes, the wrong values
// typed, the values inside that OK stores, and what the map or the settings
// then hold of it. A field of angles compares modulo a turn.
struct NumberRow {
    // Index of the sheet's tab that holds the field, or -1 in a plain dialog. It is passed with
    // the dialog to Holder when the field is looked up, and the shown tab is only checked when it
    // is 0 or more.
    int page;
    // Control id of the QLineEdit. The same id recurs across dialogs (1139 is Tag on both the face
    // and the thing sheet), so a row is only meaningful together with its table's dialog.
    int id;
    // Used twice in the expected message (as its opening and before "takes") and in every failure
    // text.
    const char* name;
    const char* takes;
    // Each entry must be refused. Check runs them first, each against a freshly reset model
    // snapshot.
    std::vector<Wrong> wrong;
    // Each entry must be accepted and stored. It is also read with atof to get the number that
    // stored() is compared against.
    std::vector<const char*> inside;
    // Read only after OK has closed the dialog. It returns whatever map or settings value the
    // field writes, converted to double.
    std::function<double()> stored;
    // Zero compares plainly. A positive period reduces the difference with std::remainder. For
    // example, an Angle of 360 stored as 0 gives remainder(0 - 360, 360) = 0, and -90 stored as
    // 270 gives remainder(360, 360) = 0, so both pass.
    double period = 0.0;
    // Done once the dialog is up, before anything is typed (an entry chosen).
    std::function<void(QWidget*)> before = nullptr;
};

// One dialog's checks: how to open it, how to snapshot what it edits, and the rows of its number
// fields.
struct DialogTable {
    // Name of the dialog, as it appears in failure messages.
    const char* dialog;
    // Opens the dialog modally. The callback Type registers with TEST_OnModal does the typing
    // while it is up, and open returns once the dialog has been closed.
    std::function<void()> open;
    // What OK could change, as a text to compare.
    std::function<std::string()> model;
    // Rows are checked in order. Accepted values are not undone, so a later row starts from
    // whatever earlier inside values stored.
    std::vector<NumberRow> rows;
    // Right values typed first into the other fields (page, id, text).
    std::vector<std::tuple<int, int, const char*>> valid = {};
    // Done before each opening, before the model is looked at.
    std::function<void()> reset = [] {};
};

// Fixture shared by every test in this file: one floor face whose index is kept in m_face.
class QuarnEdRefusals : public EditorAppTest {
protected:
    // Light property pages are registered before any sheet opens. A 64-by-64 texture is added and
    // a floor face is made at 0,0; Face() and several tables read that face later.
    void SetUp() override
    {
        EditorAppTest::SetUp();
        LIGHT_RegisterPropertyPages(); // as the editor does at start
        TEXTURE_AddTexture("wall_one.png", 64, 64, 64, 64);
        m_face = AddFloor(0, 0);
    }

    // A field's text typed over as a person does: the old text selected and
    // deleted, the new one typed key by key.
    static void TypeInto(QLineEdit* edit, const std::string& text)
    {
        // Focus comes first so the selection and the key events reach this field.
        edit->setFocus();
        edit->selectAll();
        // Delete removes the selected old text. keyClicks then sends each character as its own key
        // press, so the field sees keystrokes rather than a setText. A field that refuses or cuts
        // characters shows up in Outcome::holds.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
    }

    // What one OK did with the text typed into the row's field.
    struct Outcome {
        // opened means the modal callback ran. stayed means the dialog was still the visible
        // active modal after OK. focused and holds are read only while the dialog is up.
        bool opened = false, stayed = false, focused = false, holds = false;
        // Stays -1 for a plain dialog, which is not a CPropertySheet.
        int shownPage = -1;
        // The texts of every UI question asked, joined with " | ". Two messages, or none,
        // therefore fail the single exact comparison in Check.
        std::string selected, messages;
    };

    // Runs one opening of the dialog. Scripts the answer to the message box, registers the
    // callback that types and presses OK, opens the dialog, then gathers the questions it asked
    // and ends the scripting.
    static Outcome Type(const DialogTable& table, const NumberRow& row, const std::string& typed)
    {
        Outcome outcome;
        // Check also calls reset before taking its snapshot. For inside values, this call is the
        // only reset before opening.
        table.reset();
        UI_ClearAsked();
        // One scripted answer, IDOK for a MessageBox, so a refusal message is dismissed without
        // anyone at the screen.
        UI_ScriptAnswers({{UiQuestion::MessageBox, IDOK, {}}});
        TEST_OnModal([&](QWidget* dialog) {
            outcome.opened = true;
            // Other fields get right values first, so the only wrong text in the dialog is the
            // row's own. A valid entry whose field is not found is skipped.
            for (const auto& [page, id, text] : table.valid)
                if (QLineEdit* edit = Find<QLineEdit>(Holder(dialog, page), id))
                    TypeInto(edit, text);
            // Runs after the valid fields are typed and before the row's field is looked up, so a
            // choice made here (such as Find's combo entry) can change what that field takes.
            if (row.before)
                row.before(dialog);
            // If the field is not found, Cancel lets open() return. holds then stays false, and
            // Check's ASSERT on holds reports it.
            QLineEdit* edit = Find<QLineEdit>(Holder(dialog, row.page), row.id);
            if (!edit) {
                Press(dialog, DLG_IDCANCEL);
                return;
            }
            TypeInto(edit, typed);
            // True only if every typed character ended up in the field. A field that limits its
            // length or characters makes the row fail here, before any message is compared.
            outcome.holds = edit->text().toStdString() == typed;
            // OK takes the focus, as a click on it does.
            if (auto* ok = DLG_Find<QWidget>(dialog, DLG_IDOK))
                ok->setFocus();
            Press(dialog, DLG_IDOK);
            // A refused OK keeps the dialog as the active modal and visible. An accepted OK closes
            // it, so the remaining reads are skipped.
            outcome.stayed = QApplication::activeModalWidget() == dialog && dialog->isVisible();
            if (!outcome.stayed)
                return;
            // Focus, selection and the shown tab are read here, while the dialog is still up,
            // because Cancel below closes it.
            outcome.focused = dialog->focusWidget() == edit;
            outcome.selected = edit->selectedText().toStdString();
            if (auto* sheet = dynamic_cast<CPropertySheet*>(dialog))
                outcome.shownPage = sheet->Tabs()->currentIndex();
            // Cancel closes the dialog so open() returns. Check's model comparison therefore also
            // covers what Cancel leaves behind.
            Press(dialog, DLG_IDCANCEL);
        });
        // The callback registered above runs during this call, and the asked questions are only
        // complete once it returns.
        table.open();
        for (const UiAsked& asked : UI_GetAsked())
            outcome.messages += (outcome.messages.empty() ? "" : " | ") + asked.text;
        // Stops the scripted answers so that later openings and tests get none left over.
        UI_StopScripting();
        return outcome;
    }

    // For each row, every wrong value is tried first, then every inside value. Each try opens the
    // dialog afresh through Type.
    static void Check(const DialogTable& table)
    {
        for (const NumberRow& row : table.rows) {
            const std::string field = std::string(table.dialog) + ", " + row.name;
            for (const Wrong& wrong : row.wrong) {
                // Reset comes before the snapshot so that before matches the state the dialog
                // opens on. Type resets again, which must leave the same state.
                table.reset();
                const std::string before = table.model();
                const Outcome outcome = Type(table, row, wrong.typed);
                const std::string what = field + " typed \"" + wrong.typed + "\"";
                // ASSERT ends the test. A dialog that never opened, or a field that cannot hold
                // the text, would make every later expectation meaningless.
                ASSERT_TRUE(outcome.opened) << table.dialog << " did not open";
                ASSERT_TRUE(outcome.holds) << what << ": the field does not hold what was typed";
                // Example: Light typed "2.5" must produce exactly "Light: \"2.5\" is not a whole
                // number. Light takes a whole number from 0 to 255." with no other message.
                EXPECT_EQ(outcome.messages,
                          std::string(row.name) + ": " + wrong.said + ". " + row.name + " takes " + row.takes + ".")
                    << what << ", then OK";
                EXPECT_TRUE(outcome.stayed) << what << ": OK closed the dialog";
                EXPECT_TRUE(outcome.focused) << what << ": the refused field has no focus after the message";
                EXPECT_EQ(outcome.selected, wrong.typed) << what << ": the refused text is not selected";
                if (row.page >= 0) {
                    EXPECT_EQ(outcome.shownPage, row.page)
                        << what << ": the sheet does not show the refused field's page";
                }
                // The snapshot is taken after the refusal and the Cancel. Any map byte, undo
                // record or modified mark changed by the refused OK fails here.
                EXPECT_TRUE(table.model() == before) << what << ": the refused OK changed what the dialog edits";
            }
            // Inside values change the model on purpose, so no before-snapshot is taken. The model
            // is not restored between them.
            for (const char* inside : row.inside) {
                const std::string what = field + " typed \"" + inside + "\"";
                const Outcome outcome = Type(table, row, inside);
                ASSERT_TRUE(outcome.opened) << table.dialog << " did not open";
                ASSERT_TRUE(outcome.holds) << what << ": the field does not hold what was typed";
                EXPECT_EQ(outcome.messages, "") << what << ", then OK";
                EXPECT_FALSE(outcome.stayed) << what << ": OK did not close the dialog";
                // stored() runs after the dialog has closed, so it reads the value as OK wrote it.
                const double typed = atof(inside), stored = row.stored();
                double apart = stored - typed;
                if (row.period > 0.0)
                    apart = std::remainder(apart, row.period);
                // The tolerance is relative, with a floor of 1e-6. Typed 0.01 allows 1e-6, enough
                // for a float's 0.0099999998. Typed 3.4e38 allows 3.4e32, which absorbs float
                // rounding at that size.
                EXPECT_LE(std::fabs(apart), 1e-6 * std::max(1.0, std::fabs(typed)))
                    << what << ", then OK: stored " << stored;
            }
        }
    }

    // The map as its file would hold it.
    static std::string MapFile()
    {
        // The map goes through export and encoding into bytes, so two states compare byte for
        // byte. A failed export or encode yields "no map: " plus the message instead.
        MapFileData data;
        char message[MAPFILE_MESSAGE_SIZE];
        std::vector<uint8_t> bytes;
        if (!MAP_ExportMapFile(data, false, message) || !MAPFILE_Encode(data, bytes, "test", message))
            return std::string("no map: ") + message;
        return std::string(bytes.begin(), bytes.end());
    }

    // The map, with the undo stack's newest record and the title's marks.
    static std::string MapState()
    {
        // Adds the newest undo record's type, " *" when the map is marked modified, and " +" when
        // the light map is out of date. A refused OK that only pushes an undo record or sets a
        // mark still changes the text.
        return MapFile() + " undo " + std::to_string(UNDOREDO_GetUndoType()) + (WINMAIN_IsMapModified() ? " *" : "") +
               (WINMAIN_IsLightMapOutOfDate() ? " +" : "");
    }

    // EXPECT_NE only records a failure and still returns the null. Callers then ASSERT on their
    // own cast to the specific type.
    static CMapObject* Place(const char* type)
    {
        auto* thing = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
        EXPECT_NE(thing, nullptr) << type;
        return thing;
    }

    // The face is looked up again on every call, so no pointer is held across changes to the map.
    FaceProperties& Face() const { return MAP_GetFace(m_face)->props; }

    uint32_t m_face = 0;
};

} // namespace

// Covers the face sheet's three pages: texture and light on page 0, Tag on page 1, fog on page 2.
TEST_F(QuarnEdRefusals, TheFaceSheet)
{
    // The face is fetched when a value is read, not when the row is built.
    auto face = [this] { return &Face(); };
    // Shift 24 is alpha, 16 red, 8 green and 0 blue. For example, an ambientColor of 0x80FF2000
    // reads red as 0x80FF2000 >> 16 & 0xFF = 255. fog does the same for fogColor.
    auto byte = [face](int shift) { return [face, shift] { return double(face()->ambientColor >> shift & 0xFF); }; };
    auto fog = [face](int shift) { return [face, shift] { return double(face()->fogColor >> shift & 0xFF); }; };
    const char* const whole = "a whole number from 0 to 255";
    // Light also lists "2.5" as a word, so a fraction in this whole-number field must be refused
    // as not a whole number. Each row's inside value is an edge of its range.
    Check({"the face sheet",
           [this] {
               MAP_SetHighlightedFace(MAP_GetFace(m_face));
               WINGDI_CreateFaceEditDialog(View(VIEW_TOP));
           },
           MapState,
           {
               {0, 1016, "Rotation", "a number from -360 to 360", {Word("abc"), Out("-360.5"), Out("361")}, {"360"},
                [face] { return double(face()->rotation); }},
               {0, 1017, "Scale X", "a number from 0.01 to 100", {Word("x1"), Out("0"), Out("101")}, {"0.01"},
                [face] { return double(face()->scaleX); }},
               {0, 1068, "Scale Y", "a number from 0.01 to 100", {Word("big"), Out("-2"), Out("100.5")}, {"100"},
                [face] { return double(face()->scaleY); }},
               {0, 1066, "X offset", "a number from -1024 to 1024", {Word("left"), Out("-1025"), Out("1024.5")},
                {"-1024"}, [face] { return double(face()->offsetX); }},
               {0, 1018, "Y offset", "a number from -1024 to 1024", {Word("up"), Out("-1024.5"), Out("1025")}, {"1024"},
                [face] { return double(face()->offsetY); }},
               {0, 1062, "Light", whole, {Word("abc", true), Out("-1"), Out("999"), Word("2.5", true)}, {"0"},
                [face] { return double(face()->light); }},
               {0, 1005, "Ambient alpha", whole, {Word("a", true), Out("-1"), Out("256")}, {"0"}, byte(24)},
               {0, 1001, "Ambient red", whole, {Word("red", true), Out("-5"), Out("256")}, {"255"}, byte(16)},
               {0, 1002, "Ambient green", whole, {Word("g", true), Out("-1"), Out("300")}, {"0"}, byte(8)},
               {0, 1004, "Ambient blue", whole, {Word("b", true), Out("-1"), Out("256")}, {"255"}, byte(0)},
               {0, 1025, "Friction", "a number from 0 to 12.5", {Word("xyz"), Out("-0.01"), Out("12.51")}, {"12.5"},
                [face] { return double(face()->friction); }},
               {1, 1139, "Tag", "a whole number from 0 to 65535", {Word("t", true), Out("-1"), Out("65536")},
                {"65535"}, [face] { return double(face()->tag); }},
               {2, 1177, "Fog red", whole, {Word("abc", true), Out("-1"), Out("256")}, {"255"}, fog(16)},
               {2, 1134, "Fog green", whole, {Word("g", true), Out("-1"), Out("256")}, {"0"}, fog(8)},
               {2, 1178, "Fog blue", whole, {Word("b", true), Out("-1"), Out("300")}, {"255"}, fog(0)},
               {2, 1129, "Fog start range", "a number from 0 to 65535", {Word("far"), Out("-1"), Out("65536")},
                {"65535"}, [face] { return double(face()->fogStart); }},
               {2, 1185, "Fog end range", "a number from 0 to 65535", {Word("near"), Out("-0.5"), Out("65535.5")},
                {"0"}, [face] { return double(face()->fogEnd); }},
           }});
}

TEST_F(QuarnEdRefusals, TheVertexAndZoneDialogs)
{
    // The vertex under test is the floor face's first corner. Storing into it moves that corner of
    // the face.
    const uint32_t vertex = MAP_GetFace(m_face)->vertices[0];
    // Axis 0, 1 and 2 read x, y and z of the vertex as it is when stored() runs.
    auto at = [vertex](int axis) {
        return [vertex, axis] {
            const EditorVertex* v = MAP_GetVertex(vertex);
            return double(axis == 0 ? v->x : axis == 1 ? v->y : v->z);
        };
    };
    const char* const coordinate = "a whole number from -32768 to 32767";
    // All three coordinates are whole numbers. Y lists "1.5" as a word for that reason.
    Check({"the vertex dialog",
           [vertex] {
               MAP_SetHighlightedVertex(int32_t(vertex));
               WINGDI_CreateVertexEditDialog(nullptr);
           },
           MapState,
           {
               {-1, 1029, "X", coordinate, {Word("x", true), Out("-32769"), Out("32768")}, {"-32768"}, at(0)},
               {-1, 1030, "Y", coordinate, {Word("1.5", true), Out("-40000"), Out("32768")}, {"32767"}, at(1)},
               {-1, 1031, "Z", coordinate, {Word("zz", true), Out("-32769"), Out("99999")}, {"-32768"}, at(2)},
           }});
    // The new zone holds the floor face, so the zone dialog has a zone to edit.
    const uint32_t zone = MAP_CreateZone();
    MAP_GetZone(zone)->faces = {m_face};
    Check({"the zone dialog",
           [zone] {
               MAP_SetHighlightedZone(MAP_GetZone(zone));
               WINGDI_CreateZoneEditDialog(nullptr);
           },
           MapState,
           {
               {-1, 1267, "Tag", "a whole number from 0 to 65535", {Word("t", true), Out("-1"), Out("65536")},
                {"65535"}, [zone] { return double(MAP_GetZone(zone)->tag); }},
           }});
}

// Each thing type fills the sheet's pages differently. The same ids (1189 to 1199 on page 2) mean
// different fields for the sentry, the spawner, the spot light and the corona.
TEST_F(QuarnEdRefusals, TheThingSheet)
{
    // Things edit mode is set before any thing is placed or its sheet is opened.
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    // Highlights the thing so that the thing sheet opens on it.
    auto sheetOf = [](CMapObject* thing) {
        return [thing] {
            MAP_SetHighlightedThing(thing);
            WINGDI_CreateThingEditDialog(nullptr);
        };
    };
    auto* sentry = dynamic_cast<CSentryObject*>(Place("SentryObject"));
    ASSERT_NE(sentry, nullptr);
    // Position fields take fractions, so their words use the "number" wording. Amplitudes are
    // whole numbers. Frequencies span the float range, so 3.5e38 and 1e39 are out of range while
    // 3.4e38 is stored.
    const char* const place = "a number from -32768 to 32767";
    const char* const amplitude = "a whole number from -32768 to 32767";
    const char* const frequency = "a number from -3.4e+38 to 3.4e+38";
    auto position = [sentry](int axis) { return [sentry, axis] { return double(sentry->position[axis]); }; };
    auto swing = [sentry](int axis) { return [sentry, axis] { return double(sentry->amplitude[axis]); }; };
    auto rate = [sentry](int axis) { return [sentry, axis] { return double(sentry->frequency[axis]); }; };
    // Angle is stored as yaw over ANGLE_UNITS_PER_DEGREE with a 360 period, so 360 read back as 0
    // passes. Pitch is read through int32_t with no period, so -90 must come back as -90.
    Check({"the sentry's thing sheet",
           sheetOf(sentry),
           MapState,
           {
               {1, 1139, "Tag", "a whole number from 0 to 65535", {Word("t", true), Out("-1"), Out("65536")},
                {"65535"}, [sentry] { return double(sentry->tag); }},
               {1, 1029, "X", place, {Word("x"), Out("-32769"), Out("32767.5")}, {"-32768"}, position(0)},
               {1, 1030, "Y", place, {Word("y"), Out("-32768.5"), Out("40000")}, {"32767"}, position(1)},
               {1, 1031, "Z", place, {Word("z"), Out("-99999"), Out("32768")}, {"-32768"}, position(2)},
               // Three characters: no angle below -99 can be typed.
               {1, 1101, "Angle", "a whole number from -360 to 360", {Word("a", true), Out("361"), Word("4.5", true)},
                {"360", "-90"}, [sentry] { return double(sentry->yaw) / ANGLE_UNITS_PER_DEGREE; }, 360.0},
               {1, 1102, "Pitch", "a whole number from -90 to 90", {Word("p", true), Out("-91"), Out("91")}, {"-90"},
                [sentry] { return double(int32_t(sentry->pitch)) / ANGLE_UNITS_PER_DEGREE; }},
               {2, 1189, "X Amplitude", amplitude, {Word("x", true), Out("-32769"), Out("32768")}, {"-32768"},
                swing(0)},
               {2, 1190, "Y Amplitude", amplitude, {Word("y", true), Out("-32769"), Out("32768")}, {"32767"},
                swing(1)},
               {2, 1191, "Z Amplitude", amplitude, {Word("z", true), Out("-32769"), Out("32768")}, {"-32768"},
                swing(2)},
               {2, 1192, "Time Offset", "a whole number from -2147483648 to 2147483647",
                {Word("t", true), Out("-2147483649"), Out("2147483648")}, {"2147483647"},
                [sentry] { return double(sentry->timeOffset); }},
               {2, 1197, "X Frequency", frequency, {Word("f"), Out("-3.5e38"), Out("1e39")}, {"3.4e38"}, rate(0)},
               {2, 1198, "Y Frequency", frequency, {Word("f"), Out("-1e39"), Out("3.5e38")}, {"-3.4e38"}, rate(1)},
               {2, 1199, "Z Frequency", frequency, {Word("f"), Out("-1e39"), Out("1e39")}, {"0"}, rate(2)},
           }});

    // On the spawner's sheet, page 2's id 1189 is Spawn tag rather than the sentry's X Amplitude.
    auto* spawner = dynamic_cast<CSpawnerObject*>(Place("SpawnerObject"));
    ASSERT_NE(spawner, nullptr);
    Check({"the spawner's thing sheet",
           sheetOf(spawner),
           MapState,
           {
               {2, 1189, "Spawn tag", "a whole number from 0 to 65535", {Word("s", true), Out("-1"), Out("65536")},
                {"65535"}, [spawner] { return double(spawner->spawnTag); }},
           }});

    auto* light = dynamic_cast<CDynamicSpotLight*>(Place("DynamicSpotLight"));
    ASSERT_NE(light, nullptr);
    // Colour channels of the spot light take fractions from 0 to 1, unlike the corona's whole
    // bytes below.
    const char* const colour = "a number from 0 to 1";
    // The inner cone is no wider than the outer one: the inner edge is 0,
    // the outer 180.
    const char* const cone = "a number from 0 to 180";
    // Each inside value is stored directly in the light's own member, and stored() reads it back
    // unconverted.
    Check({"the dynamic spot light's thing sheet",
           sheetOf(light),
           MapState,
           {
               {2, 1189, "Red", colour, {Word("abc"), Out("-0.1"), Out("1.01")}, {"1"}, [light] { return light->red; }},
               {2, 1190, "Green", colour, {Word("g"), Out("-1"), Out("2")}, {"0"}, [light] { return light->green; }},
               {2, 1191, "Blue", colour, {Word("b"), Out("-1"), Out("1.5")}, {"1"}, [light] { return light->blue; }},
               {2, 1192, "Intensity", "a number from 0 to 100", {Word("i"), Out("-5"), Out("100.5")}, {"100"},
                [light] { return light->intensity; }},
               {2, 1193, "Radius", "a number from 0 to 65535", {Word("r"), Out("-1"), Out("1e9")}, {"65535"},
                [light] { return light->lightRadius; }},
               {2, 1197, "Inner", cone, {Word("in"), Out("-1"), Out("200")}, {"0"}, [light] { return light->inner; }},
               {2, 1198, "Outer", cone, {Word("out"), Out("-1"), Out("181")}, {"180"},
                [light] { return light->outer; }},
           }});

    auto* corona = dynamic_cast<CCoronaObject*>(Place("CoronaObject"));
    ASSERT_NE(corona, nullptr);
    // Alpha is the top byte, at shift 24. Red, green and blue follow at 16, 8 and 0.
    auto channel = [corona](int shift) { return [corona, shift] { return double(corona->color >> shift & 0xFF); }; };
    const char* const byte = "a whole number from 0 to 255";
    Check({"the corona's thing sheet",
           sheetOf(corona),
           MapState,
           {
               {2, 1189, "Red", byte, {Word("r", true), Out("-1"), Out("256")}, {"255"}, channel(16)},
               {2, 1190, "Green", byte, {Word("g", true), Out("-1"), Out("256")}, {"0"}, channel(8)},
               {2, 1191, "Blue", byte, {Word("b", true), Out("-1"), Out("256")}, {"255"}, channel(0)},
               {2, 1192, "Alpha", byte, {Word("a", true), Out("-1"), Out("256")}, {"0"}, channel(24)},
           }});
}

TEST_F(QuarnEdRefusals, MapProperties)
{
    // Each row reads through this one reference taken at the start, so stored() sees what OK wrote
    // into the map info.
    const MapInfo& info = *MAP_GetMapInfo();
    const char* const distance = "a number from 0 to 65535";
    const char* const byte = "a whole number from 0 to 255";
    // Par score's range reaches 2147483647, and 2147483648, one past it, must be refused as out of
    // range.
    Check({"Map Properties",
           [] { DIALOG_MapProperties(nullptr); },
           MapState,
           {
               {-1, 1262, "Par time (seconds)", "a whole number from 0 to 65535",
                {Word("abc", true), Out("-1"), Out("65536")}, {"65535"}, [&info] { return double(info.parTime); }},
               {-1, 1273, "Par score", "a whole number from 0 to 2147483647",
                {Word("lots", true), Out("-1"), Out("2147483648")}, {"2147483647"},
                [&info] { return double(info.parScore); }},
               {-1, 1271, "Quick play order", "a whole number from 0 to 65535",
                {Word("1st", true), Out("-1"), Out("70000")}, {"0"}, [&info] { return double(info.quickPlayOrder); }},
               {-1, 1252, "Ambient volume", "a number from 0 to 100", {Word("loud"), Out("-7"), Out("100.01")}, {"100"},
                [&info] { return double(info.ambientVolume); }},
               {-1, 1177, "Fog red", byte, {Word("red", true), Out("-1"), Out("300")}, {"255"},
                [&info] { return double(info.fogColor >> 16 & 0xFF); }},
               {-1, 1134, "Fog green", byte, {Word("g", true), Out("-1"), Out("256")}, {"0"},
                [&info] { return double(info.fogColor >> 8 & 0xFF); }},
               {-1, 1178, "Fog blue", byte, {Word("b", true), Out("-1"), Out("256")}, {"255"},
                [&info] { return double(info.fogColor & 0xFF); }},
               {-1, 1260, "Fog start", distance, {Word("near"), Out("-1"), Out("65536")}, {"0"},
                [&info] { return double(info.fogStart); }},
               {-1, 1261, "Fog end", distance, {Word("far"), Out("-0.5"), Out("1e6")}, {"65535"},
                [&info] { return double(info.fogEnd); }},
           }});
}

TEST_F(QuarnEdRefusals, ScaleRotateAndGeneratePrism)
{
    // Two lone vertices, selected: what a scale or a turn does shows in
    // where they end up.
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    // Two vertices 20000 apart on x, both selected, so Scale and Rotate act on them alone.
    const uint32_t a = AddVertex(-10000, 0, 0), b = AddVertex(10000, 0, 0);
    MAP_GetVertex(a)->selected = MAP_GetVertex(b)->selected = 1;
    auto x = [](uint32_t v) { return double(MAP_GetVertex(v)->x); };
    // Stored is the new span over the old 20000. Inside 0.01 leaves them 200 apart, giving 0.01.
    // Wrong "4" would spread them 80000 apart, so it must be refused with its own message about
    // the map's edge.
    Check({"Scale",
           [] { DIALOG_Scale(nullptr); },
           MapState,
           {
               {-1, 1092, "Amount", "a number from 0.01 to 100",
                {Word("abc"), Out("0"), Out("100.5"),
                 {"4", "4 would take the selection beyond the edge of the map"}},
                {"0.01"}, [=] { return (x(b) - x(a)) / 20000.0; }},
           }});
    // A diagonal from corner to corner of most of the map: a turn of 45
    // degrees would stand it beyond the map's edge.
    MAP_GetVertex(a)->x = MAP_GetVertex(a)->z = -30000;
    // Overwriting x and z of both vertices also discards what the accepted Scale did, so Rotate
    // starts from a known diagonal.
    MAP_GetVertex(b)->x = MAP_GetVertex(b)->z = 30000;
    // Vertex b starts at 45 degrees in x and z, so stored() is its turned angle minus 45. Typed
    // 360 brings b back to 45, giving 0, and remainder(0 - 360, 360) = 0. The next value, -90,
    // starts from there.
    Check({"Rotate",
           [this] { DIALOG_Rotate(View(VIEW_TOP)); },
           MapState,
           {
               {-1, 1101, "Angle", "a number from -360 to 360",
                {Word("right"), Out("-360.5"), Out("400"),
                 {"45", "45 would take the selection beyond the edge of the map"}},
                {"360", "-90"},
                [b] {
                    const EditorVertex* turned = MAP_GetVertex(b);
                    // The angle of b in the x–z plane, in degrees, taken as atan2 of z over x.
                    return std::atan2(double(turned->z), double(turned->x)) * 180.0 / M_PI - 45.0;
                },
                360.0},
           }});

    // The prism's ring lies about the Top view's middle, here the map's: a
    // radius of the map's half width reaches its edges.
    const auto middle = [this] {
        // Takes the world point halfway across the Top view's screen, between x 0 and 400 and
        // between z 0 and 300.
        return std::make_pair(
            (WINGDI_ScreenToWorldX(View(VIEW_TOP), 0) + WINGDI_ScreenToWorldX(View(VIEW_TOP), 400)) / 2,
            (WINGDI_ScreenToWorldZ(View(VIEW_TOP), 0) + WINGDI_ScreenToWorldZ(View(VIEW_TOP), 300)) / 2);
    };
    // (A prism laid out centres the views on itself: each opening has the
    // map's middle again.)
    auto centre = [this, middle] {
        // Creation points are cleared, and the scroll is shifted by the current middle so that
        // middle() returns to 0,0 before each opening.
        MAP_ClearAllCreationPoints();
        Record(VIEW_TOP).horizontalScroll -= middle().first;
        Record(VIEW_TOP).verticalScroll -= middle().second;
    };
    // Centring once here is what the ASSERT below checks before the table runs.
    centre();
    // The prism's snapshot is the map state plus the points of both rings, so a refused OK that
    // lays out points fails the comparison.
    auto prism = [] {
        std::string points;
        for (int ring = 0; ring < 2; ++ring)
            for (const EditorVertex& point : MAP_GetPrismPoints(ring))
                points += " " + std::to_string(point.x) + "," + std::to_string(point.y) + "," + std::to_string(point.z);
        return MapState() + " prism" + points;
    };
    auto generate = [this] { DIALOG_GeneratePrism(View(VIEW_TOP)); };
    // The radius and height reads below assume the prism is built about the map's middle.
    ASSERT_EQ(middle(), std::make_pair(0, 0)) << "the Top view is not centred on the map's middle";
    // The valid entries pre-fill sides 126, radius 512 and height 128, so only the row's field is
    // wrong. Radius reads ring 0's first x, height the y gap between the rings. Radius 1 with 126
    // sides must be refused because corners would meet.
    Check({"Generate prism",
           generate,
           prism,
           {
               {-1, 1225, "Num. sides", "a whole number from 3 to 126",
                {Word("six", true), Out("2"), Out("127"), Word("4.5", true)}, {"126"},
                [] { return double(MAP_GetPrismPoints(0).size()); }},
               {-1, 1228, "Radius", "a number from 1 to 32767",
                {Word("wide"), Out("0"), Out("-512"), Out("32768"),
                 {"1", "1 would bring two corners of the prism together"}},
                {"32767"}, [] { return double(MAP_GetPrismPoints(0)[0].x); }},
               {-1, 1229, "Height", "a number from 1 to 32767", {Word("tall"), Out("0"), Out("99999")}, {"32767"},
                [] { return double(MAP_GetPrismPoints(1)[0].y - MAP_GetPrismPoints(0)[0].y); }},
           },
           {{-1, 1225, "126"}, {-1, 1228, "512"}, {-1, 1229, "128"}},
           centre});
}

TEST_F(QuarnEdRefusals, GeneralSettings)
{
    // The settings file sits in a temporary folder, so saving settings writes nowhere else.
    TempFolder folder;
    CONFIGFILE_Load((folder.Path() / "QuarnEd-test.ini").c_str());
    // Settings are saved first, then every section's keys are flattened into "section.key=value"
    // lines. A refused OK that changes any setting therefore alters the text.
    auto settings = [] {
        SETTINGS_Save();
        std::string text;
        for (const ConfigSection& section : CONFIGFILE_GetSections())
            for (const ConfigKey& key : section.keys)
                text += std::string(section.name) + "." + key.key + "=" + key.value + "\n";
        return text;
    };
    // Reads one byte of the default vertex colour, with the same shifts as the face's colours.
    auto colour = [](int shift) {
        return [shift] { return double(SETTINGS_GetDefaultVertexColor() >> shift & 0xFF); };
    };
    const char* const byte = "a whole number from 0 to 255";
    // The rows sit on pages 0, 2 and 4 of the settings sheet, and the shown-page check covers
    // each.
    Check({"General Settings",
           [] { DIALOG_GeneralSettings(nullptr); },
           settings,
           {
               {0, 1001, "Red", byte, {Word("r", true), Out("-1"), Out("256")}, {"255"}, colour(16)},
               {0, 1002, "Green", byte, {Word("g", true), Out("-1"), Out("256")}, {"0"}, colour(8)},
               {0, 1004, "Blue", byte, {Word("b", true), Out("-1"), Out("999")}, {"255"}, colour(0)},
               {0, 1005, "Alpha", byte, {Word("a", true), Out("-1"), Out("256")}, {"0"}, colour(24)},
               {0, 1062, "Face light", byte, {Word("l", true), Out("-1"), Out("256")}, {"0"},
                [] { return double(SETTINGS_GetDefaultFaceLight()); }},
               {0, 1092, "Face scale", "a number from 0.01 to 100", {Word("s"), Out("0"), Out("101")}, {"0.01"},
                [] { return double(SETTINGS_GetDefaultFaceScale()); }},
               {2, 1122, "Speed", "a number from 0.01 to 1000", {Word("fast"), Out("0"), Out("1000.5")}, {"1000"},
                [] { return double(SETTINGS_GetCameraSpeed()); }},
               {4, 1240, "Distance", "a number from 0 to 32767", {Word("far"), Out("-1"), Out("32768")}, {"32767"},
                [] { return double(SETTINGS_GetAmbientOcclusionDistance()); }},
               {4, 1241, "Intensity", "a number from 0 to 100", {Word("dim"), Out("-0.5"), Out("101")}, {"0"},
                [] { return double(SETTINGS_GetAmbientOcclusionIntensity()); }},
           }});
    // The loaded settings file is cleared so that later tests do not carry this one's settings.
    CONFIGFILE_Clear();
}

TEST_F(QuarnEdRefusals, Find)
{
    // A second face, tagged 65535, gives the Tag search for 65535 a face to select.
    const uint32_t tagged = AddFloor(64, 0);
    MAP_GetFace(tagged)->props.tag = 65535;
    // What Find leaves selected: the first selected face's number, tag or
    // light.
    auto first = [](int what) {
        return [what] {
            for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
                if (const EditorFace* face = MAP_GetFace(i); face && face->selected)
                    return double(what == 0 ? int(i) : what == 1 ? face->props.tag : face->props.light);
            return -1.0;
        };
    };
    // One character per face, '1' when it is selected. Find is checked only against the selection
    // it leaves.
    auto selection = [] {
        std::string selected;
        for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
            selected += MAP_GetFace(i) && MAP_GetFace(i)->selected ? '1' : '0';
        return selected;
    };
    // The before hook picks the combo entry by its text, so the three rows share Value id 1224
    // while each takes a different range.
    auto entry = [](const char* text) {
        return [text](QWidget* dialog) {
            QComboBox* by = Find<QComboBox>(dialog, 1223);
            by->setCurrentIndex(by->findText(text));
        };
    };
    // The floor face starts selected, and a refused Find must leave exactly that selection.
    MAP_GetFace(m_face)->selected = 1;
    Check({"Find",
           [] {
               // Faces mode is set inside open, so every opening searches faces.
               WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
               DIALOG_Find(nullptr);
           },
           selection,
           {
               {-1, 1224, "Value", "a whole number from 0 to 2147483647", {Word("abc", true), Out("-1"), Out("3e9")},
                {"0"}, first(0), 0.0, entry("Number")},
               {-1, 1224, "Value", "a whole number from 0 to 65535", {Word("t", true), Out("-1"), Out("65536")},
                {"65535"}, first(1), 0.0, entry("Tag")},
               {-1, 1224, "Value", "a whole number from 0 to 255", {Word("l", true), Out("-1"), Out("256")},
                {"255"}, first(2), 0.0, entry("Light value")},
           }});
}

// A dialog opened and OK'd without a touch keeps every value as its fields
// show it: an offset of -1000.5, a vertex at -20000 and a thing at -1234.5
// are not cut to the first characters of their text.
TEST_F(QuarnEdRefusals, OkWithoutATouchKeepsWhatTheFieldsShow)
{
    // Fractions and negatives show whether a field's text carries the full value back when OK is
    // pressed without typing.
    Face().offsetX = -1000.5f;
    Face().offsetY = 1023.25f;
    Face().rotation = -123.5f;
    // (OK gives a fog colour its full alpha: both have it.)
    Face().fogColor = MAP_GetMapInfo()->fogColor = 0xFF000000u;
    // The face is refreshed before any snapshot is taken, so OK's own refresh leaves the map file
    // unchanged.
    MAP_RefreshFace(MAP_GetFace(m_face), false); // its corners' texture places follow
    // z sits at the low edge of the coordinate range, and x needs more characters than most.
    const uint32_t vertex = AddVertex(-20000, 12345, -32768);
    CMapObject* thing = Place("SentryObject");
    ASSERT_NE(thing, nullptr);
    thing->SetPosition(-1234.5f, 30000.25f, -32768.0f);
    // The four dialogs are opened one after another, each compared with a fresh map snapshot.
    const struct {
        const char* dialog;
        std::function<void()> open;
    } dialogs[] = {
        {"the face sheet",
         [this] {
             MAP_SetHighlightedFace(MAP_GetFace(m_face));
             WINGDI_CreateFaceEditDialog(View(VIEW_TOP));
         }},
        {"the vertex dialog",
         [vertex] {
             MAP_SetHighlightedVertex(int32_t(vertex));
             WINGDI_CreateVertexEditDialog(nullptr);
         }},
        {"the thing sheet",
         [thing] {
             MAP_SetHighlightedThing(thing);
             WINGDI_CreateThingEditDialog(nullptr);
         }},
        {"Map Properties", [] { DIALOG_MapProperties(nullptr); }},
    };
    for (const auto& d : dialogs) {
        const std::string before = MapFile();
        bool opened = false;
        // On a sheet, every page is shown before OK so that each page's fields are filled and read
        // back.
        TEST_OnModal([&](QWidget* dialog) {
            opened = true;
            if (auto* sheet = dynamic_cast<CPropertySheet*>(dialog))
                for (int page = 0; page < sheet->Tabs()->count(); ++page)
                    sheet->ShowPage(page);
            Press(dialog, DLG_IDOK);
        });
        d.open();
        EXPECT_TRUE(opened) << d.dialog;
        // Any rounding or cutting of a shown value changes the encoded map bytes.
        EXPECT_TRUE(MapFile() == before) << d.dialog << ": OK without a touch changed the map";
    }
    // After all four dialogs the values must still be exact, which the byte comparison cannot name
    // field by field.
    EXPECT_EQ(Face().offsetX, -1000.5f);
    EXPECT_EQ(MAP_GetVertex(vertex)->x, -20000);
    EXPECT_EQ(thing->position[0], -1234.5f);
}
