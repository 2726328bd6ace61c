// The Workshop menu's commands and dialogs: the map's and the mod's checks,
// the controls held disabled (Esc and Cancel too) while a request runs, the
// checks of OK, the boxes that end each request, a second publish refused
// and an update of what was published; an update dialog closed mid-request
// ends at once, a publish dialog waits.
#include "editor/app/app_main.h"
#include "editor/app/workshop/workshop.h"
#include "services/service_calls.h"
#include "services/services.h"
#include "services/workshop_store.h"
#include "tests/editor/app/app_fixture.h"
#include "tests/support/control_words_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Each test gets a service store under its own temporary APPDATA, a Workshop module built after
// the services start, and a map file and a preview image on disk. The map's file name is set so
// that the map commands have a file to publish.
class WorkshopDialogs : public EditorAppTest {
protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        // APPDATA is set before SERVICES_Init, so whatever the services keep under it lands in
        // this test's temporary root.
        setenv("APPDATA", m_root.Path().c_str(), 1);
        ASSERT_TRUE(SERVICES_Init());
        WORKSHOP_Construct();
        m_map = m_root.Write("maps/Level1.map", "map bytes").string();
        m_preview = m_root.Write("shot.png", "png bytes").string();
        WINMAIN_SetMapFileName(m_map.c_str());
    }
    void TearDown() override
    {
        // Teardown runs in reverse order: the Workshop module goes before the services, the test
        // switches are reset, and the map name is emptied so the next test starts unnamed.
        WORKSHOP_Destruct();
        SERVICES_SetTestSwitches(0);
        SERVICES_Shutdown();
        WINMAIN_SetMapFileName("");
        EditorAppTest::TearDown();
    }
    static void NameMap(const char* name, const char* description)
    {
        // snprintf bounded by the field's size cuts a long text short and always terminates it.
        snprintf(MAP_GetMapInfo()->name, sizeof(MAP_GetMapInfo()->name), "%s", name);
        snprintf(MAP_GetMapInfo()->description, sizeof(MAP_GetMapInfo()->description), "%s", description);
    }
    // Runs the events until the condition holds.
    template <class Condition> static bool Spin(Condition condition)
    {
        // Polls up to 30000 times with a 1 ms sleep, so a condition that never holds fails after
        // roughly 30 seconds or more instead of hanging. The final call returns the real outcome.
        for (int i = 0; i < 30000 && !condition(); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    // OK's enabled state is the test's sign that no request is running, because the dialogs keep
    // their controls disabled while one runs.
    static bool Enabled(QWidget* dialog) { return Find<QPushButton>(dialog, DLG_IDOK)->isEnabled(); }
    static void WaitEnabled(QWidget* dialog) { EXPECT_TRUE(Spin([dialog] { return Enabled(dialog); })); }
    // Only message boxes are collected, so the file choosers answered in between do not appear in
    // the list.
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> texts;
        for (const UiAsked& asked : UI_GetAsked())
            if (asked.question == UiQuestion::MessageBox)
                texts.push_back(asked.text);
        return texts;
    }
    static void Escape(QWidget* dialog)
    {
        // sendEvent delivers the key press straight to the dialog, so it has been handled by the
        // time the call returns.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &press);
    }
    // Box answers the next message box with OK, and Chosen answers the next file chooser with the
    // given path.
    static UiAnswer Box() { return {UiQuestion::MessageBox, IDOK, {}}; }
    static UiAnswer Chosen(const std::string& file) { return {UiQuestion::OpenFile, IDOK, {file}}; }

    TempFolder m_root;
    std::string m_map, m_preview;
};

} // namespace

