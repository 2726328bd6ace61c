// An older map's texts under the keys. Older tools wrote a map's texts in the
// Western Windows code page, one byte a letter ("Soci\xE9t\xE9" for
// "Société"). Such a map is saved and opened; then every text field it fills
// -- Map Properties, the face sheet's texture, action and arguments, a
// thing's action and arguments and a light's script -- shows the letters the
// bytes stand for, and each key changes the one character it acts on: OK
// untouched keeps the bytes; Backspace at the end, Delete at the start, a
// letter typed in the middle and a paste over the whole leave the rest as it
// was. The text is stored as UTF-8, where an older letter takes two bytes: a
// text edited that no longer fits its field is refused with a message naming
// the field, the dialog stays open on it and nothing of it is stored.
#include "core/text.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/thing_pages.h"
#include "editor/model/light_object.h"
#include "editor/model/map_io.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "mapfile/map_file.h"
#include "tests/editor/app/app_fixture.h"
#include "tests/support/test_support.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// An older text: its bytes as the older tools wrote them, and the letters
// they stand for as UTF-8, piece by piece.
struct Older {
    std::string bytes;
    std::string letters;
};

Older Repeated(const Older& piece, int times)
{
    Older older;
    for (int i = 0; i < times; ++i) {
        older.bytes += piece.bytes;
        older.letters += piece.letters;
    }
    return older;
}

// "Société Générale des Éditeurs": 29 bytes, five of them letters of the
// code page, 34 bytes of UTF-8: more than a field of 32 keeps.
const Older older_PUBLISHER = {"Soci\xE9t\xE9 G\xE9n\xE9rale des \xC9" "diteurs",
                               "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale des \xC3\x89" "diteurs"};
const Older older_CAFE = {"Caf\xE9", "Caf\xC3\xA9"};
// Quotes, a dash and the euro sign of the code page, three bytes each in UTF-8.
const Older older_QUOTED = {"\x93Quarn\x94 \x96 5\x80", "\xE2\x80\x9CQuarn\xE2\x80\x9D \xE2\x80\x93 5\xE2\x82\xAC"};
// A byte the code page leaves undefined shows as the replacement character.
const Older older_UNDEFINED = {"vent\x81.wav", "vent\xEF\xBF\xBD.wav"};

struct OlderField {
    int page; // of the sheet; -1 for a plain dialog
    int id;
    const char* name; // as the message names it
    int bytes;        // the field's bytes less its terminator
    bool limited;     // typing stops where the field is full
    Older older;
    std::function<void(const char*)> store;
    std::function<std::string(const MapFileData&)> saved;
};

struct OlderDialog {
    const char* dialog;
    std::function<void()> open;
    std::vector<OlderField> fields;
};

