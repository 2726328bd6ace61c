/*
 * Turns a map or replay file found among the sources into console arguments at start-up, and runs
 * the Play map question that gm_mapautoplay may call for. WIN32_CheckFileArgument chooses between
 * replay and map. For a map it may call WIN32_PlayMapDialogProc, which builds the title and the
 * starting skill row and hands them to the installed presenter, or to the window when none is set.
 * An accepted choice then goes to WIN32_ApplyPlayMapChoice, which writes gm_mapautoplay and
 * gm_skill. The presenter pointer is the file's only state and stays null until a test installs
 * one.
 */
#include "platform/command_line_file.h"

#include "core/args.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/skill.h"
#include "core/text.h"
#include "platform/main_window.h"
#include "platform/play_map_dialog.h"

static PlayMapPresenter win32_playMapPresenter;

void WIN32_SetPlayMapPresenter(PlayMapPresenter presenter)
{
    win32_playMapPresenter = presenter;
}

int32_t WIN32_GetNumSkillRows()
{
    return SKILL_GetNumSkills();
}

const char* WIN32_GetSkillRowName(int32_t row)
{
    const SkillSetting* skill = SKILL_GetSkillSetting(row);
    return skill ? skill->name : "";
}

// Appends the switch and the file name from their fixed buffers.
static void win32_AppendFileArgument(const char* switchText, const char* fileName)
{
    char text[16];
    char name[260];
    TEXT_Copy(text, switchText);
    TEXT_Copy(name, fileName);
    ARGS_AddArg(text);
    ARGS_AddArg(name);
}

void WIN32_CheckFileArgument()
{
    // Two arguments means the program name and one more; only then is a replay looked for, and a
    // replay found wins over any map.
    if (ARGS_GetNumArgs() == 2) {
        if (const char* replay = FILE_FindSourceByExtension(".qrp")) {
            win32_AppendFileArgument("+replay", replay);
            return;
        }
    }
    if (ARGS_ArgExists("-nomapautoplay"))
        return;
    const char* map = FILE_FindSourceByExtension(".map");
    if (!map)
        return;
    const int32_t autoplay = gm_mapautoplay.GetValue();
    if (autoplay == 0)
        return;
    // Any autoplay value other than 0 and 1 asks the question; only PLAYMAP_RESULT_PLAY starts the
    // map, while the title screen (7) and a closed window (-1) do not.
    if (autoplay != 1 && WIN32_PlayMapDialogProc() != PLAYMAP_RESULT_PLAY)
        return;
    win32_AppendFileArgument("+map", map);
}

int32_t WIN32_ApplyPlayMapChoice(const PlayMapChoice& choice)
{
    if (choice.option == PLAYMAP_TITLE_SCREEN) {
        if (choice.dontAskAgain)
            gm_mapautoplay.SetValue(0);
        return PLAYMAP_RESULT_TITLE;
    }
    if (choice.dontAskAgain)
        gm_mapautoplay.SetValue(1);
    if (choice.option == PLAYMAP_SETTINGS_FIRST && choice.skillRow >= 0)
        gm_skill.SetValue(choice.skillRow);
    return PLAYMAP_RESULT_PLAY;
}

// The question in its window; with no display it counts as closed.
static bool win32_ShowPlayMapWindow(const char* title, PlayMapChoice& choice)
{
    return !WIN32_IsHeadless() && PLAYMAPDIALOG_Show(title, choice);
}

int32_t WIN32_PlayMapDialogProc()
{
    const char* map = FILE_FindSourceByExtension(".map");
    char title[260];
    TEXT_Format(title, sizeof(title), "Quarn - Play map - %s", map ? map : "");
    PlayMapChoice choice;
    // The skill box starts at the current skill when it has that row.
    const int32_t skill = gm_skill.GetValue();
    // A stored skill outside the table's rows, such as 5 with 4 rows, leaves the box with no row
    // (-1), and then OK leaves gm_skill as it is.
    choice.skillRow = skill >= 0 && skill < WIN32_GetNumSkillRows() ? skill : -1;
    const PlayMapPresenter present = win32_playMapPresenter ? win32_playMapPresenter : win32_ShowPlayMapWindow;
    if (!present(title, choice))
        return PLAYMAP_RESULT_CLOSED;
    return WIN32_ApplyPlayMapChoice(choice);
}