TEST_F(WorkshopDialogs, AMapIsPublishedOnceThenUpdated)
{
    // Without a name and a description nothing opens.
    UI_ScriptAnswers({Box(), Box()});
    // The two scripted boxes answer the two refusals, one for publish and one for update. No
    // dialog opens, so no modal handler is set.
    NameMap("", "Text");
    WORKSHOP_PublishMap();
    NameMap("Name", "");
    WORKSHOP_UpdateMap();
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "The map must have a name and description before it can be published!",
                              "The map must have a name and description before it can be updated!"}));
    EXPECT_EQ(UI_GetAsked()[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION));

    NameMap("Level One", "The first level");
    UI_ClearAsked();
    // The answers, in the order they are asked for: the box for the missing preview, the chooser
    // behind button 1282, and the success box.
    UI_ScriptAnswers({Box(), Chosen(m_preview), Box()});
    bool checked = false;
    TEST_OnModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Steam Workshop - Publish Map");
        // Label 1284 shows the map's path and line edit 1279 shows its name. For a map that edit
        // is read-only, while for a mod it is not.
        EXPECT_EQ(Find<QLabel>(dialog, 1284)->text().toStdString(), m_map);
        EXPECT_EQ(Find<QLineEdit>(dialog, 1279)->text(), "Level One");
        EXPECT_TRUE(Find<QLineEdit>(dialog, 1279)->isReadOnly());
        EXPECT_EQ(Find<QLineEdit>(dialog, 1278)->text(), "The first level");
        QComboBox* visibility = Find<QComboBox>(dialog, 1283);
        EXPECT_EQ(visibility->count(), 3);
        EXPECT_EQ(visibility->itemText(1), "Friends-only");
        EXPECT_EQ(visibility->currentIndex(), 0);
        // OK is pressed only after the dialog's request has finished and its controls are enabled
        // again.
        WaitEnabled(dialog);
        // OK with no preview image shows a box and leaves the dialog open.
        Press(dialog, DLG_IDOK); // no preview image yet
        EXPECT_TRUE(dialog->isVisible());
        Press(dialog, 1282);
        EXPECT_EQ(Find<QLineEdit>(dialog, 1281)->text().toStdString(), m_preview);
        // Index 2 is chosen so the update dialog can later be checked to show it.
        visibility->setCurrentIndex(2);
        EXPECT_TRUE(dialog->grab().save(QUARN_BUILD_DIR "/tests/workshop-publish-map.png"));
        Press(dialog, DLG_IDOK);
        checked = true;
    });
    // The handler runs from a timer inside the modal loop, so checked becomes true only if the
    // dialog actually opened.
    WORKSHOP_PublishMap();
    EXPECT_TRUE(checked);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please specify a preview image.", "File successfully published!"}));
    EXPECT_EQ(UI_GetAsked().back().flags, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(WORKSHOP_GetState(), WORKSHOPSTATE_SUCCEEDED);

    // A second publish of the same file is refused; the dialog ends itself.
    UI_ClearAsked();
    UI_ScriptAnswers({Box()});
    // No modal handler is set, so this call returns only if nothing waits for a click.
    WORKSHOP_PublishMap();
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"You've already published this file! Please use the update option instead."}));

    // The update finds the item: its visibility is shown; OK needs a choice.
    NameMap("Level One, revised", "The first level");
    UI_ClearAsked();
    UI_ScriptAnswers({Box(), Box(), Box()});
    TEST_OnModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Steam Workshop - Update Map");
        WaitEnabled(dialog);
        // The update dialog reads the item's visibility back from the store, so it shows index 2,
        // as published.
        EXPECT_EQ(Find<QComboBox>(dialog, 1283)->currentIndex(), 2);
        // OK with no update box ticked gives "Please select something to update." Ticking 1297
        // alone then asks for a preview image, so that box needs one.
        Press(dialog, DLG_IDOK);
        Find<QCheckBox>(dialog, 1297)->setChecked(true);
        Press(dialog, DLG_IDOK);
        Find<QCheckBox>(dialog, 1297)->setChecked(false);
        // The final choice leaves 1297 off, ticks 1295 and 1298 and picks visibility 1, and the
        // record below holds that value.
        Find<QCheckBox>(dialog, 1295)->setChecked(true);
        Find<QCheckBox>(dialog, 1298)->setChecked(true);
        Find<QComboBox>(dialog, 1283)->setCurrentIndex(1);
        EXPECT_TRUE(dialog->grab().save(QUARN_BUILD_DIR "/tests/workshop-update-map.png"));
        Press(dialog, DLG_IDOK);
    });
    WORKSHOP_UpdateMap();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please select something to update.",
                                                    "Please specify a preview image.", "File successfully updated!"}));
    ASSERT_NE(WORKSHOP_FindPublished(m_map.c_str()), nullptr);

    // What the store now holds, as the next dialog lists it.
    UI_ClearAsked();
    // No answers are scripted, because Cancel ends this dialog without showing a box.
    UI_ScriptAnswers({});
    TEST_OnModal([&](QWidget* dialog) {
        WaitEnabled(dialog);
        Press(dialog, DLG_IDCANCEL);
    });
    WORKSHOP_UpdateMap();
    const PublishedFileRecord* record = WORKSHOP_FindPublished(m_map.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->title, "Level One, revised");
    // The stored file name is the map's base name under a workshop folder, joined with a
    // backslash.
    EXPECT_STREQ(record->fileName, "workshop\\Level1.map");
    EXPECT_EQ(record->visibility, 1u);
}

