// What each control of the editor's sheets shows against what the map file
// (or the settings file) stores. Every field, list and box is found by the
// words a mapper reads beside it or on it; the element is given values that
// the file then holds, the map is saved and opened again, and the sheet
// shows them as the words those values stand for (a list's entry, a box
// ticked or not, a field's text). Each control is then changed as a person
// changes it -- typed over, its entry chosen by its words, the box clicked --
// OK, the map saved, and the file's record holds the value the words stand
// for. A list whose entries stand in another order than the stored values, a
// box bound to another bit, a field that shows one value and stores another
// all show here, where a test that only reads back its own control passes.
#include "core/config_file.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/texture_selection.h"
#include "editor/app/thing_pages.h"
#include "editor/model/editor_settings.h"
#include "editor/model/light_object.h"
#include "editor/model/map_io.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "mapfile/map_file.h"
#include "tests/editor/app/logic/sheets_fixture.h"
#include "tests/support/control_words_qt.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Check and the helpers below branch on this in the same way: BOX, LIST and TRACK_BAR each get
// their own handling, and anything else, FIELD included, is treated as a line edit.
enum Kind { FIELD, LIST, BOX, TRACK_BAR };

// A value as the file stores it, and as the control shows it: a field's
// text, a list's entry, "checked" or "unchecked" for a box, a slider's
// position.
struct Choice {
    // The value in the form the row's put hands to the element and its stored function reads back
    // from the file. It is compared to the file through Same, so "0.5" and "0.50" count as one
    // value.
    std::string stored;
    // What Shown must return while the element holds the stored value, and the words Act is given
    // to set the control. For a box only "checked" or "unchecked" can ever match, because Shown
    // returns nothing else except "mixed".
    std::string shown;
};

// One control and the values it passes between the screen and the file.
// Round r gives the element choice r (of as many as there are, round and
// round), the sheet must show it; the control is set to choice r + 1, which
// the file must then hold.
struct ControlRow {
    const char* tab;   // the sheet's page by its tab's words; null in a plain dialog
    std::string words; // beside the field or list, on the box; "Group/words" in a titled group
    Kind kind;
    // Check takes entry round modulo the list's size. A two-choice row therefore alternates from
    // round to round, while the longest list in a dialog sets how many rounds there are.
    std::vector<Choice> choices;
    std::function<void(const std::string&)> put; // the element's value as the file is to store it
    std::function<std::string()> stored;         // the value the saved file holds
    int nth = 0;                                 // the field's place in its row
};

// Nine significant digits are enough for a float widened to double to read back as the same float.
// For example, 0.8f prints as 0.800000012, and Same then finds that equal to the "0.8" a row
// expects.
std::string Num(double value)
{
    char text[64];
    snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

// strtod reads as much of the text as is a number and gives 0 for text that does not start with
// one. Only rows whose values are numbers use it.
double Parse(const std::string& text)
{
    return strtod(text.c_str(), nullptr);
}

// Two values the same: as numbers where both are numbers (as the file's
// 32-bit floats hold them), else as texts.
bool Same(const std::string& a, const std::string& b)
{
    // Each end pointer is left where strtod stopped reading its text. It sits on the terminator
    // only when the whole text was a number.
    char* endA = nullptr;
    char* endB = nullptr;
    // Both texts are parsed first. "12" and "12.0" then compare as numbers, while "wall_one.png"
    // stops early and falls through to the plain text comparison.
    const double x = strtod(a.c_str(), &endA), y = strtod(b.c_str(), &endB);
    // The emptiness checks are needed because strtod on "" also leaves its end on the terminator.
    // Without them, an empty value read from the file would equal a stored "0".
    if (!a.empty() && !b.empty() && *endA == '\0' && *endB == '\0')
        return float(x) == float(y);
    // At least one side is not wholly a number, so the texts must match exactly. "checked" against
    // "unchecked" therefore differs, and so does "no face" against any value.
    return a == b;
}

// Boxes of one bit set each, ticked one at a time: in round r the box r
// alone has its bit set, so a box that shows or sets another box's bit
// shows. An inverted box is checked while its bit is clear.
struct BitBox {
    const char* words;
    uint32_t bit;
    bool inverted = false;
};

// Builds count choices for the box at position index, one per round. Example: index 1 of 3, not
// inverted, gives {"0","unchecked"}, {"1","checked"}, {"0","unchecked"}. With inverted set, the
// shown words swap, so the round with the bit set expects "unchecked".
std::vector<Choice> OneAlone(size_t index, size_t count, bool inverted)
{
    std::vector<Choice> choices;
    for (size_t r = 0; r < count; ++r) {
        const bool set = r == index;
        // set != inverted means a plain box is checked exactly when its bit is set, and an
        // inverted box exactly when its bit is clear.
        choices.push_back({set ? "1" : "0", set != inverted ? "checked" : "unchecked"});
    }
    return choices;
}

// A list's entries in the order of the values they stand for.
std::vector<Choice> Entries(std::initializer_list<const char*> words)
{
    // Each entry's stored value is its position as text. Entries({"Normal", "Secret"}) gives
    // {"0","Normal"} and {"1","Secret"}.
    std::vector<Choice> choices;
    for (const char* entry : words)
        choices.push_back({std::to_string(choices.size()), entry});
    return choices;
}

// A thing's map record, read field by field as the file lays it out.
struct ThingRecord {
    // The three coordinates follow the record's leading byte count. They are read as 32-bit floats
    // in x, y, z order.
    float position[3] = {};
    uint32_t yaw = 0, pitch = 0, flags = 0;
    // A length-prefixed text in the record, read by RecordReader::Text.
    std::string action;
    uint8_t activation = 0;
    uint16_t tag = 0;
    // Five texts read one after another, in the order the Argument 0 to Argument 4 rows index
    // them.
    std::string properties[5];
    // Everything after the common fields. Class rows such as the sentry's, a light's or the
    // corona's read their values from here by byte offset.
    std::vector<uint8_t> tail;
};

// Reads values in host byte order from the front of a byte vector, keeping a running offset. A
// read past the end yields a zero value or a short text instead of failing, so a truncated record
// shows up as wrong values in the comparisons.
class RecordReader {
public:
    explicit RecordReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    // Value always advances the offset, even when too few bytes remain. After one short read,
    // every later read also comes back zero or empty.
    template <class T> T Value()
    {
        T value{};
        // memcpy avoids reading through a misaligned pointer. The bytes are copied into a value
        // that starts zero-initialised.
        if (m_at + sizeof(T) <= m_bytes.size())
            memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }
    std::string Text()
    {
        // A text is a u16 length followed by that many bytes with no terminator. The loop also
        // stops at the end of the buffer, so a length that runs past the record gives only the
        // bytes that exist.
        const uint16_t length = Value<uint16_t>();
        std::string text;
        for (uint16_t i = 0; i < length && m_at < m_bytes.size(); ++i)
            text += char(m_bytes[m_at++]);
        return text;
    }
    std::vector<uint8_t> Rest() const
    {
        // Returns every byte after the offset. The result is empty if the reads have already
        // reached or passed the end, which is possible because Value advances even on short reads.
        return m_at < m_bytes.size() ? std::vector<uint8_t>(m_bytes.begin() + long(m_at), m_bytes.end())
                                     : std::vector<uint8_t>();
    }

private:
    // A reference, not a copy: the reader must not outlive the vector it reads. In ReadThing that
    // vector is the thing's record inside the parsed file.
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

// The reads must follow the file's order exactly. One field read with the wrong size shifts every
// later field, including each offset the tail rows use.
ThingRecord ReadThing(const MapFileThing& thing)
{
    RecordReader reader(thing.record);
    ThingRecord record;
    // The leading count is skipped rather than checked. The tail simply takes whatever bytes
    // remain.
    reader.Value<uint32_t>(); // the count of the bytes that follow
    for (float& coordinate : record.position)
        coordinate = reader.Value<float>();
    record.yaw = reader.Value<uint32_t>();
    record.pitch = reader.Value<uint32_t>();
    record.flags = reader.Value<uint32_t>();
    record.action = reader.Text();
    record.activation = reader.Value<uint8_t>();
    record.tag = reader.Value<uint16_t>();
    for (std::string& property : record.properties)
        property = reader.Text();
    // Whatever follows the five texts becomes the tail, which starts at offset 0 for the class
    // rows.
    record.tail = reader.Rest();
    return record;
}

// A value of a record's tail at a byte offset.
template <class T> T TailValue(const ThingRecord& record, size_t at)
{
    // Gives zero when the tail is too short for a T at that offset. For example, a u32 at offset
    // 32 needs at least 36 bytes of tail.
    T value{};
    if (at + sizeof(T) <= record.tail.size())
        memcpy(&value, record.tail.data() + at, sizeof(T));
    return value;
}

// The map's first thing of a type, or null.
CMapObject* ThingOf(const char* type)
{
    // Walks every object in order and returns the first one that is a map thing of the given type.
    // dynamic_cast skips objects of other classes.
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        if (auto* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i)); thing && thing->type == OBJECTTYPE_FindType(type))
            return thing;
    return nullptr;
}

// Fixture for the round trips between sheets and files. It holds the map's path, the temporary
// folder and the last parsed file, and provides the page, control and dialog helpers shared by all
// the tests below.
class QuarnEdSheetWords : public EditorSheetsTest {
protected:
    void SetUp() override
    {
        EditorSheetsTest::SetUp();
        // The map opened for each test carries one thing of each of these types. ThingOf,
        // ThingRows and the Find test look them up by type name.
        AddSheetsMap({"SentryObject", "DynamicSpotLight", "LightObject", "CoronaObject", "SpawnerObject"});
        // Every save and load in the fixture goes to this one file. It is overwritten each round,
        // and SaveAndRead parses it into m_file.
        m_path = (m_folder.Path() / "words.map").string();
    }

    // --- Where the controls are and what they show.

    // The page of the sheet whose tab carries the words, shown as a click on
    // the tab shows it; the dialog itself when it has no tabs.
    static QWidget* Page(QWidget* dialog, const char* tab)
    {
        // A dialog that is not a CPropertySheet, or a row without a tab, uses the dialog itself as
        // the page to search.
        auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
        if (!tab || !sheet)
            return dialog;
        QTabBar* bar = sheet->Tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (TEST_Words(bar->tabText(i)) == tab) {
                // The tab is clicked in the middle of its rectangle, the way a person would choose
                // the page.
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
                // ShowPage then makes the same index current through the sheet, so the page
                // returned is the one being shown.
                sheet->ShowPage(i);
                return sheet->Page(i);
            }
        // No tab carries the words. Control turns this null into a null control, and Check reports
        // the row as "no control".
        return nullptr;
    }

