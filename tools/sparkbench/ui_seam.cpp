/*
 * Routes message boxes and the open-file chooser either to real Qt dialogs or, after
 * UI_ScriptAnswers, to a queue of prepared answers taken in order. Each question is recorded in
 * the asked list whichever way it is answered, so tests can check what was shown. Scripting a new
 * queue clears that record; stopping scripting does not.
 */
#include "tools/sparkbench/ui_seam.h"

#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>
#include <deque>

namespace sparkbench {

static bool ui_scripted;
static std::deque<UiScriptedAnswer> ui_answers;
// Grows with every question and is cleared only when new answers are scripted.
static std::vector<UiAskedQuestion> ui_asked;

void UI_ScriptAnswers(const std::vector<UiScriptedAnswer>& answers)
{
    ui_scripted = true;
    ui_answers.assign(answers.begin(), answers.end());
    ui_asked.clear();
}

void UI_StopScripting()
{
    ui_scripted = false;
    ui_answers.clear();
}

const std::vector<UiAskedQuestion>& UI_GetAsked()
{
    return ui_asked;
}

// An exhausted queue is reported on stderr and counts as no answer; callers then fall back to No,
// OK or cancel.
static bool ui_NextAnswer(UiScriptedAnswer& answer)
{
    if (ui_answers.empty()) {
        fprintf(stderr, "sparkbench: a question was asked with no answer left\n");
        return false;
    }
    answer = ui_answers.front();
    ui_answers.pop_front();
    return true;
}

int UI_MessageBox(QWidget* parent, const char* text, const char* caption, unsigned flags)
{
    ui_asked.push_back({text, caption, flags});
    // The low nibble holds the buttons and the next one the icon: SPARK_YESNO |
    // SPARK_ICON_QUESTION is 0x24, a Yes/No question.
    const bool yesNo = (flags & 0xF) == SPARK_YESNO;
    if (ui_scripted) {
        UiScriptedAnswer answer;
        if (!ui_NextAnswer(answer))
            return yesNo ? SPARK_IDNO : SPARK_IDOK;
        return answer.button;
    }
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    // Every icon value other than the question, including none, shows the critical icon.
    box.setIcon((flags & 0xF0) == SPARK_ICON_QUESTION ? QMessageBox::Question : QMessageBox::Critical);
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    // An OK box answers SPARK_IDOK however it was closed.
    if (!yesNo)
        return SPARK_IDOK;
    return result == QMessageBox::Yes ? SPARK_IDYES : SPARK_IDNO;
}

bool UI_OpenFile(QWidget* parent, const char* filter, const char* extension, std::string& path)
{
    ui_asked.push_back({filter, "", 0});
    if (ui_scripted) {
        UiScriptedAnswer answer;
        // A missing answer and an empty path both count as cancelled.
        if (!ui_NextAnswer(answer) || answer.path.empty())
            return false;
        path = answer.path;
        return true;
    }
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    // The extension arrives with its leading character, which is dropped: ".png" becomes "png".
    dialog.setDefaultSuffix(QString(extension).remove(0, 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().first().toStdString();
    return true;
}

} // namespace sparkbench
