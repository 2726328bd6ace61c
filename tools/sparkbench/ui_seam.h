// The particle tool's questions to the user: the open-file chooser and the
// message boxes. They go through here so that tests answer them in place of
// a person, and can see what was asked.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace sparkbench {

enum : unsigned { SPARK_OK = 0, SPARK_YESNO = 4, SPARK_ICON_ERROR = 0x10, SPARK_ICON_QUESTION = 0x20 };
enum : int { SPARK_IDOK = 1, SPARK_IDCANCEL = 2, SPARK_IDYES = 6, SPARK_IDNO = 7 };

// A message box: buttons | icon; a Yes/No question has No as its default.
int UI_MessageBox(QWidget* parent, const char* text, const char* caption, unsigned flags);
// The open-file chooser with a filter such as "Particle Texture (.png) (*.png)"
// and a default extension; false when cancelled.
bool UI_OpenFile(QWidget* parent, const char* filter, const char* extension, std::string& path);

// Answers in place of the user: each question takes the next answer of the
// queue (an empty path cancels a chooser).
struct UiScriptedAnswer {
    int button = SPARK_IDOK;
    std::string path;
};
struct UiAskedQuestion {
    std::string text; // the message, or the chooser's filter
    std::string caption;
    unsigned flags = 0;
};
void UI_ScriptAnswers(const std::vector<UiScriptedAnswer>& answers);
void UI_StopScripting();
const std::vector<UiAskedQuestion>& UI_GetAsked();

} // namespace sparkbench