    static QWidget* Control(QWidget* page, const ControlRow& row)
    {
        if (!page)
            return nullptr;
        const QString words = QString::fromStdString(row.words);
        // Takes the row's nth control among those found beside the words, or null when fewer are
        // found. "Fog colour (R, G, B)" has three fields beside it, and nth 1 takes the second,
        // the green.
        auto nth = [&row](auto found) -> QWidget* {
            return size_t(row.nth) < found.size() ? found[size_t(row.nth)] : nullptr;
        };
        switch (row.kind) {
        case BOX:
            // A box is found by the words on the box itself, not by a label beside it, and it
            // ignores nth.
            return TEST_Labelled<QAbstractButton>(page, words);
        case LIST:
            return nth(TEST_Beside<QComboBox>(page, words));
        case TRACK_BAR:
            return nth(TEST_Beside<QSlider>(page, words));
        default:
            return nth(TEST_Beside<QLineEdit>(page, words));
        }
    }

    static std::string Shown(QWidget* control, Kind kind)
    {
        switch (kind) {
        case BOX: {
            auto* box = static_cast<QAbstractButton*>(control);
            // A three-state check box in its middle state reads "mixed", which matches no row's
            // choice and so is always reported.
            if (auto* check = dynamic_cast<QCheckBox*>(box); check && check->checkState() == Qt::PartiallyChecked)
                return "mixed";
            return box->isChecked() ? "checked" : "unchecked";
        }
        case LIST:
            return static_cast<QComboBox*>(control)->currentText().toStdString();
        case TRACK_BAR:
            return std::to_string(static_cast<QSlider*>(control)->value());
        default:
            // Surrounding spaces are dropped, so a right-aligned or padded field still compares
            // equal to its words.
            return static_cast<QLineEdit*>(control)->text().trimmed().toStdString();
        }
    }

    // The control set to show the words as a person sets it; what could not
    // be done, or empty.
    static std::string Act(QWidget* control, Kind kind, const std::string& words)
    {
        switch (kind) {
        case BOX: {
            auto* box = static_cast<QAbstractButton*>(control);
            // Up to three clicks let a three-state box be cycled round to the wanted state. The
            // loop stops as soon as the box shows the words, so a box already right is not clicked
            // at all.
            for (int click = 0; click < 3 && Shown(box, BOX) != words; ++click)
                QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
            return Shown(box, BOX) == words ? "" : "cannot be clicked to " + words;
        }
        case LIST: {
            auto* combo = static_cast<QComboBox*>(control);
            // MatchExactly means an entry must carry exactly the row's words. A list that labels
            // its values differently is reported as having no such entry.
            const int index = combo->findText(QString::fromStdString(words), Qt::MatchExactly);
            if (index < 0)
                return "has no entry \"" + words + "\"";
            combo->setFocus();
            // Focus is given first, then the entry is chosen. This is the only kind set by a
            // direct call rather than by simulated input.
            combo->setCurrentIndex(index);
            return "";
        }
        case TRACK_BAR: {
            auto* slider = static_cast<QSlider*>(control);
            slider->setFocus();
            // atoi of the shown words. For the mouse sensitivity row, "11" means eleven slider
            // steps.
            const int wanted = atoi(words.c_str());
            // Arrow key presses move the slider one step each, up to 64 of them. A target further
            // away, or out of the slider's range, is reported as "cannot be moved".
            for (int press = 0; press < 64 && slider->value() != wanted; ++press)
                QTest::keyClick(slider, slider->value() < wanted ? Qt::Key_Right : Qt::Key_Left);
            return slider->value() == wanted ? "" : "cannot be moved to " + words;
        }
        default: {
            auto* edit = static_cast<QLineEdit*>(control);
            edit->setFocus();
            // Selecting all and pressing Delete clears the old text. The typed words then make up
            // the whole field, not an addition to it.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QString::fromStdString(words));
            // A field always reports success. Whether the typed text took hold only shows later,
            // in what the file holds after OK.
            return "";
        }
        }
    }

    static std::string Name(const ControlRow& row)
    {
        // Builds the name used in messages. For example, the second fog field on no tab reads "Fog
        // colour (R, G, B)" (field 2).
        std::string name = "\"" + row.words + "\"";
        if (row.nth > 0)
            name += " (field " + std::to_string(row.nth + 1) + ")";
        return row.tab ? name + " on " + row.tab : name;
    }

    // --- The map as a file.

    // The map saved and opened again, as between two sittings; the element
    // highlighted again by select.
    void SaveAndOpenAgain()
    {
        // The save's printed output is captured and dropped, keeping it out of the test log. The
        // result is checked only after capturing ends.
        testing::internal::CaptureStdout();
        const bool saved = MAP_SaveMap(m_path.c_str(), false);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(saved);
        // Errors are cleared between saving and loading, so the error list afterwards holds only
        // what loading and later steps produced.
        ERROR_ClearErrors();
        // Opening the saved file replaces the map in memory. This is why select and the ThingRows
        // lookups find their element again after each call.
        ASSERT_TRUE(MAP_LoadMap(m_path.c_str()));
    }

    // The map saved and its file read as the game reads it.
    void SaveAndRead()
    {
        testing::internal::CaptureStdout();
        // Saves in the same way SaveAndOpenAgain does, but then reads the bytes through the map
        // file reader instead of the editor's loader.
        const bool saved = MAP_SaveMap(m_path.c_str(), false);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(saved);
        std::vector<uint8_t> bytes;
        char message[MAPFILE_MESSAGE_SIZE];
        // The message buffer receives the reader's explanation, and the assertion prints it when
        // reading fails.
        ASSERT_TRUE(MAPFILE_ReadFile(m_path.c_str(), bytes, "test", message)) << message;
        // Parsing fills m_file. Every row's stored function reads from m_file, so the file must be
        // parsed before those functions run.
        ASSERT_EQ(MAPFILE_Parse(bytes.data(), bytes.size(), m_file, "test", "words.map", message), MapFileResult::Ok)
            << message;
    }

    // --- The rounds.

    // Each round: the values given (put), the file written and read again
    // (reload), the dialog opened (open) and read, set and OK'd, then what
    // the file holds (written: the map saved and read, or the settings file
    // as OK left it).
    void Check(const char* dialog, const std::function<void()>& reload, const std::function<void()>& open,
               const std::function<void()>& written, const std::vector<ControlRow>& rows)
    {
        // There are always at least two rounds, so every two-choice row is set from its first
        // choice to its second and back again. The longest list sets the count: the seventeen face
        // flag boxes give the face sheet seventeen rounds.
        size_t rounds = 2;
        for (const ControlRow& row : rows)
            rounds = std::max(rounds, row.choices.size());
        for (size_t round = 0; round < rounds; ++round) {
            for (const ControlRow& row : rows)
                row.put(row.choices[round % row.choices.size()].stored);
            reload();
            // An ASSERT inside reload only leaves that lambda. The fatal failure it records is
            // checked here to stop the rounds before the dialog is opened on a broken map.
            if (testing::Test::HasFatalFailure())
                return;
            // Collects every mismatch of the round into one text, so a single EXPECT at the end
            // lists all the rows that disagree rather than only the first.
            std::string said;
            RunDialog(
                dialog, open,
                [&](QWidget* window) {
                    // Every control is read before any is changed. Setting one control therefore
                    // cannot alter what another was seen to show.
                    for (const ControlRow& row : rows) {
                        // Each row finds its page again, clicking its tab, because rows on
                        // different tabs alternate in the list.
                        QWidget* control = Control(Page(window, row.tab), row);
                        const Choice& now = row.choices[round % row.choices.size()];
                        if (!control) {
                            said += "\n  no control " + Name(row);
                            continue;
                        }
                        const std::string shown = Shown(control, row.kind);
                        // A mismatch names the control, what it shows, the stored value and the
                        // words that value stands for.
                        if (shown != now.shown)
                            said += "\n  " + Name(row) + " shows \"" + shown + "\" where the file holds " +
                                    now.stored + ", which is \"" + now.shown + "\"";
                    }
                    // Second pass: each control is set to the words of the next round's choice,
                    // which the file must then hold after OK.
                    for (const ControlRow& row : rows) {
                        QWidget* control = Control(Page(window, row.tab), row);
                        const Choice& next = row.choices[(round + 1) % row.choices.size()];
                        if (!control)
                            continue;
                        // Act returns an empty text on success, so only failures add to the
                        // report.
                        const std::string failed = Act(control, row.kind, next.shown);
                        if (!failed.empty())
                            said += "\n  " + Name(row) + " " + failed;
                    }
                },
                DLG_IDOK);
            // written saves and parses the map, or does nothing for a settings file that OK has
            // already written.
            written();
            if (testing::Test::HasFatalFailure())
                return;
            for (const ControlRow& row : rows) {
                const Choice& next = row.choices[(round + 1) % row.choices.size()];
                // Compared through Same, so the file's float 0.800000012 matches a stored "0.8".
                const std::string stored = row.stored();
                if (!Same(stored, next.stored))
                    said += "\n  " + Name(row) + " set to \"" + next.shown + "\": the file holds " + stored +
                            " where \"" + next.shown + "\" is " + next.stored;
            }
            // The dialog's name and the round number identify which pass failed. An empty text
            // means every row matched both ways.
            EXPECT_EQ(said, "") << dialog << ", round " << round;
        }
    }

    // The rounds over a map's element: reload highlights it again after the
    // map has been saved and opened.
    void CheckMap(const char* dialog, const std::function<void()>& select, const std::function<void()>& open,
                  const std::vector<ControlRow>& rows)
    {
        // Reload saves and reopens the map, then lets select highlight the element again. Written
        // saves once more and parses the file for the stored functions.
        Check(
            dialog,
            [&] {
                SaveAndOpenAgain();
                // Highlighting has to come after reopening, since opening the file produces a
                // fresh map.
                select();
            },
            open, [&] { SaveAndRead(); }, rows);
    }

    // A temporary folder that holds the map file and the settings files the tests write.
    TempFolder m_folder;
    std::string m_path;
    // The last file SaveAndRead parsed. Rows hold a reference to it, so they see each new parse
    // without being rebuilt.
    MapFileData m_file;
};

// --- Rows over a face's record, the edited face being face 1.

ControlRow FaceRow(const char* tab, const char* words, Kind kind, std::vector<Choice> choices,
                   std::function<void(FaceProperties&, const std::string&)> put,
                   std::function<std::string(const FaceProperties&)> stored, const MapFileData& file)
{
    // Puts into face 1 of the live map and reads face 1 of the parsed file. "no face", when the
    // file has one face or none, matches no choice and is reported.
    return {tab, words, kind, std::move(choices),
            [put](const std::string& value) { put(MAP_GetFace(1)->props, value); },
            [stored, &file] { return file.faces.size() > 1 ? stored(file.faces[1].props) : std::string("no face"); }};
}

template <class T> ControlRow FaceNumber(const char* tab, const char* words, T FaceProperties::*field,
                                         std::vector<Choice> choices, const MapFileData& file)
{
    // The stored text goes to the field's type through a double. Reading back widens the field to
    // double and prints it with Num, so a float field "0.8" round-trips as 0.800000012.
    return FaceRow(
        tab, words, FIELD, std::move(choices), [field](FaceProperties& p, const std::string& v) { p.*field = T(Parse(v)); },
        [field](const FaceProperties& p) { return Num(double(p.*field)); }, file);
}

