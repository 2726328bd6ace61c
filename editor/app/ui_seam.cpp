/*
 * Routes the editor's questions (message boxes, open and save pickers, folder choosers) to Qt
 * dialogs or, once answers are scripted, to a queue of prepared answers; each question is first
 * recorded in the asked list either way. Scripted answers are taken front to back and must match
 * each question's kind. A mismatch or an empty queue gives a cancel and leaves the queue
 * untouched. Without a display, message boxes print to stderr and pickers return false.
 * UI_ScriptAnswers replaces any leftover queue, and only UI_ClearAsked empties the asked list.
 */
#include "editor/app/ui_seam.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <deque>

// While set, every question takes its answer from ui_answers, even when a display exists.
static bool ui_scripted = false;
static std::deque<UiAnswer> ui_answers;
static std::vector<UiAsked> ui_asked;

void UI_ScriptAnswers(const std::vector<UiAnswer>& answers)
{
    ui_scripted = true;
    ui_answers.assign(answers.begin(), answers.end());
}

void UI_StopScripting()
{
    ui_scripted = false;
    ui_answers.clear();
}

bool UI_IsScripted()
{
    return ui_scripted;
}

size_t UI_AnswersLeft()
{
    return ui_answers.size();
}

const std::vector<UiAsked>& UI_GetAsked()
{
    return ui_asked;
}

void UI_ClearAsked()
{
    ui_asked.clear();
}

// The next scripted answer for a question of this kind, or a cancel.
static UiAnswer ui_Take(UiQuestion question, const char* text)
{
    // A mismatched answer stays at the front, so it can still answer the next question if that one
    // is of its kind.
    if (ui_answers.empty() || ui_answers.front().question != question) {
        fprintf(stderr, "ui_Take: no scripted answer for \"%s\"\n", text);
        UiAnswer cancel;
        cancel.question = question;
        // The cancel carries no files, so a scripted picker given it returns false.
        cancel.button = IDCANCEL;
        return cancel;
    }
    UiAnswer answer = ui_answers.front();
    ui_answers.pop_front();
    return answer;
}

// A display to ask on: without one every question is answered as cancelled.
static bool ui_CanAsk()
{
    return qApp && QGuiApplication::platformName() != "offscreen";
}

int EDITOR_MessageBox(QWidget* parent, const char* text, const char* caption, unsigned flags)
{
    ui_asked.push_back({UiQuestion::MessageBox, text, flags, ""});
    if (ui_scripted)
        return ui_Take(UiQuestion::MessageBox, text).button;
    if (!ui_CanAsk()) {
        fprintf(stderr, "%s: %s\n", caption, text);
        // Only a box whose buttons are just OK is answered OK; any other set, for example
        // MB_YESNO, answers IDCANCEL rather than IDNO.
        return (flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The low four bits of the flags choose the buttons and the next four choose the icon; an icon
    // value not listed here shows no icon.
    switch (flags & 0xF0) {
    case MB_ICONHAND:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MB_YESNOCANCEL:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MB_YESNO:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    default:
        break;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    // Closing the box without a button, for example with Escape, falls to the default case and
    // answers IDCANCEL.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

// "Quarn Map (.map)" with ".map" becomes "Quarn Map (*.map)".
static QString ui_Filter(const char* filter, const char* extension)
{
    QString text = QString::fromUtf8(filter);
    // Only the text before the last '(' is kept, and a filter without one is kept whole.
    const int open = text.lastIndexOf('(');
    if (open >= 0)
        text = text.left(open);
    return text.trimmed() + " (*" + extension + ")";
}

bool EDITOR_OpenFileDialog(QWidget* parent, const char* filter, const char* extension, bool multiple,
                           std::vector<std::string>& files, const std::string& folder)
{
    ui_asked.push_back({UiQuestion::OpenFile, filter, 0, folder});
    files.clear();
    if (ui_scripted) {
        files = ui_Take(UiQuestion::OpenFile, filter).files;
        // The scripted files are returned as they are, with no check against the filter or the
        // multiple flag.
        return !files.empty();
    }
    if (!ui_CanAsk())
        return false;
    if (multiple) {
        for (const QString& name : QFileDialog::getOpenFileNames(parent, "Open", QString::fromStdString(folder),
                                                                 ui_Filter(filter, extension)))
            files.push_back(name.toStdString());
    } else {
        const QString name =
            QFileDialog::getOpenFileName(parent, "Open", QString::fromStdString(folder), ui_Filter(filter, extension));
        if (!name.isEmpty())
            files.push_back(name.toStdString());
    }
    return !files.empty();
}

bool EDITOR_SaveFileDialog(QWidget* parent, const char* filter, const char* extension, std::string& file,
                           const std::string& folder)
{
    ui_asked.push_back({UiQuestion::SaveFile, filter, 0, folder});
    file.clear();
    if (ui_scripted) {
        const UiAnswer answer = ui_Take(UiQuestion::SaveFile, filter);
        // Only the first scripted file is used; any others are ignored.
        if (!answer.files.empty())
            file = answer.files[0];
        return !file.empty();
    }
    if (!ui_CanAsk())
        return false;
    QFileDialog dialog(parent, "Save As", QString::fromStdString(folder), ui_Filter(filter, extension));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Skips the extension's first character, so ".map" gives the suffix "map", which Qt adds to a
    // typed name that has no suffix.
    dialog.setDefaultSuffix(QString::fromUtf8(extension + 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    file = dialog.selectedFiles().first().toStdString();
    return true;
}

bool EDITOR_BrowseFolder(QWidget* parent, const char* title, std::string& folder)
{
    ui_asked.push_back({UiQuestion::Folder, title, 0, ""});
    folder.clear();
    if (ui_scripted) {
        const UiAnswer answer = ui_Take(UiQuestion::Folder, title);
        if (!answer.files.empty())
            folder = answer.files[0];
        return !folder.empty();
    }
    if (!ui_CanAsk())
        return false;
    // A cancelled chooser returns an empty path, which makes the call return false.
    folder = QFileDialog::getExistingDirectory(parent, title).toStdString();
    return !folder.empty();
}
