// A word with accents kept whole, on an X server: QuarnEd's own run in this
// process, used only through real input that a second X client sends
// through the X server (XTest), the "ä" on a key of the keyboard as a German
// keyboard has it. E1L1 from the recent maps; File > Map properties...,
// twenty "ä" typed into Storyboard: the field takes them while its 31 bytes
// have room, fifteen; OK and Ctrl+S: the file holds those fifteen and no
// lone first byte of a sixteenth; the map closed and opened again: Map
// properties shows the fifteen, the last one whole.
//
// The copy of E1L1 is made an older map first: its Author holds "Société
// Générale des Éditeurs" as the older tools wrote it, one byte a letter in
// the Western Windows code page. Map properties shows those letters;
// Backspace at the end of Author takes the "s" alone; OK says the text takes
// 33 bytes as UTF-8 where Author keeps 31 and leaves the dialog open on the
// field; seven more Backspaces take "Éditeur", and OK and Ctrl+S store
// "Société Générale des " as UTF-8.
#include "core/config_file.h"
#include "core/text.h"
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/model/map.h"
#include "tests/journeys/editor/quarned_x_journey.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"
#include "tests/support/typed_text_qt.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

CQtJourneyProgram journey_program;
fs::path journey_map; // the copy of E1L1

// Storyboard's field keeps 31 bytes of UTF-8 and its terminator.
constexpr int kStoryboardBytes = 31;

// The older map's Author: as the file holds it, and the letters it stands for.
const char* const kOlderAuthor = "Soci\xE9t\xE9 G\xE9n\xE9rale des \xC9" "diteurs";
const char* const kAuthorLetters = "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale des \xC3\x89" "diteurs";
// What is left of it once "Éditeurs" has gone, key by key.
const char* const kAuthorKept = "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale des ";

void OpenRecent(CXClient& x)
{
    QUARNEDX_KeyboardInMain(x);
    QUARNEDX_ChooseMenu(x, "&File", QString::fromStdString(journey_map.string()));
    EXPECT_TRUE(QUARNEDX_Until([] { return MAP_IsMapLoaded() && MAP_CountFaces() > 0; }))
        << "the recent map's entry opened no map";
    QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
}

// The key tapped n times into the field that has the keyboard.
void Tap(CXClient& x, unsigned long keysym, int n)
{
    for (int i = 0; i < n; ++i)
        QUARNEDX_Press(x, keysym);
}

// In Map Properties: the older Author shown as its letters; Backspace at its
// end takes one; OK refused with what does not fit, the field keeping the
// keyboard; seven more Backspaces, and OK closes.
void AuthorOfAnOlderMap(CJourney& journey, CXClient& x, QWidget* dialog)
{
    QLineEdit* author = DLG_Find<QLineEdit>(dialog, 1277);
    ASSERT_TRUE(author) << "Map Properties has no Author field";
    const QString letters = QString::fromUtf8(kAuthorLetters);
    EXPECT_EQ(author->text(), letters) << "the older map's Author as the field shows it";
    QUARNEDX_Click(x, author, author->rect().center());
    EXPECT_TRUE(QUARNEDX_Until([author] { return author->hasFocus(); }));
    QUARNEDX_Press(x, XK_End);
    QUARNEDX_Press(x, XK_BackSpace);
    EXPECT_EQ(author->text(), letters.left(letters.size() - 1)) << "one Backspace took more than the \"s\"";
    journey.SaveScreen("older author, one backspace");

    CEachBox boxes(x, [&journey](QMessageBox* box) {
        journey.SaveScreen("older author refused");
        return box->button(QMessageBox::Ok);
    });
    QUARNEDX_Ok(x, dialog);
    EXPECT_TRUE(QUARNEDX_Until([&] { return !boxes.said.empty() && QApplication::activeModalWidget() == dialog; }))
        << "OK with an Author too long as UTF-8 brought no message";
    ASSERT_EQ(boxes.said.size(), 1u);
    EXPECT_NE(boxes.said[0].find("Author"), std::string::npos) << boxes.said[0];
    EXPECT_NE(boxes.said[0].find("33 bytes"), std::string::npos) << boxes.said[0];
    EXPECT_NE(boxes.said[0].find("31 bytes"), std::string::npos) << boxes.said[0];
    EXPECT_TRUE(dialog->isVisible()) << "the dialog closed on a text that does not fit";
    EXPECT_TRUE(QUARNEDX_Until([author] { return author->hasFocus(); })) << "Author did not get the keyboard back";
    EXPECT_EQ(author->text(), letters.left(letters.size() - 1)) << "the refusal changed the field";
    boxes.Stop();

    // The refusal selects the field's text; End first, as a person does.
    QUARNEDX_Press(x, XK_End);
    Tap(x, XK_BackSpace, 7);
    EXPECT_EQ(author->text(), QString::fromUtf8(kAuthorKept));
    journey.SaveScreen("older author shortened");
    QUARNEDX_Ok(x, dialog);
}

