// Every field of the dialogs a mapper edits a map with -- Map Properties,
// the vertex and zone dialogs, the face sheet's three pages and the thing
// sheet's Properties and Extended Properties pages -- typed, OK'd, the map
// saved and opened again: the dialog opened again shows what was typed. So
// do the General Settings, their Lightmap page included, after a restart.
// Each field is typed twice with two different values (so that a field left
// as it was, or one that took its neighbour's value, shows), each box is
// ticked alone once, and what is typed and then cancelled is kept nowhere.
#include "core/config_file.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/thing_pages.h"
#include "editor/model/light_object.h"
#include "editor/model/editor_settings.h"
#include "editor/model/map_io.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "tests/editor/app/logic/sheets_fixture.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// Picks how Fill sets a field and how Differences reads it back: EDIT as typed text, CHECK as "1",
// "0" or "mixed" from the box's check state, SLIDER as the slider's integer value, and COMBO as
// the current index written in decimal.
enum FieldKind { EDIT, CHECK, COMBO, SLIDER };

// A control of a dialog (on a sheet's page, or -1 for a plain dialog), what
// a person calls it, and its two values: the text typed, or "1"/"0" for a
// box ticked or not, or the index of the entry chosen.
struct DialogField {
    int page;
    int id;
    FieldKind kind;
    const char* name;
    // Indexed by the round, 0 or 1; Check overwrites values[0] in its own copies of the boxes for
    // the ticked-alone passes, never in the case's list.
    const char* values[2];
};

// One dialog under test, handed to Check: how to open it, the fields to fill and compare, and a
// guard that stops Run before opening when what the dialog edits is gone.
struct DialogCase {
    const char* dialog;
    // Highlights what the dialog edits and opens it.
    std::function<void()> open;
    // Filled and compared in this order; Holder picks each field's page, so the same id may appear
    // on two pages as two different fields.
    std::vector<DialogField> fields;
    // What the dialog edits, when the map may have lost it: empty when it
    // is there, else what a person misses.
    std::function<std::string()> missing = [] { return std::string(); };
};

// The fixture opens a map with a sentry and a dynamic spot light so the thing sheets have
// something to edit; ThingOf finds them again after each reload.
class QuarnEdDialogFields : public EditorSheetsTest {
protected:
    void SetUp() override
    {
        EditorSheetsTest::SetUp();
        // These type names are the ones ThingOf and the thing sheet test look up; a map without
        // them makes the missing guards fail those cases.
        AddSheetsMap({"SentryObject", "DynamicSpotLight"});
        WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    }

