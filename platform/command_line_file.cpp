#include "platform/command_line_file.h"

#include "core/args.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/skill.h"
#include "core/text.h"
#include "platform/main_window.h"

#include <SDL.h>

#include <string>
#include <vector>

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

// One message box; the id of the button pressed, or -1 when it was closed.
static int win32_Ask(const char* title, const char* message, const std::vector<SDL_MessageBoxButtonData>& buttons)
{
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = title;
    box.message = message;
    box.numbuttons = int(buttons.size());
    box.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return -1;
    return pressed;
}

// The dialog as message boxes: the three answers, the "Don't ask me this
// again" box (a button that ticks and unticks it) and Cancel; then, for
// "settings first", the skill box.
static bool win32_ShowPlayMapBoxes(const char* title, PlayMapChoice& choice)
{
    if (WIN32_IsHeadless())
        return false;
    constexpr int dontAskButton = 1003, cancelButton = 2;
    for (;;) {
        const std::vector<SDL_MessageBoxButtonData> buttons = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLAYMAP_PLAY_NOW, "Yes! RIGHT now!"},
            {0, PLAYMAP_SETTINGS_FIRST, "Yes, but let me set some settings first."},
            {0, PLAYMAP_TITLE_SCREEN, "No, let me go to the title screen."},
            {0, dontAskButton, choice.dontAskAgain ? "[x] Don't ask me this again" : "[ ] Don't ask me this again"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, cancelButton, "Cancel"},
        };
        const int pressed = win32_Ask(title, "Do you want to play this map right now?", buttons);
        if (pressed == dontAskButton) {
            choice.dontAskAgain = !choice.dontAskAgain;
            continue;
        }
        if (pressed != PLAYMAP_PLAY_NOW && pressed != PLAYMAP_SETTINGS_FIRST && pressed != PLAYMAP_TITLE_SCREEN)
            return false;
        choice.option = pressed;
        break;
    }
    const int32_t rows = WIN32_GetNumSkillRows();
    if (choice.option != PLAYMAP_SETTINGS_FIRST || rows <= 0)
        return true;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (int32_t row = 0; row < rows; ++row)
        buttons.push_back({row == choice.skillRow ? Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u, row,
                           WIN32_GetSkillRowName(row)});
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, -2, "Cancel"});
    const int pressed = win32_Ask(title, "Skill:", buttons);
    if (pressed < 0 || pressed >= rows)
        return false;
    choice.skillRow = pressed;
    return true;
}

int32_t WIN32_PlayMapDialogProc()
{
    const char* map = FILE_FindSourceByExtension(".map");
    char title[260];
    TEXT_Format(title, sizeof(title), "Quarn - Play map - %s", map ? map : "");
    PlayMapChoice choice;
    // The skill box starts at the current skill when it has that row.
    const int32_t skill = gm_skill.GetValue();
    choice.skillRow = skill >= 0 && skill < WIN32_GetNumSkillRows() ? skill : -1;
    const PlayMapPresenter present = win32_playMapPresenter ? win32_playMapPresenter : win32_ShowPlayMapBoxes;
    if (!present(title, choice))
        return PLAYMAP_RESULT_CLOSED;
    return WIN32_ApplyPlayMapChoice(choice);
}