// A list whose entries stand for the values 0, 1, 2... in their order.
template <class T> ControlRow FaceList(const char* tab, const char* words, T FaceProperties::*field,
                                       std::initializer_list<const char*> entries, const MapFileData& file)
{
    // Same put and read as a number field, but found as a list beside the words and set by the
    // entry's words. The entries are the values 0, 1, 2 in their order.
    ControlRow row = FaceNumber(tab, words, field, Entries(entries), file);
    row.kind = LIST;
    return row;
}

// A flip box: its byte is 1 or 0.
ControlRow FaceFlip(const char* words, uint8_t FaceProperties::*field, std::vector<Choice> choices,
                    const MapFileData& file)
{
    // Flip boxes are all on the Appearance page, and their stored values are the byte's 1 or 0.
    ControlRow row = FaceNumber("Appearance", words, field, std::move(choices), file);
    row.kind = BOX;
    return row;
}

// A byte of a colour word, shift bits up.
ControlRow FaceByte(const char* tab, const char* words, uint32_t FaceProperties::*field, int shift,
                    std::vector<Choice> choices, const MapFileData& file)
{
    // Example at shift 16 with value 17: bits 16 to 23 are cleared and 0x110000 is ORed in,
    // leaving the alpha, green and blue bytes as they were.
    return FaceRow(
        tab, words, FIELD, std::move(choices),
        [field, shift](FaceProperties& p, const std::string& v) {
            // The mask with 0xFF keeps a value over 255 inside its own byte instead of spilling
            // into the next one.
            p.*field = (p.*field & ~(0xFFu << shift)) | (uint32_t(atoi(v.c_str())) & 0xFF) << shift;
        },
        [field, shift](const FaceProperties& p) { return std::to_string(p.*field >> shift & 0xFF); }, file);
}

template <class T>
void FaceBits(std::vector<ControlRow>& rows, const char* tab, T FaceProperties::*field, std::initializer_list<BitBox> boxes,
              const MapFileData& file)
{
    // The box's position in the list selects the round in which its bit alone is set.
    size_t index = 0;
    for (const BitBox& box : boxes) {
        const uint32_t bit = box.bit;
        rows.push_back(FaceRow(
            tab, box.words, BOX, OneAlone(index++, boxes.size(), box.inverted),
            [field, bit](FaceProperties& p, const std::string& v) {
                // The result is cast back to the field's own width, so flag, activation and shader
                // fields of different sizes share this code.
                p.*field = T(v == "1" ? p.*field | bit : p.*field & ~bit);
            },
            [field, bit](const FaceProperties& p) { return std::string((p.*field & bit) ? "1" : "0"); }, file));
    }
}

ControlRow FaceText(const char* tab, const char* words, char (FaceProperties::*field)[32], const char* first,
                    const char* second, const MapFileData& file)
{
    // snprintf stops at the 32-byte field's size, keeping a terminator. Both test values are far
    // shorter than that.
    return FaceRow(
        tab, words, FIELD, {{first, first}, {second, second}},
        [field](FaceProperties& p, const std::string& v) { snprintf(p.*field, sizeof(p.*field), "%s", v.c_str()); },
        [field](const FaceProperties& p) { return std::string(p.*field); }, file);
}

} // namespace

TEST_F(QuarnEdSheetWords, TheFaceSheetShowsWhatTheFileHoldsAndStoresWhatItShows)
{
    // A short name for the parsed file, which every row's stored function reads.
    const MapFileData& f = m_file;
    std::vector<ControlRow> rows = {
        FaceRow("Appearance", "Texture", FIELD, {{"wall_one.png", "wall_one.png"}, {"wall_two.png", "wall_two.png"}},
                [](FaceProperties& p, const std::string& v) { snprintf(p.texture, sizeof(p.texture), "%s", v.c_str()); },
                [](const FaceProperties& p) { return std::string(p.texture); }, f),
        FaceNumber("Appearance", "Rotation", &FaceProperties::rotation, {{"30.5", "30.5000"}, {"-45.25", "-45.2500"}}, f),
        FaceNumber("Appearance", "Scale X", &FaceProperties::scaleX, {{"0.5", "0.5000"}, {"2.5", "2.5000"}}, f),
        FaceNumber("Appearance", "Scale Y", &FaceProperties::scaleY, {{"0.75", "0.7500"}, {"1.25", "1.2500"}}, f),
        FaceNumber("Appearance", "X offset", &FaceProperties::offsetX, {{"12", "12.0000"}, {"-8", "-8.0000"}}, f),
        FaceNumber("Appearance", "Y offset", &FaceProperties::offsetY, {{"-6", "-6.0000"}, {"20", "20.0000"}}, f),
        FaceNumber("Appearance", "Light", &FaceProperties::light, {{"200", "200"}, {"90", "90"}}, f),
        FaceByte("Appearance", "Ambient alpha", &FaceProperties::ambientColor, 24, {{"200", "200"}, {"250", "250"}}, f),
        FaceByte("Appearance", "Ambient red", &FaceProperties::ambientColor, 16, {{"17", "17"}, {"101", "101"}}, f),
        FaceByte("Appearance", "Ambient green", &FaceProperties::ambientColor, 8, {{"34", "34"}, {"102", "102"}}, f),
        FaceByte("Appearance", "Ambient blue", &FaceProperties::ambientColor, 0, {{"51", "51"}, {"103", "103"}}, f),
        FaceNumber("Appearance", "Friction", &FaceProperties::friction, {{"0.8", "0.80"}, {"1.5", "1.50"}}, f),
        FaceList("Appearance", "Texture plane", &FaceProperties::texturePlane,
                 {"Auto (default)", "XZ axis", "XY axis", "ZY axis"}, f),
        FaceText("Properties", "Action", &FaceProperties::action, "act_one", "act_two", f),
        FaceNumber("Properties", "Tag", &FaceProperties::tag, {{"42", "42"}, {"77", "77"}}, f),
        FaceList("Properties", "Activation", &FaceProperties::activation,
                 {"No activation", "Object crosses", "Object touches", "Object activates", "Object shoots"}, f),
        FaceFlip("Flip X", &FaceProperties::flipX, {{"1", "checked"}, {"0", "unchecked"}}, f),
        FaceFlip("Flip Y", &FaceProperties::flipY, {{"0", "unchecked"}, {"1", "checked"}}, f),
        FaceByte("Shader", "Fog red", &FaceProperties::fogColor, 16, {{"10", "10"}, {"40", "40"}}, f),
        FaceByte("Shader", "Fog green", &FaceProperties::fogColor, 8, {{"20", "20"}, {"50", "50"}}, f),
        FaceByte("Shader", "Fog blue", &FaceProperties::fogColor, 0, {{"30", "30"}, {"60", "60"}}, f),
        FaceNumber("Shader", "Fog start range", &FaceProperties::fogStart, {{"10.5", "10.50"}, {"64", "64.00"}}, f),
        FaceNumber("Shader", "Fog end range", &FaceProperties::fogEnd, {{"99", "99.00"}, {"512", "512.00"}}, f),
    };
    // Five argument fields, each a text field with two values that round-trip through the file.
    for (int i = 0; i < 5; ++i) {
        static const char* const words[5] = {"Argument 0", "Argument 1", "Argument 2", "Argument 3", "Argument 4"};
        static const char* const first[5] = {"a0", "a1", "a2", "a3", "a4"};
        static const char* const second[5] = {"b0", "b1", "b2", "b3", "b4"};
        rows.push_back(FaceRow(
            "Properties", words[i], FIELD, {{first[i], first[i]}, {second[i], second[i]}},
            [i](FaceProperties& p, const std::string& v) { snprintf(p.args[i], sizeof(p.args[i]), "%s", v.c_str()); },
            [i](const FaceProperties& p) { return std::string(p.args[i]); }, f));
    }
    // Seventeen flag boxes, one bit each, which give this dialog its seventeen rounds. In each
    // round exactly one flag is set, so a box showing or setting a neighbour's bit is caught.
    FaceBits(rows, "Properties", &FaceProperties::flags,
             {{"Players can cross", 0x1},      {"Monsters can cross", 0x2},    {"Projectiles can cross", 0x4},
              {"Bounce collision", 0x8},       {"Don't render", 0x10},         {"Skybox view portal", 0x20},
              {"Texture locked", 0x40},        {"Light can cross", 0x80},      {"Bullets can cross", 0x100},
              {"Sight can cross", 0x200},      {"Don't lightmap", 0x400},      {"Sound can cross", 0x800},
              {"No activate message", 0x1000}, {"No ambient occlusion", 0x2000}, {"Additive blending", 0x4000},
              {"No dynamic lighting", 0x8000}, {"Don't reflect light", 0x10000}},
             f);
    // The four "activated by" boxes share one field, including "Don't repeat" at bit 8.
    FaceBits(rows, "Properties", &FaceProperties::activatedBy,
             {{"Player", 1}, {"Monster", 2}, {"Projectile", 4}, {"Don't repeat", 8}}, f);
    // The shader effect boxes are on the Shader page, with one bit each.
    FaceBits(rows, "Shader", &FaceProperties::shaderEffects, {{"Water", 1}, {"Fog", 2}, {"Bloom", 4}, {"Blur", 8}}, f);
    // The face sheet is opened in Faces mode over the highlighted face.
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    // Face 1 is highlighted again after each reopening, and the sheet opens from the Top view.
    CheckMap(
        "the face sheet", [] { MAP_SetHighlightedFace(MAP_GetFace(1)); },
        [this] { WINGDI_CreateFaceEditDialog(View(VIEW_TOP)); }, rows);

    // The same sheet over a group that holds the face, in Groups mode.
    MAP_GetGroup(MAP_CreateGroup())->faces = {1};
    // In Groups mode the same rows must hold for the face sheet opened over a group. The group
    // made just before holds face 1.
    WINGDI_SetEditMode(EDITMODE_GROUPS, nullptr, false);
    CheckMap(
        "the face sheet of a group",
        [] {
            // Fails if reopening lost the group. Check's fatal-failure test then stops the rounds.
            ASSERT_GT(MAP_GetNumGroups(), 0u);
            MAP_SetHighlightedGroup(MAP_GetGroup(0));
        },
        [this] { WINGDI_CreateFaceEditDialog(View(VIEW_TOP)); }, rows);
}

namespace {

// --- Rows over a thing: its fields as the thing holds them, and its saved
// record.

struct ThingRows {
    const char* type;
    // A reference to the fixture's parsed file, so copies of ThingRows inside the lambdas still
    // read the latest parse.
    const MapFileData& file;

    // Looked up anew at each call, so the row follows the thing of this type in whichever map is
    // open at the time.
    CMapObject* Thing() const { return ThingOf(type); }
    ThingRecord Saved() const
    {
        // The first thing of the type in the parsed file. With none, the empty record has an empty
        // tail, every TailValue reads zero and every text is empty.
        for (const MapFileThing& thing : file.things)
            if (strcmp(thing.type, type) == 0)
                return ReadThing(thing);
        return {};
    }

