// Text in any language put into the fields a map keeps at a fixed size --
// Map Properties, the face sheet's texture, action and arguments, a thing's
// action and arguments and a light's script -- each longer than its field,
// in characters of two, three and four bytes of UTF-8. After OK, File > Save
// and the map opened again, the file and the dialog hold the longest
// beginning of what was pasted that fits the field in whole characters:
// never a character's first bytes without the rest. Typed key by key, a
// field takes each character while it has room for it.
#include "core/text.h"
#include "editor/app/editor_dialogs.h"
#include "editor/model/light_object.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "mapfile/map_file.h"
#include "tests/editor/app/app_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/typed_text_qt.h"
#include "tests/support/utf8_samples.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// A dialog's text field, where a mapper puts a text longer than it keeps.
struct TextField {
    int page; // of the sheet; -1 for a plain dialog
    int id;
    const char* name;
    // The bytes of UTF-8 the field keeps: its size in the map file less
    // the terminator, or what the dialog lets be typed where that is less.
    int bytes;
    // Characters whose run is repeated until it is longer than the field.
    const char* run;
    // The field's bytes in the saved file (or, for a thing, in the map
    // opened again).
    std::function<std::string(const MapFileData&)> stored;
};

struct TextDialog {
    const char* dialog;
    std::function<void()> open;
    std::vector<TextField> fields;
};

// The run repeated until its UTF-8 is longer than the field by a few bytes.
QString Typed(const TextField& field)
{
    const QString run = QString::fromUtf8(field.run);
    QString typed;
    while (typed.toUtf8().size() <= field.bytes + 8)
        typed += run;
    return typed;
}

// What a person expects the field to keep: the characters put in, one
// after the other, while their UTF-8 fits its bytes.
QString WholeBeginning(const QString& typed, int bytes)
{
    QString kept;
    int used = 0;
    for (char32_t character : typed.toUcs4()) {
        const QString one = QString::fromUcs4(&character, 1);
        used += int(one.toUtf8().size());
        if (used > bytes)
            break;
        kept += one;
    }
    return kept;
}

// The field's text replaced by a paste, as a mapper brings a name from
// elsewhere: selected whole, then Ctrl+V.
void PasteInto(QLineEdit* edit, const QString& text)
{
    QApplication::clipboard()->setText(text);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// A character at a time, each key carrying its text, as a keyboard that has
// the character types it.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (char32_t character : text.toUcs4()) {
        const QString one = QString::fromUcs4(&character, 1);
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, one, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, one, Qt::NoModifier);
    }
}

std::string Bytes(const char* text)
{
    return text;
}

class QuarnEdDialogTexts : public EditorAppTest {
protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        LIGHT_RegisterPropertyPages(); // as the editor does at start
        AddFloor(0, 0);
        AddFloor(128, 0);
        OBJECT_CreateObject(OBJECTTYPE_FindType("DynamicSpotLight"));
        WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    }

    static void Run(const TextDialog& d, const std::function<void(QWidget*)>& act, int button)
    {
        RunDialog(d.dialog, d.open, act, button);
    }

    // File > Save and the map opened again; what the saved file holds.
    MapFileData SaveAndOpenAgain()
    {
        const std::string path = (m_folder.Path() / "texts.map").string();
        testing::internal::CaptureStdout();
        const bool saved = MAP_SaveMap(path.c_str(), false);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(saved) << "the map was not saved";
        MapFileData data;
        std::vector<uint8_t> bytes;
        char message[MAPFILE_MESSAGE_SIZE] = "";
        EXPECT_TRUE(MAPFILE_ReadFile(path.c_str(), bytes, "test", message) &&
                    MAPFILE_Parse(bytes.data(), bytes.size(), data, "test", path.c_str(), message) ==
                        MapFileResult::Ok)
            << message;
        EXPECT_TRUE(MAP_LoadMap(path.c_str())) << "the saved map did not open";
        return data;
    }

    // Each field pasted into, OK, saved and opened again: the file and the dialog
    // opened again hold the whole characters that fit.
    void Check(const TextDialog& d)
    {
        Run(d,
            [&](QWidget* dialog) {
                for (const TextField& field : d.fields)
                    if (QLineEdit* edit = Find<QLineEdit>(Holder(dialog, field.page), field.id))
                        PasteInto(edit, Typed(field));
            },
            DLG_IDOK);
        const MapFileData data = SaveAndOpenAgain();
        std::vector<QString> shown(d.fields.size());
        Run(d,
            [&](QWidget* dialog) {
                for (size_t i = 0; i < d.fields.size(); ++i)
                    if (QLineEdit* edit = Find<QLineEdit>(Holder(dialog, d.fields[i].page), d.fields[i].id))
                        shown[i] = edit->text();
            },
            DLG_IDCANCEL);
        for (size_t i = 0; i < d.fields.size(); ++i) {
            const TextField& field = d.fields[i];
            const QString expected = WholeBeginning(Typed(field), field.bytes);
            EXPECT_EQ(QString::fromUtf8(field.stored(data)), expected)
                << d.dialog << ": " << field.name << " as saved (" << field.bytes << " bytes)";
            EXPECT_EQ(field.stored(data), expected.toStdString())
                << d.dialog << ": " << field.name << "'s bytes as saved";
            EXPECT_EQ(shown[i], expected) << d.dialog << ": " << field.name << " as the dialog shows it again";
        }
    }

    static CMapObject* Light()
    {
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            if (auto* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i));
                thing && thing->type == OBJECTTYPE_FindType("DynamicSpotLight"))
                return thing;
        return nullptr;
    }

    TempFolder m_folder;
};