QString Letters(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

qsizetype Utf8Size(const QString& text)
{
    return text.toUtf8().size();
}

// What OK did with one field's edit.
struct Outcome {
    bool opened = false;
    QString shown, edited; // when the dialog came up, and after the keys
    bool closed = false, focused = false;
    std::string messages;
};

class QuarnEdOlderTexts : public EditorAppTest {
protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        LIGHT_RegisterPropertyPages(); // as the editor does at start
        AddFloor(0, 0);
        AddFloor(128, 0);
        OBJECT_CreateObject(OBJECTTYPE_FindType("DynamicSpotLight"));
        WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
        m_path = (m_folder.Path() / "older.map").string();
    }
    void TearDown() override
    {
        UI_StopScripting();
        EditorAppTest::TearDown();
    }

    static CMapObject* Light()
    {
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            if (auto* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i));
                thing && thing->type == OBJECTTYPE_FindType("DynamicSpotLight"))
                return thing;
        return nullptr;
    }

    bool Save()
    {
        testing::internal::CaptureStdout();
        const bool saved = MAP_SaveMap(m_path.c_str(), false);
        testing::internal::GetCapturedStdout();
        return saved;
    }

    // An older map: the field's bytes written as they were, the map saved
    // and opened.
    void OpenOlderMap(const OlderField& field)
    {
        field.store(field.older.bytes.c_str());
        ASSERT_TRUE(Save());
        ASSERT_TRUE(MAP_LoadMap(m_path.c_str())) << "the older map did not open";
    }

    // File > Save; the field's bytes as the file holds them.
    std::string Saved(const OlderField& field)
    {
        EXPECT_TRUE(Save()) << "the map was not saved";
        MapFileData data;
        std::vector<uint8_t> bytes;
        char message[MAPFILE_MESSAGE_SIZE] = "";
        if (!MAPFILE_ReadFile(m_path.c_str(), bytes, "test", message) ||
            MAPFILE_Parse(bytes.data(), bytes.size(), data, "test", m_path.c_str(), message) != MapFileResult::Ok) {
            ADD_FAILURE() << message;
            return std::string();
        }
        // A thing's record is the type's own: read as the editor reads the map.
        EXPECT_TRUE(MAP_LoadMap(m_path.c_str())) << "the saved map did not open";
        return field.saved(data);
    }

    // Opens the dialog, lets keys act on the field and presses OK; a
    // refusal's message is answered, and the dialog then cancelled.
    static Outcome Edit(const OlderDialog& d, const OlderField& field, const std::function<void(QLineEdit*)>& keys,
                        const std::string& picture = "")
    {
        Outcome outcome;
        UI_ClearAsked();
        UI_ScriptAnswers({{UiQuestion::MessageBox, IDOK, {}}});
        TEST_OnModal([&](QWidget* dialog) {
            outcome.opened = true;
            QLineEdit* edit = Find<QLineEdit>(Holder(dialog, field.page), field.id);
            if (!edit) {
                Press(dialog, DLG_IDCANCEL);
                return;
            }
            outcome.shown = edit->text();
            edit->setFocus();
            keys(edit);
            outcome.edited = edit->text();
            if (!picture.empty()) {
                QApplication::sendPostedEvents(); // the page laid out
                EXPECT_TRUE(dialog->grab().save(QString::fromStdString(picture)));
            }
            if (auto* ok = DLG_Find<QWidget>(dialog, DLG_IDOK))
                ok->setFocus();
            Press(dialog, DLG_IDOK);
            outcome.closed = !(QApplication::activeModalWidget() == dialog && dialog->isVisible());
            if (outcome.closed)
                return;
            outcome.focused = dialog->focusWidget() == edit;
            Press(dialog, DLG_IDCANCEL);
        });
        d.open();
        for (const UiAsked& asked : UI_GetAsked())
            outcome.messages += (outcome.messages.empty() ? "" : " | ") + asked.text;
        UI_StopScripting();
        return outcome;
    }

    // One key sequence on every field of the dialog, each on an older map
    // opened afresh: what the person sees after the keys is expected, and
    // OK either stores it as UTF-8 (when it fits) or refuses it naming the
    // field and keeping the older bytes (when it does not).
    void Check(const OlderDialog& d, const char* what, const std::function<void(QLineEdit*)>& keys,
               const std::function<QString(const OlderField&, const QString&)> expected, const char* picture = nullptr)
    {
        for (const OlderField& field : d.fields) {
            SCOPED_TRACE(std::string(d.dialog) + ", " + field.name + ": " + what);
            OpenOlderMap(field);
            const QString shown = Letters(field.older.letters);
            const QString after = expected(field, shown);
            // The dialog as the keys left its first field.
            const std::string path = picture && &field == &d.fields.front()
                                         ? std::string(QUARN_BUILD_DIR "/tests/quarned-older-texts-") + picture + ".png"
                                         : std::string();
            const Outcome outcome = Edit(d, field, keys, path);
            ASSERT_TRUE(outcome.opened) << "the dialog did not open";
            EXPECT_EQ(outcome.shown, shown) << "the older bytes as the field shows them";
            EXPECT_EQ(outcome.edited, after) << "the field after the keys";
            const bool fits = Utf8Size(after) <= field.bytes;
            if (after == shown || fits) {
                EXPECT_TRUE(outcome.closed) << "OK did not close: " << outcome.messages;
                EXPECT_EQ(outcome.messages, "");
                EXPECT_EQ(Saved(field), after == shown ? field.older.bytes : after.toStdString())
                    << "the field's bytes as saved";
            } else {
                EXPECT_FALSE(outcome.closed) << "OK closed with a text that does not fit";
                EXPECT_TRUE(outcome.focused) << "the field does not have the focus";
                EXPECT_NE(outcome.messages.find(field.name), std::string::npos)
                    << "the message names no field: " << outcome.messages;
                EXPECT_NE(outcome.messages.find(std::to_string(Utf8Size(after)) + " bytes"), std::string::npos)
                    << "the message does not say what the text takes: " << outcome.messages;
                EXPECT_EQ(Saved(field), field.older.bytes) << "a refused text changed the field";
            }
        }
    }

    void CheckEveryKey(const OlderDialog& d)
    {
        // Opened and left as it was: the bytes stay.
        Check(d, "OK untouched", [](QLineEdit*) {}, [](const OlderField&, const QString& shown) { return shown; });
        // Backspace at the end takes the last letter, only that one.
        Check(
            d, "Backspace at the end",
            [](QLineEdit* edit) {
                QTest::keyClick(edit, Qt::Key_End);
                QTest::keyClick(edit, Qt::Key_Backspace);
            },
            [](const OlderField&, const QString& shown) { return shown.left(shown.size() - 1); }, m_picture);
        // Delete at the start takes the first letter.
        Check(
            d, "Delete at the start",
            [](QLineEdit* edit) {
                QTest::keyClick(edit, Qt::Key_Home);
                QTest::keyClick(edit, Qt::Key_Delete);
            },
            [](const OlderField&, const QString& shown) { return shown.mid(1); });
        // X typed after the fourth letter goes in where the field takes it;
        // where a limited field is full (as UTF-8), nothing goes in and
        // nothing else goes.
        Check(
            d, "X typed after the fourth letter",
            [](QLineEdit* edit) {
                QTest::keyClick(edit, Qt::Key_Home);
                for (int i = 0; i < 4; ++i)
                    QTest::keyClick(edit, Qt::Key_Right);
                QTest::keyClicks(edit, "X");
            },
            [](const OlderField& field, const QString& shown) {
                const QString typed = shown.left(4) + "X" + shown.mid(4);
                return field.limited && Utf8Size(typed) > field.bytes ? shown : typed;
            });
        // A paste over the whole text.
        Check(
            d, "a paste over the whole",
            [](QLineEdit* edit) {
                QApplication::clipboard()->setText(QString::fromUtf8("Nouvelle \xC3\xA9" "dition"));
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            },
            [](const OlderField&, const QString&) { return QString::fromUtf8("Nouvelle \xC3\xA9" "dition"); });
    }

    TempFolder m_folder;
    std::string m_path;
    const char* m_picture = nullptr; // the PNG of Backspace at the end
};