    ControlRow Row(const char* tab, const char* words, Kind kind, std::vector<Choice> choices,
                   std::function<void(CMapObject*, const std::string&)> put,
                   std::function<std::string(const ThingRecord&)> stored) const
    {
        // The lambdas capture a copy, so they stay usable after the ThingRows they came from is
        // gone. The copy's reference still points at m_file.
        const ThingRows self = *this;
        return {tab, words, kind, std::move(choices),
                [self, put](const std::string& value) {
                    // With no thing of the type, nothing is put. The file then lacks the value,
                    // and the round reports the mismatch.
                    if (CMapObject* thing = self.Thing())
                        put(thing, value);
                },
                [self, stored] { return stored(self.Saved()); }};
    }

    // A value of the record's tail at a byte offset, as the class's field
    // (thing) holds it.
    template <class T, class Class>
    ControlRow Tail(const char* words, Kind kind, std::vector<Choice> choices, T Class::*field, size_t at) const
    {
        return Row("Extended Properties", words, kind, std::move(choices),
                   [field](CMapObject* thing, const std::string& v) {
                       // A thing of another class is left alone, so a row naming the wrong class
                       // shows up as a value that never changes.
                       if (auto* object = dynamic_cast<Class*>(thing))
                           object->*field = T(Parse(v));
                   },
                   [at](const ThingRecord& record) { return Num(double(TailValue<T>(record, at))); });
    }
    template <class T, class Class>
    ControlRow TailOf(const char* words, Kind kind, std::vector<Choice> choices, T (Class::*field)[3], int i,
                      size_t at) const
    {
        return Row("Extended Properties", words, kind, std::move(choices),
                   [field, i](CMapObject* thing, const std::string& v) {
                       // Sets one element of a three-element field, as the sentry's per-axis
                       // amplitudes, frequencies and cosines are stored.
                       if (auto* object = dynamic_cast<Class*>(thing))
                           (object->*field)[i] = T(Parse(v));
                   },
                   [at](const ThingRecord& record) { return Num(double(TailValue<T>(record, at))); });
    }

    // The Properties page, which every thing has.
    void Properties(std::vector<ControlRow>& rows) const
    {
        rows.push_back(Row(
            "Properties", "Action", FIELD, {{"open_a", "open_a"}, {"close_b", "close_b"}},
            [](CMapObject* t, const std::string& v) { snprintf(t->action, sizeof(t->action), "%s", v.c_str()); },
            [](const ThingRecord& r) { return r.action; }));
        // The tag is a u16. "5" is cut to that width, as the record's u16 tag is.
        rows.push_back(Row(
            "Properties", "Tag", FIELD, {{"5", "5"}, {"9", "9"}},
            [](CMapObject* t, const std::string& v) { t->tag = uint16_t(atoi(v.c_str())); },
            [](const ThingRecord& r) { return std::to_string(r.tag); }));
        // Five entries, stored as 0 to 4 in their order. "No activation" is the last, value 4.
        rows.push_back(Row(
            "Properties", "Activation", LIST,
            Entries({"Object picked up", "Object dies", "Object bumped", "Object \"used\"", "No activation"}),
            [](CMapObject* t, const std::string& v) { t->activation = uint8_t(atoi(v.c_str())); },
            [](const ThingRecord& r) { return std::to_string(r.activation); }));
        for (int i = 0; i < 5; ++i) {
            static const char* const words[5] = {"Argument 0", "Argument 1", "Argument 2", "Argument 3", "Argument 4"};
            static const char* const first[5] = {"p0", "p1", "p2", "p3", "p4"};
            static const char* const second[5] = {"q0", "q1", "q2", "q3", "q4"};
            rows.push_back(Row(
                "Properties", words[i], FIELD, {{first[i], first[i]}, {second[i], second[i]}},
                [i](CMapObject* t, const std::string& v) {
                    snprintf(t->properties[i], sizeof(t->properties[i]), "%s", v.c_str());
                },
                [i](const ThingRecord& r) { return r.properties[i]; }));
        }
        static const char* const axes[3] = {"X", "Y", "Z"};
        // Each axis alternates between two positions. The field shows them with two decimals, so
        // "100.5" reads "100.50".
        static const Choice places[3][2] = {{{"100.5", "100.50"}, {"-200", "-200.00"}},
                                            {{"-50", "-50.00"}, {"60.25", "60.25"}},
                                            {{"25.5", "25.50"}, {"-12.75", "-12.75"}}};
        for (int i = 0; i < 3; ++i)
            rows.push_back(Row(
                "Properties", axes[i], FIELD, {places[i][0], places[i][1]},
                [i](CMapObject* t, const std::string& v) {
                    // The other two coordinates are kept, so setting X moves the thing only along
                    // X.
                    float at[3] = {t->position[0], t->position[1], t->position[2]};
                    at[i] = float(Parse(v));
                    t->SetPosition(at[0], at[1], at[2]);
                },
                [i](const ThingRecord& r) { return Num(r.position[i]); }));
        // Whole degrees, one degree 11930464 units of the binary angle.
        rows.push_back(Row(
            "Properties", "Angle", FIELD,
            {{std::to_string(90u * 11930464u), "90"}, {std::to_string(270u * 11930464u), "270"}},
            [](CMapObject* t, const std::string& v) { t->SetYaw(uint32_t(std::stoul(v))); },
            [](const ThingRecord& r) { return std::to_string(r.yaw); }));
        // Negative pitches wrap in unsigned arithmetic. -30 degrees is stored as 4294967296 minus
        // 357913920, which is 3937053376.
        rows.push_back(Row(
            "Properties", "Pitch", FIELD,
            {{std::to_string(uint32_t(-30 * 11930464)), "-30"}, {std::to_string(15u * 11930464u), "15"}},
            [](CMapObject* t, const std::string& v) { t->SetPitch(uint32_t(std::stoul(v))); },
            [](const ThingRecord& r) { return std::to_string(r.pitch); }));
        // The skill and game-mode boxes are checked while the thing is there:
        // their bits are clear.
        const BitBox boxes[] = {{"Easy", 0x1, true},          {"Medium", 0x2, true},       {"Hard", 0x4, true},
                                {"No dynamic shadow", 0x8},    {"Normal", 0x10, true},      {"Time attack", 0x20, true},
                                {"Score attack", 0x40, true},  {"Dormant", 0x80},           {"No idle sounds", 0x100}};
        // Nine boxes, so a thing sheet runs at least nine rounds, and in each one exactly one
        // placement bit is set.
        for (size_t i = 0; i < std::size(boxes); ++i) {
            const uint32_t bit = boxes[i].bit;
            rows.push_back(Row(
                "Properties", boxes[i].words, BOX, OneAlone(i, std::size(boxes), boxes[i].inverted),
                [bit](CMapObject* t, const std::string& v) {
                    // An inverted box's bit is put the same way. Only the words expected on screen
                    // differ, through OneAlone.
                    t->placementFlags = v == "1" ? t->placementFlags | bit : t->placementFlags & ~bit;
                },
                [bit](const ThingRecord& r) { return std::string(r.flags & bit ? "1" : "0"); }));
        }
    }
};

} // namespace

TEST_F(QuarnEdSheetWords, TheThingSheetShowsWhatTheFileHoldsAndStoresWhatItShows)
{
    // Thing sheets are opened in Things mode over the highlighted thing.
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    // A sentry: the Properties page and the sentry's own fields. Its tail:
    // amplitudes (3 x i32), frequencies (3 x f32), time offset (i32),
    // cosines (3 x u8), angle adjustment (u32).
    const ThingRows sentry{"SentryObject", m_file};
    std::vector<ControlRow> rows;
    // The common rows come first: action, tag, activation, five arguments, three axes, angle,
    // pitch and nine flag boxes, twenty-two in all.
    sentry.Properties(rows);
    static const char* const amplitudes[3] = {"X Amplitude", "Y Amplitude", "Z Amplitude"};
    static const char* const frequencies[3] = {"X Frequency", "Y Frequency", "Z Frequency"};
    static const char* const cosines[3] = {"X-axis Cosine", "Y-axis Cosine", "Z-axis Cosine"};
    const Choice amplitude[3][2] = {{{"10", "10"}, {"-5", "-5"}}, {{"-20", "-20"}, {"15", "15"}}, {{"30", "30"}, {"25", "25"}}};
    const Choice frequency[3][2] = {{{"0.5", "0.50"}, {"3", "3.00"}},
                                    {{"1.25", "1.25"}, {"0.75", "0.75"}},
                                    {{"2", "2.00"}, {"1.5", "1.50"}}};
    // Tail offsets for each axis i: amplitude at 4i (0, 4, 8), frequency at 12 + 4i (12, 16, 20)
    // and cosine byte at 28 + i (28, 29, 30).
    for (int i = 0; i < 3; ++i) {
        rows.push_back(sentry.TailOf(amplitudes[i], FIELD, {amplitude[i][0], amplitude[i][1]},
                                     &CSentryObject::amplitude, i, size_t(4 * i)));
        rows.push_back(sentry.TailOf(frequencies[i], FIELD, {frequency[i][0], frequency[i][1]},
                                     &CSentryObject::frequency, i, size_t(12 + 4 * i)));
        // The three cosine bytes are boxes, each checked in its own round. A byte of 1 is shown as
        // checked.
        rows.push_back(sentry.TailOf(cosines[i], BOX, OneAlone(size_t(i), 3, false), &CSentryObject::cosine, i,
                                     size_t(28 + i)));
    }
    rows.push_back(sentry.Tail("Time Offset", FIELD, {{"7", "7"}, {"-3", "-3"}}, &CSentryObject::timeOffset, 24));
    // The angle adjustment is a u32 at offset 31, just after the three cosine bytes, and its three
    // entries stand for 0, 1 and 2.
    rows.push_back(sentry.Tail("Angle adjustment", LIST, Entries({"None (default)", "Towards origin", "Away from origin"}),
                               &CSentryObject::angleAdjustment, 31));
    CheckMap(
        "the sentry's thing sheet", [] { MAP_SetHighlightedThing(ThingOf("SentryObject")); },
        [] { WINGDI_CreateThingEditDialog(nullptr); }, rows);

    // A spawner: its spawn tag, a u16 after the common fields.
    const ThingRows spawner{"SpawnerObject", m_file};
    // The spawner's rows are only its spawn tag, a u16 at tail offset 0. With one two-choice row
    // there are two rounds.
    CheckMap(
        "the spawner's thing sheet",
        [] { MAP_SetHighlightedThing(ThingOf("SpawnerObject")); },
        [] { WINGDI_CreateThingEditDialog(nullptr); },
        {spawner.Tail("Spawn tag", FIELD, {{"12", "12"}, {"345", "345"}}, &CSpawnerObject::spawnTag, 0)});
}