void journey_Run(CJourney& journey, CXClient& x)
{
    CMainWindow* main = QUARNEDX_Main();
    const QString typed = QString::fromUtf8("\xC3\xA4").repeated(20); // twenty "ä"
    const QString kept = TEST_TypedIntoBytes(typed, kStoryboardBytes);

    journey.Step("the window comes up; E1L1 opened from the recent maps", [&] {
        ASSERT_TRUE(main);
        main->resize(1280, 900);
        OpenRecent(x);
    });

    journey.Step("File > Map properties...: twenty \"\xC3\xA4\" typed into Storyboard show as the fifteen it keeps; "
                 "the older map's Author shows its letters, one Backspace takes one, OK says what does not fit, "
                 "seven more Backspaces and OK",
                 [&] {
                     QUARNEDX_RunModal(
                         journey, "Map Properties", [&] { QUARNEDX_ChooseCommand(x, "&File", CMD_MAP_PROPERTIES); },
                         [&](QWidget* dialog) {
                             QLineEdit* storyboard = DLG_Find<QLineEdit>(dialog, 1272);
                             ASSERT_TRUE(storyboard) << "Map Properties has no Storyboard field";
                             QUARNEDX_Click(x, storyboard, storyboard->rect().center());
                             EXPECT_TRUE(QUARNEDX_Until([storyboard] { return storyboard->hasFocus(); }));
                             QUARNEDX_CtrlKey(x, XK_a);
                             x.Type(typed.toStdString());
                             EXPECT_TRUE(QUARNEDX_Until([&] { return storyboard->text() == kept; }))
                                 << "Storyboard reads \"" << storyboard->text().toStdString() << "\" where \""
                                 << kept.toStdString() << "\" was expected";
                             QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                             EXPECT_EQ(storyboard->text(), kept) << "more came after the field was full";
                             journey.SaveScreen("storyboard typed");
                             AuthorOfAnOlderMap(journey, x, dialog);
                         });
                     EXPECT_EQ(kept, QString::fromUtf8("\xC3\xA4").repeated(15));
                 });

    journey.Step("Ctrl+S: the file's Storyboard holds the fifteen \"\xC3\xA4\", no byte of a sixteenth, and Author "
                 "what was left of it, in UTF-8",
                 [&] {
        QWidget* top = main->View(PANE_TOP);
        ASSERT_TRUE(top);
        QUARNEDX_PointAt(x, top, top->rect().center());
        QUARNEDX_CtrlKey(x, XK_s);
        EXPECT_TRUE(QUARNEDX_Until([&] { return QUARNEDX_Title(x).find('*') == std::string::npos; }))
            << "the title reads \"" << QUARNEDX_Title(x) << "\" after Ctrl+S";
        const MapFileData data = QUARNEDX_MapInFile(journey_map);
        EXPECT_EQ(std::string(data.info.storyboard), kept.toStdString());
        EXPECT_EQ(strlen(data.info.storyboard), 30u);
        EXPECT_EQ(std::string(data.info.author), kAuthorKept) << "Author as saved";
    });

    journey.Step("File > Close map; E1L1 opened again from the recent maps", [&] {
        CWhenModal answer(QUARNEDX_AnswerNo(x));
        QUARNEDX_KeyboardInMain(x);
        QUARNEDX_ChooseMenu(x, "&File", "&Close map");
        EXPECT_TRUE(QUARNEDX_Until([] { return !MAP_IsMapLoaded() && !QApplication::activeModalWidget(); }))
            << "File > Close map left the map open";
        OpenRecent(x);
    });

    journey.Step("File > Map properties... shows the fifteen \"\xC3\xA4\" in Storyboard, the last one whole, and "
                 "Author as it was left",
                 [&] {
        QUARNEDX_RunModal(
            journey, "Map Properties again", [&] { QUARNEDX_ChooseCommand(x, "&File", CMD_MAP_PROPERTIES); },
            [&](QWidget* dialog) {
                QLineEdit* storyboard = DLG_Find<QLineEdit>(dialog, 1272);
                ASSERT_TRUE(storyboard) << "Map Properties has no Storyboard field";
                EXPECT_EQ(storyboard->text(), kept);
                EXPECT_FALSE(storyboard->text().contains(QChar::ReplacementCharacter))
                    << "Storyboard ends in a broken character";
                QLineEdit* author = DLG_Find<QLineEdit>(dialog, 1277);
                ASSERT_TRUE(author) << "Map Properties has no Author field";
                EXPECT_EQ(author->text(), QString::fromUtf8(kAuthorKept));
                QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                journey.SaveScreen("storyboard reopened");
                QUARNEDX_Cancel(x, dialog);
            });
    });

    QUARNEDX_Exit(journey, x);
}

} // namespace

TEST(QuarnEdTextJourney, TwentyUmlautsInStoryboardAreFifteenWholeOnesAfterSavingAndOpeningAgain)
{
    CXClient x;
    ASSERT_TRUE(x.Usable()) << "no X server with XTest and XFixes (run under xvfb-run)";
    TempFolder folder;
    QUARNEDX_PrepareUser(folder.Path());
    journey_map = QUARNEDX_CopySampleMap(folder.Path());
    ASSERT_FALSE(journey_map.empty());
    {
        // The copy made an older map: its Author as the older tools wrote it.
        MapFileData older = QUARNEDX_MapInFile(journey_map);
        TEXT_Copy(older.info.author, kOlderAuthor);
        char message[MAPFILE_MESSAGE_SIZE] = "";
        ASSERT_TRUE(MAPFILE_Save(journey_map.c_str(), older, "journey", message)) << message;
    }
    char user[260];
    CONFIGFILE_GetUserName(user);
    std::ofstream(folder.Path() / "appdata" / "QuarnEd" / ("QuarnEd-" + std::string(user) + ".ini"), std::ios::app)
        << "[LastLoaded]\r\nFile=" << journey_map.string() << "\r\n";
    CJourney journey("quarned-text", journey_program);
    QUARNEDX_Run(journey, [&] { journey_Run(journey, x); });
}