    // Types (ticks, chooses) the values of one round into the dialog.
    static void Fill(QWidget* dialog, const std::vector<DialogField>& fields, int round)
    {
        for (const DialogField& field : fields) {
            QWidget* holder = Holder(dialog, field.page);
            const char* value = field.values[round];
            if (field.kind == EDIT) {
                // A field the dialog lacks is skipped here rather than crashing; Differences then
                // reads it as "?", which never matches, so it still shows as a failure.
                QLineEdit* edit = Find<QLineEdit>(holder, field.id);
                if (!edit)
                    continue;
                // Focus, select all, then Delete before typing, so the new value replaces the old
                // text through key events as a person would, even when the value is empty.
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, value);
            } else if (field.kind == CHECK) {
                // Only the first character counts: "1" ticks the box, anything else unticks it; no
                // value of the table sets the partial state.
                if (QCheckBox* box = Find<QCheckBox>(holder, field.id))
                    box->setCheckState(value[0] == '1' ? Qt::Checked : Qt::Unchecked);
            } else if (field.kind == SLIDER) {
                if (QSlider* slider = Find<QSlider>(holder, field.id))
                    slider->setValue(atoi(value));
            } else if (QComboBox* combo = Find<QComboBox>(holder, field.id)) {
                // The final branch covers COMBO: the value is a decimal index, so "2" chooses the
                // third entry.
                combo->setCurrentIndex(atoi(value));
            }
        }
    }

    // The fields that do not show the values of that round, as a person
    // reads them.
    static std::string Differences(const char* dialogName, QWidget* dialog, const std::vector<DialogField>& fields,
                                   int round, const char* when)
    {
        // Collects one line per field that disagrees, each starting with a newline and two spaces;
        // an empty result means every field shows the round's value.
        std::string said;
        for (const DialogField& field : fields) {
            QWidget* holder = Holder(dialog, field.page);
            const std::string expected = field.values[round];
            // Stays "?" when the control is not found on its page, so a missing control is
            // reported instead of silently passing.
            std::string shown = "?";
            if (field.kind == EDIT) {
                if (QLineEdit* edit = DLG_Find<QLineEdit>(holder, field.id))
                    shown = edit->text().toStdString();
            } else if (field.kind == CHECK) {
                if (QCheckBox* box = DLG_Find<QCheckBox>(holder, field.id))
                    shown = box->checkState() == Qt::Checked ? "1" : box->checkState() == Qt::Unchecked ? "0" : "mixed";
            } else if (field.kind == SLIDER) {
                if (QSlider* slider = DLG_Find<QSlider>(holder, field.id))
                    shown = std::to_string(slider->value());
            } else if (QComboBox* combo = DLG_Find<QComboBox>(holder, field.id)) {
                shown = std::to_string(combo->currentIndex());
            }
            if (shown == expected)
                continue;
            const char* what = field.kind == EDIT    ? "shows"
                               : field.kind == CHECK ? "has its box ticked ="
                               : field.kind == SLIDER ? "has its slider at"
                                                      : "has entry";
            // For example: Map Properties shows Map name "Hall of Tests" after OK and the map
            // saved and opened again, where "Second Hall" was typed.
            said += std::string("\n  ") + dialogName + " " + what + " " + field.name + " \"" + shown + "\" " + when +
                    ", where \"" + expected + "\" was " +
                    (field.kind == EDIT ? "typed" : field.kind == CHECK ? "set" : "chosen");
        }
        return said;
    }

    // Opens the dialog, lets act work it and presses OK or Cancel.
    static void Run(const DialogCase& c, const std::function<void(QWidget*)>& act, int button)
    {
        // The guard runs before the dialog opens: when the reloaded map has lost the zone or
        // thing, ADD_FAILURE records why and the remaining steps of Check still run.
        const std::string missing = c.missing();
        if (!missing.empty()) {
            ADD_FAILURE() << c.dialog << " cannot be opened: " << missing;
            return;
        }
        RunDialog(c.dialog, c.open, act, button);
    }

    // The map saved with File > Save and opened again, as a mapper does
    // between two sittings.
    void SaveAndOpenAgain()
    {
        // Every save goes to the same file in the fixture's temporary folder, overwriting the
        // previous round's copy.
        const std::string path = (m_folder.Path() / "fields.map").string();
        // What the save prints to standard output is captured and thrown away, keeping it out of
        // the test log.
        testing::internal::CaptureStdout();
        const bool saved = MAP_SaveMap(path.c_str(), false);
        testing::internal::GetCapturedStdout();
        // An ASSERT in this helper returns only from SaveAndOpenAgain; Check carries on and
        // reports the later mismatches too.
        ASSERT_TRUE(saved) << "the map was not saved";
        // Cleared first so that the error count checked below comes from loading alone, not from
        // saving or earlier steps.
        ERROR_ClearErrors();
        ASSERT_TRUE(MAP_LoadMap(path.c_str())) << "the saved map did not open";
        EXPECT_EQ(ERROR_GetNumErrors(), 0u) << ERROR_GetError(0);
    }

    // Each round: the values typed and OK'd, the map saved and opened again
    // (or the editor's settings read again from their file, as at the next
    // start), the dialog opened again shows them. Then the first round's
    // values typed and cancelled: the dialog still shows the second round's.
    void Check(const DialogCase& c, bool settings = false)
    {
        // Round 1 types different values over round 0's, so a field the map or settings do not
        // store keeps showing round 0's value and fails, as does one that took a neighbour's
        // value.
        for (int round = 0; round < 2; ++round) {
            Run(c, [&](QWidget* dialog) { Fill(dialog, c.fields, round); }, DLG_IDOK);
            if (settings)
                ReadSettingsAgain();
            else
                SaveAndOpenAgain();
            // Inserted in each difference line so the failure says which step lost the value.
            const char* when = settings ? "after OK and a restart" : "after OK and the map saved and opened again";
            std::string said;
            // The dialog is reopened only to read it and closed with Cancel, so the reading itself
            // changes nothing.
            Run(c, [&](QWidget* dialog) { said = Differences(c.dialog, dialog, c.fields, round, when); },
                DLG_IDCANCEL);
            EXPECT_EQ(said, "") << "round " << round;
        }
        // Round 0's values are typed and cancelled; the check that follows expects round 1's
        // values still, so Cancel must keep none of the typed values anywhere.
        Run(c, [&](QWidget* dialog) { Fill(dialog, c.fields, 0); }, DLG_IDCANCEL);
        std::string said;
        Run(c, [&](QWidget* dialog) { said = Differences(c.dialog, dialog, c.fields, 1, "after other values were typed and cancelled"); },
            DLG_IDCANCEL);
        EXPECT_EQ(said, "");
        // The boxes one at a time, each ticked alone: a box whose tick lands
        // on another's setting shows.
        std::vector<DialogField> boxes;
        // Copies of the CHECK fields only; the other fields keep round 1's values through these
        // passes because Fill touches only what it is given.
        for (const DialogField& field : c.fields)
            if (field.kind == CHECK)
                boxes.push_back(field);
        // Needs at least two boxes, since with one box the rounds already tick it alone. With
        // boxes A, B and C, pass 0 sets A=1, B=0, C=0, pass 1 sets A=0, B=1, C=0, and so on.
        for (size_t alone = 0; boxes.size() > 1 && alone < boxes.size(); ++alone) {
            for (size_t i = 0; i < boxes.size(); ++i)
                boxes[i].values[0] = i == alone ? "1" : "0";
            Run(c, [&](QWidget* dialog) { Fill(dialog, boxes, 0); }, DLG_IDOK);
            if (settings)
                ReadSettingsAgain();
            else
                SaveAndOpenAgain();
            // Names the box ticked alone, so a tick that lands on another box's setting says which
            // one moved.
            const std::string when = std::string("after OK and ") + (settings ? "a restart" : "the map saved and opened again") +
                                     ", with " + boxes[alone].name + " ticked alone";
            said.clear();
            Run(c, [&](QWidget* dialog) { said = Differences(c.dialog, dialog, boxes, 0, when.c_str()); }, DLG_IDCANCEL);
            EXPECT_EQ(said, "");
        }
    }

    // The settings as the next start of the editor reads them: the defaults,
    // then the settings file.
    void ReadSettingsAgain()
    {
        // Same order as a start: the stored values are cleared, defaults set, then the file loaded
        // over them, so anything the file does not hold falls back to its default rather than to
        // the value still in memory.
        CONFIGFILE_Clear();
        SETTINGS_SetDefaults();
        CONFIGFILE_Load(m_settings.c_str());
        SETTINGS_Load();
    }

    // The first object that is a CMapObject of the named type, or nullptr when the reloaded map
    // has none; the missing guards rely on that null.
    static CMapObject* ThingOf(const char* type)
    {
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            if (auto* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i)); thing && thing->type == OBJECTTYPE_FindType(type))
                return thing;
        return nullptr;
    }

    // Holds the saved map and, in the settings test, the settings file; both are overwritten at
    // each step.
    TempFolder m_folder;
    // Left empty except in the settings test, which sets it before Check so that ReadSettingsAgain
    // reads the file the dialog wrote to.
    std::string m_settings;
};

} // namespace