using namespace utf8_samples;

} // namespace

TEST_F(QuarnEdDialogTexts, MapPropertiesKeepWholeCharacters)
{
    Check({"Map Properties",
           [] { DIALOG_MapProperties(nullptr); },
           {
               {-1, 1247, "Map name", 256, MIXED, [](const MapFileData& d) { return Bytes(d.info.name); }},
               // The mapper's case: twenty "ä", of which fifteen fit.
               {-1, 1272, "Storyboard", 31, UMLAUT, [](const MapFileData& d) { return Bytes(d.info.storyboard); }},
               {-1, 1248, "Skybox", 63, GREEK_EURO, [](const MapFileData& d) { return Bytes(d.info.skybox); }},
               {-1, 1254, "Next map", 256, KANJI, [](const MapFileData& d) { return Bytes(d.info.nextMap); }},
               {-1, 1277, "Author", 31, MIXED, [](const MapFileData& d) { return Bytes(d.info.author); }},
               {-1, 1278, "Description", 511, MIXED, [](const MapFileData& d) { return Bytes(d.info.description); }},
               {-1, 1249, "Music", 256, GREEK_EURO, [](const MapFileData& d) { return Bytes(d.info.music); }},
               {-1, 1250, "Boss music", 256, LETTERS_EMOJI,
                [](const MapFileData& d) { return Bytes(d.info.bossMusic); }},
               {-1, 1251, "Ambient sound", 256, EURO_UMLAUT,
                [](const MapFileData& d) { return Bytes(d.info.ambientSound); }},
           }});
}

TEST_F(QuarnEdDialogTexts, TheFaceSheetKeepsWholeCharacters)
{
    auto face = [](const MapFileData& d) -> const FaceProperties& { return d.faces.at(1).props; };
    Check({"the face sheet",
           [this] {
               MAP_SetHighlightedFace(MAP_GetFace(1));
               WINGDI_CreateFaceEditDialog(View(VIEW_TOP));
           },
           {
               {0, 1028, "Texture", 31, KANJI, [=](const MapFileData& d) { return Bytes(face(d).texture); }},
               {1, 1129, "Action", 31, MIXED, [=](const MapFileData& d) { return Bytes(face(d).action); }},
               {1, 1131, "Argument 0", 31, UMLAUT, [=](const MapFileData& d) { return Bytes(face(d).args[0]); }},
               {1, 1132, "Argument 1", 31, GREEK_EURO, [=](const MapFileData& d) { return Bytes(face(d).args[1]); }},
               {1, 1133, "Argument 2", 31, EMOJI, [=](const MapFileData& d) { return Bytes(face(d).args[2]); }},
               {1, 1134, "Argument 3", 31, LETTER_EURO, [=](const MapFileData& d) { return Bytes(face(d).args[3]); }},
               {1, 1141, "Argument 4", 31, KANJI, [=](const MapFileData& d) { return Bytes(face(d).args[4]); }},
           }});
}

