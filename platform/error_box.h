// The message boxes of errors: the fatal box (OK and "Copy error", which
// copies the text to the clipboard, then the notice that mods will be
// unloaded when mods are loaded) and the plain start-up error box. With no
// display they print to standard error instead. Every text also goes to
// standard error, the process log.
#pragma once

// Makes the fatal box the error module's presenter.
void WIN32_InstallErrorPresenter();
void WIN32_ShowFatalErrorBox(const char* text);
// "Quarn" with OK and Cancel and the stop icon (a recoverable error that
// escaped start-up).
void WIN32_ShowErrorBox(const char* text);