TEST_F(QuarnEdDialogFields, MapPropertiesKeepEveryField)
{
    Check({"Map Properties",
           [] { DIALOG_MapProperties(nullptr); },
           {
               {-1, 1247, EDIT, "Map name", {"Hall of Tests", "Second Hall"}},
               {-1, 1272, EDIT, "Storyboard", {"story7", "story9"}},
               {-1, 1248, EDIT, "Skybox", {"sky_red", "sky_blue"}},
               {-1, 1254, EDIT, "Next map", {"E1L2.map", "E2L1.map"}},
               {-1, 1262, EDIT, "Par time", {"321", "95"}},
               {-1, 1273, EDIT, "Par score", {"4567", "890"}},
               {-1, 1271, EDIT, "Quick play order", {"12", "3"}},
               {-1, 1277, EDIT, "Author", {"Ann Mapper", "Bo Builder"}},
               {-1, 1278, EDIT, "Description", {"A hall to test in", "Another hall"}},
               {-1, 1249, EDIT, "Music", {"hall.ogg", "cave.ogg"}},
               {-1, 1250, EDIT, "Boss music", {"boss.ogg", "king.ogg"}},
               {-1, 1251, EDIT, "Ambient sound", {"wind.ogg", "drip.ogg"}},
               {-1, 1252, EDIT, "Ambient volume", {"37.50", "80.25"}},
               {-1, 1259, CHECK, "Fog enabled", {"1", "0"}},
               {-1, 1177, EDIT, "Fog red", {"17", "170"}},
               {-1, 1134, EDIT, "Fog green", {"34", "187"}},
               {-1, 1178, EDIT, "Fog blue", {"51", "204"}},
               {-1, 1260, EDIT, "Fog start", {"128.50", "64.00"}},
               {-1, 1261, EDIT, "Fog end", {"900.25", "512.00"}},
               {-1, 1255, CHECK, "Orthographic projection", {"0", "1"}},
               {-1, 1270, CHECK, "Not in the Quick Play list", {"1", "0"}},
               {-1, 1276, CHECK, "Work in progress", {"0", "1"}},
           }});
}

