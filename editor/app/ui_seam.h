// The editor's questions to the user that wait for an answer: message boxes
// and the file and folder choosers. They go through here, so that tests can
// answer them in turn (a queue of answers) instead of a person; each
// question asked is also recorded for them.
#pragma once

#include "editor/model/editor_services.h" // the buttons, icons and answers (MB_*, ID*)

#include <string>
#include <vector>

class QWidget;

int EDITOR_MessageBox(QWidget* parent, const char* text, const char* caption, unsigned flags);
// An "Open" chooser: false when cancelled; with multiple, several files.
// It starts in the folder given (empty: the working folder).
bool EDITOR_OpenFileDialog(QWidget* parent, const char* filter, const char* extension, bool multiple,
                           std::vector<std::string>& files, const std::string& folder = "");
// A "Save" chooser that asks before overwriting a file.
bool EDITOR_SaveFileDialog(QWidget* parent, const char* filter, const char* extension, std::string& file,
                           const std::string& folder = "");
bool EDITOR_BrowseFolder(QWidget* parent, const char* title, std::string& folder);

// ---------------------------------------------------------------------------
// Answers given in place of the user.

enum class UiQuestion { MessageBox, OpenFile, SaveFile, Folder };

struct UiAnswer {
    UiQuestion question;
    int button = IDOK;               // message boxes
    std::vector<std::string> files;  // choosers; empty: cancelled
};

struct UiAsked {
    UiQuestion question;
    std::string text; // the message, or the chooser's filter or title
    unsigned flags = 0;
    std::string folder; // where a file chooser starts (empty: the working folder)
};

// While answers are scripted, every question takes the next answer (a
// question of another kind than the next answer, or none left, is a test
// failure reported on standard error and answered with cancel).
void UI_ScriptAnswers(const std::vector<UiAnswer>& answers);
void UI_StopScripting();
bool UI_IsScripted();
size_t UI_AnswersLeft();
const std::vector<UiAsked>& UI_GetAsked();
void UI_ClearAsked();
