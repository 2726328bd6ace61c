/*
 * Shows SDL message boxes titled "Quarn" for errors, and logs each text to standard error before
 * any box is tried. errorbox_Show is the one place a box is shown. It answers -1 when the program
 * is headless, after the display is lost or when SDL fails, and the callers then go on as if the
 * box had been dismissed. WIN32_InstallErrorPresenter hands the fatal box to the error module.
 */
#include "platform/error_box.h"

#include "core/cvars.h"
#include "core/error.h"
#include "core/file.h"
#include "platform/display_connection.h"
#include "platform/main_window.h"

#include <SDL.h>

#include <cstdio>

static const char* const errorbox_MODS_NOTICE =
    "Your mods will be unloaded in case any of them are causing the error. You should now be able to start Quarn "
    "normally.";

static void errorbox_Log(const char* text)
{
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
}

// Shows a box "Quarn" with the buttons given; answers the id of the button
// pressed, or -1 when no box could be shown.
static int errorbox_Show(Uint32 flags, const char* text, const SDL_MessageBoxButtonData* buttons, int count)
{
    // Nothing may touch the display once its connection is lost, so no box is tried then.
    if (WIN32_IsHeadless() || WIN32_IsDisplayLost())
        return -1;
    const SDL_MessageBoxData box = {flags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, nullptr, "Quarn", text, count,
                                    buttons, nullptr};
    int pressed = -1;
    return SDL_ShowMessageBox(&box, &pressed) == 0 ? pressed : -1;
}

void WIN32_ShowFatalErrorBox(const char* text)
{
    errorbox_Log(text);
    // In full screen the main window is hidden before any box is shown.
    if (vid_fullscreen.GetValue())
        WIN32_HideMainWindow();
    enum { OK = 1, COPY = 2 };
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, COPY, "Copy error"},
    };
    // An empty text empties the clipboard and puts nothing there.
    if (errorbox_Show(SDL_MESSAGEBOX_ERROR, text, buttons, 2) == COPY)
        SDL_SetClipboardText(text);
    // The mods notice follows the error box whatever button was pressed there, and the button
    // pressed on the notice is not used.
    if (FILE_ModsLoaded()) {
        errorbox_Log(errorbox_MODS_NOTICE);
        const SDL_MessageBoxButtonData notice[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OK, "OK"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, COPY, "Cancel"},
        };
        errorbox_Show(SDL_MESSAGEBOX_INFORMATION, errorbox_MODS_NOTICE, notice, 2);
    }
}

void WIN32_ShowErrorBox(const char* text)
{
    errorbox_Log(text);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"},
    };
    errorbox_Show(SDL_MESSAGEBOX_ERROR, text, buttons, 2);
}

void WIN32_InstallErrorPresenter()
{
    ERROR_SetPresenter(WIN32_ShowFatalErrorBox);
}