TEST_F(WorkshopDialogs, AModNeedsItsExtensionAndItsFieldsAndAnUpdateShowsWhatWasPublished)
{
    // The upper-case .QPK extension is accepted below, while the dot in the folder name my.mods
    // does not count as an extension.
    const std::string mod = m_root.Write("my.mods/Pack.QPK", "mod bytes").string();
    // Each of the three wrong names gets the extension box. The fourth chooser is cancelled and
    // nothing is said, so four calls give three messages.
    UI_ScriptAnswers({Chosen(m_root.Path().string() + "/mod.qpk.bak"), Box(),
                      Chosen(m_root.Path().string() + "/noext"), Box(),
                      Chosen(m_root.Path().string() + "/my.mods/pack"), Box(),
                      {UiQuestion::OpenFile, IDCANCEL, {}}});
    for (int i = 0; i < 4; ++i)
        WORKSHOP_PublishMod();
    EXPECT_EQ(Messages(), std::vector<std::string>(3, "The mod must have the extension .qpk!"));

    UI_ClearAsked();
    // The chosen package is followed by four boxes: three for the missing fields, checked in the
    // order title, description and preview, and one for success.
    UI_ScriptAnswers({Chosen(mod), Box(), Box(), Box(), Box()});
    TEST_OnModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Steam Workshop - Publish Mod");
        WaitEnabled(dialog);
        // A mod's title is editable, unlike a map's.
        EXPECT_FALSE(Find<QLineEdit>(dialog, 1279)->isReadOnly());
        Press(dialog, DLG_IDOK);
        Find<QLineEdit>(dialog, 1279)->setText("My pack");
        Press(dialog, DLG_IDOK);
        Find<QLineEdit>(dialog, 1278)->setText("Weapons and more");
        Press(dialog, DLG_IDOK);
        Find<QLineEdit>(dialog, 1281)->setText(QString::fromStdString(m_preview));
        Press(dialog, DLG_IDOK);
    });
    WORKSHOP_PublishMod();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter a title.", "Please enter a description.",
                                                    "Please specify a preview image.", "File successfully published!"}));

    UI_ClearAsked();
    UI_ScriptAnswers({Chosen(mod)});
    // Only the chooser is answered: the update dialog finds the item and fills in the title and
    // description from it, and Cancel needs no box.
    TEST_OnModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Steam Workshop - Update Mod");
        WaitEnabled(dialog);
        EXPECT_EQ(Find<QLineEdit>(dialog, 1279)->text(), "My pack");
        EXPECT_EQ(Find<QLineEdit>(dialog, 1278)->text(), "Weapons and more");
        Press(dialog, DLG_IDCANCEL);
    });
    WORKSHOP_UpdateMod();

    // Another package of no publication: the update dialog ends itself.
    UI_ClearAsked();
    // A package that was never published gets one box and no dialog.
    UI_ScriptAnswers({Chosen(m_root.Write("other.qpk", "x").string()), Box()});
    WORKSHOP_UpdateMod();
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"This file hasn't yet been published! Please publish before updating."}));
}