std::string Bytes(const char* text)
{
    return text;
}

} // namespace

TEST_F(QuarnEdOlderTexts, MapPropertiesChangesOnlyWhatTheKeysChange)
{
    MapInfo& info = *MAP_GetMapInfo();
    auto into = [](char* field, size_t size) { return [field, size](const char* bytes) { TEXT_Copy(field, size, bytes); }; };
    // A name of 250 bytes, 300 as UTF-8; a description of 400, 600 as UTF-8;
    // a skybox of 60, 100 as UTF-8; music of 259, 263 as UTF-8.
    const Older name = Repeated({"Ch\xE2teau \xE0 ", "Ch\xC3\xA2teau \xC3\xA0 "}, 25);
    const Older description = Repeated({"\xE9t\xE9 ", "\xC3\xA9t\xC3\xA9 "}, 100);
    const Older skybox = {std::string(40, '\xE9') + "abcdefghijklmnopqrst",
                          Repeated({"", "\xC3\xA9"}, 40).letters + "abcdefghijklmnopqrst"};
    const Older full = {std::string(255, 'm') + "\xE9\xE9\xE9\xE9", std::string(255, 'm') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"};
    m_picture = "map-properties";
    CheckEveryKey({"Map Properties",
                   [] { DIALOG_MapProperties(nullptr); },
                   {
                       {-1, 1247, "Map name", 259, true, name, into(info.name, sizeof(info.name)),
                        [](const MapFileData& d) { return Bytes(d.info.name); }},
                       {-1, 1272, "Storyboard", 31, true, older_CAFE, into(info.storyboard, sizeof(info.storyboard)),
                        [](const MapFileData& d) { return Bytes(d.info.storyboard); }},
                       {-1, 1248, "Skybox", 63, true, skybox, into(info.skybox, sizeof(info.skybox)),
                        [](const MapFileData& d) { return Bytes(d.info.skybox); }},
                       {-1, 1254, "Next map", 259, true, older_QUOTED, into(info.nextMap, sizeof(info.nextMap)),
                        [](const MapFileData& d) { return Bytes(d.info.nextMap); }},
                       {-1, 1277, "Author", 31, true, older_PUBLISHER, into(info.author, sizeof(info.author)),
                        [](const MapFileData& d) { return Bytes(d.info.author); }},
                       {-1, 1278, "Description", 511, true, description,
                        into(info.description, sizeof(info.description)),
                        [](const MapFileData& d) { return Bytes(d.info.description); }},
                       // A field full to its last byte, more than the edit takes typed.
                       {-1, 1249, "Music", 259, true, full, into(info.music, sizeof(info.music)),
                        [](const MapFileData& d) { return Bytes(d.info.music); }},
                       {-1, 1250, "Boss music", 259, true, older_PUBLISHER, into(info.bossMusic, sizeof(info.bossMusic)),
                        [](const MapFileData& d) { return Bytes(d.info.bossMusic); }},
                       {-1, 1251, "Ambient sound", 259, true, older_UNDEFINED,
                        into(info.ambientSound, sizeof(info.ambientSound)),
                        [](const MapFileData& d) { return Bytes(d.info.ambientSound); }},
                   }});
}

TEST_F(QuarnEdOlderTexts, TheFaceSheetChangesOnlyWhatTheKeysChange)
{
    auto props = [] { return &MAP_GetFace(1)->props; };
    auto face = [](const MapFileData& d) -> const FaceProperties& { return d.faces.at(1).props; };
    auto arg = [=](int i) { return [=](const char* bytes) { TEXT_Copy(props()->args[i], bytes); }; };
    m_picture = "face-sheet";
    CheckEveryKey({"the face sheet",
                   [this] {
                       MAP_SetHighlightedFace(MAP_GetFace(1));
                       WINGDI_CreateFaceEditDialog(View(VIEW_TOP));
                   },
                   {
                       {0, 1028, "Texture", 31, false, older_PUBLISHER,
                        [=](const char* bytes) { TEXT_Copy(props()->texture, bytes); },
                        [=](const MapFileData& d) { return Bytes(face(d).texture); }},
                       {1, 1129, "Action", 31, false, older_PUBLISHER,
                        [=](const char* bytes) { TEXT_Copy(props()->action, bytes); },
                        [=](const MapFileData& d) { return Bytes(face(d).action); }},
                       {1, 1131, "Argument 0", 31, false, older_PUBLISHER, arg(0),
                        [=](const MapFileData& d) { return Bytes(face(d).args[0]); }},
                       {1, 1132, "Argument 1", 31, false, older_QUOTED, arg(1),
                        [=](const MapFileData& d) { return Bytes(face(d).args[1]); }},
                       {1, 1133, "Argument 2", 31, false, older_CAFE, arg(2),
                        [=](const MapFileData& d) { return Bytes(face(d).args[2]); }},
                       {1, 1134, "Argument 3", 31, false, older_UNDEFINED, arg(3),
                        [=](const MapFileData& d) { return Bytes(face(d).args[3]); }},
                       {1, 1141, "Argument 4", 31, false, older_PUBLISHER, arg(4),
                        [=](const MapFileData& d) { return Bytes(face(d).args[4]); }},
                   }});
}

TEST_F(QuarnEdOlderTexts, AThingAndItsLightChangeOnlyWhatTheKeysChange)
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
    auto store = [](int property) {
        return [property](const char* bytes) {
            if (CMapObject* light = Light())
                TEXT_Copy(property < 0 ? light->action : light->properties[property], 32, bytes);
        };
    };
    const Older script = Repeated({"\xFC", "\xC3\xBC"}, 200);
    m_picture = "thing-sheet";
    CheckEveryKey({"the dynamic spot light's thing sheet",
                   [] {
                       MAP_SetHighlightedThing(Light());
                       WINGDI_CreateThingEditDialog(nullptr);
                   },
                   {
                       {1, 1129, "Action", 31, false, older_PUBLISHER, store(-1), thing(-1)},
                       {1, 1131, "Argument 0", 31, false, older_CAFE, store(0), thing(0)},
                       {1, 1132, "Argument 1", 31, false, older_PUBLISHER, store(1), thing(1)},
                       {1, 1133, "Argument 2", 31, false, older_QUOTED, store(2), thing(2)},
                       {1, 1134, "Argument 3", 31, false, older_UNDEFINED, store(3), thing(3)},
                       {1, 1141, "Argument 4", 31, false, older_PUBLISHER, store(4), thing(4)},
                       {2, 1199, "Script", 259, true, script,
                        [](const char* bytes) {
                            if (auto* light = dynamic_cast<CDynamicSpotLight*>(Light()))
                                light->script.Set(bytes);
                        },
                        [](const MapFileData&) {
                            auto* light = dynamic_cast<CDynamicSpotLight*>(Light());
                            return light ? Bytes(light->script.text) : std::string("(no light)");
                        }},
                   }});
}