// The light pages: colour, intensity, radius and fade type (f32 x 5, i32),
// a spot light's cones (f32 x 2), a dynamic light's script (u32 length and
// its bytes); the corona's colour word 0xAARRGGBB.
TEST_F(QuarnEdSheetWords, TheLightPagesShowWhatTheFileHoldsAndStoreWhatTheyShow)
{
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    // Both light types share the colour, intensity, radius and fade rows at offsets 0 to 20. The
    // spot light adds its cones and script.
    for (const char* type : {"LightObject", "DynamicSpotLight"}) {
        const ThingRows light{type, m_file};
        const bool spot = strcmp(type, "DynamicSpotLight") == 0;
        // Offsets 0, 4, 8, 12 and 16 are the five floats. The fade type is the i32 at 20, with
        // entries standing for 0, 1 and 2.
        std::vector<ControlRow> rows = {
            light.Tail("Red", FIELD, {{"0.25", "0.2500"}, {"0.75", "0.7500"}}, &CLightObject::red, 0),
            light.Tail("Green", FIELD, {{"0.5", "0.5000"}, {"0.125", "0.1250"}}, &CLightObject::green, 4),
            light.Tail("Blue", FIELD, {{"0.625", "0.6250"}, {"0.375", "0.3750"}}, &CLightObject::blue, 8),
            light.Tail("Intensity", FIELD, {{"3.5", "3.5000"}, {"1.25", "1.2500"}}, &CLightObject::intensity, 12),
            light.Tail("Radius", FIELD, {{"512", "512.00"}, {"256", "256.00"}}, &CLightObject::lightRadius, 16),
            light.Tail("Fade type", LIST, Entries({"None (default)", "Linear", "Quadratic"}), &CLightObject::fadeType, 20),
        };
        if (spot) {
            rows.push_back(light.Tail("Inner", FIELD, {{"20", "20.00"}, {"30", "30.00"}}, &CSpotLight::inner, 24));
            rows.push_back(light.Tail("Outer", FIELD, {{"45", "45.00"}, {"60", "60.00"}}, &CSpotLight::outer, 28));
            // The script has no fixed offset field, so it is read by hand from its length and
            // bytes.
            rows.push_back(light.Row(
                "Extended Properties", "Script", FIELD, {{"flicker", "flicker"}, {"pulse", "pulse"}},
                [](CMapObject* thing, const std::string& v) {
                    if (auto* dynamic = dynamic_cast<CDynamicSpotLight*>(thing))
                        dynamic->script.Set(v.c_str());
                },
                [](const ThingRecord& r) {
                    // The length is at 32 and the bytes start at 36. "flicker" is 7 bytes, so the
                    // tail must hold at least 43 bytes. A shorter tail reads "no script".
                    const uint32_t length = TailValue<uint32_t>(r, 32);
                    return r.tail.size() >= 36 + length ? std::string(r.tail.begin() + 36, r.tail.begin() + 36 + length)
                                                        : std::string("no script");
                }));
        }
        CheckMap(
            spot ? "the dynamic spot light's thing sheet" : "the light's thing sheet",
            [type] { MAP_SetHighlightedThing(ThingOf(type)); },
            [] { WINGDI_CreateThingEditDialog(nullptr); }, rows);
    }

    const ThingRows corona{"CoronaObject", m_file};
    // Builds a row for one byte of the corona's colour word, which is the u32 at tail offset 0.
    // Red is at shift 16, green at 8, blue at 0 and alpha at 24.
    auto channel = [&corona](const char* words, int shift, Choice first, Choice second) {
        return corona.Row(
            "Extended Properties", words, FIELD, {std::move(first), std::move(second)},
            [shift](CMapObject* thing, const std::string& v) {
                // Only the byte at shift is replaced. Red 17 turns 0x00000000 into 0x00110000.
                if (auto* c = dynamic_cast<CCoronaObject*>(thing))
                    c->color = (c->color & ~(0xFFu << shift)) | uint32_t(atoi(v.c_str())) << shift;
            },
            [shift](const ThingRecord& r) { return std::to_string(TailValue<uint32_t>(r, 0) >> shift & 0xFF); });
    };
    // The four channels each alternate between two values, so there are two rounds.
    CheckMap(
        "the corona's thing sheet", [] { MAP_SetHighlightedThing(ThingOf("CoronaObject")); },
        [] { WINGDI_CreateThingEditDialog(nullptr); },
        {channel("Red", 16, {"17", "17"}, {"101", "101"}), channel("Green", 8, {"34", "34"}, {"102", "102"}),
         channel("Blue", 0, {"51", "51"}, {"103", "103"}), channel("Alpha", 24, {"200", "200"}, {"250", "250"})});
}

// The zone's type is a u16 of the zone's record (0 normal, 1 secret, 2 big
// secret), its tag the u16 after it; a vertex's coordinates three i16.
TEST_F(QuarnEdSheetWords, TheZoneAndVertexDialogsShowWhatTheFileHoldsAndStoreWhatTheyShow)
{
    const MapFileData& f = m_file;
    // Builds a zone row. When type is true it reads and writes the zone's type, otherwise its tag,
    // always for zone 0 and the first zone in the file.
    auto zone = [&f](const char* words, Kind kind, std::vector<Choice> choices, bool type) {
        return ControlRow{nullptr, words, kind, std::move(choices),
                          [type](const std::string& v) {
                              EditorZone* z = MAP_GetZone(0);
                              if (type)
                                  z->type = uint32_t(atoi(v.c_str()));
                              else
                                  z->tag = uint16_t(atoi(v.c_str()));
                          },
                          [&f, type] {
                              // "no zone" matches no choice, so a file without zones shows as a
                              // mismatch.
                              return f.zones.empty() ? std::string("no zone")
                                                     : std::to_string(type ? f.zones[0].type : f.zones[0].tag);
                          }};
    };
    WINGDI_SetEditMode(EDITMODE_ZONES, nullptr, false);
    // Edit Zone is a plain dialog, so the rows have no tab. The type list's entries stand for 0, 1
    // and 2.
    CheckMap(
        "Edit Zone", [] { MAP_SetHighlightedZone(MAP_GetZone(0)); }, [] { WINGDI_CreateZoneEditDialog(nullptr); },
        {zone("Tag", FIELD, {{"4321", "4321"}, {"17", "17"}}, false),
         zone("Type", LIST, Entries({"Normal", "Secret", "Big secret"}), true)});

    // Builds a vertex row from two member pointers, one for the editor's vertex and one for the
    // file's. Both are i16, for vertex 0.
    auto axis = [&f](const char* words, int16_t EditorVertex::*field, int16_t MapFileVertex::*saved, Choice first,
                     Choice second) {
        return ControlRow{nullptr, words, FIELD, {std::move(first), std::move(second)},
                          [field](const std::string& v) { MAP_GetVertex(0)->*field = int16_t(atoi(v.c_str())); },
                          [&f, saved] { return f.vertices.empty() ? std::string("no vertex") : std::to_string(f.vertices[0].*saved); }};
    };
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    // Each axis alternates between two values, including a negative one, so a sign lost on the way
    // shows.
    CheckMap(
        "Edit Vertex", [] { MAP_SetHighlightedVertex(0); }, [] { WINGDI_CreateVertexEditDialog(nullptr); },
        {axis("X", &EditorVertex::x, &MapFileVertex::x, {"-300", "-300"}, {"96", "96"}),
         axis("Y", &EditorVertex::y, &MapFileVertex::y, {"77", "77"}, {"-40", "-40"}),
         axis("Z", &EditorVertex::z, &MapFileVertex::z, {"1024", "1024"}, {"8", "8"})});
}

// The map-info block of the file, field by field.
TEST_F(QuarnEdSheetWords, MapPropertiesShowWhatTheFileHoldsAndStoreWhatTheyShow)
{
    const MapFileData& f = m_file;
    // field is a pointer to a character array of the map info. It is written with snprintf and
    // read back as text from the parsed info block.
    auto text = [&f](const char* words, auto field, const char* first, const char* second) {
        return ControlRow{nullptr, words, FIELD, {{first, first}, {second, second}},
                          [field](const std::string& v) {
                              char* to = MAP_GetMapInfo()->*field;
                              // sizeof through the member pointer gives the array's full size, so
                              // snprintf keeps to the field.
                              snprintf(to, sizeof(MAP_GetMapInfo()->*field), "%s", v.c_str());
                          },
                          [&f, field] { return std::string(f.info.*field); }};
    };
    auto number = [&f](const char* words, auto field, Choice first, Choice second) {
        return ControlRow{nullptr, words, FIELD, {std::move(first), std::move(second)},
                          [field](const std::string& v) {
                              // The value is converted to the field's own type: remove_reference
                              // strips the reference that decltype gives for the member access.
                              MAP_GetMapInfo()->*field = std::remove_reference_t<decltype(MAP_GetMapInfo()->*field)>(Parse(v));
                          },
                          [&f, field] { return Num(double(f.info.*field)); }};
    };
    auto fog = [&f](int nth, int shift, Choice first, Choice second) {
        // The three fog fields stand beside one label. nth picks the field, and shift picks the
        // byte of the fog colour word.
        ControlRow row{nullptr, "Fog colour (R, G, B)", FIELD, {std::move(first), std::move(second)},
                       [shift](const std::string& v) {
                           uint32_t& colour = MAP_GetMapInfo()->fogColor;
                           colour = (colour & ~(0xFFu << shift)) | uint32_t(atoi(v.c_str())) << shift;
                       },
                       [&f, shift] { return std::to_string(f.info.fogColor >> shift & 0xFF); }};
        // nth 0, 1 and 2 go with shifts 16, 8 and 0, so the fields are expected in red, green,
        // blue order.
        row.nth = nth;
        return row;
    };
    std::vector<ControlRow> rows = {
        text("Map name", &MapInfo::name, "Hall of Tests", "Second Hall"),
        text("Storyboard", &MapInfo::storyboard, "story7", "story9"),
        text("Skybox", &MapInfo::skybox, "sky_red", "sky_blue"),
        text("Next map", &MapInfo::nextMap, "E1L2.map", "E2L1.map"),
        number("Par time (seconds)", &MapInfo::parTime, {"321", "321"}, {"95", "95"}),
        number("Par score", &MapInfo::parScore, {"4567", "4567"}, {"890", "890"}),
        number("Quick play order", &MapInfo::quickPlayOrder, {"12", "12"}, {"3", "3"}),
        text("Author", &MapInfo::author, "Ann Mapper", "Bo Builder"),
        text("Description", &MapInfo::description, "A hall to test in", "Another hall"),
        text("Music", &MapInfo::music, "hall.ogg", "cave.ogg"),
        text("Boss music", &MapInfo::bossMusic, "boss.ogg", "king.ogg"),
        text("Ambient sound", &MapInfo::ambientSound, "wind.ogg", "drip.ogg"),
        number("Ambient volume", &MapInfo::ambientVolume, {"37.5", "37.50"}, {"80.25", "80.25"}),
        fog(0, 16, {"17", "17"}, {"170", "170"}),
        fog(1, 8, {"34", "34"}, {"187", "187"}),
        fog(2, 0, {"51", "51"}, {"204", "204"}),
        number("Fog start", &MapInfo::fogStart, {"128.5", "128.50"}, {"64", "64.00"}),
        number("Fog end", &MapInfo::fogEnd, {"900.25", "900.25"}, {"512", "512.00"}),
    };
    // A number row turned into a box. Stored 1 must show as checked and 0 as unchecked.
    ControlRow enabled = number("Fog enabled", &MapInfo::fogEnabled, {"1", "checked"}, {"0", "unchecked"});
    enabled.kind = BOX;
    rows.push_back(enabled);
    // Three flag bits, so the dialog runs three rounds, each with one bit set.
    const BitBox flags[] = {{"Orthographic projection", 1}, {"Not in the Quick Play list", 2}, {"Work in progress", 4}};
    for (size_t i = 0; i < std::size(flags); ++i) {
        const uint32_t bit = flags[i].bit;
        rows.push_back({nullptr, flags[i].words, BOX, OneAlone(i, std::size(flags), false),
                        [bit](const std::string& v) {
                            uint32_t& word = MAP_GetMapInfo()->flags;
                            word = v == "1" ? word | bit : word & ~bit;
                        },
                        [&f, bit] { return std::string(f.info.flags & bit ? "1" : "0"); }});
    }
    // The map info is not a highlighted element, so there is nothing to select again after
    // reopening.
    CheckMap("Map Properties", [] {}, [] { DIALOG_MapProperties(nullptr); }, rows);
}

