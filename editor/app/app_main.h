// The editor's spine: its start (main window, local services, the modules in
// their order, the splash), the main loop that Qt's event loop drives
// through a precise timer, the shutdown that runs once at every end, the
// window title, the splash window and the recent-maps entries of the File
// menu.
#pragma once

#include <cstdint>

class QWidget;
class CMainWindow;

// Starts the editor: everything up to the maximised main window and the
// main loop's timer. With registerExit a run ended by exit() (a fatal
// error) still writes its settings and closes the services; tests call
// EDITOR_Shutdown themselves.
void EDITOR_Start(int argc, char** argv, bool registerExit);
// The program: starts the editor, runs Qt's event loop until File > Exit,
// the close box or SIGINT/SIGTERM ends it, then shuts down while Qt and the
// OpenGL context still live; returns the exit status.
int EDITOR_Run(int argc, char** argv);

void EDITOR_Construct();
// Frees the modules in their order; runs once (later calls do nothing).
void EDITOR_Shutdown();
// One step of the main loop: input, undo serial, mouse capture, splash,
// queued errors.
void EDITOR_Step();
void EDITOR_InputStep();

// After the set of archives changed: the object types built again and every
// thing re-linked to its type by name.
void EDITOR_ReloadObjectTypes();
// Loads (drops) the textures and meshes of one archive.
void EDITOR_LoadArchiveResources(const char* archive);
void EDITOR_UnloadArchiveResources(const char* archive);

QWidget* WINMAIN_GetMainWindow();
CMainWindow* WINMAIN_GetMainWindowObject();
bool WINMAIN_IsStartingUp();
const char* WINMAIN_GetMapFileName();
void WINMAIN_SetMapFileName(const char* name);
// "QuarnEd - " then "*" when modified, "+" when the lightmap is out of date,
// and the map's path or "Untitled".
void WINMAIN_UpdateTitle();
void WINMAIN_BuildTitle(char (&title)[260]);

void WINMAIN_ShowSplash();
void WINMAIN_CloseSplash();
// Closes the splash once its time is up and then shows the tip of the day.
void WINMAIN_CheckSplash();

void WINMAIN_BuildRecentMapsMenu();
void WINMAIN_UpdateRecentMapsMenu();