TEST_F(QuarnEdDialogFields, VerticesAndZonesKeepEveryField)
{
    Check({"Edit Vertex",
           [] {
               // Vertex 0 of the loaded map is highlighted before each opening, since the dialog
               // edits the highlighted vertex.
               MAP_SetHighlightedVertex(0);
               WINGDI_CreateVertexEditDialog(nullptr);
           },
           {
               {-1, 1029, EDIT, "X", {"-300", "96"}},
               {-1, 1030, EDIT, "Y", {"77", "-40"}},
               {-1, 1031, EDIT, "Z", {"1024", "8"}},
           }});
    // Zone 0 is highlighted afresh on every opening because each reload builds new zones; the
    // guard reports the case when zone 0 is gone.
    Check({"Edit Zone",
           [] {
               MAP_SetHighlightedZone(MAP_GetZone(0));
               WINGDI_CreateZoneEditDialog(nullptr);
           },
           {
               {-1, 1267, EDIT, "Tag", {"4321", "17"}},
               {-1, 1269, COMBO, "Type", {"2", "1"}},
           },
           [] { return MAP_GetNumZones() > 0 && MAP_GetZone(0) ? "" : "the map saved and opened again has no zone"; }});
}

TEST_F(QuarnEdDialogFields, TheFaceSheetKeepsEveryField)
{
    // Page 0 holds texture and lighting, page 1 action and flags, and page 2 fog and effects; id
    // 1134 is Argument 3 on page 1 and Fog green on page 2, kept apart by Holder.
    std::vector<DialogField> fields = {
        {0, 1028, EDIT, "Texture", {"wall_one.png", "wall_two.png"}},
        {0, 1016, EDIT, "Rotation", {"30.0000", "-45.5000"}},
        {0, 1017, EDIT, "Scale X", {"0.5000", "2.0000"}},
        {0, 1068, EDIT, "Scale Y", {"0.7500", "1.2500"}},
        {0, 1066, EDIT, "X offset", {"12.0000", "-8.0000"}},
        {0, 1018, EDIT, "Y offset", {"-6.0000", "20.0000"}},
        {0, 1070, CHECK, "Flip X", {"1", "0"}},
        {0, 1071, CHECK, "Flip Y", {"0", "1"}},
        {0, 1125, COMBO, "Texture plane", {"2", "3"}},
        {0, 1062, EDIT, "Light", {"200", "90"}},
        {0, 1005, EDIT, "Ambient alpha", {"250", "128"}},
        {0, 1001, EDIT, "Ambient red", {"11", "101"}},
        {0, 1002, EDIT, "Ambient green", {"22", "102"}},
        {0, 1004, EDIT, "Ambient blue", {"33", "103"}},
        {0, 1025, EDIT, "Friction", {"0.80", "1.50"}},
        {1, 1129, EDIT, "Action", {"Door", "Lift"}},
        {1, 1139, EDIT, "Tag", {"42", "77"}},
        {1, 1125, COMBO, "Activation", {"3", "1"}},
        {1, 1131, EDIT, "Argument 0", {"a0", "b0"}},
        {1, 1132, EDIT, "Argument 1", {"a1", "b1"}},
        {1, 1133, EDIT, "Argument 2", {"a2", "b2"}},
        {1, 1134, EDIT, "Argument 3", {"a3", "b3"}},
        {1, 1141, EDIT, "Argument 4", {"a4", "b4"}},
        {2, 1177, EDIT, "Fog red", {"10", "40"}},
        {2, 1134, EDIT, "Fog green", {"20", "50"}},
        {2, 1178, EDIT, "Fog blue", {"30", "60"}},
        {2, 1129, EDIT, "Fog start range", {"10.50", "64.00"}},
        {2, 1185, EDIT, "Fog end range", {"99.00", "512.00"}},
    };
    // The boxes: every other one ticked in the first round, the others in
    // the second.
    const std::pair<int, const char*> flags[] = {
        {1022, "Players can cross"},    {1023, "Monsters can cross"},   {1024, "Projectiles can cross"},
        {1124, "Bounce collision"},     {1144, "Don't render"},         {1186, "Skybox view portal"},
        {1187, "Texture locked"},       {1219, "Light can cross"},      {1220, "Bullets can cross"},
        {1221, "Sight can cross"},      {1222, "Don't lightmap"},       {1230, "Sound can cross"},
        {1237, "No activate message"},  {1242, "No ambient occlusion"}, {1243, "Additive blending"},
        {1265, "No dynamic lighting"},  {1300, "Don't reflect light"},  {1126, "Activated by Player"},
        {1127, "Activated by Monster"}, {1128, "Activated by Projectile"}, {1143, "Don't repeat"},
    };
    // Boxes at even positions get {"1","0"}, so "Players can cross" is ticked in round 0 and
    // "Monsters can cross" in round 1; each round ticks a different half of the boxes.
    const char* const alternate[2][2] = {{"1", "0"}, {"0", "1"}};
    for (size_t i = 0; i < std::size(flags); ++i)
        fields.push_back({1, flags[i].first, CHECK, flags[i].second, {alternate[i % 2][0], alternate[i % 2][1]}});
    // Page 2's boxes reuse ids 1022 and 1023 from page 1; their page number keeps them distinct
    // fields.
    const std::pair<int, const char*> effects[] = {{1153, "Water"}, {1022, "Fog"}, {1023, "Bloom"}, {1235, "Blur"}};
    for (size_t i = 0; i < std::size(effects); ++i)
        fields.push_back({2, effects[i].first, CHECK, effects[i].second, {alternate[i % 2][0], alternate[i % 2][1]}});
    Check({"the face sheet",
           [this] {
               MAP_SetHighlightedFace(MAP_GetFace(1));
               WINGDI_CreateFaceEditDialog(View(VIEW_TOP));
           },
           fields});

    // Each box found by the words beside it and ticked alone: the saved face
    // holds the flag those words name, which the game reads.
    const std::pair<const char*, uint32_t> named[] = {
        {"Players can cross", FACE_PLAYERS_CROSS},     {"Monsters can cross", FACE_MONSTERS_CROSS},
        {"Projectiles can cross", FACE_PROJECTILES_CROSS}, {"Bounce collision", FACE_BOUNCE},
        {"Don't render", FACE_DONT_RENDER},             {"Skybox view portal", FACE_SKYBOX_PORTAL},
        {"Texture locked", FACE_TEXTURE_LOCKED},        {"Light can cross", FACE_LIGHT_CROSS},
        {"Bullets can cross", FACE_BULLETS_CROSS},      {"Sight can cross", FACE_SIGHT_CROSS},
        {"Don't lightmap", FACE_DONT_LIGHTMAP},         {"Sound can cross", FACE_SOUND_CROSS},
        {"No activate message", FACE_NO_ACTIVATE_MESSAGE}, {"No ambient occlusion", FACE_NO_AMBIENT_OCCLUSION},
        {"Additive blending", FACE_ADDITIVE},           {"No dynamic lighting", FACE_NO_DYNAMIC_LIGHTING},
        {"Don't reflect light", FACE_DONT_REFLECT_LIGHT},
    };
    // After Check, each of the listed boxes is ticked alone, found by its caption rather than its
    // id, and the reloaded face's flags must equal exactly that one bit.
    for (const auto& [words, flag] : named) {
        bool found = false;
        // The structured binding words is copied into an init-capture because a lambda cannot
        // capture a structured binding directly before C++20.
        TEST_OnModal([&, words = words](QWidget* dialog) {
            // When the dialog opened is not a property sheet, only OK is pressed and found stays
            // false, so the expectation below fails with the box named.
            auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
            if (sheet) {
                QWidget* page = Holder(dialog, 1);
                // Every box whose caption is in the list is set, the wanted one ticked and the
                // others unticked; boxes captioned otherwise are left as they were.
                for (const auto& [other, bit] : named)
                    for (QCheckBox* box : page->findChildren<QCheckBox*>())
                        if (box->text() == other)
                            box->setCheckState(other == words ? Qt::Checked : Qt::Unchecked);
                for (QCheckBox* box : page->findChildren<QCheckBox*>())
                    found = found || box->text() == words;
            }
            Press(dialog, DLG_IDOK);
        });
        MAP_SetHighlightedFace(MAP_GetFace(1));
        WINGDI_CreateFaceEditDialog(View(VIEW_TOP));
        EXPECT_TRUE(found) << "the face sheet's Properties page has no box \"" << words << "\"";
        SaveAndOpenAgain();
        ASSERT_TRUE(MAP_GetFace(1));
        // Compared for equality, not a bit test, so any other flag still set on the saved face
        // also fails and is printed in hex.
        EXPECT_EQ(MAP_GetFace(1)->props.flags, flag)
            << "the saved face has flags 0x" << std::hex << MAP_GetFace(1)->props.flags << " where only \"" << words
            << "\" was ticked (0x" << flag << ")";
    }
}