namespace {

// The settings file as text: what it holds, and what OK wrote.
class SettingsFile {
public:
    explicit SettingsFile(std::string path) : m_path(std::move(path)) {}

    void Put(const std::string& section, const std::string& key, const std::string& value)
    {
        // Repeated puts to the same key keep only the last value. The four vertex colour rows all
        // put the same text, so the last one agrees with the rest.
        m_values[section][key] = value;
    }
    // Written, and read as the next start of the editor reads it: the
    // defaults, then the file.
    void WriteAndRead() const
    {
        // Truncated and rewritten from the whole map each time. std::map orders the sections and
        // keys alphabetically, with CRLF line ends.
        std::ofstream file(m_path, std::ios::binary | std::ios::trunc);
        for (const auto& [section, keys] : m_values) {
            file << "[" << section << "]\r\n";
            for (const auto& [key, value] : keys)
                file << key << "=" << value << "\r\n";
        }
        file.close();
        // The order matches a fresh start: clear what was loaded, set the defaults, load the file
        // and then read the settings from it. Keys the file lacks keep their defaults.
        CONFIGFILE_Clear();
        SETTINGS_SetDefaults();
        CONFIGFILE_Load(m_path.c_str());
        SETTINGS_Load();
    }
    // The value of the key in the file as it is now ("missing" when it has
    // none).
    std::string Value(const std::string& section, const std::string& key) const
    {
        // Reads the file as it is now, after OK wrote it, not the values this object put.
        std::ifstream file(m_path, std::ios::binary);
        std::string line, in;
        while (std::getline(file, line)) {
            // A CR left by the CRLF ends is dropped before comparing.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A line starting with "[" sets the current section, without its brackets. Keys are
            // only matched inside the asked section.
            if (!line.empty() && line.front() == '[')
                in = line.substr(1, line.size() - 2);
            else if (in == section && line.compare(0, key.size() + 1, key + "=") == 0)
                return line.substr(key.size() + 1);
        }
        // "missing" matches no row's choice, so a key that OK did not write is reported.
        return "missing";
    }
    ControlRow Row(const char* tab, const char* words, Kind kind, const char* section, const char* key,
                   std::vector<Choice> choices)
    {
        // The lambdas capture this, so the SettingsFile must outlive every row built from it. Each
        // test keeps it as a local for the whole run.
        return {tab, words, kind, std::move(choices),
                [this, section, key](const std::string& value) { Put(section, key, value); },
                [this, section, key] { return Value(section, key); }};
    }

private:
    std::string m_path;
    // Section, then key, then value, as the next WriteAndRead will write them.
    std::map<std::string, std::map<std::string, std::string>> m_values;
};

} // namespace

// Each field of the General Settings against its key in the settings file:
// the file's value shown as its words, the words set stored as the key's
// value.
TEST_F(QuarnEdSheetWords, GeneralSettingsShowWhatTheFileHoldsAndStoreWhatTheyShow)
{
    SettingsFile ini((m_folder.Path() / "QuarnEd-test.ini").string());
    const char* const defaults = "Defaults";
    const char* const controls = "Controls";
    const char* const lightmap = "Lightmap";
    // The vertex colour is one key of eight hexadecimal digits, alpha first;
    // its four fields each show a byte of it.
    const Choice colour[4][2] = {{{"c8112233", "17"}, {"fa656667", "101"}},
                                 {{"c8112233", "34"}, {"fa656667", "102"}},
                                 {{"c8112233", "51"}, {"fa656667", "103"}},
                                 {{"c8112233", "200"}, {"fa656667", "250"}}};
    // The four vertex colour rows share one key. Each shows its own byte of that key's eight
    // digits.
    const char* const channels[4] = {"Red", "Green", "Blue", "Alpha"};
    std::vector<ControlRow> rows;
    // Each round the four rows put the same key text. c8112233 must show red 17, green 34, blue 51
    // and alpha 200.
    for (int i = 0; i < 4; ++i)
        rows.push_back(ini.Row(defaults, channels[i], FIELD, "Settings", "DefaultVertexColor", {colour[i][0], colour[i][1]}));
    // Text and number rows listed by their page, words, section and key, each with two choices
    // that show as they are stored.
    const struct {
        const char* tab;
        const char* words;
        const char* section;
        const char* key;
        Choice first, second;
    } fields[] = {
        {defaults, "Face texture", "Settings", "DefaultFaceTexture", {"wall_one.png", "wall_one.png"}, {"wall_two.png", "wall_two.png"}},
        {defaults, "Face light", "Settings", "DefaultFaceLight", {"150", "150"}, {"99", "99"}},
        {defaults, "Face scale", "Settings", "DefaultFaceScale", {"0.50", "0.50"}, {"1.50", "1.50"}},
        {defaults, "Thing type", "Settings", "DefaultThingType", {"SentryObject", "SentryObject"}, {"LightObject", "LightObject"}},
        {defaults, "Prism top texture", "Settings", "DefaultPrismTopTexture", {"top_a.png", "top_a.png"}, {"top_b.png", "top_b.png"}},
        {defaults, "Prism bottom texture", "Settings", "DefaultPrismBottomTexture", {"bottom_a.png", "bottom_a.png"}, {"bottom_b.png", "bottom_b.png"}},
        {defaults, "Prism side texture", "Settings", "DefaultPrismSideTexture", {"side_a.png", "side_a.png"}, {"side_b.png", "side_b.png"}},
        {controls, "Forward", "Settings.Controls", "Forward", {"i", "i"}, {"t", "t"}},
        {controls, "Backward", "Settings.Controls", "Backward", {"k", "k"}, {"g", "g"}},
        {controls, "Left", "Settings.Controls", "Left", {"j", "j"}, {"f", "f"}},
        {controls, "Right", "Settings.Controls", "Right", {"l", "l"}, {"h", "h"}},
        {controls, "Up", "Settings.Controls", "Up", {"u", "u"}, {"r", "r"}},
        {controls, "Down", "Settings.Controls", "Down", {"o", "o"}, {"y", "y"}},
        {controls, "Quick move", "Settings.Controls", "QuickMove", {"lshift", "lshift"}, {"rshift", "rshift"}},
        {controls, "Speed", "Settings.Controls", "CameraSpeed", {"2.50", "2.50"}, {"7.25", "7.25"}},
        {lightmap, "Ambient occlusion/Distance", "Settings.Lightmap", "AmbientOcclusionDistance", {"64.00", "64.00"}, {"32.50", "32.50"}},
        {lightmap, "Ambient occlusion/Intensity", "Settings.Lightmap", "AmbientOcclusionIntensity", {"12.50", "12.50"}, {"33.25", "33.25"}},
    };
    for (const auto& field : fields)
        rows.push_back(ini.Row(field.tab, field.words, FIELD, field.section, field.key, {field.first, field.second}));
    // The key holds "true" or "false", and the box must show it as checked or unchecked.
    rows.push_back(ini.Row(controls, "Invert mouse", BOX, "Settings.Controls", "InvertMouse",
                           {{"true", "checked"}, {"false", "unchecked"}}));
    // The slider stands at four steps to a unit of sensitivity.
    rows.push_back(ini.Row(controls, "Mouse sensitivity", TRACK_BAR, "Settings.Controls", "MouseSensitivity",
                           {{"0.75", "3"}, {"2.75", "11"}}));
    // Seven entries stand for 0 to 6 in the file. This list sets the General Settings round count
    // at seven.
    rows.push_back(ini.Row(lightmap, "Resolution", LIST, "Settings.Lightmap", "Resolution",
                           Entries({"0.25x", "0.5x", "1x", "2x", "4x", "8x", "16x"})));
    rows.push_back(ini.Row(lightmap, "Blur", LIST, "Settings.Lightmap", "Blur", Entries({"1 x 1 (No blur)", "3 x 3", "5 x 5"})));
    // The lightmap boxes, each with its own key. Words with a slash name the titled group and the
    // box in it.
    const std::pair<const char*, const char*> boxes[] = {{"Ambient occlusion/Enable", "AmbientOcclusion"},
                                                         {"Direct lighting/Enable", "DirectLighting"},
                                                         {"Direct lighting/Shadows", "DirectLightingShadows"},
                                                         {"Reflected lighting/Enable", "ReflectedLighting"},
                                                         {"Reflected lighting/Shadows", "ReflectedLightingShadows"}};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        std::vector<Choice> choices = OneAlone(i, std::size(boxes), false);
        for (Choice& choice : choices)
            choice.stored = choice.stored == "1" ? "true" : "false";
        rows.push_back(ini.Row(lightmap, boxes[i].first, BOX, "Settings.Lightmap", boxes[i].second, choices));
    }
    // Nothing is written after OK here, because OK writes the settings file itself and each row
    // reads its key back from it.
    Check("General Settings", [&ini] { ini.WriteAndRead(); }, [] { DIALOG_GeneralSettings(nullptr); }, [] {}, rows);

    // Tip of the Day's box is the "TipOfTheDay" key.
    Check("Tip of the Day", [&ini] { ini.WriteAndRead(); }, [] { DIALOG_TipOfTheDay(nullptr); }, [] {},
          {ini.Row(nullptr, "Show tips at startup", BOX, "Settings", "TipOfTheDay",
                   {{"false", "unchecked"}, {"true", "checked"}})});
    // The loaded settings are cleared so the values read here do not carry into later tests.
    CONFIGFILE_Clear();
}