TEST_F(QuarnEdDialogTexts, AThingAndItsLightKeepWholeCharacters)
{
    // The thing's record is the type's own: read as the editor reads the
    // saved map.
    auto thing = [](int property) {
        return [property](const MapFileData&) {
            const CMapObject* light = Light();
            if (!light)
                return std::string("(no light)");
            return property < 0 ? Bytes(light->action) : Bytes(light->properties[property]);
        };
    };
    Check({"the dynamic spot light's thing sheet",
           [] {
               MAP_SetHighlightedThing(Light());
               WINGDI_CreateThingEditDialog(nullptr);
           },
           {
               {1, 1129, "Action", 31, UMLAUT, thing(-1)},
               {1, 1131, "Argument 0", 31, MIXED, thing(0)},
               {1, 1132, "Argument 1", 31, KANJI, thing(1)},
               {1, 1133, "Argument 2", 31, EMOJI, thing(2)},
               {1, 1134, "Argument 3", 31, EURO_UMLAUT, thing(3)},
               {1, 1141, "Argument 4", 31, LETTER_EURO, thing(4)},
               {2, 1199, "Script", 259, MIXED,
                [](const MapFileData&) {
                    auto* light = dynamic_cast<CDynamicSpotLight*>(Light());
                    return light ? Bytes(light->script.text) : std::string("(no light)");
                }},
           }});
}

// Typed key by key, a field whose typing is limited takes each character
// while it has room for it, so what the mapper sees before OK is what the
// map keeps: the mapper's twenty "ä" in Storyboard show as the fifteen the
// map keeps, and in Author a character too long for the room left is
// refused while a shorter one after it still goes in.
TEST_F(QuarnEdDialogTexts, AFieldTakesATypedCharacterWhileItHasRoom)
{
    const QString storyboard = QString::fromUtf8(UMLAUT).repeated(20);
    const QString author = QString::fromUtf8(MIXED).repeated(4);
    const QString expectedStoryboard = TEST_TypedIntoBytes(storyboard, 31),
                  expectedAuthor = TEST_TypedIntoBytes(author, 31);
    ASSERT_EQ(expectedStoryboard, QString::fromUtf8(UMLAUT).repeated(15));
    QString shownStoryboard, shownAuthor;
    const TextDialog d{"Map Properties", [] { DIALOG_MapProperties(nullptr); }, {}};
    Run(d,
        [&](QWidget* dialog) {
            QLineEdit* storyboardEdit = Find<QLineEdit>(dialog, 1272);
            QLineEdit* authorEdit = Find<QLineEdit>(dialog, 1277);
            if (!storyboardEdit || !authorEdit)
                return;
            TypeInto(storyboardEdit, storyboard);
            TypeInto(authorEdit, author);
            shownStoryboard = storyboardEdit->text();
            shownAuthor = authorEdit->text();
        },
        DLG_IDOK);
    EXPECT_EQ(shownStoryboard, expectedStoryboard) << "Storyboard as typed";
    EXPECT_EQ(shownAuthor, expectedAuthor) << "Author as typed";
    const MapFileData data = SaveAndOpenAgain();
    EXPECT_EQ(Bytes(data.info.storyboard), expectedStoryboard.toStdString()) << "Storyboard as saved";
    EXPECT_EQ(Bytes(data.info.author), expectedAuthor.toStdString()) << "Author as saved";
}

// An older map's texts may be single bytes that are no UTF-8 ("José" as
// Latin-1). Map Properties opened and closed with OK, nothing typed, keeps
// them byte for byte, also one that fills its field.
TEST_F(QuarnEdDialogTexts, AnOlderMapsTextStaysAsStoredWhenLeftAsItWas)
{
    const std::string author = "Jos\xE9 Mar\xED"
                               "a";
    const std::string storyboard(31, '\xE9');
    TEXT_Copy(MAP_GetMapInfo()->author, author.c_str());
    TEXT_Copy(MAP_GetMapInfo()->storyboard, storyboard.c_str());
    const TextDialog d{"Map Properties", [] { DIALOG_MapProperties(nullptr); }, {}};
    Run(d, [](QWidget*) {}, DLG_IDOK);
    const MapFileData data = SaveAndOpenAgain();
    EXPECT_EQ(Bytes(data.info.author), author);
    EXPECT_EQ(Bytes(data.info.storyboard), storyboard);
}