TEST_F(QuarnEdDialogFields, TheThingSheetKeepsEveryField)
{
    std::vector<DialogField> fields = {
        {1, 1129, EDIT, "Action", {"Open", "Close"}},
        {1, 1139, EDIT, "Tag", {"5", "9"}},
        {1, 1125, COMBO, "Activation", {"1", "3"}},
        {1, 1131, EDIT, "Argument 0", {"p0", "q0"}},
        {1, 1132, EDIT, "Argument 1", {"p1", "q1"}},
        {1, 1133, EDIT, "Argument 2", {"p2", "q2"}},
        {1, 1134, EDIT, "Argument 3", {"p3", "q3"}},
        {1, 1141, EDIT, "Argument 4", {"p4", "q4"}},
        {1, 1029, EDIT, "X", {"100.00", "-200.00"}},
        {1, 1030, EDIT, "Y", {"-50.00", "60.00"}},
        {1, 1031, EDIT, "Z", {"25.50", "-12.25"}},
        {1, 1101, EDIT, "Angle", {"135", "270"}},
        {1, 1102, EDIT, "Pitch", {"-30", "15"}},
    };
    const std::pair<int, const char*> placements[] = {
        {1103, "Easy"},        {1104, "Medium"},      {1105, "Hard"},    {1236, "No dynamic shadow"},
        {1244, "Normal"},      {1245, "Time attack"}, {1246, "Score attack"}, {1263, "Dormant"},
        {1264, "No idle sounds"},
    };
    // The reverse of the face sheet's pattern: boxes at even positions start unticked and are
    // ticked in round 1.
    const char* const alternate[2][2] = {{"0", "1"}, {"1", "0"}};
    for (size_t i = 0; i < std::size(placements); ++i)
        fields.push_back(
            {1, placements[i].first, CHECK, placements[i].second, {alternate[i % 2][0], alternate[i % 2][1]}});
    // A sentry's own fields on its Extended Properties page.
    std::vector<DialogField> sentry = fields;
    for (const DialogField& field : std::vector<DialogField>{
             {2, 1189, EDIT, "X Amplitude", {"10", "-5"}},
             {2, 1190, EDIT, "Y Amplitude", {"-20", "15"}},
             {2, 1191, EDIT, "Z Amplitude", {"30", "25"}},
             {2, 1192, EDIT, "Time Offset", {"7", "-3"}},
             {2, 1197, EDIT, "X Frequency", {"0.50", "3.00"}},
             {2, 1198, EDIT, "Y Frequency", {"1.25", "0.75"}},
             {2, 1199, EDIT, "Z Frequency", {"2.00", "1.50"}},
             {2, 1022, CHECK, "X-axis Cosine", {"1", "0"}},
             {2, 1023, CHECK, "Y-axis Cosine", {"0", "1"}},
             {2, 1024, CHECK, "Z-axis Cosine", {"0", "1"}},
             {2, 1125, COMBO, "Angle adjustment", {"1", "2"}},
         })
        sentry.push_back(field);
    Check({"the sentry's thing sheet",
           [] {
               MAP_SetHighlightedThing(ThingOf("SentryObject"));
               WINGDI_CreateThingEditDialog(nullptr);
           },
           sentry,
           [] { return ThingOf("SentryObject") ? "" : "the map saved and opened again has no sentry"; }});
    // A dynamic spot light's: colour, intensity, radius, cone, script and
    // fade.
    std::vector<DialogField> light = fields;
    for (const DialogField& field : std::vector<DialogField>{
             {2, 1189, EDIT, "Red", {"0.2500", "0.7500"}},
             {2, 1190, EDIT, "Green", {"0.5000", "0.1250"}},
             {2, 1191, EDIT, "Blue", {"0.7500", "0.3750"}},
             {2, 1192, EDIT, "Intensity", {"3.5000", "1.2500"}},
             {2, 1193, EDIT, "Radius", {"512.00", "256.00"}},
             {2, 1197, EDIT, "Inner", {"20.00", "30.00"}},
             {2, 1198, EDIT, "Outer", {"45.00", "60.00"}},
             {2, 1199, EDIT, "Script", {"flicker", "pulse"}},
             {2, 1125, COMBO, "Fade type", {"1", "2"}},
         })
        light.push_back(field);
    // Same shared fields as the sentry; page 2's ids 1189 to 1199 mean different settings for a
    // light than for a sentry.
    Check({"the dynamic spot light's thing sheet",
           [] {
               MAP_SetHighlightedThing(ThingOf("DynamicSpotLight"));
               WINGDI_CreateThingEditDialog(nullptr);
           },
           light,
           [] {
               return ThingOf("DynamicSpotLight") ? "" : "the map saved and opened again has no dynamic spot light";
           }});
}