// The arrows beside a number field step what it shows, and OK stores what
// they left there: a step is a unit of what the field shows (a tenth of a
// degree of rotation, a hundredth of a scale or of friction, a texel of an
// offset), never a unit of a scaled position.
TEST_F(QuarnEdSheetWords, TheArrowsBesideAFieldStepWhatItShowsAndWhatTheFileStores)
{
    // One stepped face field: the value before, the text after one up-arrow click, and the value
    // the file must hold after OK.
    struct Step {
        const char* tab;
        const char* words;
        float before;
        const char* shown; // after one click on the up arrow
        float after;       // in the file after OK
        std::function<float&(FaceProperties&)> field;
        std::function<float(const FaceProperties&)> saved;
    };
    // Returns a reference accessor and a reader for one float field, so each Step can set and
    // check its field through functions.
    auto floatField = [](float FaceProperties::*member) {
        return std::pair<std::function<float&(FaceProperties&)>, std::function<float(const FaceProperties&)>>{
            [member](FaceProperties& p) -> float& { return p.*member; },
            [member](const FaceProperties& p) { return p.*member; }};
    };
    const auto rotation = floatField(&FaceProperties::rotation), scaleX = floatField(&FaceProperties::scaleX),
               scaleY = floatField(&FaceProperties::scaleY), offsetX = floatField(&FaceProperties::offsetX),
               offsetY = floatField(&FaceProperties::offsetY), friction = floatField(&FaceProperties::friction);
    const Step steps[] = {
        {"Appearance", "Rotation", 45.0f, "45.10", 45.1f, rotation.first, rotation.second},
        {"Appearance", "Scale X", 0.25f, "0.26", 0.26f, scaleX.first, scaleX.second},
        // 0.57 as a float lies a little under 57 hundredths: the arrow still
        // steps from the 57 the field shows.
        {"Appearance", "Scale Y", 0.57f, "0.58", 0.58f, scaleY.first, scaleY.second},
        {"Appearance", "X offset", 12.0f, "13.00", 13.0f, offsetX.first, offsetX.second},
        {"Appearance", "Y offset", -6.0f, "-5.00", -5.0f, offsetY.first, offsetY.second},
        {"Appearance", "Friction", 1.0f, "1.01", 1.01f, friction.first, friction.second},
    };
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    std::string said;
    // Every stepped field starts from its before value on face 1.
    for (const Step& step : steps)
        step.field(MAP_GetFace(1)->props) = step.before;
    MAP_GetFace(1)->props.light = 200;
    // Each byte of the ambient word is one above the light value's last digit, so stepping all
    // four fields and the light gives 0x0B151F29 and 201.
    MAP_GetFace(1)->props.ambientColor = 0x0A141E28; // alpha 10, red 20, green 30, blue 40
    // The values go through the file and back before the sheet opens, so the fields show what was
    // read from the file.
    SaveAndOpenAgain();
    MAP_SetHighlightedFace(MAP_GetFace(1));
    // The byte fields' arrows write the number into the field themselves.
    const struct {
        const char* words;
        const char* shown;
    } bytes[] = {{"Light", "201"}, {"Ambient alpha", "11"}, {"Ambient red", "21"}, {"Ambient green", "31"}, {"Ambient blue", "41"}};
    RunDialog(
        "the face sheet", [this] { WINGDI_CreateFaceEditDialog(View(VIEW_TOP)); },
        [&](QWidget* dialog) {
            // Clicks the up arrow beside the words on the tab's page, then compares the first
            // field's text with the expected words.
            auto up = [&](const char* tab, const char* words, const char* shown) {
                QWidget* page = Page(dialog, tab);
                const std::vector<CUpDown*> spins = TEST_Beside<CUpDown>(page, words);
                const std::vector<QLineEdit*> edits = TEST_Beside<QLineEdit>(page, words);
                if (spins.empty() || edits.empty()) {
                    said += std::string("\n  no field with arrows beside \"") + words + "\"";
                    return;
                }
                // Every up-arrow button of the first arrow control beside the words is clicked
                // once.
                for (QToolButton* arrow : spins[0]->findChildren<QToolButton*>())
                    if (arrow->arrowType() == Qt::UpArrow)
                        QTest::mouseClick(arrow, Qt::LeftButton);
                const std::string now = edits[0]->text().trimmed().toStdString();
                if (now != shown)
                    said += std::string("\n  \"") + words + "\" shows \"" + now + "\" after its up arrow, where \"" +
                            shown + "\" was expected";
            };
            for (const Step& step : steps)
                up(step.tab, step.words, step.shown);
            for (const auto& byte : bytes)
                up("Appearance", byte.words, byte.shown);
            QWidget* page = Page(dialog, "Appearance");
            // The dialog is settled before the picture of it is saved into the build folder.
            TEST_Settle(dialog);
            EXPECT_TRUE(page && dialog->grab().save(QUARN_BUILD_DIR "/tests/quarned-face-sheet-arrows.png"));
            // A click on an arrow must not close the sheet, which would show as another modal
            // widget or none.
            if (QApplication::activeModalWidget() != dialog)
                said += "\n  the sheet closed";
        },
        DLG_IDOK);
    SaveAndRead();
    ASSERT_GT(m_file.faces.size(), 1u);
    const FaceProperties& saved = m_file.faces[1].props;
    // Exact float comparison. The Rotation step must be stored as 45.1f, the float nearest 45.1,
    // and not as 45 plus a float tenth.
    for (const Step& step : steps)
        if (step.saved(saved) != step.after)
            said += std::string("\n  \"") + step.words + "\" stepped up from " + Num(step.before) + ": the file holds " +
                    Num(step.saved(saved)) + " where the field showed " + step.shown;
    // The word is checked whole: every byte must have been stepped by one, and no other byte
    // changed.
    if (saved.light != 201 || saved.ambientColor != 0x0B151F29u)
        said += "\n  the byte fields stepped up: the file holds light " + std::to_string(saved.light) + " and colour " +
                Num(saved.ambientColor) + " where they showed 201 and 11, 21, 31, 41";
    EXPECT_EQ(said, "");
}

namespace {

// Clicks the arrow (up or down) beside the words; the field's text after,
// or what could not be found.
std::string Arrow(QWidget* page, const char* words, Qt::ArrowType way)
{
    // Works in the same way as the arrow helper inside the stepping test, but for either arrow. It
    // returns the field's text, or a message when no field with arrows is beside the words.
    const std::vector<CUpDown*> spins = TEST_Beside<CUpDown>(page, words);
    const std::vector<QLineEdit*> edits = TEST_Beside<QLineEdit>(page, words);
    if (spins.empty() || edits.empty())
        return std::string("no field with arrows beside \"") + words + "\"";
    for (QToolButton* arrow : spins[0]->findChildren<QToolButton*>())
        if (arrow->arrowType() == way)
            QTest::mouseClick(arrow, Qt::LeftButton);
    return edits[0]->text().trimmed().toStdString();
}

} // namespace

// The vertex dialog's and the settings' arrows: from what the field shows,
// typed or filled in, by one unit of it.
TEST_F(QuarnEdSheetWords, TheVertexAndSettingsArrowsStepWhatTheFieldsShow)
{
    // Vertex 0 is given values, saved and reopened, so the dialog starts from what the file holds.
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    MAP_GetVertex(0)->x = 100;
    MAP_GetVertex(0)->y = 77;
    MAP_GetVertex(0)->z = -12;
    SaveAndOpenAgain();
    MAP_SetHighlightedVertex(0);
    std::string shown[3];
    RunDialog(
        "Edit Vertex", [] { WINGDI_CreateVertexEditDialog(nullptr); },
        [&](QWidget* dialog) {
            shown[0] = Arrow(dialog, "X", Qt::UpArrow);
            // The down arrow steps Y from 77 to 76.
            shown[1] = Arrow(dialog, "Y", Qt::DownArrow);
            // A number typed, then the arrow: one more than the typed one.
            const std::vector<QLineEdit*> z = TEST_Beside<QLineEdit>(dialog, "Z");
            // 40 is typed over Z's -12. The up arrow must step from the typed 40, giving 41.
            if (!z.empty())
                Act(z[0], FIELD, "40");
            shown[2] = Arrow(dialog, "Z", Qt::UpArrow);
        },
        DLG_IDOK);
    EXPECT_EQ(shown[0], "101");
    EXPECT_EQ(shown[1], "76");
    EXPECT_EQ(shown[2], "41");
    SaveAndRead();
    ASSERT_FALSE(m_file.vertices.empty());
    // OK must store the stepped values as the file's i16 coordinates.
    EXPECT_EQ(m_file.vertices[0].x, 101);
    EXPECT_EQ(m_file.vertices[0].y, 76);
    EXPECT_EQ(m_file.vertices[0].z, 41);

    SettingsFile ini((m_folder.Path() / "QuarnEd-test.ini").string());
    // With vertex colour c8112233, the four fields show 17, 34, 51 and 200. Each steps by one on
    // its own byte.
    ini.Put("Settings", "DefaultVertexColor", "c8112233");
    ini.Put("Settings", "DefaultFaceLight", "150");
    // 0.57 as a float lies just under 0.57. The arrow must still step from the shown 0.57 to 0.58.
    ini.Put("Settings", "DefaultFaceScale", "0.57");
    ini.WriteAndRead();
    std::vector<std::string> arrows;
    RunDialog(
        "General Settings", [] { DIALOG_GeneralSettings(nullptr); },
        [&](QWidget* dialog) {
            QWidget* page = Page(dialog, "Defaults");
            for (const char* words : {"Red", "Green", "Blue", "Alpha", "Face light", "Face scale"})
                arrows.push_back(Arrow(page, words, Qt::UpArrow));
        },
        DLG_IDOK);
    EXPECT_EQ(arrows, (std::vector<std::string>{"18", "35", "52", "201", "151", "0.58"}));
    // All four bytes stepped by one give c9122334, written as one key.
    EXPECT_EQ(ini.Value("Settings", "DefaultVertexColor"), "c9122334");
    EXPECT_EQ(ini.Value("Settings", "DefaultFaceLight"), "151");
    EXPECT_EQ(ini.Value("Settings", "DefaultFaceScale"), "0.58");
    CONFIGFILE_Clear();
}