TEST_F(WorkshopDialogs, WhileARequestRunsOnlyAnUpdateDialogCanBeClosed)
{
    NameMap("Level One", "Text");
    // The service's worker is held up, so the list request stays running.
    std::atomic<bool> release{false};
    // The posted task spins until release is set, which keeps the service worker busy, so any
    // request the dialog sends waits behind it.
    auto holdService = [&] {
        release = false;
        services_PostTask([&] {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    };

    holdService();
    bool closedAtOnce = false;
    TEST_OnModal([&](QWidget* dialog) {
        // While the request waits, OK is disabled, yet an update dialog still closes at once.
        EXPECT_FALSE(Enabled(dialog));
        dialog->close();
        closedAtOnce = !dialog->isVisible();
    });
    WORKSHOP_UpdateMap();
    EXPECT_TRUE(closedAtOnce);
    // Once the worker is released, the late answer is run through the callbacks and still leaves
    // the state out of RUNNING.
    EXPECT_NE(WORKSHOP_GetState(), WORKSHOPSTATE_RUNNING);
    release = true;
    SERVICES_WaitForIdle();
    SERVICES_RunCallbacks(); // the late answer goes nowhere
    EXPECT_NE(WORKSHOP_GetState(), WORKSHOPSTATE_RUNNING);

    holdService();
    UI_ScriptAnswers({});
    bool heldOpen = false;
    // A publish dialog ignores both close and Esc while its request runs. Once the worker is
    // released and OK is enabled, Esc ends it.
    TEST_OnModal([&](QWidget* dialog) {
        dialog->close();
        Escape(dialog);
        heldOpen = dialog->isVisible();
        release = true;
        WaitEnabled(dialog);
        Escape(dialog); // Cancel can be pressed again: Esc ends the dialog
    });
    WORKSHOP_PublishMap();
    EXPECT_TRUE(heldOpen);
    // Closing, waiting and escaping must raise no message box.
    EXPECT_TRUE(Messages().empty());
}

// The visibility by its words: Steam's values are 0 public, 1 friends-only,
// 2 private. What a publish or an update chose is what the store holds, and
// the next update dialog shows it by the same words.
TEST_F(WorkshopDialogs, TheVisibilityShownIsTheOneStored)
{
    NameMap("Level One", "The first level");
    // Finds the combo box placed beside the "Visibility" label and selects an entry by its text,
    // so the test goes by words rather than indexes.
    const auto choose = [](QWidget* dialog, const char* words) {
        const std::vector<QComboBox*> list = TEST_Beside<QComboBox>(dialog, "Visibility");
        ASSERT_FALSE(list.empty());
        const int index = list[0]->findText(words);
        ASSERT_GE(index, 0) << words;
        list[0]->setCurrentIndex(index);
    };
    // Returns the box's shown text, or the words "no list" when no box sits beside the label, so a
    // missing box fails the comparison instead of crashing.
    const auto shown = [](QWidget* dialog) {
        const std::vector<QComboBox*> list = TEST_Beside<QComboBox>(dialog, "Visibility");
        return list.empty() ? std::string("no list") : list[0]->currentText().toStdString();
    };
    // The first publish chooses Friends-only, and each round afterwards shows what the previous
    // round stored.
    UI_ScriptAnswers({Chosen(m_preview), Box()});
    TEST_OnModal([&](QWidget* dialog) {
        WaitEnabled(dialog);
        Press(dialog, 1282);
        choose(dialog, "Friends-only");
        Press(dialog, DLG_IDOK);
    });
    WORKSHOP_PublishMap();
    ASSERT_EQ(WORKSHOP_GetState(), WORKSHOPSTATE_SUCCEEDED);

    // Each round gives the words shown when the dialog opens, the words chosen, and the value the
    // store then holds.
    const struct {
        const char* shown;
        const char* chosen;
        uint32_t stored;
    } rounds[] = {{"Friends-only", "Private", 2}, {"Private", "Public", 0}, {"Public", "Friends-only", 1}};
    for (const auto& round : rounds) {
        UI_ClearAsked();
        UI_ScriptAnswers({Box()});
        std::string before;
        TEST_OnModal([&](QWidget* dialog) {
            WaitEnabled(dialog);
            before = shown(dialog);
            // The visibility is sent only with the "Update visibility" box ticked.
            QAbstractButton* box = TEST_Labelled<QAbstractButton>(dialog, "Update visibility");
            ASSERT_NE(box, nullptr);
            box->click();
            choose(dialog, round.chosen);
            Press(dialog, DLG_IDOK);
        });
        WORKSHOP_UpdateMap();
        EXPECT_EQ(before, round.shown);
        EXPECT_EQ(Messages(), std::vector<std::string>{"File successfully updated!"});
        // The store as the next dialog lists it.
        UI_ScriptAnswers({});
        // A second update dialog, cancelled once its request is done, runs before the stored
        // record is read.
        TEST_OnModal([&](QWidget* dialog) {
            WaitEnabled(dialog);
            Press(dialog, DLG_IDCANCEL);
        });
        WORKSHOP_UpdateMap();
        ASSERT_NE(WORKSHOP_FindPublished(m_map.c_str()), nullptr);
        EXPECT_EQ(WORKSHOP_FindPublished(m_map.c_str())->visibility, round.stored) << round.chosen;
    }
}