TEST_F(QuarnEdDialogFields, GeneralSettingsKeepEveryFieldAfterARestart)
{
    // The settings file is named and loaded before Check, so what OK writes goes to this file and
    // each restart reads it back.
    m_settings = (m_folder.Path() / "QuarnEd-test.ini").string();
    CONFIGFILE_Load(m_settings.c_str());
    Check({"General Settings",
           [] { DIALOG_GeneralSettings(nullptr); },
           {
               {0, 1001, EDIT, "Red", {"10", "50"}},
               {0, 1002, EDIT, "Green", {"20", "60"}},
               {0, 1004, EDIT, "Blue", {"30", "70"}},
               {0, 1005, EDIT, "Alpha", {"40", "80"}},
               {0, 1028, EDIT, "Face texture", {"wall_one.png", "wall_two.png"}},
               {0, 1062, EDIT, "Face light", {"150", "99"}},
               {0, 1092, EDIT, "Face scale", {"0.50", "1.50"}},
               {0, 1096, EDIT, "Thing type", {"SentryObject", "LightObject"}},
               {0, 1082, EDIT, "Prism top texture", {"top_a.png", "top_b.png"}},
               {0, 1083, EDIT, "Prism bottom texture", {"bottom_a.png", "bottom_b.png"}},
               {0, 1086, EDIT, "Prism side texture", {"side_a.png", "side_b.png"}},
               {1, 1072, EDIT, "Installation folder", {"/opt/quarn-a", "/opt/quarn-b"}},
               {2, 1116, EDIT, "Forward", {"i", "t"}},
               {2, 1117, EDIT, "Backward", {"k", "g"}},
               {2, 1118, EDIT, "Left", {"j", "f"}},
               {2, 1119, EDIT, "Right", {"l", "h"}},
               {2, 1120, EDIT, "Up", {"u", "r"}},
               {2, 1121, EDIT, "Down", {"o", "y"}},
               {2, 1129, EDIT, "Quick move", {"lshift", "rshift"}},
               {2, 1114, CHECK, "Invert mouse", {"1", "0"}},
               {2, 1122, EDIT, "Speed", {"2.50", "7.25"}},
               {2, 1115, SLIDER, "Mouse sensitivity", {"3", "11"}},
               {4, 1125, COMBO, "Resolution", {"3", "5"}},
               {4, 1126, COMBO, "Blur", {"2", "1"}},
               {4, 1238, CHECK, "Ambient occlusion", {"1", "0"}},
               {4, 1240, EDIT, "Ambient occlusion distance", {"64.00", "32.50"}},
               {4, 1241, EDIT, "Ambient occlusion intensity", {"12.50", "33.25"}},
               {4, 1302, CHECK, "Direct lighting", {"0", "1"}},
               {4, 1022, CHECK, "Direct lighting shadows", {"1", "0"}},
               {4, 1303, CHECK, "Reflected lighting", {"0", "1"}},
               {4, 1305, CHECK, "Reflected lighting shadows", {"1", "0"}},
           }},
          true);
    // The settings are cleared at the end so that later tests do not start with the values this
    // test typed.
    CONFIGFILE_Clear();
}