// Find: each entry of "Find by" finds by what its words say, in each mode.
TEST_F(QuarnEdSheetWords, FindFindsByWhatItsEntrySays)
{
    // Adds a third face, so the three faces are 0, 1 and the returned index. The Number case
    // expects face 2 to be that third face.
    const uint32_t third = AddFloor(256, 0);
    const struct {
        uint16_t tag;
        uint8_t light;
        const char* texture;
        const char* action;
    } faces[3] = {{7, 10, "wall_one.png", "act_a"}, {8, 20, "wall_two.png", "act_b"}, {9, 30, "-notexture-.png", "act_c"}};
    // The third row of values goes to the added face, and the first two to faces 0 and 1.
    for (uint32_t i = 0; i < 3; ++i) {
        FaceProperties& p = MAP_GetFace(i == 2 ? third : i)->props;
        p.tag = faces[i].tag;
        p.light = faces[i].light;
        snprintf(p.texture, sizeof(p.texture), "%s", faces[i].texture);
        snprintf(p.action, sizeof(p.action), "%s", faces[i].action);
    }
    // The second zone, number 1, holds only the third face. Zone 0 keeps its own faces and is
    // given tag 5.
    const uint32_t second = MAP_CreateZone();
    MAP_GetZone(0)->tag = 5;
    MAP_GetZone(second)->faces = {third};
    CMapObject* sentry = ThingOf("SentryObject");
    CMapObject* corona = ThingOf("CoronaObject");
    CMapObject* light = ThingOf("LightObject");
    CMapObject* spawner = ThingOf("SpawnerObject");
    corona->tag = 11;
    snprintf(light->action, sizeof(light->action), "act_l");
    // The sentry's index as text, so finding by Number selects it whatever its position among the
    // objects.
    const std::string sentryNumber = std::to_string(sentry->index);

    struct Case {
        int mode;
        const char* entry;
        std::string value;
        // A function so that each case reads the selection as it is after Find has run.
        std::function<std::vector<bool>()> selected; // of the elements below
        std::vector<bool> expected;
    };
    const auto faceSelection = [third] {
        return std::vector<bool>{MAP_GetFace(0)->selected != 0, MAP_GetFace(1)->selected != 0,
                                 MAP_GetFace(third)->selected != 0};
    };
    const auto zoneSelection = [second] {
        return std::vector<bool>{MAP_GetZone(0)->selected != 0, MAP_GetZone(second)->selected != 0};
    };
    // Captures the thing pointers by value, in the same order as each case's expected list.
    const auto thingSelection = [=] {
        return std::vector<bool>{sentry->selected != 0, corona->selected != 0, light->selected != 0,
                                 spawner->selected != 0};
    };
    // In each case exactly one element matches. A list entry that searches another property
    // selects a different element, or none.
    const Case cases[] = {
        {EDITMODE_FACES, "Number", "2", faceSelection, {false, false, true}},
        {EDITMODE_FACES, "Tag", "8", faceSelection, {false, true, false}},
        {EDITMODE_FACES, "Texture", "wall_one.png", faceSelection, {true, false, false}},
        {EDITMODE_FACES, "Light value", "30", faceSelection, {false, false, true}},
        {EDITMODE_FACES, "Action", "act_b", faceSelection, {false, true, false}},
        {EDITMODE_ZONES, "Number", "1", zoneSelection, {false, true}},
        {EDITMODE_ZONES, "Tag", "5", zoneSelection, {true, false}},
        {EDITMODE_ZONES, "With face", "2", zoneSelection, {false, true}},
        {EDITMODE_THINGS, "Number", sentryNumber, thingSelection, {true, false, false, false}},
        {EDITMODE_THINGS, "Tag", "11", thingSelection, {false, true, false, false}},
        {EDITMODE_THINGS, "Action", "act_l", thingSelection, {false, false, true, false}},
        {EDITMODE_THINGS, "Type", "SpawnerObject", thingSelection, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        // The edit mode sets which elements Find searches and selects.
        WINGDI_SetEditMode(c.mode, nullptr, false);
        std::string said;
        RunDialog(
            "Find", [] { DIALOG_Find(nullptr); },
            [&](QWidget* dialog) {
                // Rows with no choices, used only for Control's lookup by the words beside the
                // list and the field.
                const ControlRow by{nullptr, "Find by", LIST, {}, {}, {}};
                const ControlRow value{nullptr, "Value", FIELD, {}, {}, {}};
                QWidget* list = Control(dialog, by);
                QWidget* field = Control(dialog, value);
                if (!list || !field) {
                    said = "no \"Find by\" list or \"Value\" field";
                    return;
                }
                // The entry is chosen by its words, then the value is typed. Any text Act returns
                // is kept for the EXPECT.
                said += Act(list, LIST, c.entry);
                said += Act(field, FIELD, c.value);
            },
            DLG_IDOK);
        EXPECT_EQ(said, "") << c.entry;
        EXPECT_EQ(c.selected(), c.expected) << "Find by \"" << c.entry << "\" " << c.value << " in mode " << c.mode;
    }
}

// The texture chooser: the selected texture's size as "width x height" of
// its picture, the zoom's words against the thumbnails' size, the box
// against the filter the grid keeps.
TEST_F(QuarnEdSheetWords, TheTextureChooserShowsTheStateItKeeps)
{
    // The chooser's kept state is reset so the first round opens at 1x with the filter box in a
    // known state.
    TEXSEL_Reset();
    // A 128 by 32 texture, so the size label must read "128 x 32".
    TEXTURE_AddTexture("wide.png", 128, 32, 128, 32);
    const struct {
        const char* shown;
        const char* chosen;
        int thumbnail; // after the choice
    } rounds[] = {{"1x", "4x", 256}, {"4x", "2x", 128}, {"2x", "1x", 64}};
    // Each round must open with the zoom the previous round chose: 1x, then 4x, then 2x. The
    // thumbnail size follows as 256, 128, then 64.
    for (const auto& round : rounds) {
        QLineEdit field;
        field.setText("wide.png");
        std::string size, zoom, hide;
        // The filter flag is read before opening, because each round flips it and the box must
        // show the kept value.
        const bool hideBefore = TEXSEL_GetHideUnused();
        RunDialog(
            "Choose texture", [&field] { DIALOG_ChooseTexture(nullptr, &field); },
            [&](QWidget* dialog) {
                // The size label is found by its id, not by words beside it.
                if (QLabel* label = DLG_Find<QLabel>(dialog, 1058))
                    size = label->text().toStdString();
                const std::vector<QComboBox*> list = TEST_Beside<QComboBox>(dialog, "Zoom");
                QAbstractButton* box = TEST_Labelled<QAbstractButton>(dialog, "Hide unused textures");
                if (list.empty() || !box) {
                    zoom = "no Zoom list or no box";
                    return;
                }
                zoom = list[0]->currentText().toStdString();
                hide = box->isChecked() ? "checked" : "unchecked";
                Act(list[0], LIST, round.chosen);
                // One click per round, so the kept filter must flip every time the dialog closes
                // with OK.
                box->click();
            },
            DLG_IDOK);
        EXPECT_EQ(size, "128 x 32");
        EXPECT_EQ(zoom, round.shown);
        EXPECT_EQ(hide, hideBefore ? "checked" : "unchecked");
        EXPECT_EQ(TEXSEL_GetThumbnailSize(), round.thumbnail) << "after choosing " << round.chosen;
        EXPECT_EQ(TEXSEL_GetHideUnused(), !hideBefore);
    }
    TEXSEL_Reset();
}

// Generate prism's two buttons by their words: "Inwards" is checked when the
// dialog opens and lays the ring out turning one way (+90 degrees a side of
// four, towards +Z in the Top view), "Outwards" the other.
TEST_F(QuarnEdSheetWords, ThePrismsButtonsTurnTheWayTheirWordsSay)
{
    // Both rounds choose a button and then read, on the next open, which button is checked.
    for (const char* words : {"Inwards", "Outwards"}) {
        // Creation points are cleared so the prism's ring is the only one, at index 0.
        MAP_ClearAllCreationPoints();
        std::string shown;
        RunDialog(
            "Generate Prism", [this] { DIALOG_GeneratePrism(View(VIEW_TOP)); },
            [&](QWidget* dialog) {
                for (const char* button : {"Inwards", "Outwards"})
                    if (QAbstractButton* found = TEST_Labelled<QAbstractButton>(dialog, button))
                        shown += std::string(button) + (found->isChecked() ? " checked " : " unchecked ");
                if (QAbstractButton* chosen = TEST_Labelled<QAbstractButton>(dialog, words))
                    QTest::mouseClick(chosen, Qt::LeftButton, Qt::NoModifier, QPoint(8, chosen->height() / 2));
                // Four sides of radius 100 and height 64. The side count makes the ring four
                // corners, which the size assertion checks.
                for (const auto& [field, typed] : {std::pair{"Num. sides", "4"}, {"Radius", "100"}, {"Height", "64"}}) {
                    const std::vector<QLineEdit*> edit = TEST_Beside<QLineEdit>(dialog, field);
                    if (!edit.empty())
                        Act(edit[0], FIELD, typed);
                }
            },
            DLG_IDOK);
        // Even after Outwards was chosen, the next open must show Inwards checked, so the choice
        // is not kept between openings.
        EXPECT_EQ(shown, "Inwards checked Outwards unchecked ");
        const std::vector<EditorVertex>& ring = MAP_GetPrismPoints(0);
        ASSERT_EQ(ring.size(), 4u) << words;
        // The sign of the Z change from the first corner to the second shows which way the ring
        // turns.
        const int step = ring[1].z - ring[0].z;
        if (strcmp(words, "Inwards") == 0)
            EXPECT_GT(step, 0) << "the second corner lies " << step << " along Z from the first";
        else
            EXPECT_LT(step, 0) << "the second corner lies " << step << " along Z from the first";
    }
    MAP_ClearAllCreationPoints();
}

// Without a settings file the Controls page shows the keys the camera
// answers to at first: W, S, A, D, G and B, and Space to move quickly; and
// the Lightmap page "1x" and "3 x 3".
TEST_F(QuarnEdSheetWords, AFirstStartShowsTheDefaultKeysAndLightmap)
{
    CONFIGFILE_Clear();
    SETTINGS_SetDefaults();
    // The temporary folder holds no file by this name, so only the defaults apply.
    CONFIGFILE_Load((m_folder.Path() / "QuarnEd-none.ini").c_str());
    SETTINGS_Load();
    std::vector<std::string> shown;
    // Cancel closes the dialog, so nothing read here is written back.
    RunDialog(
        "General Settings", [] { DIALOG_GeneralSettings(nullptr); },
        [&](QWidget* dialog) {
            for (const char* words : {"Forward", "Backward", "Left", "Right", "Up", "Down", "Quick move"}) {
                const ControlRow row{"Controls", words, FIELD, {}, {}, {}};
                QWidget* control = Control(Page(dialog, row.tab), row);
                // The key names are lowercased before comparing, so "W" and "w" count the same.
                shown.push_back(control ? QString::fromStdString(Shown(control, FIELD)).toLower().toStdString() : "none");
            }
            for (const char* words : {"Resolution", "Blur"}) {
                const ControlRow row{"Lightmap", words, LIST, {}, {}, {}};
                QWidget* control = Control(Page(dialog, row.tab), row);
                shown.push_back(control ? Shown(control, LIST) : "none");
            }
        },
        DLG_IDCANCEL);
    EXPECT_EQ(shown, (std::vector<std::string>{"w", "s", "a", "d", "g", "b", "space", "1x", "3 x 3"}));
    // The default settings loaded here are cleared so they do not carry into other tests.
    CONFIGFILE_Clear();
}
